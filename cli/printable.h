#pragma once
// Command-line texts echoed back to a terminal, made harmless.

#include <string>
#include <string_view>

namespace velandra::cli {

// `text` with control characters and bytes that are not valid UTF-8 written as \xNN, and a
// backslash as \\, so that an echoed argument can never drive the user's terminal.
std::string printable(std::string_view text);

} // namespace velandra::cli

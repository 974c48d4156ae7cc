#pragma once
// The field checker every calculator runs on each input box before reading it as a number.

#include <cstddef>
#include <string_view>

namespace velandra {

enum class FieldVerdict { Accepted, Missing, Invalid };

// Longest field text the checker examines; a longer one is refused as invalid.
inline constexpr std::size_t kMaxFieldLength = 32766;

// Accepted: non-empty, at most kMaxFieldLength characters, only digits and "e.E-+".
FieldVerdict classifyFieldText(std::string_view text);

} // namespace velandra

#pragma once
// Writing a file so that a reader sees either the old contents or the whole new ones, never a cut file.

#include <string>
#include <string_view>

namespace velandra::files {

// Writes `contents` to a temporary file beside `path`, syncs it and renames it over `path`.
// On any failure the temporary file is removed, `path` is left as it was, and false is returned
// with the system's reason in `why`.
// A path that names a device or a pipe is written in place, as a redirection would; a symbolic link's
// target is replaced, not the link.
bool replaceFile(const std::string& path, std::string_view contents, std::string& why);

// The Italian sentence for a system error number, for messages the user reads.
std::string systemErrorText(int error);

} // namespace velandra::files

#pragma once
// Runs one command line of velandra-calc and reports in plain text or JSON.

#include <iosfwd>
#include <string>
#include <vector>

namespace velandra::cli {

enum ExitCode { kResults = 0, kMessage = 1, kUsage = 2, kFault = 3, kNetlistNotWritten = 4, kOutputNotWritten = 5 };

// `decimalSymbol` is the locale's, used for plain result texts; JSON always uses ".".
int run(const std::vector<std::string>& arguments, const std::string& decimalSymbol, std::ostream& out,
        std::ostream& err);

} // namespace velandra::cli

// velandra-calc: the calculators of the windows, for scripts and batch work.

#include "cli/run.h"
#include "core/files/file_replace.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <iostream>

namespace {

// Results use the decimal symbol of the user's numeric locale, as the windows do.
std::string localeDecimalSymbol()
{
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* conventions = std::localeconv();
        if (conventions && conventions->decimal_point && *conventions->decimal_point)
            return conventions->decimal_point;
    }
    return ".";
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that went away is a failed write to report, not a signal that ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN); // likewise a file-size limit: the write fails and says so

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int code = velandra::cli::run(arguments, localeDecimalSymbol(), std::cout, std::cerr);
    errno = 0;
    if (std::cout.flush() && std::fflush(stdout) == 0)
        return code;
    if (errno != EPIPE) // a closed pipe ends quietly: whoever closed it wanted no more
        std::cerr << "Uscita non scritta: " << velandra::files::systemErrorText(errno != 0 ? errno : EIO) << ".\n";
    return velandra::cli::kOutputNotWritten;
}

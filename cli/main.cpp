// velandra-calc: the calculators of the windows, for scripts and batch work.

#include "cli/run.h"

#include <clocale>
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
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return velandra::cli::run(arguments, localeDecimalSymbol(), std::cout, std::cerr);
}

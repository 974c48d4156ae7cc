#pragma once
// Runs a deck through `ngspice -b` in a folder of the test's own, and reads back what it printed.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace velandra::circuit::testing {

namespace fs = std::filesystem;

inline std::optional<fs::path> findNgspice()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::error_code ec;
        const fs::path candidate = fs::path(dir) / "ngspice";
        if (!dir.empty() && fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

struct Run {
    bool exitedCleanly = false;
    std::string output;
    std::map<std::string, double> printed; // "vo = 1.599981e+00"
};

inline Run runNgspice(const fs::path& ngspice, const std::string& deck)
{
    const velandra::testing::ScratchFolder folder;
    const fs::path file = folder.path() / "deck.cir";
    std::ofstream(file) << deck;
    const std::string command =
        "cd \"" + folder.path().string() + "\" && \"" + ngspice.string() + "\" -b \"" + file.string() + "\" 2>&1";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    run.exitedCleanly = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;

    static const std::regex printedLine(R"(^\s*(\w+)\s*=\s*([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)\s*$)");
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, printedLine))
            run.printed[m[1]] = std::stod(m[2]);
    }
    return run;
}

// ngspice's path; without it the calling test is skipped by hand and fails under CI.
#define VELANDRA_CIRCUIT_REQUIRE_NGSPICE(path)                                                                         \
    do {                                                                                                               \
        path = ::velandra::circuit::testing::findNgspice();                                                            \
        if (!path && std::getenv("CI"))                                                                                \
            FAIL() << "ngspice is missing (apt-get install ngspice)";                                                  \
        if (!path)                                                                                                     \
            GTEST_SKIP() << "ngspice not installed";                                                                   \
    } while (false)

} // namespace velandra::circuit::testing

#pragma once
// Runs a netlist through ngspice in batch mode and reads back its .meas and print lines.

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h> // mkdtemp

namespace velandra::testing {

namespace fs = std::filesystem;

inline std::optional<fs::path> findNgspice()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::stringstream dirs(path);
    const char separator = ':';
    const char* name = "ngspice";
    for (std::string dir; std::getline(dirs, dir, separator);) {
        std::error_code ec;
        const fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

struct Run {
    std::map<std::string, double> measures; // "vo_imin = 1.599981e+00"
    std::string stdoutText;
};

inline Run runNgspice(const fs::path& ngspice, const std::string& netlist, const std::string& tag)
{
    Run run;
    const ScratchFolder folder;
    std::string name = tag + ".cir";
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path file = folder.path() / name;
    std::ofstream(file) << netlist;
    const std::string command = "\"" + ngspice.string() + "\" -b \"" + file.string() + "\" 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            run.stdoutText += buffer;
        EXPECT_EQ(pclose(pipe), 0) << "ngspice did not end cleanly:\n" << run.stdoutText;
    }

    static const std::regex measure(R"(^\s*(\w+)\s*=\s*([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)\s*$)");
    std::istringstream lines(run.stdoutText);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, measure))
            run.measures[m[1]] = std::stod(m[2]);
    }
    return run;
}

// The op-amps of the netlists have a gain of 1e6, which moves every output by
// a few parts per million. An output goes as V + c/A, so runs at A and 2A give
// the ideal value as 2*V(2A) - V(A), the rest falling as 1/A^2.
inline Run runIdeal(const fs::path& ngspice, const std::string& netlist, const std::string& tag)
{
    std::istringstream lines(netlist);
    std::string doubled;
    int opAmps = 0;
    for (std::string line; std::getline(lines, line);) {
        if ((line.starts_with('E') || line.starts_with('e')) && line.ends_with(" 1e6")) {
            line.replace(line.size() - 3, 3, "2e6");
            ++opAmps;
        }
        doubled += line + "\n";
    }
    EXPECT_GT(opAmps, 0) << "no op-amp gain found";
    Run low = runNgspice(ngspice, netlist, tag + "_a");
    const Run high = runNgspice(ngspice, doubled, tag + "_2a");
    for (auto& [name, value] : low.measures) {
        const auto found = high.measures.find(name);
        if (found != high.measures.end())
            value = 2 * found->second - value;
    }
    return low;
}

// ngspice's path; without it the calling test is skipped by hand and fails under CI.
#define VELANDRA_REQUIRE_NGSPICE(path)                                                                                 \
    do {                                                                                                               \
        path = ::velandra::testing::findNgspice();                                                                     \
        if (!path && std::getenv("CI"))                                                                                \
            FAIL() << "ngspice is missing (apt-get install ngspice)";                                                  \
        if (!path)                                                                                                     \
            GTEST_SKIP() << "ngspice not installed";                                                                   \
    } while (false)

// The names a netlist prints, in its order.
inline std::vector<std::string> printedNames(const std::string& netlist)
{
    std::vector<std::string> names;
    std::istringstream lines(netlist);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("let "))
            names.push_back(line.substr(4, line.find(' ', 4) - 4));
    return names;
}

} // namespace velandra::testing

#pragma once

// Runs netlists through ngspice and reads the "name = value" lines it prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace ngspice {

namespace fs = std::filesystem;

inline std::optional<fs::path> find()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::error_code ec;
        const fs::path candidate = fs::path(dir) / "ngspice";
        if (!dir.empty() && fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

struct Run {
    std::map<std::string, double> values;
    std::string output;
};

inline Run run(const fs::path& ngspice, const std::string& netlist, const std::string& tag)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path file = fs::temp_directory_path() / ("velandra_" + std::string(test->test_suite_name()) + "_" +
                                                       std::string(test->name()) + "_" + tag + ".cir");
    std::ofstream(file) << netlist;
    const std::string command = "\"" + ngspice.string() + "\" -b \"" + file.string() + "\" 2>&1";
    Run result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            result.output += buffer;
        pclose(pipe);
    }
    fs::remove(file);
    static const std::regex line(R"(^\s*(\w+)\s*=\s*([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)\s*$)");
    std::istringstream lines(result.output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            result.values[m[1]] = std::stod(m[2]);
    }
    return result;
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
    Run low = run(ngspice, netlist, tag + "_a");
    const Run high = run(ngspice, doubled, tag + "_2a");
    for (auto& [name, value] : low.values) {
        const auto found = high.values.find(name);
        if (found != high.values.end())
            value = 2 * found->second - value;
    }
    return low;
}

} // namespace ngspice

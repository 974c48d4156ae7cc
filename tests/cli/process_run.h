#pragma once
// velandra-calc run as a real process through the shell, with its exit code, stdout and stderr.

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using velandra::testing::ScratchFolder;

struct ProcessRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `command` run by /bin/sh with its stderr caught apart from its stdout.
inline ProcessRun runShell(const std::string& shellCommand)
{
    const ScratchFolder folder;
    const std::string errFile = (folder.path() / "stderr").string();
    const std::string command = shellCommand + " 2>" + shellQuoted(errFile);
    ProcessRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(errFile).rdbuf();
    run.err = err.str();
    return run;
}

inline ProcessRun runCalc(const std::string& arguments, const std::string& environment = "LC_ALL=C")
{
    return runShell("env " + environment + " " + shellQuoted(VELANDRA_CALC) + " " + arguments);
}

} // namespace

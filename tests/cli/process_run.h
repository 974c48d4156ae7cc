#pragma once
// velandra-calc run as a real process through the shell, with its exit code, stdout and stderr.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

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
    const std::string errFile = ::testing::TempDir() + "velandra-calc-stderr-" + std::to_string(getpid());
    const std::string command = shellCommand + " 2>" + shellQuoted(errFile);
    ProcessRun run;
    FILE* pipe = popen(command.c_str(), "r");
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

// velandra-calc under hostile conditions: extreme numbers, failing writes, closed pipes and
// arguments that would drive a terminal. No input may end it outside its exit codes.

#include "cli/run.h"
#include "core/calculators.h"
#include "core/standard/series.h"
#include "process_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>

#include <filesystem>
#include <random>
#include <regex>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velandra::calculators;

bool mentionsNonFinite(const std::string& text)
{
    static const std::regex token(R"(\b(inf|nan|infinity)\b)", std::regex::icase);
    return std::regex_search(text, token);
}

// Every magnitude the doubles hold, both signs, zero and the denormals, in every series and output mode.
TEST(CliExtremes, EveryOutcomeStaysInTheTableAndPrintsOnlyFiniteNumbers)
{
    const std::vector<std::string> magnitudes = {"0",     "1E-320", "1E-310", "1E-300",  "1E-30", "1E-8",
                                                 "0.001", "0.36",   "1",      "5",       "1000",  "1E10",
                                                 "1E30",  "1E300",  "1E306",  "1.79E308"};
    const auto series = velandra::standard::seriesNames();
    const fs::path netlist = fs::path(::testing::TempDir()) / "velandra-extremes.cir";
    std::mt19937 random(20261213);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int trial = 0; trial < 4000; ++trial) {
        const auto& calculator = *calculators()[pick(calculators().size())];
        std::vector<std::string> arguments{std::string(calculator.id)};
        for (std::size_t field = 0; field < calculator.fields.size(); ++field)
            if (pick(4) != 0)
                arguments.push_back(std::string(calculator.fieldName(field)) + "=" + (pick(2) ? "-" : "") +
                                    magnitudes[pick(magnitudes.size())]);
        arguments.insert(arguments.end(), {"--serie", std::string(series[pick(series.size())])});
        const std::size_t mode = pick(3);
        if (mode == 0)
            arguments.insert(arguments.end(), {"--json", "--spice", netlist.string()});
        else if (mode == 1)
            arguments.insert(arguments.end(), {"--spice", "-"});

        std::ostringstream out, err;
        int code = -1;
        ASSERT_NO_THROW(code = velandra::cli::run(arguments, ",", out, err));
        std::string line;
        for (const std::string& argument : arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        EXPECT_TRUE(code >= 0 && code <= 4) << code;
        if (mode == 0) {
            nlohmann::json parsed;
            ASSERT_NO_THROW(parsed = nlohmann::json::parse(out.str())) << out.str();
            EXPECT_TRUE(parsed.is_object());
        }
        EXPECT_FALSE(mentionsNonFinite(out.str())) << out.str();
        EXPECT_FALSE(mentionsNonFinite(err.str())) << err.str();
        EXPECT_EQ(out.str().find(" 0 kohm"), std::string::npos) << "a zero part was suggested:\n" << out.str();
        if (::testing::Test::HasFailure())
            break;
    }
    fs::remove(netlist);
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class NetlistWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(::testing::TempDir()) / ("velandra-writes-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        target_ = folder_ / "stage.cir";
        std::ofstream(target_) << "old netlist\n";
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::vector<fs::path> files() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.push_back(entry.path().filename());
        return found;
    }
    fs::path folder_, target_;
};

TEST_F(NetlistWrites, ReplaceTheOldFileWhole)
{
    const ProcessRun run = runCalc("corrente --spice " + shellQuoted(target_.string()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(read(target_).starts_with("* Velandra - sensore di corrente"));
    EXPECT_EQ(files(), std::vector<fs::path>{"stage.cir"});
}

TEST_F(NetlistWrites, FailedByAFileSizeLimitKeepTheOldFileAndLeaveNothingBehind)
{
    // A limit of one 512-byte block: the netlist is longer, so its write fails half-way.
    const ProcessRun run = runShell("(ulimit -f 1; exec env LC_ALL=C " + shellQuoted(VELANDRA_CALC) +
                                    " corrente --spice " + shellQuoted(target_.string()) + ")");
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_EQ(run.err,
              "Netlist non scritta: impossibile scrivere il file " + target_.string() + " (file troppo grande).\n");
    EXPECT_EQ(read(target_), "old netlist\n");
    EXPECT_EQ(files(), std::vector<fs::path>{"stage.cir"});
}

TEST_F(NetlistWrites, IntoAFolderThatIsAFileFailsWithExitFourAndItsReason)
{
    const fs::path inside = target_ / "stage.cir"; // stage.cir is a file, not a folder
    const ProcessRun run = runCalc("corrente --spice " + shellQuoted(inside.string()));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "Netlist non scritta: impossibile scrivere il file " + inside.string() +
                           " (un elemento del percorso non è una cartella).\n");
    EXPECT_EQ(read(target_), "old netlist\n");
    EXPECT_EQ(files(), std::vector<fs::path>{"stage.cir"});
}

TEST(CliOutput, AFullDeviceIsAFailureNotASuccess)
{
    for (const std::string arguments : {"corrente", "corrente --json", "corrente --spice -"}) {
        SCOPED_TRACE(arguments);
        const ProcessRun run = runCalc(arguments + " >/dev/full");
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(run.err, "Uscita non scritta: spazio esaurito sul disco.\n");
    }
}

// The reader of the pipe is gone before anything is written: a quiet exit 5, no signal.
TEST(CliOutput, AClosedPipeEndsQuietly)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = VELANDRA_CALC, sensor = "tensione", option = "--spice", dash = "-";
    char* argv[] = {program.data(), sensor.data(), option.data(), dash.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

struct EchoCase {
    std::string arguments; // as the shell reads them
    std::string echoed;    // what stderr must show of them
};

std::ostream& operator<<(std::ostream& os, const EchoCase& c)
{
    return os << c.arguments;
}

class CliEchoes : public ::testing::TestWithParam<EchoCase> {};

TEST_P(CliEchoes, ShowControlCharactersAndInvalidBytesEscaped)
{
    const ProcessRun run = runCalc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().echoed), std::string::npos) << run.err;
    for (const char c : run.err)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliEchoes,
    ::testing::Values(
        EchoCase{R"x("$(printf '\033]0;x\007\033[2J')")x", R"x(Sensore sconosciuto: \x1b]0;x\x07\x1b[2J)x"},
        EchoCase{R"x(corrente "$(printf '\377\376=1')")x", R"x(Nome sconosciuto per il sensore corrente: \xff\xfe )x"},
        EchoCase{R"x(ponte --serie "$(printf 'E2\r4')")x", R"x(Serie sconosciuta: E2\x0d4)x"},
        EchoCase{R"x(ponte "$(printf -- '--x\302\2332J')")x", R"x(Opzione sconosciuta: --x\xc2\x9b2J.)x"},
        EchoCase{R"x(ponte 'Vd\max=1')x", R"x(Nome sconosciuto per il sensore ponte: Vd\\max )x"},
        EchoCase{R"x(termocoppia-è)x", "Sensore sconosciuto: termocoppia-è "}));

TEST(CliVersion, WithJsonIsOneJsonObject)
{
    const ProcessRun run = runCalc("--version --json");
    EXPECT_EQ(run.exitCode, 0);
    const auto parsed = nlohmann::json::parse(run.out);
    EXPECT_EQ(parsed.at("program"), "velandra-calc");
    EXPECT_TRUE(std::regex_match(parsed.at("version").get<std::string>(), std::regex(R"(\d+\.\d+\.\d+)")));
}

} // namespace

// velandra-calc under hostile conditions: extreme numbers, failing writes, closed pipes and
// arguments that would drive a terminal. No input may end it outside its exit codes.

#include "cli/run.h"
#include "core/calculators.h"
#include "core/files/file_replace.h"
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
    const ScratchFolder folder;
    const fs::path netlist = folder.path() / "extremes.cir";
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
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class NetlistWrites : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(target_) << "old netlist\n"; }
    std::vector<fs::path> files() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(scratch_.path()))
            found.push_back(entry.path().filename());
        return found;
    }
    const ScratchFolder scratch_;
    const fs::path target_ = scratch_.path() / "stage.cir";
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

// A standard output the caller closed: the output is said lost in Italian, and no file the program opens
// takes the closed stream's place and the text meant for it.
TEST_F(NetlistWrites, WithTheStandardOutputClosedTheNetlistIsWholeAndTheLossIsSaid)
{
    const ProcessRun run = runCalc("corrente --serie E24 --spice " + shellQuoted(target_.string()) + " >&-");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.err, "Uscita non scritta: l'uscita è chiusa.\n");
    const std::string netlist = read(target_);
    EXPECT_TRUE(netlist.starts_with("* Velandra - sensore di corrente")) << netlist.substr(0, 80);
    EXPECT_EQ(netlist.find("R1="), std::string::npos) << "the report went into the netlist";
}

TEST(CliOutput, AClosedOutputIsReportedOnlyWhenSomethingWasToBeWritten)
{
    const struct {
        std::string arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {"corrente --spice -", 5, "Uscita non scritta: l'uscita è chiusa.\n"},
        {"corrente --json", 5, "Uscita non scritta: l'uscita è chiusa.\n"},
        {"corrente Imin=", 1, "Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProcessRun run = runCalc(c.arguments + " >&-");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
    }
}

// Each reason a write, a sync or an open can give has its Italian words; any other still says its number.
TEST(SystemErrorText, EveryReasonAFileWriteCanGiveReadsInItalian)
{
    for (const int error : {EBADF,        ENOSPC, EDQUOT, EFBIG, EACCES, EPERM,  ENOENT,     ENOTDIR,    EISDIR, EROFS,
                            ENAMETOOLONG, ELOOP,  EPIPE,  EIO,   EINVAL, EAGAIN, ENXIO,      ETXTBSY,    EMFILE, ENFILE,
                            ENOMEM,       EEXIST, EINTR,  EBUSY, EXDEV,  ENODEV, EOPNOTSUPP, ECONNRESET, ESTALE}) {
        const std::string text = velandra::files::systemErrorText(error);
        EXPECT_FALSE(text.empty() || text.find("errore di sistema") != std::string::npos) << error << ": " << text;
    }
    EXPECT_EQ(velandra::files::systemErrorText(EPROTO), "errore di sistema numero " + std::to_string(EPROTO));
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

// velandra-calc run as a real process: outputs, messages on stderr and exit codes.

#include "process_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kUsage = "Uso: velandra-calc SENSORE [NOME=TESTO ...] [--json] [--serie E24] [--spice FILE]\n";

struct CliCase {
    std::string arguments;
    int exitCode;
    std::string out;
    std::string err;
};

std::ostream& operator<<(std::ostream& os, const CliCase& c)
{
    return os << "velandra-calc " << c.arguments;
}

class Cli : public ::testing::TestWithParam<CliCase> {};

TEST_P(Cli, PrintsAndExitsAsExpected)
{
    const ProcessRun run = runCalc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Cli,
    ::testing::Values(
        CliCase{"corrente", 0, "R=75.7500\nR1=18.3906\n", ""}, CliCase{"tensione", 0, "X=39.0000\nE=0.2544\n", ""},
        CliCase{"ponte", 0, "X=6.4444\n", ""}, CliCase{"linearizzato", 0, "Vo=-77.0000\nR1=24.0000\n", ""},
        CliCase{"corrente Imin=4 Imax=20 Vomax=5 Vomin=0", 0, "R=0.3125\nR1=1.2500\n", ""},
        CliCase{"corrente Imin=", 1, "", "Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin\n"},
        CliCase{
            "corrente 'Vref=5 V'", 1, "",
            "Errore di inserimento dati per tensione di riferimento Vref. Puoi scrivere soltanto numeri razionali con "
            "il punto come separatore decimale, anche in forma esponenziale. Ad es: 1.23 , 1E-5 , 5E3\n"},
        CliCase{"linearizzato I=5", 1, "", "La corrente nel sensore è troppo elevata!\n"},
        CliCase{"ponte Vdmax=0", 3, "", "Calcolo impossibile: con questi dati si ha una divisione per zero.\n"},
        CliCase{"ponte Vdmax=0 Vomax=0", 3, "",
                "Calcolo impossibile: con questi dati si ha un'operazione indeterminata.\n"},
        CliCase{"ponte Vdmax=1E400", 3, "",
                "Calcolo impossibile: con questi dati un valore supera il campo dei numeri rappresentabili.\n"}));

INSTANTIATE_TEST_SUITE_P(
    UsageErrors, Cli,
    ::testing::Values(
        CliCase{"", 2, "", "Manca il sensore (corrente, tensione, ponte o linearizzato).\n" + kUsage},
        CliCase{"termocoppia", 2, "",
                "Sensore sconosciuto: termocoppia (usa corrente, tensione, ponte o linearizzato).\n" + kUsage},
        CliCase{"ponte Imin=1", 2, "", "Nome sconosciuto per il sensore ponte: Imin (usa Vdmax, Vomax).\n" + kUsage},
        CliCase{"ponte Vdmax=1 Vdmax=2", 2, "", "Il nome Vdmax è dato due volte.\n" + kUsage},
        CliCase{"ponte Vdmax=1 5", 2, "", "Argomento senza \"=\": 5.\n" + kUsage},
        CliCase{"ponte --csv", 2, "", "Opzione sconosciuta: --csv.\n" + kUsage},
        CliCase{"ponte --json Vdmax=1 Vdmax=2", 2, "", "Il nome Vdmax è dato due volte.\n" + kUsage}));

INSTANTIATE_TEST_SUITE_P(
    Json, Cli,
    ::testing::Values(
        CliCase{
            "corrente --json", 0,
            R"({"sensor":"corrente","outcome":"results","results":[{"name":"R","value":75.74999999999993,"text":"75.7500"},)"
            R"({"name":"R1","value":18.39060925721361,"text":"18.3906"}]})"
            "\n",
            ""},
        CliCase{
            "--json tensione Vomax=", 1,
            R"({"sensor":"tensione","outcome":"message","kind":"missing","field":"Vomax","message":"Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max "})"
            "\n",
            ""},
        CliCase{
            "linearizzato I=5 --json", 1,
            R"({"sensor":"linearizzato","outcome":"message","kind":"current-check","message":"La corrente nel sensore è troppo elevata!"})"
            "\n",
            ""},
        CliCase{
            "ponte Vdmax=0 --json", 3,
            R"({"sensor":"ponte","outcome":"fault","fault":"division-by-zero","message":"Calcolo impossibile: con questi dati si ha una divisione per zero."})"
            "\n",
            ""}));

INSTANTIATE_TEST_SUITE_P(
    StandardParts, Cli,
    ::testing::Values(
        CliCase{"corrente --serie E24", 0,
                "R=75.7500\nR1=18.3906\nR=82 kohm (+8.25 %)\nR1=18 kohm (-2.12 %)\n"
                "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span)\n"
                "Vo(Imax)=4.5282 V (voluto 4.6300, -3.36 % dello span)\n",
                ""},
        CliCase{"corrente Imin=0 Imax=1 Vomax=2 Vomin=1 --serie e12", 0,
                "R=1.0000\nR1=-5.0000\nR=1 kohm (+0.00 %)\nR1 non è positivo: nessun valore standard.\n", ""},
        CliCase{
            "ponte --serie E96 --json", 0,
            R"j({"sensor":"ponte","outcome":"results","results":[{"name":"X","value":6.444444444444445,"text":"6.4444"}],)j"
            R"j("standard":{"serie":"E96","parts":[{"name":"R1","value":1.58,"unit":"kohm","error":0,)j"
            R"j("role":"reference","series":"E96","quantity":1,"positions":["R1"]},)j"
            R"j({"name":"R2","value":10.2,"unit":"kohm","error":0.0017459624618070269,"role":"searched",)j"
            R"j("exact":10.182222222222222,"series":"E96","quantity":2,"positions":["R2a","R2b"]},)j"
            R"j({"name":"R","value":10,"unit":"kohm","error":0,"role":"fixed","series":"E96","quantity":4,)j"
            R"j("positions":["Ra","Rb","Rc","Rd"],"description":"stadio differenza"}],"voltages":[],)j"
            R"j("outputs":[{"name":"Vo(Vdmax)","at":"Vdmax","value":5.008101265822784,"wanted":5,"unit":"V",)j"
            R"j("span":5,"span_error":0.0016202531645568286}],)j"
            R"j("resistors":[{"name":"R1","position":"R1","value":1.58,"unit":"kohm"},)j"
            R"j({"name":"R2a","position":"R2a","value":10.2,"unit":"kohm"},)j"
            R"j({"name":"R2b","position":"R2b","value":10.2,"unit":"kohm"},)j"
            R"j({"name":"Ra","position":"Ra","value":10,"unit":"kohm"},{"name":"Rb","position":"Rb","value":10,"unit":"kohm"},)j"
            R"j({"name":"Rc","position":"Rc","value":10,"unit":"kohm"},{"name":"Rd","position":"Rd","value":10,"unit":"kohm"}],)j"
            R"j("notes":[]}})j"
            "\n",
            ""},
        CliCase{"ponte Vdmax=0 --serie E24", 3, "",
                "Calcolo impossibile: con questi dati si ha una divisione per zero.\n"},
        CliCase{"corrente --serie E7", 2, "",
                "Serie sconosciuta: E7 (usa E3, E6, E12, E24, E48, E96 o E192).\n" + kUsage},
        CliCase{"corrente --serie", 2, "", "Manca il valore dopo --serie.\n" + kUsage},
        CliCase{"corrente --json --spice -", 2, "",
                "--json e --spice - scriverebbero entrambi su stdout: dai un file a --spice.\n" + kUsage},
        CliCase{"corrente Imin=0 Imax=1 Vomax=2 Vomin=1 --spice -", 4, "",
                "Netlist non scritta: R1 deve essere positivo.\n"},
        CliCase{"corrente --spice /nonexistent-folder/x.cir", 4, "R=75.7500\nR1=18.3906\n",
                "Netlist non scritta: impossibile scrivere il file /nonexistent-folder/x.cir (la cartella non "
                "esiste).\n"}));

TEST(CliSpice, NetlistOnStandardOutputStandsAlone)
{
    const ProcessRun run = runCalc("linearizzato --spice -");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("* ")) << run.out.substr(0, 80);
    EXPECT_EQ(run.out.find("Vo="), std::string::npos);
    EXPECT_NE(run.out.find(".end"), std::string::npos);
}

// The exported standard design, simulated, gives the output the calculator recomputed.
TEST(CliSpice, NgspiceReproducesTheStandardDesign)
{
    if (std::system("command -v ngspice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ngspice is not installed";
    const ScratchFolder folder;
    const std::string netlist = (folder.path() / "ponte.cir").string();
    const ProcessRun design = runCalc("ponte --serie E96 --spice " + shellQuoted(netlist));
    ASSERT_EQ(design.exitCode, 0) << design.err;
    ASSERT_NE(design.out.find("Vo(Vdmax)=5.0081 V"), std::string::npos) << design.out;

    FILE* pipe = popen(("ngspice -b " + shellQuoted(netlist) + " 2>&1").c_str(), "r");
    std::string simulated;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        simulated.append(buffer, n);
    pclose(pipe);
    const std::size_t at = simulated.find("vo_vdmax");
    ASSERT_NE(at, std::string::npos) << simulated;
    const double vo = std::stod(simulated.substr(simulated.find('=', at) + 1));
    EXPECT_NEAR(vo, 5.008101265822784, 5.008 * 0.001);
}

TEST(CliHelp, HelpAndVersionExitZero)
{
    const ProcessRun help = runCalc("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with(kUsage)) << help.out;
    const ProcessRun version = runCalc("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("velandra-calc ")) << version.out;
}

TEST(CliLocale, ItalianLocaleWritesCommaButJsonKeepsThePoint)
{
    const std::string locales = VELANDRA_TEST_LOCALES;
    if (!std::filesystem::exists(locales + "/it_IT.UTF-8"))
        GTEST_SKIP() << "no Italian locale built in " << locales;
    const std::string environment = "LOCPATH=" + locales + " LC_ALL= LANG=C LC_NUMERIC=it_IT.UTF-8";
    EXPECT_EQ(runCalc("corrente", environment).out, "R=75,7500\nR1=18,3906\n");
    EXPECT_NE(runCalc("corrente --json", environment).out.find("\"text\":\"75.7500\""), std::string::npos);
    EXPECT_EQ(runCalc("corrente Vref=0,5", environment).exitCode, 1);
}

} // namespace

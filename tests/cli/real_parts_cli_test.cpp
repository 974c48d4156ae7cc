// velandra-calc beyond the exact results: tolerance band, common mode, supply check, transfer table and
// the inverting stage, as a script reads them (JSON and CSV), and their usage errors.

#include "process_run.h"
#include "tests/standard/ngspice_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using velandra::testing::printedNames;

using nlohmann::json;

json runJson(const std::string& arguments)
{
    const ProcessRun run = runCalc(arguments + " --json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
}

TEST(CliTolerance, EveryOutputBandHoldsItsNominalValue)
{
    const json report = runJson("corrente --serie E24 --tolleranza 1");
    EXPECT_EQ(report.at("standard").at("tolerance"), 0.01);
    for (const json& output : report.at("standard").at("outputs")) {
        const double value = output.at("value");
        EXPECT_LT(output.at("band").at("min").get<double>(), value);
        EXPECT_GT(output.at("band").at("max").get<double>(), value);
    }
}

TEST(CliTolerance, TheInAmpBandNarrowsWithTheToleranceAndNamesItsCommonMode)
{
    const auto width = [](const json& report) {
        const json& band = report.at("standard").at("outputs").at(0).at("band");
        return band.at("max").get<double>() - band.at("min").get<double>();
    };
    const json wide = runJson("ponte --serie E96 --tolleranza 1 --modo-comune 2.5");
    const json narrow = runJson("ponte --serie E96 --tolleranza 0.1 --modo-comune 2.5");
    EXPECT_EQ(wide.at("standard").at("common_mode"), 2.5);
    EXPECT_NEAR(width(wide) / width(narrow), 10.0, 0.2);
}

TEST(CliSupply, TheInputAmplifiersLeaveATightSupplyAndNotAWideOne)
{
    const json tight = runJson("ponte --alimentazione 0,5 --margine 0.1");
    std::set<std::string> nodes;
    for (const json& violation : tight.at("supply").at("violations"))
        nodes.insert(violation.at("node").get<std::string>());
    EXPECT_TRUE(nodes.count("V1") && nodes.count("V2")) << tight.dump();
    EXPECT_EQ(tight.at("supply").at("margin"), 0.1);
    EXPECT_TRUE(runJson("ponte --alimentazione -15,15").at("supply").at("violations").empty());

    const ProcessRun plain = runCalc("ponte --alimentazione 0,5 --margine 0.1");
    EXPECT_EQ(plain.exitCode, 0) << "a supply warning is advice, not a failed calculation";
    EXPECT_NE(plain.out.find("Alimentazione: V1 (uscita del primo amplificatore d'ingresso) arriva a 5.0000 V"),
              std::string::npos)
        << plain.out;
}

TEST(CliTable, RowsFromTheSensorMinimumToItsMaximumWithTheBandAroundTheStandardOutput)
{
    const ProcessRun run = runCalc("tensione --serie E12 --tolleranza 5 --tabella 8");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "V [V],Vo esatta [V],Vo standard [V],Vo min [V],Vo max [V]");
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::vector<double> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            row.push_back(std::stod(cell));
        ASSERT_EQ(row.size(), 5u) << line;
        EXPECT_LE(row[3], row[2]);
        EXPECT_LE(row[2], row[4]);
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows.front()[0], 0.273);
    EXPECT_EQ(rows.back()[0], 0.373);
    EXPECT_NEAR(rows.front()[1], 1.0, 1e-9); // the exact design meets the wanted ends
    EXPECT_NEAR(rows.back()[1], 5.0, 1e-9);
}

TEST(CliInvertingStage, TakesTheBridgeFullScaleToTheWantedVoltage)
{
    const json report = runJson("linearizzato --serie E24 --amplifica 5 --tolleranza 1");
    const json& stage = report.at("inverting_stage");
    EXPECT_NEAR(stage.at("gain").get<double>(), 5.0 / 0.077, 1e-9);
    const json& output = stage.at("outputs").at(0);
    EXPECT_EQ(output.at("wanted"), 5.0);
    EXPECT_NEAR(output.at("value").get<double>(), 5.0, 0.05);
    EXPECT_LT(output.at("band").at("min").get<double>(), output.at("value").get<double>());
}

// The inverting stage's own shortfall reaches scripts too, not only the printed report.
TEST(CliInvertingStage, ShortfallNoteInJson)
{
    const json report = runJson("linearizzato --serie E3 --amplifica 5 --errore-max 0.001");
    const json& notes = report.at("inverting_stage").at("notes");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes.at(0).get<std::string>().find("Nessuna scelta"), std::string::npos);
}

// Every resistor of the stage is a part to buy: listed with the positions it fills and how many of it, and
// each physical resistor with the netlist's name for it.
TEST(CliParts, EveryResistorOfTheStageIsListed)
{
    const struct {
        std::string arguments;
        std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> parts; // name, role, positions
        std::vector<std::string> resistors;
        std::vector<std::string> voltages;
    } cases[] = {
        {"ponte --serie E96",
         {{"R1", "reference", {"R1"}}, {"R2", "searched", {"R2a", "R2b"}}, {"R", "fixed", {"Ra", "Rb", "Rc", "Rd"}}},
         {"R1", "R2a", "R2b", "Ra", "Rb", "Rc", "Rd"},
         {}},
        {"linearizzato --serie E24 --tolleranza 1",
         {{"R1", "searched", {"R1a", "R1b"}}, {"Ro", "nearest", {"Ro"}}},
         {"R1a", "R1b", "Ro"},
         {}},
        {"corrente --serie E24 --errore-max 0.1",
         {{"R", "searched", {"R"}}, {"R1", "searched", {"R1"}}},
         {"R_1", "R_2", "R1_1", "R1_2"},
         {}},
        {"tensione --serie E24", {{"R1", "reference", {"R1"}}, {"R2", "searched", {"R2"}}}, {"R1", "R2"}, {"E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const json standard = runJson(c.arguments).at("standard");
        std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> parts;
        for (const json& part : standard.at("parts")) {
            parts.emplace_back(part.at("name"), part.at("role"), part.at("positions"));
            EXPECT_EQ(part.at("quantity").get<std::size_t>(), part.at("positions").size());
            // The keys scripts read today stay.
            for (const char* key : {"value", "unit", "error"})
                EXPECT_TRUE(part.contains(key)) << key;
        }
        EXPECT_EQ(parts, c.parts);
        std::vector<std::string> resistors, voltages;
        for (const json& resistor : standard.at("resistors"))
            resistors.push_back(resistor.at("name"));
        for (const json& voltage : standard.at("voltages"))
            voltages.push_back(voltage.at("name"));
        EXPECT_EQ(resistors, c.resistors);
        EXPECT_EQ(voltages, c.voltages);
    }
    // The text lists them as well: the two arms R1 and the Ro beside the sensor.
    const ProcessRun plain = runCalc("linearizzato --serie E24 --tolleranza 1");
    EXPECT_NE(plain.out.find("\nR1=24 kohm (+0.00 %), 2 pezzi (R1a, R1b)\nRo=1 kohm (+0.00 %)\n"), std::string::npos)
        << plain.out;
}

// A script that reads vo_0 or vo_dr finds it whatever options the netlist was written with; a band adds its ends.
TEST(CliNetlist, SameMeasureNamesWhateverTheOptions)
{
    const struct {
        std::string sensor;
        std::vector<std::string> names;
        std::vector<std::string> options;
    } cases[] = {
        {"ponte",
         {"vo_0", "vo_vdmax"},
         {"", "--serie E24", "--serie E24 --modo-comune 2.6", "--serie E24 --errore-max 0.01"}},
        {"linearizzato", {"vo_ro", "vo_dr", "vo_dr_mv", "i_ma"}, {"", "--serie E24", "--serie E96 --errore-max 0.1"}},
        {"corrente", {"vo_imin", "vo_imax"}, {"", "--serie E24", "--serie E24 --errore-max 0.1"}},
        {"tensione", {"vo_vmin", "vo_vmax"}, {"", "--serie E12"}},
    };
    for (const auto& c : cases)
        for (const std::string& options : c.options) {
            SCOPED_TRACE(c.sensor + " " + options);
            const ProcessRun run = runCalc(c.sensor + " " + options + " --spice -");
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(printedNames(run.out), c.names);
            const ProcessRun band = runCalc(c.sensor + " " + options + " --serie E24 --tolleranza 1 --spice -");
            const std::vector<std::string> withBand = printedNames(band.out);
            ASSERT_GT(withBand.size(), c.names.size());
            EXPECT_TRUE(std::equal(c.names.begin(), c.names.end(), withBand.begin())) << band.out;
        }
}

// The band the report prints is the one ngspice gives on the program's own netlist, every resistor at the
// corner that gives each end: for the linearized bridge Ro too.
TEST(CliNetlist, BandsAreTheSimulatedOnes)
{
    std::optional<velandra::testing::fs::path> ngspice;
    VELANDRA_REQUIRE_NGSPICE(ngspice);
    for (const std::string arguments :
         {"linearizzato --serie E24 --tolleranza 1", "ponte --serie E96 --tolleranza 1 --modo-comune 2.6",
          "corrente --serie E24 --errore-max 0.1 --tolleranza 5"}) {
        SCOPED_TRACE(arguments);
        const json standard = runJson(arguments).at("standard");
        const ProcessRun netlist = runCalc(arguments + " --spice -");
        ASSERT_EQ(netlist.exitCode, 0) << netlist.err;
        const velandra::testing::Run run = velandra::testing::runNgspice(*ngspice, netlist.out, "band");
        const std::vector<std::string> names = printedNames(netlist.out);
        const json& outputs = standard.at("outputs");
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const json& output = outputs.at(i);
            // The corner runs follow the nominal measures, one pair per output in the report's order.
            const std::string& minName = names.at(names.size() - 2 * outputs.size() + 2 * i);
            const std::string measure = minName.substr(0, minName.size() - 4);
            ASSERT_TRUE(run.measures.contains(measure + "_min") && run.measures.contains(measure)) << run.stdoutText;
            for (const auto& [name, value] : {std::pair{measure, output.at("value").get<double>()},
                                              {measure + "_min", output.at("band").at("min").get<double>()},
                                              {measure + "_max", output.at("band").at("max").get<double>()}})
                EXPECT_NEAR(run.measures.at(name), value, 1e-8 * std::abs(value)) << name;
        }
    }
    // The linearized bridge's band with Ro at its corners, as derived by hand: R1a at 23.76, R1b at 24.24, Ro at
    // 0.99 kohm give the lowest Vo(ΔR), the other corners the highest.
    const json report = runJson("linearizzato --serie E24 --tolleranza 1");
    const json& bridge = report.at("standard").at("outputs").at(0);
    EXPECT_NEAR(bridge.at("band").at("min").get<double>(), -83.8248, 1e-4);
    EXPECT_NEAR(bridge.at("band").at("max").get<double>(), -70.1603, 1e-4);
}

struct UsageCase {
    std::string arguments;
    std::string message;
};

std::ostream& operator<<(std::ostream& os, const UsageCase& c)
{
    return os << c.arguments;
}

class CliRealPartsUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliRealPartsUsage, IsOneItalianLineAndExitTwo)
{
    const ProcessRun run = runCalc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliRealPartsUsage,
    ::testing::Values(
        UsageCase{"ponte --serie E24 --tolleranza 0",
                  "Valore non valido per --tolleranza: 0 (una percentuale oltre 0 e fino a 20)."},
        UsageCase{"ponte --serie E24 --tolleranza 50",
                  "Valore non valido per --tolleranza: 50 (una percentuale oltre 0 e fino a 20)."},
        UsageCase{"ponte --serie E24 --tolleranza 1,5",
                  "Valore non valido per --tolleranza: 1,5 (una percentuale oltre 0 e fino a 20, con il punto "
                  "decimale)."},
        UsageCase{"ponte --tolleranza 1", "--tolleranza vale solo insieme a --serie."},
        UsageCase{"ponte --alimentazione 5,0",
                  "Valore non valido per --alimentazione: 5,0 (VNEG,VPOS in V con VNEG minore di VPOS, per esempio "
                  "0,5 o -15,15)."},
        UsageCase{"ponte --alimentazione 0,5 --margine 3", "Con questo margine non resta spazio tra le alimentazioni."},
        UsageCase{"ponte --margine 0.1", "--margine vale solo insieme a --alimentazione."},
        UsageCase{"ponte --tabella 0", "Valore non valido per --tabella: 0 (un numero intero di passi da 1 a 10000)."},
        UsageCase{"ponte --tabella 10001",
                  "Valore non valido per --tabella: 10001 (un numero intero di passi da 1 a 10000)."},
        UsageCase{"ponte --tabella 8 --json", "--tabella scrive CSV su stdout: non va insieme a --json."},
        UsageCase{"corrente --modo-comune 2", "--modo-comune vale solo per il sensore ponte, non per corrente."},
        UsageCase{"ponte --amplifica 5", "--amplifica vale solo per il sensore linearizzato, non per ponte."},
        UsageCase{"linearizzato --amplifica 0",
                  "Valore non valido per --amplifica: 0 (una tensione da 0.001 a 1000 V, positiva o negativa)."}));

// Beyond a kilovolt no bench stage is meant: such values printed figures of hundreds of digits.
INSTANTIATE_TEST_SUITE_P(
    PhysicalRanges, CliRealPartsUsage,
    ::testing::Values(
        UsageCase{"ponte --serie E24 --modo-comune 1e300 --tolleranza 1",
                  "Valore non valido per --modo-comune: 1e300 (una tensione da -1000 a 1000 V)."},
        UsageCase{"ponte --modo-comune -1000.5",
                  "Valore non valido per --modo-comune: -1000.5 (una tensione da -1000 a 1000 V)."},
        UsageCase{"ponte --modo-comune 2,5",
                  "Valore non valido per --modo-comune: 2,5 (una tensione da -1000 a 1000 V, con il punto "
                  "decimale)."},
        UsageCase{"linearizzato --serie E24 --amplifica 1e300",
                  "Valore non valido per --amplifica: 1e300 (una tensione da 0.001 a 1000 V, positiva o negativa)."},
        UsageCase{"linearizzato --amplifica -0.0009",
                  "Valore non valido per --amplifica: -0.0009 (una tensione da 0.001 a 1000 V, positiva o "
                  "negativa)."},
        UsageCase{"ponte --alimentazione -1001,5",
                  "Valore non valido per --alimentazione: -1001,5 (VNEG e VPOS, ciascuna una tensione da -1000 a "
                  "1000 V)."},
        UsageCase{"ponte --alimentazione 0,1e300",
                  "Valore non valido per --alimentazione: 0,1e300 (VNEG e VPOS, ciascuna una tensione da -1000 a "
                  "1000 V)."},
        UsageCase{"ponte --alimentazione 0,5 --margine 1001",
                  "Valore non valido per --margine: 1001 (una tensione da 0 a 1000 V)."},
        UsageCase{"ponte --alimentazione 0,5 --margine -0.1",
                  "Valore non valido per --margine: -0.1 (una tensione da 0 a 1000 V)."},
        UsageCase{"ponte --serie E24 --errore-max 100.5",
                  "Valore non valido per --errore-max: 100.5 (una percentuale dello span oltre 0 e fino a 100)."}));

// The ends of each range are designs the tool still sizes.
TEST(CliRanges, AcceptTheirEnds)
{
    for (const std::string arguments :
         {"ponte --serie E24 --tolleranza 20 --errore-max 100 --modo-comune -1000",
          "ponte --serie E24 --tolleranza 0.001 --errore-max 0.001 --modo-comune 1000",
          "ponte --alimentazione -1000,1000 --margine 999", "tensione --alimentazione 0,5 --margine 0",
          "linearizzato --serie E24 --amplifica 1000", "linearizzato --serie E24 --amplifica -0.001"}) {
        const ProcessRun run = runCalc(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
    }
}

} // namespace

namespace {

bool isE24(double kohm)
{
    static const double mantissas[] = {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                                       3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};
    const double decade = std::pow(10.0, std::floor(std::log10(kohm)));
    for (const double m : mantissas)
        if (std::abs(kohm / decade - m) < 1e-9)
            return true;
    return false;
}

TEST(CliErrorLimit, PartsOfOneOrTwoSeriesValuesKeepEveryOutputWithinTheLimit)
{
    const json report = runJson("corrente --serie E24 --errore-max 0.1");
    for (const json& part : report.at("standard").at("parts")) {
        if (part.contains("combination")) {
            for (const json& value : part.at("combination").at("values"))
                EXPECT_TRUE(isE24(value.get<double>())) << part.dump();
        } else {
            EXPECT_TRUE(isE24(part.at("value").get<double>())) << part.dump();
        }
    }
    std::map<std::string, double> outputs;
    for (const json& output : report.at("standard").at("outputs")) {
        EXPECT_LE(std::abs(output.at("span_error").get<double>()), 0.001) << output.dump();
        outputs[output.at("name")] = output.at("value");
    }
    // Both resistors of a pair stand in the netlist, and the simulation lands where the report says.
    const ProcessRun simulated = runShell("LC_ALL=C " + shellQuoted(VELANDRA_CALC) +
                                          " corrente --serie E24 --errore-max 0.1 --spice - | ngspice -b /dev/stdin");
    const auto measure = [&](const std::string& name) {
        const std::size_t at = simulated.out.find(name + " = ");
        return at == std::string::npos ? NAN : std::stod(simulated.out.substr(at + name.size() + 3));
    };
    EXPECT_NEAR(measure("vo_imin"), outputs.at("Vo(Imin)"), 1e-4) << simulated.out;
    EXPECT_NEAR(measure("vo_imax"), outputs.at("Vo(Imax)"), 1e-4) << simulated.out;
}

TEST(CliErrorLimit, ALimitNoDesignReachesGivesANoteAndStillSucceeds)
{
    const ProcessRun run = runCalc("corrente --serie E3 --errore-max 0.0001");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Nessuna scelta, nemmeno con due resistenze per parte, tiene ogni uscita entro"),
              std::string::npos)
        << run.out;
}

} // namespace

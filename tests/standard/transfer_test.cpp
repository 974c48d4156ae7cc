#include "core/standard/transfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/calculators.h"
#include "core/calculators/linearizzato/linearizzato.h"
#include "core/standard/choose_parts.h"
#include "core/standard/real_parts.h"
#include "core/standard/tolerance.h"
#include "stages.h"

namespace {

using namespace velandra::standard;
using velandra::testing::stageOf;

TEST(TransferTable, TensioneE12FivePercentInEightSteps)
{
    const Stage exact = stageOf("tensione");
    const Stage standard = velandra::testing::builtWith(exact, Series::E12);
    const TransferTable table = transferTable(exact, &standard, 0.05, 8);
    const std::vector<std::string> header{"V [V]", "Vo esatta [V]", "Vo standard [V]", "Vo min [V]", "Vo max [V]"};
    EXPECT_EQ(table.header, header);
    ASSERT_EQ(table.rows.size(), 9u) << "eight steps, both ends";
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& row = table.rows[k];
        ASSERT_EQ(row.size(), header.size());
        for (const auto& cell : row)
            ASSERT_TRUE(cell);
        EXPECT_NEAR(*row[0], 0.273 + 0.0125 * static_cast<double>(k), 1e-12);
        // The exact stage maps 0.273..0.373 V onto 1..5 V in even steps.
        EXPECT_NEAR(*row[1], 1 + 0.5 * static_cast<double>(k), 1e-9);
        EXPECT_LT(*row[3], *row[2]);
        EXPECT_GT(*row[4], *row[2]);
    }
    EXPECT_TRUE(table.notes.empty());
}

TEST(TransferTable, EndsEqualTheOutputsOfEachStage)
{
    const struct {
        std::string id;
        Series series;
        double exactLow, exactHigh; // the wanted outputs
    } cases[] = {{"corrente", Series::E24, 1.6, 4.63},
                 {"tensione", Series::E6, 1, 5},
                 {"ponte", Series::E96, 0, 5},
                 {"linearizzato", Series::E12, 0, -77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Stage exact = stageOf(c.id);
        const Design design = chooseParts(exact, c.series);
        const Stage standard = *withParts(exact, design);
        const TransferTable table = transferTable(exact, &standard, 0.01, 3);
        ASSERT_EQ(table.rows.size(), 4u) << "three steps, both ends";
        const auto& first = table.rows.front();
        const auto& last = table.rows.back();
        EXPECT_EQ(*first[0], exact.sensor.min);
        EXPECT_EQ(*last[0], exact.sensor.max);
        EXPECT_NEAR(*first[1], c.exactLow, 1e-9);
        EXPECT_NEAR(*last[1], c.exactHigh, 1e-9);
        // Each output of the design at its end of the range, with its band, is a row of the table: the table lists
        // the figure the outputs are read from, in the same unit.
        const std::vector<Band> bands = toleranceBands(standard, 0.01);
        for (const Output& output : design.outputs) {
            const Measure& measure = standard.measureOf(standard.outputs.at(output.stageOutput));
            if (measure.figure != standard.transfer.figure)
                continue;
            const auto& row = measure.end == SensorEnd::Min ? first : last;
            EXPECT_NEAR(*row[2], output.value, 1e-9) << output.name;
            EXPECT_NEAR(*row[3], bands[output.stageOutput].min, 1e-9) << output.name;
            EXPECT_NEAR(*row[4], bands[output.stageOutput].max, 1e-9) << output.name;
        }
    }
}

TEST(TransferTable, CsvHasOnlyTheColumnsAskedFor)
{
    const Stage exact = stageOf("corrente");
    EXPECT_EQ(formatCsv(transferTable(exact, nullptr, std::nullopt, 1)), "I [mA],Vo esatta [V]\n"
                                                                         "0.293,1.6\n"
                                                                         "0.333,4.63\n");
    Stage standard = exact;
    standard.resistors.at(0).value = 75;
    standard.resistors.at(1).value = 18;
    EXPECT_EQ(formatCsv(transferTable(exact, &standard, std::nullopt, 2)), "I [mA],Vo esatta [V],Vo standard [V]\n"
                                                                           "0.293,1.6,1.141666667\n"
                                                                           "0.313,3.115,2.641666667\n"
                                                                           "0.333,4.63,4.141666667\n");
}

TEST(TransferTable, ValuesThatAreNotFiniteLeaveEmptyCells)
{
    // Ro = -24000 ohm cancels R1 = 24 kohm.
    const Stage stage =
        velandra::testing::stageWith("linearizzato", {{velandra::linearizzato::R1, 24}}, {{"Ro", "-24000"}});
    const TransferTable table = transferTable(stage, &stage, std::nullopt, 1);
    EXPECT_EQ(formatCsv(table), "ΔR [ohm],Vo esatta [mV],Vo standard [mV]\n0,,\n385,,\n");
    EXPECT_EQ(table.notes, std::vector<std::string>{"Tabella: 4 valori non sono numeri finiti e restano vuoti."});
}

TEST(TransferTable, RejectsStepsOutOfRangeAndToleranceWithoutStandardParts)
{
    const Stage exact = stageOf("corrente");
    EXPECT_THROW(transferTable(exact, nullptr, std::nullopt, 0), std::invalid_argument);
    EXPECT_THROW(transferTable(exact, nullptr, std::nullopt, 10001), std::invalid_argument);
    EXPECT_EQ(transferTable(exact, nullptr, std::nullopt, 10000).rows.size(), 10001u);
    EXPECT_THROW(transferTable(exact, nullptr, 0.01, 8), std::invalid_argument);
}

// Vout after the linearized bridge, derived here from the bridge's own curve: the wanted line is the exact
// bridge's Vo scaled so that its end lands on the full scale, the standard line is -Rf/Rin times the standard
// bridge's Vo (mV to V) with the parts chosen, and the band's end is the inverting stage's own band.
TEST(InvertingTransfer, VoutIsTheBridgeTimesMinusRfOverRin)
{
    const velandra::CalculatorDefinition& calculator = *velandra::findCalculator("linearizzato");
    const velandra::PressOutcome press = velandra::calculate(calculator, velandra::defaultBoxTexts(calculator), ".");
    const struct {
        const char* what;
        std::optional<Series> series;
        std::optional<double> tolerance;
        std::optional<double> fullScale;
        bool curve;
    } cases[] = {
        {"E12 1 %, 5 V", Series::E12, 0.01, 5, true},
        {"E96 0.1 %, 2.5 V", Series::E96, 0.001, 2.5, true},
        {"E24 without a band", Series::E24, std::nullopt, 5, true},
        {"exact parts only", std::nullopt, std::nullopt, 10, true},
        {"full scale of the bridge's own sign: no stage", Series::E24, 0.01, -5, false},
        {"no full scale", Series::E24, 0.01, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RealPartsOptions options;
        options.series = c.series;
        options.tolerance = c.tolerance;
        options.fullScale = c.fullScale;
        const RealPartsReport report = realParts(calculator, press, options, 16);
        ASSERT_EQ(report.invertingTransfer.has_value(), c.curve);
        if (!c.curve)
            continue;
        const TransferCurve& vout = *report.invertingTransfer;
        const TransferCurve& bridge = report.transfer;
        EXPECT_EQ(vout.quantity, "ΔR");
        EXPECT_EQ(vout.unit, "ohm");
        EXPECT_EQ(vout.output, "Vout");
        EXPECT_EQ(vout.outputUnit, "V");
        ASSERT_EQ(vout.points.size(), 17u);
        ASSERT_EQ(bridge.points.size(), 17u);
        const auto part = [&](const char* name) {
            for (const Part& p : report.inverting->design.parts)
                if (p.name == name)
                    return p.value;
            return std::nan("");
        };
        const double gain = part("Rf") / part("Rin"); // as chosen
        const double bridgeEnd = *bridge.points.back().exact;
        for (std::size_t k = 0; k < vout.points.size(); ++k) {
            SCOPED_TRACE(k);
            const TransferPoint& p = vout.points[k];
            EXPECT_EQ(p.quantity, bridge.points[k].quantity);
            ASSERT_TRUE(p.exact);
            EXPECT_NEAR(*p.exact, *c.fullScale * *bridge.points[k].exact / bridgeEnd, 1e-12 * *c.fullScale);
            ASSERT_EQ(p.standard.has_value(), c.series.has_value());
            if (p.standard) {
                EXPECT_NEAR(*p.standard, -gain * *bridge.points[k].standard / 1000, 1e-12 * *c.fullScale);
            }
            ASSERT_EQ(p.bandMin.has_value(), c.tolerance.has_value());
            if (p.bandMin) {
                EXPECT_LE(*p.bandMin, *p.standard);
                EXPECT_GE(*p.bandMax, *p.standard);
            }
        }
        EXPECT_NEAR(*vout.points.front().exact, 0, 1e-12 * *c.fullScale); // the bridge balanced, to rounding
        EXPECT_DOUBLE_EQ(*vout.points.back().exact, *c.fullScale);
        if (c.series) {
            EXPECT_DOUBLE_EQ(*vout.points.back().standard, report.inverting->design.outputs.back().value);
        }
        if (c.tolerance) {
            ASSERT_TRUE(report.invertingBand);
            EXPECT_DOUBLE_EQ(*vout.points.back().bandMin, report.invertingBand->min);
            EXPECT_DOUBLE_EQ(*vout.points.back().bandMax, report.invertingBand->max);
        }
    }
}

} // namespace

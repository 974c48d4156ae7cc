// Each calculator's stage, from a press of its worked example to a netlist that ngspice simulates:
// the exact design must land on the wanted outputs, the standard one on the outputs it reports.

#include "core/calculate.h"
#include "core/calculators.h"
#include "core/standard/stage_adapters.h"

#include "ngspice_run.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velandra {
namespace {

using testing::runNgspice;

struct StageCase {
    std::string calculator;
    std::string lowMeasure, highMeasure; // output with the sensor at its minimum, at its maximum (V)
    double wantedLow, wantedHigh;
};

std::ostream& operator<<(std::ostream& os, const StageCase& c)
{
    return os << c.calculator;
}

class StageNetlists : public ::testing::TestWithParam<StageCase> {
protected:
    void SetUp() override { VELANDRA_REQUIRE_NGSPICE(ngspice_); }
    PressOutcome workedExample() const
    {
        const CalculatorDefinition& calculator = *findCalculator(GetParam().calculator);
        return calculate(calculator, defaultBoxTexts(calculator), ".");
    }
    const standard::StageAdapter& stage() const { return *findCalculator(GetParam().calculator)->stage; }
    std::optional<testing::fs::path> ngspice_;
};

TEST_P(StageNetlists, ExactDesignSimulatesToTheWantedRange)
{
    const StageCase& c = GetParam();
    const auto run = runNgspice(*ngspice_, stage().netlist(workedExample(), nullptr), c.calculator);
    const double tolerance = 1e-3 * std::max(std::abs(c.wantedLow), std::abs(c.wantedHigh));
    ASSERT_TRUE(run.measures.count(c.lowMeasure) && run.measures.count(c.highMeasure)) << run.stdoutText;
    EXPECT_NEAR(run.measures.at(c.lowMeasure), c.wantedLow, tolerance);
    EXPECT_NEAR(run.measures.at(c.highMeasure), c.wantedHigh, tolerance);
}

TEST_P(StageNetlists, StandardDesignSimulatesToItsReportedOutputs)
{
    const StageCase& c = GetParam();
    for (const standard::Series series : {standard::Series::E12, standard::Series::E96}) {
        SCOPED_TRACE(std::string(standard::seriesName(series)));
        const standard::Design design = stage().design(workedExample(), series, std::nullopt);
        ASSERT_FALSE(design.outputs.empty());
        const auto run = runNgspice(*ngspice_, stage().netlist(workedExample(), &design), c.calculator);
        // The output at the sensor's maximum is the first output whose point is not its minimum.
        const standard::Output& high =
            design.outputs.size() > 1 && !design.outputs[1].point.empty() ? design.outputs[1] : design.outputs[0];
        const double scale = high.unit == "mV" ? 1e-3 : 1.0;
        ASSERT_TRUE(run.measures.count(c.highMeasure)) << run.stdoutText;
        EXPECT_NEAR(run.measures.at(c.highMeasure), high.value * scale, 1e-4 * std::abs(high.value * scale));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageNetlists,
                         ::testing::Values(StageCase{"corrente", "vo_imin", "vo_imax", 1.6, 4.63},
                                           StageCase{"tensione", "vo_vmin", "vo_vmax", 1.0, 5.0},
                                           StageCase{"ponte", "vo_0", "vo_vdmax", 0.0, 5.0},
                                           StageCase{"linearizzato", "vo_ro", "vo_dr", 0.0, -0.077}),
                         ::testing::PrintToStringParamName());

TEST(StageList, EveryCalculatorHasItsStageCase)
{
    EXPECT_EQ(calculators().size(), 4u) << "a new calculator needs its row in StageNetlists";
}

} // namespace
} // namespace velandra

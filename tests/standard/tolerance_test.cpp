#include "core/standard/tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "core/calculators/linearizzato/linearizzato.h"
#include "core/standard/choose_parts.h"
#include "core/standard/transfer.h"
#include "stages.h"

namespace {

using namespace velandra::standard;
using velandra::testing::stageOf;

Stage ponteE96(double commonMode)
{
    return velandra::testing::builtWith(stageOf("ponte", {}, commonMode), Series::E96);
}

// The linearized bridge with R1 = 24 kohm in both arms beside a sensor whose Ro is given (ohm).
Stage bridgeWithRo(double ro)
{
    return velandra::testing::stageWith("linearizzato", {{velandra::linearizzato::R1, 24}},
                                        {{"Ro", velandra::testing::text(ro)}});
}

double width(const Band& band)
{
    return band.max - band.min;
}

TEST(ToleranceBand, EveryStageBandHoldsItsNominalOutput)
{
    const struct {
        std::string id;
        Series series;
    } cases[] = {
        {"corrente", Series::E24}, {"tensione", Series::E12}, {"ponte", Series::E96}, {"linearizzato", Series::E24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Stage exact = stageOf(c.id);
        const Design design = chooseParts(exact, c.series);
        const Stage stage = *withParts(exact, design);
        // Every resistor at each end of its tolerance, in every combination, once.
        std::set<Corner> corners;
        forEachCorner(stage, 0.01, [&](Corner corner, std::span<const double> values) {
            EXPECT_TRUE(corners.insert(corner).second);
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(values[i], stage.resistors[i].value * ((corner >> i) & 1 ? 1.01 : 0.99));
        });
        EXPECT_EQ(corners.size(), Corner{1} << stage.resistors.size());
        const std::vector<Band> bands = toleranceBands(stage, 0.01);
        ASSERT_EQ(bands.size(), stage.outputs.size());
        for (const Output& output : design.outputs) {
            const Band& band = bands.at(output.stageOutput);
            EXPECT_EQ(band.output, output.name);
            EXPECT_TRUE(band.finite);
            EXPECT_LT(band.min, output.value) << output.name;
            EXPECT_GT(band.max, output.value) << output.name;
        }
    }
}

// Ro is bought as well: with it at its corners the bridge's band is wider than with the two R1 alone, as the
// program's own netlist shows in ngspice: -83.82 to -70.16 mV against -81.81 to -72.21 mV.
TEST(ToleranceBand, LinearizedBridgeBandCountsRo)
{
    const Stage stage = velandra::testing::builtWith(stageOf("linearizzato"), Series::E24);
    const Band band = toleranceBands(stage, 0.01).at(0);
    // The ends by hand: R1a at 23.76 and R1b at 24.24 kohm with Ro at 0.99 kohm give the lowest Vo, the other
    // corners the highest. Vp = 5*Ro/(R1b + Ro), I = (5 - Vp)/R1a, Vo = Vp - I*1.385 kohm.
    const auto vo = [](double r1a, double r1b, double ro) {
        const double vp = 5 * ro / (r1b + ro);
        return (vp - (5 - vp) / r1a * 1.385) * 1000;
    };
    EXPECT_NEAR(band.min, vo(23.76, 24.24, 0.99), 1e-9);
    EXPECT_NEAR(band.max, vo(24.24, 23.76, 1.01), 1e-9);
    EXPECT_NEAR(band.min, -83.8248, 1e-4);
    EXPECT_NEAR(band.max, -70.1603, 1e-4);
}

TEST(ToleranceBand, PonteBandShowsTheDifferenceStageAndScalesWithTolerance)
{
    const Stage stage = ponteE96(2.5);
    const Band band = toleranceBands(stage, 0.01)[0];
    // R1 = 1.58 and R2 = 10.2 kohm at 1 % alone move 0.36*(1 + 2*R2/R1) between 4.9161 and 5.1020 V.
    EXPECT_LT(band.min, 4.9161 - 0.05);
    EXPECT_GT(band.max, 5.1020 + 0.05);
    const double ratio = width(band) / width(toleranceBands(stage, 0.001)[0]);
    EXPECT_GT(ratio, 9.5);
    EXPECT_LT(ratio, 10.5);
}

// At Vd = 0 the output is the common-mode error alone, Vcm*(Rb*Rc - Ra*Rd)/((Ra + Rb)*Rc):
// with 10 kohm at 1 %, from -4/198 to +4/202 of Vcm.
TEST(ToleranceBand, InAmpBandAtZeroDifferenceIsTheCommonModeError)
{
    const struct {
        double commonMode, min, max;
    } cases[] = {{2.5, -0.050505, 0.049505}, {-2.5, -0.049505, 0.050505}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commonMode);
        const Stage stage = ponteE96(c.commonMode);
        const auto atZero = transferTable(stage, &stage, 0.01, 1).rows.front();
        EXPECT_EQ(*atZero[0], 0);
        EXPECT_NEAR(*atZero[3], c.min, 1e-6);
        EXPECT_NEAR(*atZero[4], c.max, 1e-6);
    }
}

// A negative Ro can cancel R1b: the relation has a pole there and the corners say nothing, even where the
// nominal value falls between them.
TEST(ToleranceBand, BandAcrossAPoleIsNotFinite)
{
    const struct {
        const char* what;
        double ro;
    } cases[] = {{"pole at the nominal values", -24000}, {"pole inside the band", -24100}, {"pole nearby", -30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Stage stage = bridgeWithRo(c.ro);
        for (const Band& band : toleranceBands(stage, 0.01)) {
            EXPECT_FALSE(band.finite) << band.output;
            EXPECT_EQ(band.min, 0);
            EXPECT_EQ(band.max, 0);
        }
    }
}

TEST(ToleranceBand, RejectsToleranceOutsideZeroToOne)
{
    const Stage stage = stageOf("corrente");
    for (const double tolerance : {0.0, -0.01, 1.0, double(NAN)})
        EXPECT_THROW(toleranceBands(stage, tolerance), std::invalid_argument) << tolerance;
}

TEST(ToleranceText, LinesInTheUsersLocale)
{
    const Design design = chooseParts(stageOf("corrente"), Series::E24);
    const Stage stage = *withParts(stageOf("corrente"), design);
    const std::vector<Band> bands = toleranceBands(stage, 0.01);
    EXPECT_EQ(formatOutputBand(design.outputs[0], bands[0], 0.01, ","),
              "Vo(Imin)=1,2482 V (voluto 1,6000, -11,61 % dello span), con tolleranza 1 %: da 1,0080 a 1,4885 V");
    EXPECT_EQ(formatDesignBands(design, bands, 0.01, "."),
              "R=82 kohm (+8.25 %)\n"
              "R1=18 kohm (-2.12 %)\n"
              "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span), con tolleranza 1 %: da 1.0080 a 1.4885 V\n"
              "Vo(Imax)=4.5282 V (voluto 4.6300, -3.36 % dello span), con tolleranza 1 %: da 4.2552 a 4.8013 V\n");
    EXPECT_EQ(formatTolerance(0.005, ","), "0,5 %");
    EXPECT_EQ(formatTolerance(0.2, ","), "20 %");

    const Band missing{.output = "Vo(DR)", .finite = false};
    const Output output{"Vo(DR)", "DR", -77, -77, "mV"};
    EXPECT_EQ(formatOutputBand(output, missing, 0.01, ","),
              "Vo(DR)=-77,0000 mV (voluto -77,0000), con tolleranza 1 %: banda non calcolabile "
              "(un estremo non è un numero finito)");
    EXPECT_EQ(bandNote(missing, 0.01, ","),
              "Vo(DR): con tolleranza 1 % la banda non è calcolabile, un estremo non è un numero finito.");
}

} // namespace

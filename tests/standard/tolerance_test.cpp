#include "core/standard/tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/standard/transfer.h"
#include "examples.h"

namespace {

using namespace velandra::standard;

Stage ponteE96(double commonMode)
{
    const Design design = designPonte(examples::ponte, examples::ponteExact, Series::E96);
    return *standardStage(examples::ponte, examples::ponteExact, design, commonMode);
}

double width(const Band& band)
{
    return band.max - band.min;
}

TEST(ToleranceBand, EveryStageBandHoldsItsNominalOutput)
{
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E12);
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E96);
    const Design linearizzato = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E24);
    const struct {
        const char* what;
        const Design& design;
        Stage stage;
        std::size_t corners;
    } cases[] = {
        {"corrente", corrente, *standardStage(examples::corrente, examples::correnteExact, corrente), 4},
        {"tensione", tensione, *standardStage(examples::tensione, examples::tensioneExact, tensione), 4},
        {"ponte", ponte, *standardStage(examples::ponte, examples::ponteExact, ponte), 128},
        {"linearizzato", linearizzato,
         *standardStage(examples::linearizzato, examples::linearizzatoExact, linearizzato), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t corners = 0;
        forEachCorner(c.stage, 0.01, [&](Corner, std::span<const double>) { ++corners; });
        EXPECT_EQ(corners, c.corners);
        const std::vector<Band> bands = toleranceBands(c.stage, 0.01);
        ASSERT_EQ(bands.size(), c.design.outputs.size());
        for (std::size_t i = 0; i < bands.size(); ++i) {
            const Output& output = c.design.outputs[i];
            EXPECT_EQ(bands[i].output, output.name);
            EXPECT_TRUE(bands[i].finite);
            EXPECT_LT(bands[i].min, output.value) << output.name;
            EXPECT_GT(bands[i].max, output.value) << output.name;
        }
    }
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

// A negative Ro can cancel R1b: the relation has a pole there and the corners say nothing.
TEST(ToleranceBand, BandAcrossAPoleIsNotFinite)
{
    const struct {
        const char* what;
        double ro;
    } cases[] = {{"pole at the nominal values", -24000}, {"pole inside the band", -24100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Stage stage = linearizzatoStage({.ro = c.ro, .dr = 385, .i = 0.2, .e = 5}, 24, 24);
        for (const Band& band : toleranceBands(stage, 0.01)) {
            EXPECT_FALSE(band.finite) << band.output;
            EXPECT_EQ(band.min, 0);
            EXPECT_EQ(band.max, 0);
        }
    }
}

TEST(ToleranceBand, RejectsToleranceOutsideZeroToOne)
{
    const Stage stage = exactStage(examples::corrente, examples::correnteExact);
    for (const double tolerance : {0.0, -0.01, 1.0, double(NAN)})
        EXPECT_THROW(toleranceBands(stage, tolerance), std::invalid_argument) << tolerance;
}

TEST(ToleranceText, LinesInTheUsersLocale)
{
    const Design design = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    const Stage stage = *standardStage(examples::corrente, examples::correnteExact, design);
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

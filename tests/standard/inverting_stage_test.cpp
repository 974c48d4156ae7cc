#include "core/standard/inverting_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/calculators/linearizzato/linearizzato.h"
#include "core/standard/tolerance.h"
#include "stages.h"

namespace {

using namespace velandra::standard;
using velandra::testing::Boxes;
using velandra::testing::stageOf;

Stage bridgeE24()
{
    return velandra::testing::builtWith(stageOf("linearizzato"), Series::E24);
}

std::vector<std::string> resistorNames(const Stage& stage)
{
    std::vector<std::string> names;
    for (const Resistor& r : stage.resistors)
        names.push_back(r.name);
    return names;
}

// -77 mV at full scale, to 5 V: Rf/Rin = 5/0.077 = 64.935; in E24 the best pair is 130/2.
TEST(InvertingStage, E24PairAndFullScaleOutput)
{
    const InvertingStage inverting = designInverting(bridgeE24(), 5, Series::E24);
    EXPECT_NEAR(inverting.gain, 5 / 0.077, 1e-9);
    EXPECT_EQ(inverting.design.value("Rin"), 2.0);
    EXPECT_EQ(inverting.design.value("Rf"), 130.0);
    ASSERT_FALSE(inverting.design.outputs.empty());
    EXPECT_EQ(inverting.design.outputs[0].name, "Vout(DR)");
    EXPECT_NEAR(inverting.design.outputs[0].value, 65 * 0.077, 1e-12);
    EXPECT_EQ(inverting.design.outputs[0].wanted, 5);
    ASSERT_TRUE(inverting.stage);
    EXPECT_EQ(resistorNames(*inverting.stage), (std::vector<std::string>{"R1a", "R1b", "Ro", "Rin", "Rf"}));
    EXPECT_TRUE(inverting.design.notes.empty());

    // The band of Vout holds every resistor of the bridge at its corners as well: the highest Vout takes the
    // bridge's most negative Vo, R1a at 23.76, R1b at 24.24 and Ro at 0.99 kohm, with Rf high and Rin low.
    const std::vector<Band> bands = toleranceBands(*inverting.stage, 0.01);
    ASSERT_EQ(bands.back().output, "Vout(DR)");
    const double lowestVo = 5 * 0.99 / 25.23 - (5 - 5 * 0.99 / 25.23) / 23.76 * 1.385;
    EXPECT_NEAR(bands.back().max, -130 * 1.01 / (2 * 0.99) * lowestVo, 1e-12);
    EXPECT_EQ(formatInverting(inverting, &bands.back(), 0.01, ","),
              "Stadio invertente: Rf/Rin = 64,9351 (Vout = -Rf/Rin*Vo)\n"
              "Rin=2 kohm (riferimento del rapporto)\n"
              "Rf=130 kohm (+0,10 %)\n"
              "Vout(DR)=5,0050 V (voluto 5,0000, +0,10 % dello span), con tolleranza 1 %: da 4,4701 a 5,5587 V\n");
}

// The bridge's Vo at full scale, in V.
double fullScaleVo(const Stage& bridge)
{
    for (const Measure& measure : bridge.measures)
        if (measure.name == "vo_dr")
            return bridge.measure(bridge.nominal(), measure);
    throw std::runtime_error("no vo_dr");
}

// Every ratio of two series values (Rin over a decade), the closest below and above the gain: what the stage's
// error can at best be, since Vout follows Rf/Rin on a straight scale.
double bestSingleError(Series series, double gain)
{
    double best = INFINITY;
    for (const double rin : decadeValues(series, 0))
        for (int exponent = -1; exponent <= 4; ++exponent)
            for (const double rf : decadeValues(series, exponent))
                best = std::min(best, std::abs(rf / rin / gain - 1));
    return best;
}

// Rf and Rin are chosen for the smallest Vout error, on a straight scale, and with a limit they become pairs
// like the other parts, or a note says how close they get.
TEST(InvertingStage, PairChosenForTheSmallestVoutError)
{
    const Stage far = velandra::testing::builtWith(
        stageOf("linearizzato", {{"DR", "594.01"}, {"I", "0.231998"}, {"E", "3.1235"}}), Series::E3);
    const struct {
        const char* what;
        Stage bridge;
        double fullScale;
        Series series;
        std::optional<double> limit; // percent
        double rin, rf;              // kohm, the values of the parts; 0: not checked
        bool paired, shortfall;
    } cases[] = {
        // 22/1 misses by -31.4 %, 100/2.2 (nearer on a log scale) by +41.8 %.
        {"gain 32.06 in E3", far, -32.06 * fullScaleVo(far), Series::E3, std::nullopt, 1, 22, false, false},
        {"130/2 in E24", bridgeE24(), 5, Series::E24, std::nullopt, 2, 130, false, false},
        // 130/2 misses by +0.10 %: a pair comes within the limit.
        {"E12 within 0.1 %", bridgeE24(), 5, Series::E12, 0.1, 0, 0, true, false},
        {"E3, a limit out of reach", bridgeE24(), 5, Series::E3, 0.0001, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InvertingStage inverting = designInverting(c.bridge, c.fullScale, c.series, c.limit);
        ASSERT_TRUE(inverting.stage);
        const Design& d = inverting.design;
        ASSERT_EQ(d.parts.size(), 2u) << "Rin and Rf";
        EXPECT_EQ(d.parts[0].name, "Rin");
        EXPECT_EQ(d.parts[0].role, PartRole::Reference);
        ASSERT_EQ(d.outputs.size(), 1u) << "Vout(DR)";
        const double rin = d.parts[0].value, rf = d.parts[1].value;
        if (c.rin > 0) {
            EXPECT_EQ(rin, c.rin);
            EXPECT_EQ(rf, c.rf);
        }
        // The output is the stage's own, and its error is the ratio's.
        const Stage& stage = *inverting.stage;
        EXPECT_NEAR(d.outputs[0].value, stage.output(stage.nominal(), stage.outputs.back()), 1e-12 * c.fullScale);
        EXPECT_NEAR(d.outputs[0].spanError, rf / rin / inverting.gain - 1, 1e-12);
        EXPECT_EQ(d.parts[0].combination.has_value() || d.parts[1].combination.has_value(), c.paired);
        if (!c.limit) {
            EXPECT_NEAR(std::abs(d.outputs[0].spanError), bestSingleError(c.series, inverting.gain), 1e-12);
        } else if (!c.shortfall) {
            EXPECT_LE(std::abs(d.outputs[0].spanError), *c.limit / 100);
        }
        ASSERT_EQ(d.shortfall.has_value(), c.shortfall);
        if (c.shortfall) {
            EXPECT_EQ(d.shortfall->reached, d.worstError());
            EXPECT_TRUE(formatInverting(inverting).find("Nessuna scelta, nemmeno con due resistenze per parte") !=
                        std::string::npos);
        }
        // Each resistor of a pair is an element of the stage, so its band and netlist count it.
        std::size_t resistors = stage.resistors.size() - c.bridge.resistors.size();
        EXPECT_EQ(resistors, static_cast<std::size_t>(d.parts[0].combination ? 2 : 1) +
                                 static_cast<std::size_t>(d.parts[1].combination ? 2 : 1));
    }
}

TEST(InvertingStage, ExactPairReachesTheFullScale)
{
    const InvertingStage inverting = designInverting(stageOf("linearizzato"), 2.5, std::nullopt);
    EXPECT_TRUE(inverting.design.parts.empty());
    ASSERT_TRUE(inverting.stage);
    ASSERT_FALSE(inverting.design.outputs.empty());
    EXPECT_NEAR(inverting.design.outputs[0].value, 2.5, 1e-12);
    // The transfer table now lists the inverting stage's output, and the netlist measures it.
    EXPECT_EQ(inverting.stage->figures.at(inverting.stage->transfer.figure).name, "Vout");
    EXPECT_EQ(inverting.stage->measures.back().name, "vout_dr");
}

TEST(InvertingStage, BridgeOutputsItCannotTakeToTheFullScale)
{
    const struct {
        const char* what;
        Boxes boxes;
        double fullScale;
        std::string note;
    } cases[] = {
        {"no change of the sensor",
         {{"DR", "0"}},
         5,
         "Stadio invertente: Vo del ponte a fondo scala è nulla, nessun guadagno la porta a VFS."},
        {"Vo of the same sign",
         {{"DR", "-385"}},
         5,
         "Stadio invertente: Vo del ponte a fondo scala ha lo stesso segno di VFS (o VFS è nulla), un "
         "amplificatore invertente non la porta a VFS."},
        {"full scale zero",
         {},
         0,
         "Stadio invertente: Vo del ponte a fondo scala ha lo stesso segno di VFS (o VFS è nulla), un "
         "amplificatore invertente non la porta a VFS."},
        {"gain beyond a double",
         {},
         1e308,
         "Stadio invertente: il guadagno VFS/Vo non è un numero finito, nessuno stadio."},
        {"full scale not finite",
         {},
         NAN,
         "Stadio invertente: Vo del ponte o VFS non è un numero finito, nessuno stadio."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InvertingStage inverting = designInverting(stageOf("linearizzato", c.boxes), c.fullScale, Series::E24);
        EXPECT_FALSE(inverting.stage);
        EXPECT_TRUE(inverting.design.parts.empty());
        EXPECT_TRUE(inverting.design.outputs.empty());
        EXPECT_TRUE(std::isfinite(inverting.gain));
        EXPECT_EQ(inverting.design.notes, std::vector<std::string>{c.note});
        EXPECT_EQ(formatInverting(inverting), c.note + "\n");
    }
}

} // namespace

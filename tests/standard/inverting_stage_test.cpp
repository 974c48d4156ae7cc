#include "core/standard/inverting_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "examples.h"

namespace {

using namespace velandra::standard;

Stage bridgeE24()
{
    const Design design = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E24);
    return *standardStage(examples::linearizzato, examples::linearizzatoExact, design);
}

// -77 mV at full scale, to 5 V: Rf/Rin = 5/0.077 = 64.935; in E24 the best pair is 130/2.
TEST(InvertingStage, E24PairAndFullScaleOutput)
{
    const InvertingStage inverting = designInverting(bridgeE24(), 5, Series::E24);
    EXPECT_NEAR(inverting.gain, 5 / 0.077, 1e-9);
    EXPECT_EQ(inverting.design.value("Rin"), 2.0);
    EXPECT_EQ(inverting.design.value("Rf"), 130.0);
    ASSERT_EQ(inverting.design.outputs.size(), 1u);
    EXPECT_EQ(inverting.design.outputs[0].name, "Vout(DR)");
    EXPECT_NEAR(inverting.design.outputs[0].value, 65 * 0.077, 1e-12);
    EXPECT_EQ(inverting.design.outputs[0].wanted, 5);
    ASSERT_TRUE(inverting.stage);
    EXPECT_EQ(inverting.stage->resistors.size(), 4u);
    EXPECT_TRUE(inverting.design.notes.empty());

    const std::vector<Band> bands = toleranceBands(*inverting.stage, 0.01);
    ASSERT_EQ(bands.back().output, "Vout(DR)");
    EXPECT_EQ(formatInverting(inverting, &bands.back(), 0.01, ","),
              "Stadio invertente: Rf/Rin = 64,9351 (Vout = -Rf/Rin*Vo)\n"
              "Rin=2 kohm (+0,00 %)\n"
              "Rf=130 kohm (+0,10 %)\n"
              "Vout(DR)=5,0050 V (voluto 5,0000, +0,10 % dello span), con tolleranza 1 %: da 4,6006 a 5,4251 V\n");
}

TEST(InvertingStage, ExactPairReachesTheFullScale)
{
    const Stage bridge = exactStage(examples::linearizzato, examples::linearizzatoExact);
    const InvertingStage inverting = designInverting(bridge, 2.5, std::nullopt);
    EXPECT_TRUE(inverting.design.parts.empty());
    ASSERT_TRUE(inverting.stage);
    EXPECT_NEAR(inverting.design.outputs[0].value, 2.5, 1e-12);
    // The transfer table now lists the inverting stage's output.
    EXPECT_EQ(inverting.stage->transfer.name, "Vout");
}

TEST(InvertingStage, BridgeOutputsItCannotTakeToTheFullScale)
{
    const LinearizzatoInput noChange{.ro = 1000, .dr = 0, .i = 0.2, .e = 5};
    const LinearizzatoInput rising{.ro = 1000, .dr = -385, .i = 0.2, .e = 5};
    const struct {
        const char* what;
        LinearizzatoInput in;
        double fullScale;
        std::string note;
    } cases[] = {
        {"no change of the sensor", noChange, 5,
         "Stadio invertente: Vo del ponte a fondo scala è nulla, nessun guadagno la porta a VFS."},
        {"Vo of the same sign", rising, 5,
         "Stadio invertente: Vo del ponte a fondo scala ha lo stesso segno di VFS (o VFS è nulla), un "
         "amplificatore invertente non la porta a VFS."},
        {"full scale zero", examples::linearizzato, 0,
         "Stadio invertente: Vo del ponte a fondo scala ha lo stesso segno di VFS (o VFS è nulla), un "
         "amplificatore invertente non la porta a VFS."},
        {"gain beyond a double", examples::linearizzato, 1e308,
         "Stadio invertente: il guadagno VFS/Vo non è un numero finito, nessuno stadio."},
        {"full scale not finite", examples::linearizzato, NAN,
         "Stadio invertente: Vo del ponte o VFS non è un numero finito, nessuno stadio."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InvertingStage inverting = designInverting(linearizzatoStage(c.in, 24, 24), c.fullScale, Series::E24);
        EXPECT_FALSE(inverting.stage);
        EXPECT_TRUE(inverting.design.parts.empty());
        EXPECT_TRUE(inverting.design.outputs.empty());
        EXPECT_TRUE(std::isfinite(inverting.gain));
        ASSERT_EQ(inverting.design.notes.size(), 1u);
        EXPECT_EQ(inverting.design.notes[0], c.note);
        EXPECT_EQ(formatInverting(inverting), c.note + "\n");
    }
}

} // namespace

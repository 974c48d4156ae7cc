#include "core/standard/supply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/calculators/linearizzato/linearizzato.h"
#include "core/standard/tolerance.h"
#include "stages.h"

namespace {

using namespace velandra::standard;
using velandra::testing::stageOf;

// The exact current stage swings from 1.6 V (Imin) to 4.63 V (Imax).
TEST(SupplyCheck, RailBoundaryJustInsideAndJustOutside)
{
    const Stage stage = stageOf("corrente");
    const double d = 1e-6;
    const struct {
        const char* what;
        Supply supply;
        bool violated, above;
        std::string at;
        double value, limit;
    } cases[] = {
        {"top inside", {0, 4.63 + d}, false},
        {"top outside", {0, 4.63 - d}, true, true, "Imax", 4.63, 4.63 - d},
        {"top margin inside", {0, 5, 0.37 - d}, false},
        {"top margin outside", {0, 5, 0.37 + d}, true, true, "Imax", 4.63, 4.63 - d},
        {"bottom inside", {1.6 - d, 10}, false},
        {"bottom outside", {1.6 + d, 10}, true, false, "Imin", 1.6, 1.6 + d},
        {"bottom margin outside", {1.5, 10, 0.1 + d}, true, false, "Imin", 1.6, 1.6 + d},
        // An output meant to sit on the rail is not pushed over it by rounding.
        {"on the rail", {1.6, 4.63}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SupplyCheck check = checkSupply(stage, c.supply);
        EXPECT_TRUE(check.notes.empty());
        EXPECT_EQ(check.violations.empty(), !c.violated);
        if (!c.violated)
            continue;
        ASSERT_EQ(check.violations.size(), 1u) << "one output, one rail";
        const SupplyViolation& v = check.violations[0];
        EXPECT_EQ(v.node, "Vo");
        EXPECT_EQ(v.above, c.above);
        EXPECT_EQ(v.at, c.at);
        EXPECT_NEAR(v.value, c.value, 1e-12);
        EXPECT_NEAR(v.limit, c.limit, 1e-12);
    }
}

TEST(SupplyCheck, InAmpInputAmplifiersLeaveASingleFiveVoltSupply)
{
    const Stage stage = stageOf("ponte", {}, 2.5);
    const SupplyCheck tight = checkSupply(stage, {0, 5, 0.1});
    const auto find = [&](const std::string& node) -> const SupplyViolation& {
        for (const SupplyViolation& v : tight.violations)
            if (v.node == node)
                return v;
        throw std::runtime_error("no violation of " + node);
    };
    EXPECT_TRUE(find("V1").above);
    EXPECT_NEAR(find("V1").value, 5.0, 1e-12);
    EXPECT_EQ(find("V1").at, "Vdmax");
    EXPECT_FALSE(find("V2").above);
    EXPECT_NEAR(find("V2").value, 0.0, 1e-12);
    EXPECT_EQ(find("V2").at, "Vdmax");
    EXPECT_EQ(formatViolation(find("V1"), ","),
              "Alimentazione: V1 (uscita del primo amplificatore d'ingresso) arriva a 5,0000 V con Vd = Vdmax, "
              "0,1000 V oltre il limite di 4,9000 V.");
    EXPECT_EQ(formatViolation(find("V2"), "."),
              "Alimentazione: V2 (uscita del secondo amplificatore d'ingresso) scende a 0.0000 V con Vd = Vdmax, "
              "0.1000 V sotto il limite di 0.1000 V.");

    const SupplyCheck wide = checkSupply(stage, {-15, 15});
    EXPECT_TRUE(wide.violations.empty());
    EXPECT_EQ(formatSupplyCheck(wide), "");
}

// Vo(Imax) of the current stage with R = 75 and R1 = 18 kohm is 4.1417 V nominal and up to 4.3914 V with
// 1 % resistors.
TEST(SupplyCheck, ToleranceWidensWhatMustFit)
{
    Stage stage = stageOf("corrente");
    stage.resistors.at(0).value = 75;
    stage.resistors.at(1).value = 18;
    const Supply supply{0, 4.2};
    EXPECT_TRUE(checkSupply(stage, supply).violations.empty());
    const SupplyCheck check = checkSupply(stage, supply, 0.01);
    ASSERT_EQ(check.violations.size(), 1u);
    EXPECT_EQ(check.violations[0].at, "Imax");
    EXPECT_TRUE(check.violations[0].above);
    EXPECT_NEAR(check.violations[0].value, toleranceBands(stage, 0.01)[1].max, 1e-12);
    EXPECT_NEAR(check.violations[0].value, 75 * 1.01 * (0.333 - 5 / (18 * 1.01)), 1e-12);
}

TEST(SupplyCheck, OutputThatIsNotFiniteGetsANote)
{
    // Ro = -24000 ohm cancels R1b = 24 kohm: the + input has no finite voltage. The sensor's current is no
    // op-amp output and is not checked.
    const Stage stage =
        velandra::testing::stageWith("linearizzato", {{velandra::linearizzato::R1, 24}}, {{"Ro", "-24000"}});
    const SupplyCheck check = checkSupply(stage, {-15, 15});
    EXPECT_TRUE(check.violations.empty());
    EXPECT_EQ(check.notes, std::vector<std::string>{"Alimentazione: Vo (uscita del ponte linearizzato) non è un "
                                                    "numero finito, non si può verificare."});
}

TEST(SupplyCheck, RejectsSuppliesWithNoRoom)
{
    const Stage stage = stageOf("corrente");
    const Supply cases[] = {{5, 0}, {5, 5}, {0, 5, -0.1}, {0, 5, 2.5}, {NAN, 5}, {0, INFINITY}, {0, 5, NAN}};
    for (const Supply& supply : cases)
        EXPECT_THROW(checkSupply(stage, supply), std::invalid_argument)
            << supply.negative << " " << supply.positive << " " << supply.margin;
}

} // namespace

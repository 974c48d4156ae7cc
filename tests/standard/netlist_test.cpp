#include "core/standard/netlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/standard/design.h"
#include "examples.h"
#include "ngspice_run.h"

namespace {

using namespace velandra::standard;
using namespace velandra::testing;
namespace fs = std::filesystem;

struct Expected {
    std::string measure;
    double value; // V
};

struct Case {
    std::string tag;
    std::string netlist;
    Expected low, high; // sensor at its minimum, at its maximum
};

// Within 0.1 % of the wanted value, or of the output span where it is zero.
void expectMeasures(const fs::path& ngspice, const Case& c)
{
    SCOPED_TRACE(c.tag);
    const Run run = runNgspice(ngspice, c.netlist, c.tag);
    const double span = std::abs(c.high.value - c.low.value);
    for (const Expected& e : {c.low, c.high}) {
        const auto found = run.measures.find(e.measure);
        ASSERT_NE(found, run.measures.end()) << e.measure << " missing in:\n" << run.stdoutText;
        const double tolerance = 1e-3 * (e.value != 0 ? std::abs(e.value) : span);
        EXPECT_NEAR(found->second, e.value, tolerance) << e.measure;
    }
}

class StandardNetlist : public ::testing::Test {
protected:
    void SetUp() override { VELANDRA_REQUIRE_NGSPICE(ngspice_); }
    std::optional<fs::path> ngspice_;
};

TEST_F(StandardNetlist, ExactWorkedExamplesGiveTheWantedRange)
{
    const auto& ce = examples::correnteExact;
    const double x = examples::tensioneExact.x;
    const double xp = examples::ponteExact.x;
    const Case cases[] = {
        {"corrente",
         netlistCorrente(examples::corrente, {.r = ce.r, .r1 = ce.r1}),
         {"vo_imin", 1.6},
         {"vo_imax", 4.63}},
        {"tensione",
         netlistTensione(examples::tensione, {.r1 = 10, .r2 = 10 * x, .e = examples::tensioneExact.e}),
         {"vo_vmin", 1},
         {"vo_vmax", 5}},
        {"ponte", netlistPonte(examples::ponte, {.r1 = 10, .r2 = 10 * xp}), {"vo_0", 0}, {"vo_vdmax", 5}},
        {"linearizzato",
         netlistLinearizzato(examples::linearizzato, {.r1 = examples::linearizzatoExact.r1}),
         {"vo_ro", 0},
         {"vo_dr", -0.077}},
    };
    for (const Case& c : cases)
        expectMeasures(*ngspice_, c);
}

// The simulated circuit and the recomputed outputs of the standard design
// must agree, which checks the formulas of both.
TEST_F(StandardNetlist, StandardDesignsMatchTheirRecomputedOutputs)
{
    const auto vo = [](const Design& d, const std::string& name) {
        for (const Output& o : d.outputs)
            if (o.name == name)
                return o.unit == "mV" ? o.value / 1000 : o.value;
        throw std::runtime_error("no output " + name);
    };
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E12);
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E6);
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E24);
    const Design linearizzato = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E12);
    const Case cases[] = {
        {"corrente",
         netlistCorrente(examples::corrente, {.r = *corrente.value("R"), .r1 = *corrente.value("R1")}),
         {"vo_imin", vo(corrente, "Vo(Imin)")},
         {"vo_imax", vo(corrente, "Vo(Imax)")}},
        {"tensione",
         netlistTensione(examples::tensione,
                         {.r1 = *tensione.value("R1"), .r2 = *tensione.value("R2"), .e = examples::tensioneExact.e}),
         {"vo_vmin", vo(tensione, "Vo(Vmin)")},
         {"vo_vmax", vo(tensione, "Vo(Vmax)")}},
        {"ponte",
         netlistPonte(examples::ponte, {.r1 = *ponte.value("R1"), .r2 = *ponte.value("R2")}),
         {"vo_0", 0},
         {"vo_vdmax", vo(ponte, "Vo(Vdmax)")}},
        {"linearizzato",
         netlistLinearizzato(examples::linearizzato, {.r1 = *linearizzato.value("R1")}),
         {"vo_ro", 0},
         {"vo_dr", vo(linearizzato, "Vo(DR)")}},
    };
    for (const Case& c : cases)
        expectMeasures(*ngspice_, c);
}

TEST(StandardNetlistParts, RejectsResistorsThatCannotBeBuilt)
{
    EXPECT_THROW(netlistCorrente(examples::corrente, {.r = 0, .r1 = 18}), std::invalid_argument);
    EXPECT_THROW(netlistTensione(examples::tensione, {.r1 = 1, .r2 = -39, .e = 0.25}), std::invalid_argument);
    EXPECT_THROW(netlistPonte(examples::ponte, {.r1 = 10, .r2 = 64, .r = NAN}), std::invalid_argument);
    EXPECT_THROW(netlistLinearizzato(examples::linearizzato, {.r1 = INFINITY}), std::invalid_argument);
}

} // namespace

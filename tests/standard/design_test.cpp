#include "core/standard/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

#include "core/calculate.h"
#include "core/calculators.h"
#include "core/calculators/corrente/corrente.h"
#include "core/calculators/linearizzato/linearizzato.h"
#include "core/calculators/ponte/ponte.h"
#include "core/calculators/tensione/tensione.h"
#include "core/standard/choose_parts.h"
#include "core/standard/real_parts.h"
#include "core/standard/tolerance.h"
#include "stages.h"

namespace {

using namespace velandra::standard;
using velandra::testing::Boxes;
using velandra::testing::stageOf;
using velandra::testing::stageWith;
using velandra::testing::text;
namespace corrente = velandra::corrente;
namespace tensione = velandra::tensione;
namespace ponte = velandra::ponte;
namespace linearizzato = velandra::linearizzato;

const Output& output(const Design& design, const std::string& name)
{
    return velandra::testing::outputNamed(design, name);
}

// The design of a calculator's stage, its boxes at the worked example but for `changed`.
Design designOf(const std::string& id, Series series, std::optional<double> limit = std::nullopt,
                const Boxes& changed = {})
{
    return chooseParts(stageOf(id, changed), series, limit);
}

// The exact R of the worked example: (4.63 - 1.6)/(0.333 - 0.293).
const double kExactR = (4.63 - 1.6) / (0.333 - 0.293);

double correnteWorstVolts(double r, double r1)
{
    const auto vo = [&](double i) { return r * (i - 5 / r1); };
    return std::max(std::abs(vo(0.293) - 1.6), std::abs(vo(0.333) - 4.63));
}

// Every series value of the decades that hold the example's parts, and the sums and parallels of two of them.
std::vector<double> seriesValues(Series series, bool pairs)
{
    std::vector<double> values;
    for (int exponent = -2; exponent <= 4; ++exponent)
        for (const double v : decadeValues(series, exponent))
            values.push_back(v);
    if (!pairs)
        return values;
    std::vector<double> all = values;
    for (const double a : values)
        for (const double b : values)
            if (b <= a && b >= a / 1000) {
                all.push_back(a + b);
                all.push_back(1 / (1 / a + 1 / b));
            }
    return all;
}

// The offset R*Vref/R1 is about 20 V and leaves 1.6 V: rounding R and R1 each to its nearest value misses
// Vo(Imin) by 0.46 V; the parts chosen together must do at least as well as every other choice.
TEST(StandardDesign, CorrenteChoosesBothPartsForTheOutputs)
{
    const struct {
        Series series;
        bool pairs;
    } cases[] = {{Series::E3, false},  {Series::E12, false}, {Series::E24, false},
                 {Series::E96, false}, {Series::E3, true},   {Series::E12, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(seriesName(c.series)) + (c.pairs ? " with pairs" : ""));
        const Design d = designOf("corrente", c.series, c.pairs ? std::optional(0.0) : std::nullopt);
        const double r = *d.value("R"), r1 = *d.value("R1");
        EXPECT_NEAR(output(d, "Vo(Imin)").value, r * (0.293 - 5 / r1), 1e-12);
        EXPECT_NEAR(output(d, "Vo(Imax)").value, r * (0.333 - 5 / r1), 1e-12);
        EXPECT_NEAR(d.worstError(), correnteWorstVolts(r, r1) / 3.03, 1e-12);

        // No other choice does better; pairs are tried around the exact values, to keep the count down.
        double best = std::numeric_limits<double>::infinity();
        const std::vector<double> values = seriesValues(c.series, c.pairs);
        for (const double candidateR : values)
            if (!c.pairs || (candidateR > 20 && candidateR < 300))
                for (const double candidateR1 : values)
                    if (!c.pairs || (candidateR1 > 5 && candidateR1 < 80))
                        best = std::min(best, correnteWorstVolts(candidateR, candidateR1));
        EXPECT_LE(correnteWorstVolts(r, r1), best + 1e-12);
    }

    const Design e24 = designOf("corrente", Series::E24);
    EXPECT_EQ(e24.value("R"), 82.0);
    EXPECT_EQ(e24.value("R1"), 18.0);
    EXPECT_NEAR(correnteWorstVolts(82, 18), 0.352, 0.001);
    EXPECT_NEAR(correnteWorstVolts(75, 18), 0.488, 0.001); // each rounded to its nearest value
    EXPECT_NEAR(e24.parts[0].error, 82 / kExactR - 1, 1e-12);
    EXPECT_EQ(output(e24, "Vo(Imin)").wanted, 1.6);
    EXPECT_EQ(output(e24, "Vo(Imin)").point, "Imin");
    EXPECT_NEAR(output(e24, "Vo(Imin)").spanError, (82 * (0.293 - 5.0 / 18) - 1.6) / 3.03, 1e-12);
}

// The outputs of these stages follow R2/R1 alone and linearly, while the best pair is the nearest ratio on a
// log scale: it stays unless a pair on the other side of the ratio is nearer on a straight scale.
TEST(StandardDesign, RatioStagesKeepTheBestPairUnlessAnotherGivesSmallerErrors)
{
    const struct {
        const char* what;
        std::function<Design()> design;
        double ratio;
        Series series;
        double r1, r2;
    } cases[] = {
        {"tensione E24: 39 is a series value", [] { return designOf("tensione", Series::E24); }, 39, Series::E24, 1,
         39},
        {"ponte E96: the best pair is the best design", [] { return designOf("ponte", Series::E96); },
         (5 / 0.36 - 1) / 2, Series::E96, 1.58, 10.2},
        {"tensione E6: 33 is 15.4 % below 39, 68/1.5 16.2 % above", [] { return designOf("tensione", Series::E6); }, 39,
         Series::E6, 1, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d = c.design();
        EXPECT_EQ(d.value("R1"), c.r1);
        EXPECT_EQ(d.value("R2"), c.r2);
        // R1 is taken as it comes; R2 carries the ratio error.
        EXPECT_EQ(d.parts[0].error, 0.0);
        EXPECT_NEAR(d.parts[1].error, c.r2 / c.r1 / c.ratio - 1, 1e-12);
        const Pair pair = bestPair(c.series, c.ratio);
        EXPECT_LE(std::abs(c.r2 / c.r1 - c.ratio), std::abs(pair.ratio() - c.ratio) + 1e-12);
    }
    const Design ponte = designOf("ponte", Series::E96);
    EXPECT_NEAR(output(ponte, "Vo(Vdmax)").value, 0.36 * (1 + 2 * 10.2 / 1.58), 1e-12);
    EXPECT_NEAR(output(ponte, "Vo(Vdmax)").spanError, (0.36 * (1 + 2 * 10.2 / 1.58) - 5) / 5, 1e-12);
    const Design tensione = designOf("tensione", Series::E24);
    EXPECT_NEAR(output(tensione, "Vo(Vmin)").value, 1.0, 1e-9);
    EXPECT_NEAR(output(tensione, "Vo(Vmax)").value, 5.0, 1e-9);
}

// The worked example with --errore-max 0.1: R and R1 each need a second resistor.
TEST(StandardDesign, CorrenteE24WithinATenthOfAPercentOfTheSpan)
{
    const Design d = designOf("corrente", Series::E24, 0.1);
    ASSERT_EQ(d.parts.size(), 2u);
    const struct {
        const char* name;
        double first, second;
    } parts[] = {{"R", 75, 0.75}, {"R1", 18, 0.39}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(parts[i].name);
        const Part& part = d.parts[i];
        EXPECT_EQ(part.name, parts[i].name);
        ASSERT_TRUE(part.combination);
        EXPECT_EQ(part.combination->join, Join::Series);
        EXPECT_EQ(part.combination->first, parts[i].first);
        EXPECT_EQ(part.combination->second, parts[i].second);
        EXPECT_EQ(part.value, parts[i].first + parts[i].second);
    }
    const double r = 75 + 0.75, r1 = 18 + 0.39;
    for (const auto& [name, current, wanted] : {std::tuple{"Vo(Imin)", 0.293, 1.6}, {"Vo(Imax)", 0.333, 4.63}}) {
        const double vo = r * (current - 5 / r1);
        EXPECT_NEAR(output(d, name).value, vo, 1e-12) << name;
        EXPECT_LE(std::abs(vo - wanted), 0.001 * 3.03) << name;
    }
    EXPECT_FALSE(d.shortfall);
    EXPECT_TRUE(d.notes.empty());
}

// Two resistors only where single values miss the limit, and only as many parts as must have them.
TEST(StandardDesign, PairsOnlyWhereSingleValuesMissTheLimit)
{
    const struct {
        const char* what;
        std::function<Design()> design;
        Series series;
        std::optional<double> limit; // percent
        std::size_t pairs;
    } cases[] = {
        {"no limit", [] { return designOf("corrente", Series::E24); }, Series::E24, std::nullopt, 0},
        {"82/18 is within 20 %", [] { return designOf("corrente", Series::E24, 20); }, Series::E24, 20, 0},
        {"ponte E24 0.1 %", [] { return designOf("ponte", Series::E24, 0.1); }, Series::E24, 0.1, 1},
        {"tensione E96 0.1 %", [] { return designOf("tensione", Series::E96, 0.1); }, Series::E96, 0.1, 1},
        {"linearizzato E24: 24 kohm is a series value", [] { return designOf("linearizzato", Series::E24, 0); },
         Series::E24, 0, 0},
        {"linearizzato E96 0.1 %", [] { return designOf("linearizzato", Series::E96, 0.1); }, Series::E96, 0.1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d = c.design();
        std::size_t pairs = 0;
        for (const Part& part : d.parts) {
            EXPECT_NEAR(part.error, part.value / part.exact - 1, 1e-12) << part.name;
            if (!part.combination)
                continue;
            ++pairs;
            const Combination& pair = *part.combination;
            // Both are values of the series, and together they make the part's value.
            EXPECT_EQ(nearestValue(c.series, pair.first), pair.first) << part.name;
            EXPECT_EQ(nearestValue(c.series, pair.second), pair.second) << part.name;
            const double joined = pair.join == Join::Series ? pair.first + pair.second
                                                            : pair.first * pair.second / (pair.first + pair.second);
            EXPECT_NEAR(part.value, joined, 1e-12 * joined) << part.name;
        }
        EXPECT_EQ(pairs, c.pairs);
        ASSERT_FALSE(d.outputs.empty());
        for (const Output& o : d.outputs) {
            EXPECT_NEAR(o.spanError, (o.value - o.wanted) / o.span, 1e-12) << o.name;
            if (c.limit) {
                EXPECT_LE(std::abs(o.spanError), *c.limit / 100 + 1e-12) << o.name;
            }
        }
        EXPECT_FALSE(d.shortfall);
    }
}

// Designs the search used to miss, saying no design came closer: pairs of equal values, both parts paired
// together, a part far from its exact value.
TEST(StandardDesign, PairsAndSinglesFarFromTheExactValues)
{
    // A bridge whose Ro is an E6 value, so R1 alone is searched: 49.78 kohm.
    const Boxes bridge{{"Ro", "1500"}, {"DR", "292.45"}, {"I", "0.097042"}, {"E", "4.97633"}};
    const double bridgeR1 = 4.97633 / 0.097042 - 1.5;
    const Boxes flat{
        {"Imin", "0.763784"}, {"Imax", "0.780691"}, {"Vomax", "6.60668"}, {"Vomin", "0.611897"}, {"Vref", "3.1841"}};
    struct Member {
        double first, second; // kohm; second 0 for a single value
        Join join;
    };
    const struct {
        const char* what;
        std::function<Design()> design;
        std::vector<Member> parts;
        double worst; // fraction of the span
    } cases[] = {
        {"tensione E6 within 0.001 %: 78/2 is 39",
         [] { return designOf("tensione", Series::E6, 0.001); },
         {{1, 1, Join::Series}, {68, 10, Join::Series}},
         0},
        // The ratio found from R2's side is given with R1 between 1 and 10 kohm, like every other.
        {"tensione E6 within 1 %: 220/(6.8 // 33) is 39.02",
         [] { return designOf("tensione", Series::E6, 1); },
         {{6.8, 33, Join::Parallel}, {220, 0, Join::Series}},
         (220 / (1 / (1 / 6.8 + 1 / 33.0)) - 39) * (0.373 - (40 * 0.373 - 5) / 39) / 4},
        {"ponte E3 within 1.26 %: 32/5 = 6.4",
         [] { return designOf("ponte", Series::E3, 1.26); },
         {{10, 10, Join::Parallel}, {22, 10, Join::Series}, {10, 0, Join::Series}},
         0.0064},
        {"linearizzato E6 within 0.5 %: 100 // 100 = 50",
         [&] { return designOf("linearizzato", Series::E6, 0.5, bridge); },
         {{100, 100, Join::Parallel}, {1.5, 0, Join::Series}},
         1 - (bridgeR1 + 1.5) / (50 + 1.5)},
        // The offset is 40 times the span: in E3 no R near 354.6 kohm comes close, a flat output midway does.
        {"corrente E3, R far below its exact value",
         [&] { return designOf("corrente", Series::E3, std::nullopt, flat); },
         {{4.7, 0, Join::Series}, {1000, 0, Join::Series}},
         (4.7 * (0.763784 - 3.1841 / 1000) - 0.611897) / (6.60668 - 0.611897)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d = c.design();
        ASSERT_EQ(d.parts.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const Part& part = d.parts[i];
            if (c.parts[i].second == 0) {
                EXPECT_FALSE(part.combination) << part.name;
                EXPECT_EQ(part.value, c.parts[i].first) << part.name;
                continue;
            }
            ASSERT_TRUE(part.combination) << part.name;
            EXPECT_EQ(part.combination->first, c.parts[i].first) << part.name;
            EXPECT_EQ(part.combination->second, c.parts[i].second) << part.name;
            EXPECT_EQ(part.combination->join, c.parts[i].join) << part.name;
        }
        EXPECT_NEAR(d.worstError(), c.worst, 1e-9);
        EXPECT_FALSE(d.shortfall);
    }
}

// 14 + 10 and 13 + 11 kohm both make the 24 kohm E96 lacks: the one with fewer digits to read wins.
TEST(StandardDesign, ExactTiesGoToTheRounderPair)
{
    const Design d = designOf("linearizzato", Series::E96, 0.1);
    ASSERT_EQ(d.parts.size(), 2u);
    EXPECT_EQ(d.parts[1].value, 1.0); // Ro, a series value
    ASSERT_TRUE(d.parts[0].combination);
    EXPECT_EQ(d.parts[0].combination->join, Join::Series);
    EXPECT_EQ(d.parts[0].combination->first, 14.0);
    EXPECT_EQ(d.parts[0].combination->second, 10.0);
}

// A limit no design with two resistors per part meets: the best of them, and one note that says how close it gets.
TEST(StandardDesign, LimitOutOfReachGivesTheBestDesignAndANote)
{
    const Design d = designOf("corrente", Series::E24, 0.01);
    ASSERT_TRUE(d.shortfall);
    EXPECT_EQ(d.shortfall->limit, 0.0001);
    EXPECT_NEAR(d.shortfall->reached, 0.000225, 0.000001);
    EXPECT_EQ(d.shortfall->reached, d.worstError());
    // The same design the looser limit gets, which it already meets.
    const Design loose = designOf("corrente", Series::E24, 0.1);
    EXPECT_EQ(d.value("R"), loose.value("R"));
    EXPECT_EQ(d.value("R1"), loose.value("R1"));
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(designNotes(d, ","),
              std::vector<std::string>{"Nessuna scelta, nemmeno con due resistenze per parte, tiene ogni uscita "
                                       "entro 0,01 % dello span: l'errore più piccolo raggiungibile è 0,0225 % "
                                       "dello span."});
}

TEST(StandardDesign, RefusesALimitThatIsNotANonNegativeNumber)
{
    for (const double limit : {-0.1, double(NAN), double(INFINITY)}) {
        EXPECT_THROW(requireMaxError(limit), std::invalid_argument) << limit;
        EXPECT_THROW(designOf("ponte", Series::E24, limit), std::invalid_argument) << limit;
    }
    EXPECT_NO_THROW(requireMaxError(0));
}

TEST(StandardDesign, LinearizzatoRecomputesCurrentAndOutput)
{
    const struct {
        Series series;
        double r1, vo, i; // kohm, mV, mA
    } cases[] = {
        {Series::E24, 24, -77, 0.2},                            // 24 is an E24 value
        {Series::E12, 22, -5.0 * 385 / 23000 * 1000, 5.0 / 23}, // I = 5 V / 23 kohm
    };
    for (const auto& c : cases) {
        const Design d = designOf("linearizzato", c.series);
        SCOPED_TRACE(std::string(seriesName(c.series)));
        EXPECT_EQ(d.value("R1"), c.r1);
        EXPECT_NEAR(output(d, "Vo(DR)").value, c.vo, 1e-9);
        EXPECT_NEAR(output(d, "Vo(DR)").wanted, -77, 1e-9);
        EXPECT_EQ(output(d, "Vo(DR)").unit, "mV");
        EXPECT_NEAR(output(d, "I").value, c.i, 1e-12);
    }
}

TEST(StandardDesign, ResultsWithoutAStandardPartGetANoteAndNoOutputs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* label;
        std::function<Design()> design;
        std::vector<std::string> parts;
        std::string note;
    } cases[] = {
        {"corrente R1 < 0",
         [] {
             return chooseParts(stageWith("corrente", {{corrente::Ioff, -1}, {corrente::R1, -5}}), Series::E24);
         },
         {"R"},
         "R1 non è positivo: nessun valore standard."},
        {"corrente R infinito",
         [=] {
             return chooseParts(stageWith("corrente", {{corrente::R, inf}, {corrente::Ioff, 0.27}, {corrente::R1, 18}}),
                                Series::E24);
         },
         {"R1"},
         "R non è un numero finito: nessun valore standard."},
        {"tensione X = 0",
         [] {
             return chooseParts(stageWith("tensione", {{tensione::X, 0}, {tensione::E, 0}}), Series::E24);
         },
         {},
         "R2/R1 non è positivo: nessun valore standard."},
        // The difference stage's resistors are bought all the same.
        {"ponte X NaN",
         [=] {
             return chooseParts(stageWith("ponte", {{ponte::X, nan}}), Series::E24);
         },
         {"R"},
         "R2/R1 non è un numero finito: nessun valore standard."},
        {"linearizzato R1 < 0",
         [] {
             return chooseParts(stageWith("linearizzato", {{linearizzato::R1, -0.5}}), Series::E24);
         },
         {"Ro"},
         "R1 non è positivo: nessun valore standard."},
        // A sensor's Ro below zero: no resistor beside it matches it.
        {"linearizzato Ro < 0",
         [] {
             return designOf("linearizzato", Series::E24, std::nullopt, {{"Ro", "-500"}});
         },
         {"R1"},
         "Ro non è positivo: nessun valore standard."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Design d = c.design();
        std::vector<std::string> parts;
        for (const Part& p : d.parts)
            parts.push_back(p.name);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(d.notes, std::vector<std::string>{c.note});
        EXPECT_TRUE(d.outputs.empty());
    }
}

// Where the output is the small difference of terms so large that the rounding of the inputs alone moves it
// beyond what its figures show, the design says so instead of printing outputs its own band contradicts;
// common designs, narrow ranges and large offsets within the digits a double holds are untouched.
TEST(StandardDesign, IllConditionedDesignsGiveANoteInsteadOfOutputs)
{
    const auto tensione = [](double vmin, double vmax) {
        return designOf("tensione", Series::E24, std::nullopt, {{"Vmin", text(vmin)}, {"Vmax", text(vmax)}});
    };
    const auto corrente = [](double imin, double imax, double vref) {
        return designOf("corrente", Series::E24, std::nullopt,
                        {{"Imin", text(imin)}, {"Imax", text(imax)}, {"Vref", text(vref)}});
    };
    const auto linearizzato = [](double ro, double dr) {
        return designOf("linearizzato", Series::E24, std::nullopt, {{"Ro", text(ro)}, {"DR", text(dr)}});
    };
    const struct {
        const char* what;
        std::function<Design()> design;
        bool illConditioned;
    } cases[] = {
        {"tensione, ends one double apart", [&] { return tensione(1, 1.0000000000000002); }, true},
        {"tensione, ends 1e-13 apart", [&] { return tensione(1, 1 + 1e-13); }, true},
        {"tensione, ends 1e-9 apart", [&] { return tensione(1, 1 + 1e-9); }, false},
        // No R near the exact 1.8e16 kohm is usable; a small R with a flat output halfway is, and computes well.
        {"corrente, currents one double apart", [&] { return corrente(1, 1.0000000000000002, 5); }, false},
        {"corrente, an offset 10^6 times the span", [&] { return corrente(1000, 1000.001, 5); }, false},
        {"corrente, worked example", [] { return designOf("corrente", Series::E24); }, false},
        {"tensione, worked example", [] { return designOf("tensione", Series::E3); }, false},
        {"ponte, worked example", [] { return designOf("ponte", Series::E6); }, false},
        {"linearizzato, worked example", [] { return designOf("linearizzato", Series::E12); }, false},
        // Vo is the bridge's Vp less the sensor's drop, both near 0.2 V, and ΔR leaves 2e-12 V of it.
        {"linearizzato, ΔR 1e-11 of Ro", [&] { return linearizzato(1000, 1e-8); }, true},
        {"linearizzato, ΔR 1e-6 of Ro", [&] { return linearizzato(1000, 1e-3); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d = c.design();
        EXPECT_EQ(d.illConditioned, c.illConditioned);
        const bool noted = !d.notes.empty() && d.notes.back().starts_with("Progetto mal condizionato: ");
        EXPECT_EQ(noted, c.illConditioned);
        EXPECT_EQ(d.outputs.empty(), c.illConditioned);
        EXPECT_FALSE(d.parts.empty());
    }
}

// The whole report of such a design: parts and the note, no band, no stage from the parts, and the supply
// left unchecked with a note rather than judged on figures that mean nothing.
TEST(StandardDesign, IllConditionedReportHasNoFigureFromTheOutputs)
{
    const velandra::CalculatorDefinition& calculator = *velandra::findCalculator("tensione");
    const std::vector<std::string> texts{"1", "1.0000000000000002", "5", "1"};
    const velandra::PressOutcome outcome = velandra::calculate(calculator, texts, ".");
    ASSERT_TRUE(outcome.succeeded());
    RealPartsOptions options;
    options.tolerance = 0.01;
    options.supply = Supply{0, 5, 0};
    const RealPartsReport report = realParts(calculator, outcome, options);
    EXPECT_TRUE(report.design.illConditioned);
    EXPECT_EQ(velandra::testing::partNamed(report.design, "R2").positions, std::vector<std::string>{"R2"});
    EXPECT_EQ(report.design.parts.front().name, "R1");
    EXPECT_TRUE(report.design.outputs.empty());
    EXPECT_FALSE(report.standardStage);
    EXPECT_TRUE(report.stageBands.empty());
    ASSERT_TRUE(report.supply);
    EXPECT_TRUE(report.supply->violations.empty());
    EXPECT_EQ(report.supply->notes, uncheckedSupply().notes);
    const std::string text = formatDesignBands(report.design, report.stageBands, 0.01);
    EXPECT_EQ(text.find("\nVo("), std::string::npos) << text;
    EXPECT_NE(text.find("Progetto mal condizionato: Vo(V"), std::string::npos) << text;
}

TEST(StandardFormat, WholeDesign)
{
    const Design corrente = designOf("corrente", Series::E24);
    EXPECT_EQ(formatDesign(corrente), "R=82 kohm (+8.25 %)\n"
                                      "R1=18 kohm (-2.12 %)\n"
                                      "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span)\n"
                                      "Vo(Imax)=4.5282 V (voluto 4.6300, -3.36 % dello span)\n");

    const Design paired = designOf("corrente", Series::E24, 0.01);
    EXPECT_EQ(formatDesign(paired, ","),
              "R=75 kohm + 750 ohm in serie = 75,75 kohm (+0,00 %)\n"
              "R1=18 kohm + 390 ohm in serie = 18,39 kohm (+0,00 %)\n"
              "Nessuna scelta, nemmeno con due resistenze per parte, tiene ogni uscita entro 0,01 % dello span: "
              "l'errore più piccolo raggiungibile è 0,0225 % dello span.\n"
              "Vo(Imin)=1,5993 V (voluto 1,6000, -0,02 % dello span)\n"
              "Vo(Imax)=4,6293 V (voluto 4,6300, -0,02 % dello span)\n");

    // Vo is measured against its own swing from zero, the current against itself. R1 fills both arms, Ro is
    // measured against the sensor's.
    const Design linearizzato = designOf("linearizzato", Series::E12);
    EXPECT_EQ(formatDesign(linearizzato, ","), "R1=22 kohm (-8,33 %), 2 pezzi (R1a, R1b)\n"
                                               "Ro=1 kohm (+0,00 %)\n"
                                               "Vo(DR)=-83,6957 mV (voluto -77,0000, -8,70 % dello span)\n"
                                               "I=0,2174 mA (voluto 0,2000, +8,70 % dello span)\n");

    // R1 sets the scale of the ratio: no error of its own. Seven resistors in all.
    EXPECT_EQ(formatDesign(designOf("ponte", Series::E24)), "R1=5.6 kohm (riferimento del rapporto)\n"
                                                            "R2=36 kohm (-0.25 %), 2 pezzi (R2a, R2b)\n"
                                                            "R=10 kohm (stadio differenza), 4 pezzi (Ra, Rb, Rc, Rd)\n"
                                                            "Vo(Vdmax)=4.9886 V (voluto 5.0000, -0.23 % dello span)\n");
    // The reference E is a voltage to provide, as the calculator gives it.
    EXPECT_EQ(formatDesign(designOf("tensione", Series::E24), ","),
              "R1=1 kohm (riferimento del rapporto)\n"
              "R2=39 kohm (+0,00 %)\n"
              "E=0,2544 V (tensione di riferimento da fornire)\n"
              "Vo(Vmin)=1,0000 V (voluto 1,0000, +0,00 % dello span)\n"
              "Vo(Vmax)=5,0000 V (voluto 5,0000, +0,00 % dello span)\n");

    Design withNote = chooseParts(stageWith("corrente", {{corrente::Ioff, -1}, {corrente::R1, -5}}), Series::E24);
    EXPECT_EQ(formatDesign(withNote), "R=75 kohm (-0.99 %)\nR1 non è positivo: nessun valore standard.\n");
}

TEST(StandardFormat, CombinationsNameBothResistors)
{
    const struct {
        Combination pair;
        double value;
        const char* text;
    } cases[] = {
        {{Join::Parallel, 82, 1000}, 75.7856, "R=82 kohm // 1000 kohm in parallelo = 75.7856 kohm (+0.05 %)"},
        // Below 1 kohm in ohm, as they are bought.
        {{Join::Series, 0.47, 0.0056}, 0.4756, "R=470 ohm + 5.6 ohm in serie = 0.4756 kohm (+0.05 %)"},
        {{Join::Series, 1, 0.001}, 1.001, "R=1 kohm + 1 ohm in serie = 1.001 kohm (+0.05 %)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPart({"R", c.value, c.value, "kohm", 0.0005, c.pair}), c.text);
    EXPECT_EQ(formatPart({"R", 1.5, 1.5, "kohm", 0, Combination{Join::Series, 1.2, 0.3}}, ","),
              "R=1,2 kohm + 300 ohm in serie = 1,5 kohm (+0,00 %)");
}

TEST(StandardFormat, PartValuesCarryNoDigitNoise)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{75, "75"},   {18, "18"},     {1.5, "1.5"},       {3.32, "3.32"},   {100, "100"},
                 {4.7, "4.7"}, {1500, "1500"}, {0.0475, "0.0475"}, {75.75, "75.75"}, {18.390559, "18.3906"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatPart({"R", c.value, c.value, "kohm", 0}), std::string("R=") + c.text + " kohm (+0.00 %)");

    // Every series value, in any decade, prints back as itself.
    for (int exponent = -3; exponent <= 6; ++exponent)
        for (double v : decadeValues(Series::E192, exponent)) {
            const std::string line = formatPart({"R", v, v, "kohm", 0});
            const std::string text = line.substr(2, line.find(' ') - 2);
            EXPECT_LE(text.size(), 10u) << line;
            EXPECT_NEAR(std::strtod(text.c_str(), nullptr) / v, 1.0, 1e-12) << line;
        }
}

TEST(StandardFormat, SignsAndDecimalSymbol)
{
    const struct {
        double error;
        const char* decimal;
        const char* text;
    } cases[] = {
        {0.0123456, ".", "R1=4.7 kohm (+1.23 %)"},
        {-0.0123456, ",", "R1=4,7 kohm (-1,23 %)"},
        {-1e-9, ".", "R1=4.7 kohm (+0.00 %)"}, // no "-0.00"
        {0.5, " dec ", "R1=4 dec 7 kohm (+50 dec 00 %)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPart({"R1", 4.7, 4.7, "kohm", c.error}, c.decimal), c.text);

    // Without a span the error against it is left out.
    EXPECT_EQ(formatOutput({"Vo(Vd=0)", "Vd", -1e-9, 0, "V"}, ","), "Vo(Vd=0)=0,0000 V (voluto 0,0000)");
    EXPECT_EQ(formatOutput(makeOutput("Vo(Vdmax)", "Vdmax", 4.99999, 5, "V", 5), ","),
              "Vo(Vdmax)=5,0000 V (voluto 5,0000, +0,00 % dello span)"); // no "-0,00"
    EXPECT_EQ(formatOutput(makeOutput("Vo(Imin)", "Imin", 1.5, 1.6, "V", -3.03)),
              "Vo(Imin)=1.5000 V (voluto 1.6000, -3.30 % dello span)"); // a falling range has the same span
    EXPECT_EQ(makeOutput("Vo(DR)", "DR", 0, 0, "mV", 0).spanError, 0.0);
}

} // namespace

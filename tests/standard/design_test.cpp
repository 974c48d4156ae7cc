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
#include "core/standard/real_parts.h"
#include "core/standard/tolerance.h"
#include "examples.h"

namespace {

using namespace velandra::standard;

const Output& output(const Design& design, const std::string& name)
{
    for (const Output& o : design.outputs)
        if (o.name == name)
            return o;
    throw std::runtime_error("no output " + name);
}

double correnteWorstVolts(double r, double r1)
{
    const auto vo = [&](double i) { return r * (i - examples::corrente.vref / r1); };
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
        const Design d = designCorrente(examples::corrente, examples::correnteExact, c.series,
                                        c.pairs ? std::optional(0.0) : std::nullopt);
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

    const Design e24 = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    EXPECT_EQ(e24.value("R"), 82.0);
    EXPECT_EQ(e24.value("R1"), 18.0);
    EXPECT_NEAR(correnteWorstVolts(82, 18), 0.352, 0.001);
    EXPECT_NEAR(correnteWorstVolts(75, 18), 0.488, 0.001); // each rounded to its nearest value
    EXPECT_NEAR(e24.parts[0].error, 82 / examples::correnteExact.r - 1, 1e-12);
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
        {"tensione E24: 39 is a series value",
         [] { return designTensione(examples::tensione, examples::tensioneExact, Series::E24); }, 39, Series::E24, 1,
         39},
        {"ponte E96: the best pair is the best design",
         [] { return designPonte(examples::ponte, examples::ponteExact, Series::E96); }, examples::ponteExact.x,
         Series::E96, 1.58, 10.2},
        {"tensione E6: 33 is 15.4 % below 39, 68/1.5 16.2 % above",
         [] { return designTensione(examples::tensione, examples::tensioneExact, Series::E6); }, 39, Series::E6, 1, 33},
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
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E96);
    EXPECT_NEAR(output(ponte, "Vo(Vdmax)").value, 0.36 * (1 + 2 * 10.2 / 1.58), 1e-12);
    EXPECT_NEAR(output(ponte, "Vo(Vdmax)").spanError, (0.36 * (1 + 2 * 10.2 / 1.58) - 5) / 5, 1e-12);
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E24);
    EXPECT_NEAR(output(tensione, "Vo(Vmin)").value, 1.0, 1e-9);
    EXPECT_NEAR(output(tensione, "Vo(Vmax)").value, 5.0, 1e-9);
}

// The worked example with --errore-max 0.1: R and R1 each need a second resistor.
TEST(StandardDesign, CorrenteE24WithinATenthOfAPercentOfTheSpan)
{
    const Design d = designCorrente(examples::corrente, examples::correnteExact, Series::E24, 0.1);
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
        {"no limit", [] { return designCorrente(examples::corrente, examples::correnteExact, Series::E24); },
         Series::E24, std::nullopt, 0},
        {"82/18 is within 20 %",
         [] { return designCorrente(examples::corrente, examples::correnteExact, Series::E24, 20); }, Series::E24, 20,
         0},
        {"ponte E24 0.1 %", [] { return designPonte(examples::ponte, examples::ponteExact, Series::E24, 0.1); },
         Series::E24, 0.1, 1},
        {"tensione E96 0.1 %",
         [] { return designTensione(examples::tensione, examples::tensioneExact, Series::E96, 0.1); }, Series::E96, 0.1,
         1},
        {"linearizzato E24: 24 kohm is a series value",
         [] { return designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E24, 0); },
         Series::E24, 0, 0},
        {"linearizzato E96 0.1 %",
         [] { return designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E96, 0.1); },
         Series::E96, 0.1, 1},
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
    const LinearizzatoInput bridge{.ro = 1314.82, .dr = 292.45, .i = 0.097396, .e = 4.97633};
    const double bridgeR1 = (bridge.e / bridge.i * 1000 - bridge.ro) / 1000;
    const CorrenteInput flat{.imin = 0.763784, .imax = 0.780691, .vomax = 6.60668, .vomin = 0.611897, .vref = 3.1841};
    const double flatR = (flat.vomax - flat.vomin) / (flat.imax - flat.imin);
    const double flatIoff = flat.imin - flat.vomin / flatR;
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
         [] { return designTensione(examples::tensione, examples::tensioneExact, Series::E6, 0.001); },
         {{1, 1, Join::Series}, {68, 10, Join::Series}},
         0},
        // The ratio found from R2's side is given with R1 between 1 and 10 kohm, like every other.
        {"tensione E6 within 1 %: 220/(6.8 // 33) is 39.02",
         [] { return designTensione(examples::tensione, examples::tensioneExact, Series::E6, 1); },
         {{6.8, 33, Join::Parallel}, {220, 0, Join::Series}},
         (220 / (1 / (1 / 6.8 + 1 / 33.0)) - 39) * (0.373 - examples::tensioneExact.e) / 4},
        {"ponte E3 within 1.26 %: 32/5 = 6.4",
         [] { return designPonte(examples::ponte, examples::ponteExact, Series::E3, 1.26); },
         {{10, 10, Join::Parallel}, {22, 10, Join::Series}},
         0.0064},
        {"linearizzato E6 within 0.5 %: 100 // 100 = 50",
         [&] {
             return designLinearizzato(bridge, {bridgeR1, -bridge.e * bridge.dr / (bridgeR1 * 1000 + bridge.ro) * 1000},
                                       Series::E6, 0.5);
         },
         {{100, 100, Join::Parallel}},
         1 - (bridgeR1 * 1000 + bridge.ro) / (50000 + bridge.ro)},
        // The offset is 40 times the span: in E3 no R near 354.6 kohm comes close, a flat output midway does.
        {"corrente E3, R far below its exact value",
         [&] {
             return designCorrente(flat, {flatR, flatIoff, flat.vref / flatIoff}, Series::E3);
         },
         {{4.7, 0, Join::Series}, {1000, 0, Join::Series}},
         (4.7 * (flat.imin - flat.vref / 1000) - flat.vomin) / (flat.vomax - flat.vomin)},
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
    const Design d = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E96, 0.1);
    ASSERT_EQ(d.parts.size(), 1u);
    ASSERT_TRUE(d.parts[0].combination);
    EXPECT_EQ(d.parts[0].combination->join, Join::Series);
    EXPECT_EQ(d.parts[0].combination->first, 14.0);
    EXPECT_EQ(d.parts[0].combination->second, 10.0);
}

// A limit no design with two resistors per part meets: the best of them, and one note that says how close it gets.
TEST(StandardDesign, LimitOutOfReachGivesTheBestDesignAndANote)
{
    const Design d = designCorrente(examples::corrente, examples::correnteExact, Series::E24, 0.01);
    ASSERT_TRUE(d.shortfall);
    EXPECT_EQ(d.shortfall->limit, 0.0001);
    EXPECT_NEAR(d.shortfall->reached, 0.000225, 0.000001);
    EXPECT_EQ(d.shortfall->reached, d.worstError());
    // The same design the looser limit gets, which it already meets.
    const Design loose = designCorrente(examples::corrente, examples::correnteExact, Series::E24, 0.1);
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
        EXPECT_THROW(designPonte(examples::ponte, examples::ponteExact, Series::E24, limit), std::invalid_argument)
            << limit;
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
        const Design d = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, c.series);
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
         [] { return designCorrente(examples::corrente, {.r = 75.75, .ioff = -1, .r1 = -5}, Series::E24); },
         {"R"},
         "R1 non è positivo: nessun valore standard."},
        {"corrente R infinito",
         [=] { return designCorrente(examples::corrente, {.r = inf, .ioff = 0.27, .r1 = 18}, Series::E24); },
         {"R1"},
         "R non è un numero finito: nessun valore standard."},
        {"tensione X = 0",
         [] { return designTensione(examples::tensione, {.x = 0, .e = 0}, Series::E24); },
         {},
         "R2/R1 non è positivo: nessun valore standard."},
        {"ponte X NaN",
         [=] { return designPonte(examples::ponte, {.x = nan}, Series::E24); },
         {},
         "R2/R1 non è un numero finito: nessun valore standard."},
        {"linearizzato R1 < 0",
         [] { return designLinearizzato(examples::linearizzato, {.r1 = -0.5, .vo = -77}, Series::E24); },
         {},
         "R1 non è positivo: nessun valore standard."},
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
        const TensioneInput in{vmin, vmax, 5, 1};
        const double x = (in.vomax - in.vomin) / (in.vmax - in.vmin) - 1;
        return designTensione(in, {x, ((x + 1) * in.vmax - in.vomax) / x}, Series::E24);
    };
    const auto corrente = [](double imin, double imax, double vref) {
        const CorrenteInput in{imin, imax, 4.63, 1.6, vref};
        const double r = (in.vomax - in.vomin) / (in.imax - in.imin);
        const double ioff = in.imin - in.vomin / r;
        return designCorrente(in, {r, ioff, in.vref / ioff}, Series::E24);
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
        {"corrente, worked example",
         [] { return designCorrente(examples::corrente, examples::correnteExact, Series::E24); }, false},
        {"tensione, worked example",
         [] { return designTensione(examples::tensione, examples::tensioneExact, Series::E3); }, false},
        {"ponte, worked example", [] { return designPonte(examples::ponte, examples::ponteExact, Series::E6); }, false},
        {"linearizzato, worked example",
         [] { return designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E12); }, false},
        // 24 kohm and Ro leave 1e-10 ohm for the current: the rounding of Ro is 3.6e-12 ohm.
        {"linearizzato, a negative Ro all but cancels R1",
         [] {
             const double ro = -23999.9999999999, left = 24000 + ro;
             const LinearizzatoInput in{.ro = ro, .dr = 385, .i = 5 / left * 1000, .e = 5};
             return designLinearizzato(in, {24, -5 * 385 / left * 1000}, Series::E24);
         },
         true},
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
    EXPECT_EQ(report.design.parts.size(), 2u);
    EXPECT_TRUE(report.design.outputs.empty());
    EXPECT_FALSE(report.standardStage);
    EXPECT_TRUE(report.stageBands.empty());
    ASSERT_TRUE(report.supply);
    EXPECT_TRUE(report.supply->violations.empty());
    EXPECT_EQ(report.supply->notes.size(), 1u);
    const std::string text = formatDesignBands(report.design, report.stageBands, 0.01);
    EXPECT_EQ(text.find("\nVo("), std::string::npos) << text;
    EXPECT_NE(text.find("Progetto mal condizionato: Vo(V"), std::string::npos) << text;
}

TEST(StandardFormat, WholeDesign)
{
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    EXPECT_EQ(formatDesign(corrente), "R=82 kohm (+8.25 %)\n"
                                      "R1=18 kohm (-2.12 %)\n"
                                      "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span)\n"
                                      "Vo(Imax)=4.5282 V (voluto 4.6300, -3.36 % dello span)\n");

    const Design paired = designCorrente(examples::corrente, examples::correnteExact, Series::E24, 0.01);
    EXPECT_EQ(formatDesign(paired, ","),
              "R=75 kohm + 750 ohm in serie = 75,75 kohm (+0,00 %)\n"
              "R1=18 kohm + 390 ohm in serie = 18,39 kohm (+0,00 %)\n"
              "Nessuna scelta, nemmeno con due resistenze per parte, tiene ogni uscita entro 0,01 % dello span: "
              "l'errore più piccolo raggiungibile è 0,0225 % dello span.\n"
              "Vo(Imin)=1,5993 V (voluto 1,6000, -0,02 % dello span)\n"
              "Vo(Imax)=4,6293 V (voluto 4,6300, -0,02 % dello span)\n");

    // Vo is measured against its own swing from zero, the current against itself.
    const Design linearizzato = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E12);
    EXPECT_EQ(formatDesign(linearizzato, ","), "R1=22 kohm (-8,33 %)\n"
                                               "Vo(DR)=-83,6957 mV (voluto -77,0000, -8,70 % dello span)\n"
                                               "I=0,2174 mA (voluto 0,2000, +8,70 % dello span)\n");

    Design withNote = designCorrente(examples::corrente, {.r = 75.75, .ioff = -1, .r1 = -5}, Series::E24);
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

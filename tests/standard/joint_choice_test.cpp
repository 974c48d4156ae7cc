#include "core/standard/joint_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/standard/choose_parts.h"
#include "stages.h"

namespace {

using namespace velandra::standard;
using velandra::testing::stageOf;
using velandra::testing::text;

// Every value of the series from `low` to `high` and, with pairs, every sum and parallel of two series values,
// the smaller at least a thousandth of the larger, that lands there: built from the decades alone.
std::vector<double> everyValue(Series series, double low, double high, bool pairs)
{
    std::vector<double> singles;
    const int first = static_cast<int>(std::floor(std::log10(low))) - 4;
    const int last = static_cast<int>(std::floor(std::log10(high))) + 4;
    for (int exponent = first; exponent <= last; ++exponent)
        for (const double v : decadeValues(series, exponent))
            singles.push_back(v);
    std::vector<double> values;
    const auto keep = [&](double v) {
        if (v >= low && v <= high)
            values.push_back(v);
    };
    for (const double a : singles) {
        keep(a);
        if (pairs)
            for (const double b : singles)
                if (b <= a && b >= a / 1000) {
                    keep(a + b);
                    keep(1 / (1 / a + 1 / b));
                }
    }
    return values;
}

// The values next to a target from below and from above are the ones brute force finds.
TEST(PartLadder, BracketsATargetAsCloselyAsAnyValue)
{
    for (const bool pairs : {false, true})
        for (const Series series : {Series::E3, Series::E12, Series::E96})
            for (const double target : {0.018391, 1.0, 9.99, 18.3906, 49.779, 75.75, 420000.0}) {
                SCOPED_TRACE(std::string(seriesName(series)) + (pairs ? " pairs " : " ") + std::to_string(target));
                const PartLadder ladder(series, pairs);
                const std::vector<double> all = everyValue(series, target / 20, target * 20, pairs);
                double below = 0, above = std::numeric_limits<double>::infinity();
                for (const double v : all)
                    (v <= target ? below : above) = v <= target ? std::max(below, v) : std::min(above, v);
                const long floor = ladder.floorIndex(target);
                EXPECT_NEAR(ladder.value(floor), below, 1e-12 * target);
                EXPECT_NEAR(ladder.value(floor + 1), above, 1e-12 * target);
                EXPECT_EQ(ladder.floorIndex(target * 1.7, floor), ladder.floorIndex(target * 1.7));
                EXPECT_EQ(ladder.floorIndex(target / 1.7, floor), ladder.floorIndex(target / 1.7));
                // Each value is made of series values that give it, and rises with its index.
                for (long i = floor - 3; i <= floor + 3; ++i) {
                    const PartChoice made = ladder.choice(i);
                    EXPECT_EQ(nearestValue(series, made.first), made.first);
                    EXPECT_NEAR(made.value, ladder.value(i), 1e-12 * made.value);
                    EXPECT_LT(ladder.value(i), ladder.value(i + 1));
                    EXPECT_EQ(made.resistors(), ladder.resistors(i));
                    if (!made.paired())
                        continue;
                    EXPECT_EQ(nearestValue(series, made.second), made.second);
                    const double joined =
                        made.join == Join::Series ? made.first + made.second : 1 / (1 / made.first + 1 / made.second);
                    EXPECT_NEAR(made.value, joined, 1e-12 * joined);
                    // The larger first in series, the smaller first in parallel.
                    if (made.join == Join::Series)
                        EXPECT_GE(made.first, made.second);
                    else
                        EXPECT_LE(made.first, made.second);
                }
            }
}

// A value made two ways is bought the rounder way: one resistor before two, then fewer digits.
TEST(PartLadder, AValueMadeTwoWaysIsTheRounderOne)
{
    const struct {
        Series series;
        double value;
        int resistors, digits;
    } cases[] = {
        {Series::E6, 2, 2, 2},      // 1 + 1, not 2.2 // 22
        {Series::E6, 50, 2, 2},     // 100 // 100
        {Series::E96, 24, 2, 3},    // 14 + 10, not 13 + 11
        {Series::E24, 3.3, 1, 2},   // the series value itself
        {Series::E12, 0.002, 2, 2}, // 1 ohm + 1 ohm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(seriesName(c.series)) + " " + std::to_string(c.value));
        const PartLadder ladder(c.series, true);
        const long index = ladder.floorIndex(c.value * (1 + 1e-12));
        ASSERT_NEAR(ladder.value(index), c.value, 1e-12 * c.value);
        EXPECT_EQ(ladder.resistors(index), c.resistors);
        EXPECT_EQ(ladder.digits(index), c.digits);
    }
}

// The lowest worst error any design in the search's window reaches, by trying every one of them.
struct Brute {
    double error = std::numeric_limits<double>::infinity();
};

// The boxes of the current stage, and the exact R and R1 its calculator gives for them.
struct Corrente {
    double imin, imax, vomax, vomin, vref;

    double r() const { return (vomax - vomin) / (imax - imin); }
    double r1() const { return vref / ((r() * imax - vomax) / r()); }
    velandra::testing::Boxes boxes() const
    {
        return {{"Imin", text(imin)},
                {"Imax", text(imax)},
                {"Vomax", text(vomax)},
                {"Vomin", text(vomin)},
                {"Vref", text(vref)}};
    }
};

// Corrente: single values of R from a thousandth of the exact value, or of the R of a flat output halfway if
// lower, R1 from a thousandth, both up to a thousand times; pairs from a tenth to ten times. With pairs, every
// mix of single values and pairs the search tries in turn.
Brute bruteCorrente(const Corrente& in, Series series, bool pairs)
{
    const double flat = std::abs(in.vomin + in.vomax) / 2 / std::max(std::abs(in.imin), std::abs(in.imax));
    const double lowestR = std::min(in.r(), flat) / 1000;
    const std::vector<double> rs = everyValue(series, lowestR, in.r() * 1000, false);
    const std::vector<double> r1s = everyValue(series, in.r1() / 1000, in.r1() * 1000, false);
    const std::vector<double> pairedRs = everyValue(series, in.r() / 10, in.r() * 10, true);
    const std::vector<double> pairedR1s = everyValue(series, in.r1() / 10, in.r1() * 10, true);
    const double span = std::abs(in.vomax - in.vomin);
    Brute brute;
    const auto tryAll = [&](const std::vector<double>& a, const std::vector<double>& b) {
        for (const double r : a)
            for (const double r1 : b) {
                const double offset = r * in.vref / r1;
                brute.error = std::min(brute.error, std::max(std::abs(r * in.imin - offset - in.vomin),
                                                             std::abs(r * in.imax - offset - in.vomax)) /
                                                        span);
            }
    };
    tryAll(rs, r1s);
    if (pairs) {
        tryAll(rs, pairedR1s);
        tryAll(pairedRs, r1s);
        tryAll(pairedRs, pairedR1s);
    }
    return brute;
}

// A ratio stage: R1 over a decade, R2 over every value that can make a ratio near the wanted one.
Brute bruteRatio(double ratio, Series series, bool pairs, const std::function<double(double)>& worstError)
{
    const std::vector<double> r1s = everyValue(series, 1, 10 * (1 - 1e-15), pairs);
    const std::vector<double> r2s = everyValue(series, ratio / 4, ratio * 40, pairs);
    Brute brute;
    for (const double r1 : r1s)
        for (const double r2 : r2s)
            brute.error = std::min(brute.error, worstError(r2 / r1));
    return brute;
}

Brute bruteOne(double exact, Series series, bool pairs, const std::function<double(double)>& worstError)
{
    Brute brute;
    for (const double v : everyValue(series, exact / 1000, exact * 1000, false))
        brute.error = std::min(brute.error, worstError(v));
    if (pairs)
        for (const double v : everyValue(series, exact / 10, exact * 10, true))
            brute.error = std::min(brute.error, worstError(v));
    return brute;
}

// Inputs far from the worked examples, where the old search fell short.
const Corrente kWorkedCorrente{0.293, 0.333, 4.63, 1.6, 5};
const Corrente kFlatCorrente{0.763784, 0.780691, 6.60668, 0.611897, 3.1841};
const Corrente kNarrowCorrente{1, 1.0000001, 5, 1, 5.2};
const velandra::testing::Boxes kOddBridge{{"Ro", "1314.82"}, {"DR", "292.45"}, {"I", "0.097396"}, {"E", "4.97633"}};
const velandra::testing::Boxes kNudgedTensione{{"Vomax", "5.0173"}};

// The search is exact over its window: no design in it, single values or pairs, has a smaller worst error.
TEST(JointChoice, NoDesignInTheWindowDoesBetter)
{
    // Vo = V*(1 + X) - E*X with E as the calculator gives it.
    const double nudgedX = (5.0173 - 1) / (0.373 - 0.273) - 1;
    const double nudgedE = ((nudgedX + 1) * 0.373 - 5.0173) / nudgedX;
    const auto tensioneError = [&](double x) {
        const auto vo = [&](double v) { return v * (1 + x) - nudgedE * x; };
        return std::max(std::abs(vo(0.273) - 1), std::abs(vo(0.373) - 5.0173)) / (5.0173 - 1);
    };
    const auto ponteError = [](double x) { return std::abs(0.36 * (1 + 2 * x) - 5) / 5; };
    const auto corrente = [](const Corrente& in) {
        return [in](Series s, std::optional<double> l) { return chooseParts(stageOf("corrente", in.boxes()), s, l); };
    };
    const struct {
        const char* what;
        std::function<Design(Series, std::optional<double>)> design;
        std::function<Brute(Series, bool)> brute;
        Series series;
        bool pairs;
    } cases[] = {
        {"corrente, worked example", corrente(kWorkedCorrente),
         [](Series s, bool p) { return bruteCorrente(kWorkedCorrente, s, p); }, Series::E12, false},
        {"corrente, a flat output in the middle is best", corrente(kFlatCorrente),
         [](Series s, bool p) { return bruteCorrente(kFlatCorrente, s, p); }, Series::E3, false},
        {"corrente, a sensor range a ten-millionth of its current: a flat output", corrente(kNarrowCorrente),
         [](Series s, bool p) { return bruteCorrente(kNarrowCorrente, s, p); }, Series::E12, false},
        {"corrente, a sensor range a ten-millionth of its current, pairs", corrente(kNarrowCorrente),
         [](Series s, bool p) { return bruteCorrente(kNarrowCorrente, s, p); }, Series::E3, true},
        {"corrente, worked example, pairs", corrente(kWorkedCorrente),
         [](Series s, bool p) { return bruteCorrente(kWorkedCorrente, s, p); }, Series::E6, true},
        {"tensione, nudged off every pair",
         [](Series s, std::optional<double> l) { return chooseParts(stageOf("tensione", kNudgedTensione), s, l); },
         [&](Series s, bool p) { return bruteRatio(nudgedX, s, p, tensioneError); }, Series::E12, false},
        {"tensione, nudged, pairs",
         [](Series s, std::optional<double> l) { return chooseParts(stageOf("tensione", kNudgedTensione), s, l); },
         [&](Series s, bool p) { return bruteRatio(nudgedX, s, p, tensioneError); }, Series::E6, true},
        {"ponte, pairs", [](Series s, std::optional<double> l) { return chooseParts(stageOf("ponte"), s, l); },
         [&](Series s, bool p) { return bruteRatio((5 / 0.36 - 1) / 2, s, p, ponteError); }, Series::E3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::string(seriesName(c.series)));
        // A limit of zero that nothing meets runs every stage: the best design with two resistors per part.
        const Design design = c.design(c.series, c.pairs ? std::optional(0.0) : std::nullopt);
        const Brute brute = c.brute(c.series, c.pairs);
        ASSERT_TRUE(std::isfinite(brute.error));
        EXPECT_NEAR(design.worstError(), brute.error, 1e-9 * brute.error + 1e-12);
        // The note of a limit out of reach tells the truth about the window.
        if (c.pairs && brute.error > 1e-12) {
            ASSERT_TRUE(design.shortfall);
            EXPECT_NEAR(design.shortfall->reached, brute.error, 1e-9 * brute.error);
        }
    }
}

// The linearized bridge: R1 is searched with Ro, the resistor beside the sensor, at the series value (or with a
// limit, the pair) nearest the sensor's Ro; the sensor itself stays exact. Vp = E*Ro'/(R1 + Ro'),
// I = (E - Vp)/R1, Vo = Vp - I*(Ro + DR).
TEST(JointChoice, LinearizedBridgeSearchesR1WithRoAsBought)
{
    const double ro = 1.31482, dr = 0.29245, e = 4.97633, i = 0.097396; // kohm, V, mA
    const double r1 = e / i - ro, vo = -e * dr / (r1 + ro) * 1000;      // kohm, mV
    for (const auto& [series, pairs] : {std::pair{Series::E6, true}, {Series::E24, false}, {Series::E96, true}}) {
        SCOPED_TRACE(std::string(seriesName(series)) + (pairs ? " with pairs" : ""));
        const Design design =
            chooseParts(stageOf("linearizzato", kOddBridge), series, pairs ? std::optional(0.0) : std::nullopt);
        const Part& roPart = velandra::testing::partNamed(design, "Ro");
        // Ro is the value nearest the sensor's on a log scale: a series value, or with a limit that it keeps the
        // outputs from, the nearest pair where that does better.
        const auto nearest = [&](bool paired) {
            const std::vector<double> candidates = everyValue(series, ro / 2, ro * 2, paired);
            return *std::ranges::min_element(candidates, {}, [&](double v) { return std::abs(std::log(v / ro)); });
        };
        std::vector<double> ros{nearest(false)};
        if (pairs)
            ros.push_back(nearest(true));
        EXPECT_TRUE(std::ranges::any_of(ros, [&](double v) { return std::abs(roPart.value / v - 1) < 1e-12; }))
            << roPart.value;
        EXPECT_NEAR(roPart.error, roPart.value / ro - 1, 1e-12);
        const auto worstWith = [&](double rop) {
            return [=](double r) {
                const double vp = e * rop / (r + rop), current = (e - vp) / r;
                return std::max(std::abs((vp - current * (ro + dr)) * 1000 - vo) / std::abs(vo),
                                std::abs(current - i) / i);
            };
        };
        Brute best;
        for (const double rop : ros)
            best.error = std::min(best.error, bruteOne(r1, series, pairs, worstWith(rop)).error);
        EXPECT_NEAR(design.worstError(), best.error, 1e-9 * best.error + 1e-12);
        EXPECT_NEAR(design.worstError(), worstWith(roPart.value)(velandra::testing::partNamed(design, "R1").value),
                    1e-12);
    }
}

} // namespace

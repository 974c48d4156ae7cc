#include "core/standard/joint_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "examples.h"

namespace {

using namespace velandra::standard;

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

// Corrente: single values of R from a thousandth of the exact value, or of the R of a flat output halfway if
// lower, R1 from a thousandth, both up to a thousand times; pairs from a tenth to ten times. With pairs, every
// mix of single values and pairs the search tries in turn.
Brute bruteCorrente(const CorrenteInput& in, const CorrenteExact& exact, Series series, bool pairs)
{
    const double flat = std::abs(in.vomin + in.vomax) / 2 / std::max(std::abs(in.imin), std::abs(in.imax));
    const double lowestR = std::min(exact.r, flat) / 1000;
    const std::vector<double> rs = everyValue(series, lowestR, exact.r * 1000, false);
    const std::vector<double> r1s = everyValue(series, exact.r1 / 1000, exact.r1 * 1000, false);
    const std::vector<double> pairedRs = everyValue(series, exact.r / 10, exact.r * 10, true);
    const std::vector<double> pairedR1s = everyValue(series, exact.r1 / 10, exact.r1 * 10, true);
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
const CorrenteInput kFlatCorrente{
    .imin = 0.763784, .imax = 0.780691, .vomax = 6.60668, .vomin = 0.611897, .vref = 3.1841};
const CorrenteInput kNarrowCorrente{.imin = 1, .imax = 1.0000001, .vomax = 5, .vomin = 1, .vref = 5.2};
CorrenteExact exactOf(const CorrenteInput& in)
{
    const double r = (in.vomax - in.vomin) / (in.imax - in.imin);
    const double ioff = in.imin - in.vomin / r;
    return {r, ioff, in.vref / ioff};
}
const LinearizzatoInput kOddBridge{.ro = 1314.82, .dr = 292.45, .i = 0.097396, .e = 4.97633};
LinearizzatoExact exactOf(const LinearizzatoInput& in)
{
    const double r1 = (in.e / in.i * 1000 - in.ro) / 1000;
    return {r1, -in.e * in.dr / (r1 * 1000 + in.ro) * 1000};
}
const TensioneInput kNudgedTensione{.vmin = 0.273, .vmax = 0.373, .vomax = 5.0173, .vomin = 1};
TensioneExact exactOf(const TensioneInput& in)
{
    const double x = (in.vomax - in.vomin) / (in.vmax - in.vmin) - 1;
    return {x, ((x + 1) * in.vmax - in.vomax) / x};
}

// The search is exact over its window: no design in it, single values or pairs, has a smaller worst error.
TEST(JointChoice, NoDesignInTheWindowDoesBetter)
{
    const auto tensioneError = [](const TensioneInput& in, const TensioneExact& exact) {
        return [in, exact](double x) {
            const auto vo = [&](double v) { return v * (1 + x) - exact.e * x; };
            return std::max(std::abs(vo(in.vmin) - in.vomin), std::abs(vo(in.vmax) - in.vomax)) / (in.vomax - in.vomin);
        };
    };
    const auto ponteError = [](const PonteInput& in) {
        return [in](double x) { return std::abs(in.vdmax * (1 + 2 * x) - in.vomax) / in.vomax; };
    };
    const auto linearizzatoError = [](const LinearizzatoInput& in, const LinearizzatoExact& exact) {
        return [in, exact](double r1) {
            const double a = in.e / (r1 * 1000 + in.ro);
            return std::max(std::abs(-a * in.dr * 1000 - exact.vo) / std::abs(exact.vo),
                            std::abs(a * 1000 - in.i) / in.i);
        };
    };
    const struct {
        const char* what;
        std::function<Design(Series, std::optional<double>)> design;
        std::function<Brute(Series, bool)> brute;
        Series series;
        bool pairs;
    } cases[] = {
        {"corrente, worked example",
         [](Series s, std::optional<double> l) {
             return designCorrente(examples::corrente, examples::correnteExact, s, l);
         },
         [](Series s, bool p) { return bruteCorrente(examples::corrente, examples::correnteExact, s, p); }, Series::E12,
         false},
        {"corrente, a flat output in the middle is best",
         [](Series s, std::optional<double> l) { return designCorrente(kFlatCorrente, exactOf(kFlatCorrente), s, l); },
         [](Series s, bool p) { return bruteCorrente(kFlatCorrente, exactOf(kFlatCorrente), s, p); }, Series::E3,
         false},
        {"corrente, a sensor range a ten-millionth of its current: a flat output",
         [](Series s, std::optional<double> l) {
             return designCorrente(kNarrowCorrente, exactOf(kNarrowCorrente), s, l);
         },
         [](Series s, bool p) { return bruteCorrente(kNarrowCorrente, exactOf(kNarrowCorrente), s, p); }, Series::E12,
         false},
        {"corrente, a sensor range a ten-millionth of its current, pairs",
         [](Series s, std::optional<double> l) {
             return designCorrente(kNarrowCorrente, exactOf(kNarrowCorrente), s, l);
         },
         [](Series s, bool p) { return bruteCorrente(kNarrowCorrente, exactOf(kNarrowCorrente), s, p); }, Series::E3,
         true},
        {"corrente, worked example, pairs",
         [](Series s, std::optional<double> l) {
             return designCorrente(examples::corrente, examples::correnteExact, s, l);
         },
         [](Series s, bool p) { return bruteCorrente(examples::corrente, examples::correnteExact, s, p); }, Series::E6,
         true},
        {"tensione, nudged off every pair",
         [](Series s, std::optional<double> l) {
             return designTensione(kNudgedTensione, exactOf(kNudgedTensione), s, l);
         },
         [&](Series s, bool p) {
             return bruteRatio(exactOf(kNudgedTensione).x, s, p,
                               tensioneError(kNudgedTensione, exactOf(kNudgedTensione)));
         },
         Series::E12, false},
        {"tensione, nudged, pairs",
         [](Series s, std::optional<double> l) {
             return designTensione(kNudgedTensione, exactOf(kNudgedTensione), s, l);
         },
         [&](Series s, bool p) {
             return bruteRatio(exactOf(kNudgedTensione).x, s, p,
                               tensioneError(kNudgedTensione, exactOf(kNudgedTensione)));
         },
         Series::E6, true},
        {"ponte, pairs",
         [](Series s, std::optional<double> l) { return designPonte(examples::ponte, examples::ponteExact, s, l); },
         [&](Series s, bool p) { return bruteRatio(examples::ponteExact.x, s, p, ponteError(examples::ponte)); },
         Series::E3, true},
        {"linearizzato, pairs",
         [](Series s, std::optional<double> l) { return designLinearizzato(kOddBridge, exactOf(kOddBridge), s, l); },
         [&](Series s, bool p) {
             return bruteOne(exactOf(kOddBridge).r1, s, p, linearizzatoError(kOddBridge, exactOf(kOddBridge)));
         },
         Series::E6, true},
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

} // namespace

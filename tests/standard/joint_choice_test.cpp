#include "core/standard/joint_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace velandra::standard;

// Every pair of series values with its main value in the window the search uses, by brute force: the sum
// with main values from target/2 up to target, the parallel with main values above target up to 2*target,
// the other value anything within a thousand times the main one.
struct Closest {
    double below = 0, above = std::numeric_limits<double>::infinity();
};

Closest bruteForce(Series series, double target)
{
    std::vector<double> values;
    const int decade = static_cast<int>(std::floor(std::log10(target)));
    for (int exponent = decade - 4; exponent <= decade + 4; ++exponent)
        for (const double v : decadeValues(series, exponent))
            values.push_back(v);
    Closest closest;
    const auto keep = [&](double value) {
        if (value <= target)
            closest.below = std::max(closest.below, value);
        else
            closest.above = std::min(closest.above, value);
    };
    for (const double a : values)
        for (const double b : values) {
            if (b < a / 1000 || b > a * 1000)
                continue;
            if (a >= target / 2 && a < target)
                keep(a + b);
            if (a > target && a <= 2 * target)
                keep(1 / (1 / a + 1 / b));
        }
    return closest;
}

// The pairs the search offers around a target reach it as closely from each side as any pair can.
TEST(JointChoice, PairsNearATargetReachItFromBothSides)
{
    for (const Series series : {Series::E3, Series::E12, Series::E96})
        for (const double target : {0.018391, 9.99, 18.3906, 75.75, 420000.0}) {
            SCOPED_TRACE(std::string(seriesName(series)) + " " + std::to_string(target));
            const SeriesLadder ladder(series);
            Closest found;
            forEachPairNear(ladder, target, [&](const PartChoice& pair) {
                ASSERT_TRUE(pair.paired());
                EXPECT_EQ(nearestValue(series, pair.first), pair.first);
                EXPECT_EQ(nearestValue(series, pair.second), pair.second);
                const double joined =
                    pair.join == Join::Series ? pair.first + pair.second : 1 / (1 / pair.first + 1 / pair.second);
                EXPECT_NEAR(pair.value, joined, 1e-12 * joined);
                if (pair.value <= target)
                    found.below = std::max(found.below, pair.value);
                else
                    found.above = std::min(found.above, pair.value);
            });
            const Closest expected = bruteForce(series, target);
            EXPECT_EQ(found.below, expected.below);
            EXPECT_EQ(found.above, expected.above);
        }
}

} // namespace

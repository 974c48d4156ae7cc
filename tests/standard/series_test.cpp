#include "core/standard/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using velandra::standard::bestPair;
using velandra::standard::decadeValues;
using velandra::standard::nearestValue;
using velandra::standard::parseSeries;
using velandra::standard::Series;
using velandra::standard::SeriesLadder;
using velandra::standard::seriesName;
using velandra::standard::seriesNames;

std::vector<double> everyNth(const std::vector<double>& values, std::size_t n)
{
    std::vector<double> picked;
    for (std::size_t i = 0; i < values.size(); i += n)
        picked.push_back(values[i]);
    return picked;
}

TEST(StandardSeries, NamesParseAndDecadeShape)
{
    const struct {
        Series series;
        std::string name;
        std::size_t count;
    } cases[] = {{Series::E3, "E3", 3},      {Series::E6, "E6", 6},    {Series::E12, "E12", 12},
                 {Series::E24, "E24", 24},   {Series::E48, "E48", 48}, {Series::E96, "E96", 96},
                 {Series::E192, "E192", 192}};
    ASSERT_EQ(seriesNames().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seriesNames()[i], c.name);
        EXPECT_EQ(seriesName(c.series), c.name);
        EXPECT_EQ(parseSeries(c.name), c.series);
        std::string lowerCase(c.name);
        lowerCase[0] = 'e';
        EXPECT_EQ(parseSeries(lowerCase), c.series);

        const auto values = decadeValues(c.series);
        EXPECT_EQ(values.size(), c.count);
        EXPECT_EQ(values.front(), 1.0);
        EXPECT_LT(values.back(), 10.0);
        EXPECT_TRUE(std::ranges::adjacent_find(values, std::greater_equal<>()) == values.end())
            << "not strictly ascending";
    }
}

TEST(StandardSeries, ParseRejectsOtherNames)
{
    for (const char* name : {"", "E", "E25", "24", "E240", "E 24", "E24 ", "EE24", "R24"})
        EXPECT_FALSE(parseSeries(name).has_value()) << '"' << name << '"';
}

TEST(StandardSeries, CoarseSeriesAreEveryNthValueOfTheFineOne)
{
    const auto e24 = decadeValues(Series::E24);
    const auto e192 = decadeValues(Series::E192);
    EXPECT_EQ(decadeValues(Series::E12), everyNth(e24, 2));
    EXPECT_EQ(decadeValues(Series::E6), everyNth(e24, 4));
    EXPECT_EQ(decadeValues(Series::E3), everyNth(e24, 8));
    EXPECT_EQ(decadeValues(Series::E96), everyNth(e192, 2));
    EXPECT_EQ(decadeValues(Series::E48), everyNth(e192, 4));
    // E24 keeps its historical values (2.7, 3.3, 4.7 ...), most not in E192.
    EXPECT_TRUE(std::ranges::find(e192, 2.7) == e192.end());
    EXPECT_FALSE(std::ranges::includes(e192, e24));
}

// Catches a mistyped value: E192 is 10^(i/192) to three digits except 9.20,
// and E24's historical values stay within 5 % of 10^(i/24).
TEST(StandardSeries, ValuesFollowTheGeometricProgression)
{
    const auto e192 = decadeValues(Series::E192, 2);
    for (std::size_t i = 0; i < e192.size(); ++i) {
        const double rule = i == 185 ? 920 : std::round(100 * std::pow(10.0, static_cast<double>(i) / 192.0));
        EXPECT_EQ(e192[i], rule) << "index " << i;
    }
    const auto e24 = decadeValues(Series::E24);
    for (std::size_t i = 0; i < e24.size(); ++i)
        EXPECT_NEAR(e24[i] / std::pow(10.0, static_cast<double>(i) / 24.0), 1.0, 0.05) << "index " << i;
}

TEST(StandardSeries, DecadesScaleExactly)
{
    const auto hundreds = decadeValues(Series::E24, 2);
    EXPECT_EQ(hundreds.front(), 100.0);
    EXPECT_EQ(hundreds.back(), 910.0);
    EXPECT_EQ(decadeValues(Series::E24, -1).front(), 0.1);
    // 182 * 0.1 would give 18.199999999999999, which prints as noise.
    const auto tens = decadeValues(Series::E192, 1);
    EXPECT_TRUE(std::ranges::find(tens, 18.2) != tens.end());
    const auto milli = decadeValues(Series::E96, -3);
    EXPECT_TRUE(std::ranges::find(milli, 0.00332) != milli.end());
}

TEST(StandardSeries, NearestValueOnLogScale)
{
    const struct {
        Series series;
        double target;
        double expected;
    } cases[] = {
        {Series::E12, 9.6, 10},                                   // crosses into the next decade
        {Series::E12, 8.3, 8.2},     {Series::E24, 0.095, 0.091}, // stays below the decade edge
        {Series::E24, 999, 1000},    {Series::E24, 1000, 1000},   // exact power of ten
        {Series::E24, 0.001, 0.001}, {Series::E6, 1.24, 1.5},     // linear distance would pick 1.0
        {Series::E3, 3.2, 2.2},      {Series::E192, 9.95, 10},    {Series::E192, 9.9, 9.88},
        {Series::E24, 75.75, 75},    {Series::E24, 18.3906, 18},  {Series::E192, 18.3906, 18.4},
        {Series::E48, 1.02e6, 1e6},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(nearestValue(c.series, c.target), c.expected) << seriesName(c.series) << " " << c.target;
}

TEST(StandardSeries, NearestValueRejectsNonPositiveTargets)
{
    for (double target : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(nearestValue(Series::E24, target), std::invalid_argument) << target;
}

TEST(StandardSeries, BestPair)
{
    const double ponteRatio = (5 / 0.36 - 1) / 2; // 6.4444
    const struct {
        Series series;
        double ratio;
        double r1, r2;
    } cases[] = {
        {Series::E24, 39, 1, 39},
        {Series::E24, 1, 1, 1},
        {Series::E24, 2, 1, 2},             // 10/20 ties with 1/2: smaller R1
        {Series::E24, 0.5, 1.5, 0.75},      // first exact ratio needs a search
        {Series::E24, 100.0 / 130, 1.3, 1}, // 3/3.9 ties but rounds a hair closer
        {Series::E24, 100, 1, 100},         // R2 in another decade
        {Series::E6, 3, 3.3, 10},
        {Series::E24, ponteRatio, 5.6, 36},
        {Series::E96, ponteRatio, 1.58, 10.2},
        {Series::E192, ponteRatio, 1.15, 7.41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(seriesName(c.series)) + " " + std::to_string(c.ratio));
        const auto pair = bestPair(c.series, c.ratio);
        EXPECT_DOUBLE_EQ(pair.r1, c.r1);
        EXPECT_DOUBLE_EQ(pair.r2, c.r2);
    }
    EXPECT_NEAR(bestPair(Series::E96, ponteRatio).ratio() / ponteRatio, 1.0, 0.01);
}

TEST(StandardSeries, BestPairKeepsR1BelowHundred)
{
    for (double ratio : {1e-3, 0.0123, 0.99, 9.99, 99.9, 1234.0}) {
        const auto pair = bestPair(Series::E12, ratio);
        EXPECT_GE(pair.r1, 1.0) << ratio;
        EXPECT_LT(pair.r1, 100.0) << ratio;
        EXPECT_EQ(nearestValue(Series::E12, pair.r2), pair.r2) << "R2 not in E12";
    }
}

TEST(StandardSeries, BestPairRejectsNonPositiveRatios)
{
    for (double ratio : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(bestPair(Series::E24, ratio), std::invalid_argument) << ratio;
}

// The ladder counts through the same values as the decades, inside its table
// (10^-30 to 10^30 kohm), across its edges and beyond them.
TEST(StandardSeries, LadderIndexesEveryDecade)
{
    for (const std::string_view name : seriesNames()) {
        SCOPED_TRACE(std::string(name));
        const Series series = *parseSeries(name);
        const SeriesLadder ladder(series);
        const auto size = static_cast<long>(decadeValues(series).size());
        for (const int exponent : {-35, -31, -30, -1, 0, 1, 29, 30, 34}) {
            const std::vector<double> values = decadeValues(series, exponent);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const long index = exponent * size + static_cast<long>(i);
                const double v = values[i];
                ASSERT_EQ(ladder.value(index), v) << index;
                EXPECT_EQ(ladder.floorIndex(v), index) << v;
                EXPECT_EQ(ladder.indexOf(v), index) << v;
                EXPECT_EQ(ladder.floorIndex(std::nextafter(v, 0.0)), index - 1) << v;
                // Between two values, the lower one; from any starting point.
                const double between = v * (1 + 1e-6);
                for (const long hint : {index - 200, index - 2, index, index + 1, index + 90})
                    EXPECT_EQ(ladder.floorIndex(between, hint), index) << v << " from " << hint;
            }
        }
    }
}

TEST(StandardSeries, LadderCountsSignificantDigits)
{
    const struct {
        Series series;
        double value;
        int digits;
    } cases[] = {{Series::E24, 1, 1},    {Series::E24, 20, 1},  {Series::E24, 7.5, 2},  {Series::E24, 0.011, 2},
                 {Series::E96, 1.58, 3}, {Series::E96, 200, 1}, {Series::E192, 1.01, 3}};
    for (const auto& c : cases) {
        const SeriesLadder ladder(c.series);
        EXPECT_EQ(ladder.digits(ladder.indexOf(c.value)), c.digits) << c.value;
    }
}

} // namespace

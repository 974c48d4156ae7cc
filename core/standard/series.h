#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velandra::standard {

// IEC 60063 series, coarsest first.
enum class Series { E3, E6, E12, E24, E48, E96, E192 };

// "E3", "E6", ... "E192", in the order of the enum.
std::span<const std::string_view> seriesNames();
std::string_view seriesName(Series series);
// Accepts "E24" or "e24"; anything else gives nullopt.
std::optional<Series> parseSeries(std::string_view name);

// The series values of the decade [10^exponent, 10^(exponent+1)), ascending.
// exponent 0 gives 1.0 ... 9.x; exponent 2 gives the whole numbers 100 ... 9xx.
std::vector<double> decadeValues(Series series, int exponent = 0);

// The series value (any decade) nearest to target on a log scale, so 9.6 -> 10
// in E12. Throws std::invalid_argument unless target is finite and > 0.
double nearestValue(Series series, double target);

// A resistor pair for a ratio R2/R1, both series values.
struct Pair {
    double r1 = 0;
    double r2 = 0;
    double ratio() const { return r2 / r1; }
};

// R1 runs over the series values from 1 up to (not including) 100, R2 is the
// series value nearest to ratio*R1; the pair whose R2/R1 is nearest to ratio
// (log scale) wins, the smallest R1 on a tie. Throws std::invalid_argument
// unless ratio is finite and > 0.
Pair bestPair(Series series, double ratio);

} // namespace velandra::standard

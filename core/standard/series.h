#pragma once

#include <cstdint>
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

// Every value of a series, in every decade, by an index that counts up from
// 1.0 (index 0): in E24 index 1 is 1.1, index 24 is 10, index -1 is 0.91.
class SeriesLadder {
public:
    explicit SeriesLadder(Series series);

    double value(long index) const;
    // Significant digits of the value: 1 for 1.0 and 20, 2 for 7.5, 3 for 1.58.
    int digits(long index) const;
    // The index of the largest value not above target (finite and > 0).
    long floorIndex(double target) const;
    // The same, searched outwards from hint: quicker for a target near the value at hint.
    long floorIndex(double target, long hint) const;
    // The index of value itself, for a value of the series.
    long indexOf(double value) const;

private:
    long computedFloorIndex(double target) const;

    std::span<const std::uint16_t> hundredths_;
    long size_;
    // The decades most designs use, read from a table built once per series.
    const std::vector<double>* values_;
    const std::vector<std::uint8_t>* digits_;
    long firstIndex_;
};

// The index of the largest value of `ladder` not above target, searched outwards from hint: quicker than a
// whole search for a target near the value at hint, which it falls back to when the target is far.
template <class Ladder>
long gallopFloorIndex(const Ladder& ladder, double target, long hint)
{
    long low = hint, high = hint; // value(low) <= target < value(high) once bracketed
    long step = 1;
    if (ladder.value(hint) <= target) {
        while (ladder.value(high = low + step) <= target) {
            low = high;
            step *= 2;
            if (step > 64)
                return ladder.floorIndex(target);
        }
    } else {
        while (ladder.value(low = high - step) > target) {
            high = low;
            step *= 2;
            if (step > 64)
                return ladder.floorIndex(target);
        }
    }
    while (high - low > 1) {
        const long middle = low + (high - low) / 2;
        (ladder.value(middle) <= target ? low : high) = middle;
    }
    return low;
}

} // namespace velandra::standard

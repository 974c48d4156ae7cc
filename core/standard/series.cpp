#include "core/standard/series.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace velandra::standard {
namespace {

// One decade in hundredths (100 = 1.00), as printed in IEC 60063.
constexpr std::array<std::uint16_t, 3> kE3 = {100, 220, 470};
constexpr std::array<std::uint16_t, 6> kE6 = {100, 150, 220, 330, 470, 680};
constexpr std::array<std::uint16_t, 12> kE12 = {100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820};
constexpr std::array<std::uint16_t, 24> kE24 = {100, 110, 120, 130, 150, 160, 180, 200, 220, 240, 270, 300,
                                                330, 360, 390, 430, 470, 510, 560, 620, 680, 750, 820, 910};
constexpr std::array<std::uint16_t, 48> kE48 = {100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
                                                178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
                                                316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
                                                562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
constexpr std::array<std::uint16_t, 96> kE96 = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143, 147, 150, 154, 158,
    162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255,
    261, 267, 274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412,
    422, 432, 442, 453, 464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
constexpr std::array<std::uint16_t, 192> kE192 = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117, 118, 120, 121, 123, 124, 126, 127, 129,
    130, 132, 133, 135, 137, 138, 140, 142, 143, 145, 147, 149, 150, 152, 154, 156, 158, 160, 162, 164, 165, 167,
    169, 172, 174, 176, 178, 180, 182, 184, 187, 189, 191, 193, 196, 198, 200, 203, 205, 208, 210, 213, 215, 218,
    221, 223, 226, 229, 232, 234, 237, 240, 243, 246, 249, 252, 255, 258, 261, 264, 267, 271, 274, 277, 280, 284,
    287, 291, 294, 298, 301, 305, 309, 312, 316, 320, 324, 328, 332, 336, 340, 344, 348, 352, 357, 361, 365, 370,
    374, 379, 383, 388, 392, 397, 402, 407, 412, 417, 422, 427, 432, 437, 442, 448, 453, 459, 464, 470, 475, 481,
    487, 493, 499, 505, 511, 517, 523, 530, 536, 542, 549, 556, 562, 569, 576, 583, 590, 597, 604, 612, 619, 626,
    634, 642, 649, 657, 665, 673, 681, 690, 698, 706, 715, 723, 732, 741, 750, 759, 768, 777, 787, 796, 806, 816,
    825, 835, 845, 856, 866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988};

struct Entry {
    Series series;
    std::span<const std::uint16_t> hundredths;
};

// Same order as the enum and as kNames.
constexpr std::array<Entry, 7> kTable = {{{Series::E3, kE3},
                                          {Series::E6, kE6},
                                          {Series::E12, kE12},
                                          {Series::E24, kE24},
                                          {Series::E48, kE48},
                                          {Series::E96, kE96},
                                          {Series::E192, kE192}}};

constexpr std::array<std::string_view, 7> kNames = {"E3", "E6", "E12", "E24", "E48", "E96", "E192"};

std::span<const std::uint16_t> hundredths(Series series)
{
    return kTable[static_cast<std::size_t>(series)].hundredths;
}

// 10^k for k >= 0, from a table: the joint search reads series values by the thousand.
double powerOfTen(int k)
{
    static const std::array<double, 330> table = [] {
        std::array<double, 330> powers{};
        for (std::size_t i = 0; i < powers.size(); ++i)
            powers[i] = std::pow(10.0, static_cast<double>(i));
        return powers;
    }();
    return k < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(k)]
                                              : std::numeric_limits<double>::infinity();
}

// n hundredths in decade 10^exponent; dividing by an exact power of ten keeps
// 18.2 the closest double to 18.2 instead of 182 * 0.1.
double scaled(std::uint16_t n, int exponent)
{
    const int shift = exponent - 2;
    return shift >= 0 ? n * powerOfTen(shift) : n / powerOfTen(-shift);
}

double logDistance(double a, double b)
{
    return std::abs(std::log(a / b));
}

// The decade 10^exponent appended in ascending order, each value as scaled() gives it.
void appendDecade(std::vector<double>& values, Series series, int exponent)
{
    const int shift = exponent - 2;
    const double power = std::pow(10.0, std::abs(shift));
    for (std::uint16_t n : hundredths(series))
        values.push_back(shift >= 0 ? n * power : n / power);
}

// The value of an ascending list nearest to target on a log scale, the lower on a
// tie, as nearestValue picks it: only the two values around target can be nearest.
double nearestIn(const std::vector<double>& ascending, double target)
{
    const auto above = std::lower_bound(ascending.begin(), ascending.end(), target);
    if (above == ascending.begin())
        return *above;
    const double below = *(above - 1);
    if (above == ascending.end())
        return below;
    return logDistance(*above, target) < logDistance(below, target) ? *above : below;
}

} // namespace

std::span<const std::string_view> seriesNames()
{
    return kNames;
}

std::string_view seriesName(Series series)
{
    return kNames[static_cast<std::size_t>(series)];
}

std::optional<Series> parseSeries(std::string_view name)
{
    for (const Entry& entry : kTable) {
        const std::string_view candidate = seriesName(entry.series);
        if (std::ranges::equal(name, candidate,
                               [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return entry.series;
    }
    return std::nullopt;
}

std::vector<double> decadeValues(Series series, int exponent)
{
    std::vector<double> values;
    for (std::uint16_t n : hundredths(series))
        values.push_back(scaled(n, exponent));
    return values;
}

double nearestValue(Series series, double target)
{
    if (!std::isfinite(target) || target <= 0)
        throw std::invalid_argument("nearestValue: target must be finite and > 0");
    // The neighbour decades too, so 9.6 can reach 10 and rounding of log10 at
    // exact powers of ten cannot hide the right candidate.
    const int decade = static_cast<int>(std::floor(std::log10(target)));
    double best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int exponent = decade - 1; exponent <= decade + 1; ++exponent) {
        for (std::uint16_t n : hundredths(series)) {
            const double value = scaled(n, exponent);
            const double distance = logDistance(value, target);
            if (distance < bestDistance) {
                best = value;
                bestDistance = distance;
            }
        }
    }
    return best;
}

Pair bestPair(Series series, double ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0)
        throw std::invalid_argument("bestPair: ratio must be finite and > 0");
    // Equal ratios such as 1.5/1.1 and 15/11 differ in the last bits; the
    // margin makes them a tie so the smaller R1 stays.
    constexpr double kTie = 1e-12;
    // Every value ratio*R1 can round to, built once: ratio*R1 lies in the decades
    // of ratio up to 100*ratio, the value above it may open the next decade, and
    // one more each side covers the rounding of log10.
    const int decade = static_cast<int>(std::floor(std::log10(ratio)));
    std::vector<double> candidates;
    candidates.reserve(6 * hundredths(series).size());
    for (int exponent = decade - 1; exponent <= decade + 4; ++exponent)
        appendDecade(candidates, series, exponent);
    Pair best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int exponent : {0, 1}) {
        for (double r1 : decadeValues(series, exponent)) {
            const double r2 = nearestIn(candidates, ratio * r1);
            const double distance = logDistance(r2 / r1, ratio);
            if (distance < bestDistance - kTie) {
                best = {r1, r2};
                bestDistance = distance;
            }
        }
    }
    return best;
}

namespace {

// Decades 10^-kTableDecades up to 10^kTableDecades kohm come from the table.
constexpr int kTableDecades = 30;

long floorDivide(long index, long size)
{
    return index >= 0 ? index / size : -((-index + size - 1) / size);
}

int digitsOf(std::uint16_t n)
{
    return n % 100 == 0 ? 1 : n % 10 == 0 ? 2 : 3;
}

struct LadderTable {
    std::vector<double> values;
    std::vector<std::uint8_t> digits;
};

const LadderTable& ladderTable(Series series)
{
    static const std::array<LadderTable, kTable.size()> tables = [] {
        std::array<LadderTable, kTable.size()> built;
        for (std::size_t s = 0; s < kTable.size(); ++s)
            for (int decade = -kTableDecades; decade < kTableDecades; ++decade)
                for (const std::uint16_t n : kTable[s].hundredths) {
                    built[s].values.push_back(scaled(n, decade));
                    built[s].digits.push_back(static_cast<std::uint8_t>(digitsOf(n)));
                }
        return built;
    }();
    return tables[static_cast<std::size_t>(series)];
}

} // namespace

SeriesLadder::SeriesLadder(Series series)
    : hundredths_(hundredths(series)), size_(static_cast<long>(hundredths_.size())),
      values_(&ladderTable(series).values), digits_(&ladderTable(series).digits), firstIndex_(-kTableDecades * size_)
{
}

double SeriesLadder::value(long index) const
{
    const auto k = static_cast<std::size_t>(index - firstIndex_);
    if (k < values_->size())
        return (*values_)[k];
    const long decade = floorDivide(index, size_);
    return scaled(hundredths_[static_cast<std::size_t>(index - decade * size_)], static_cast<int>(decade));
}

int SeriesLadder::digits(long index) const
{
    const auto k = static_cast<std::size_t>(index - firstIndex_);
    if (k < digits_->size())
        return (*digits_)[k];
    return digitsOf(hundredths_[static_cast<std::size_t>(index - floorDivide(index, size_) * size_)]);
}

long SeriesLadder::floorIndex(double target) const
{
    if (target >= values_->front() && target < values_->back()) {
        const auto above = std::upper_bound(values_->begin(), values_->end(), target);
        return firstIndex_ + static_cast<long>(above - values_->begin()) - 1;
    }
    return computedFloorIndex(target);
}

long SeriesLadder::floorIndex(double target, long hint) const
{
    return gallopFloorIndex(*this, target, hint);
}

long SeriesLadder::computedFloorIndex(double target) const
{
    // log10 may round across a power of ten; the comparisons below set it right.
    int decade = static_cast<int>(std::floor(std::log10(target)));
    while (scaled(hundredths_.front(), decade) > target)
        --decade;
    while (scaled(hundredths_.front(), decade + 1) <= target)
        ++decade;
    // Among the hundredths, then checked on the values themselves, which may round the other way.
    const int shift = decade - 2;
    const double inHundredths = shift >= 0 ? target / powerOfTen(shift) : target * powerOfTen(-shift);
    const auto above = std::upper_bound(hundredths_.begin(), hundredths_.end(), inHundredths,
                                        [](double x, std::uint16_t n) { return x < n; });
    long index = static_cast<long>(decade) * size_ + static_cast<long>(above - hundredths_.begin()) - 1;
    while (value(index) > target)
        --index;
    while (value(index + 1) <= target)
        ++index;
    return index;
}

long SeriesLadder::indexOf(double value) const
{
    // A hair above, so a value that prints as a series value but misses it in the last bit still finds it.
    return floorIndex(value * (1 + 1e-12));
}

} // namespace velandra::standard

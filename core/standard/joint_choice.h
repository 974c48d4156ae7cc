#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/standard/design.h"
#include "core/standard/series.h"

// The parts of a stage chosen together for its outputs: rounding each part on
// its own ignores that an output can be the small difference of large terms
// (the offset of the current stage), where 1 % in one part moves it by several
// percent of its span.

namespace velandra::standard {

inline constexpr std::size_t kMaxJointParts = 2;
// A part's value is searched from its exact value divided by this up to its exact value times this.
inline constexpr double kPartWindow = 1000;
// The same for a part of two resistors.
inline constexpr double kPairWindow = 10;
// The smaller of two joined values is at least the larger divided by this: a smaller trim moves it by under 0.1 %.
inline constexpr double kTrimRange = 1000;

// A part as bought: one series value, or two joined.
struct PartChoice {
    double value = 0;  // kohm, what the part amounts to
    double first = 0;  // kohm, the main value
    double second = 0; // kohm, the trim; 0 for a single value
    Join join = Join::Series;
    int digits = 0; // significant digits of the values bought, summed: the fewer, the rounder

    bool paired() const { return second > 0; }
    int resistors() const { return paired() ? 2 : 1; }
};

PartChoice singleChoice(const SeriesLadder& ladder, long index);

// Every value a part may take, ascending, in every decade: the series values alone or, with pairs, also
// every two series values joined in series or in parallel, the smaller at least the larger / kTrimRange.
// A value made two ways is kept once, the rounder way: one resistor before two, then fewer digits.
// Index 0 is the smallest value not below 1 kohm; perDecade() indices make a decade.
class PartLadder {
public:
    PartLadder(Series series, bool pairs);

    double value(long index) const;
    // The index of the largest value not above target, taken between 1e-300 and 1e300 kohm.
    long floorIndex(double target) const;
    // The same, searched outwards from hint: quicker for a target near the value at hint.
    long floorIndex(double target, long hint) const;
    PartChoice choice(long index) const;
    int resistors(long index) const;
    int digits(long index) const;
    long perDecade() const { return size_; }

    // One decade's worth, normalised to [1, 10): value(i) is entries()[i].value times a power of ten.
    struct Entry {
        double value = 0;           // kohm, in [1, 10)
        std::int32_t first = 0;     // SeriesLadder index of the main value
        std::int32_t second = 0;    // of the trim; unused for a single value
        std::uint8_t resistors = 1; // 1 or 2
        std::uint8_t digits = 0;    // as PartChoice::digits
        Join join = Join::Series;
    };

    std::span<const Entry> entries() const { return *entries_; }

private:
    const Entry& entry(long index, long& decade) const;

    SeriesLadder ladder_;
    const std::vector<Entry>* entries_;
    long size_;
    long seriesSize_;
};

// A stage's free parts as the search sees them. Three shapes:
// - one part: its worst error falls towards its exact value from either side;
// - two parts with `ratio`: the outputs follow values[1]/values[0] alone, the worst error falling towards
//   ratio from either side; the first part only sets the scale;
// - two parts otherwise: for each value of the first, the worst error falls towards `ideal` of it as the
//   second moves, and `bound` of it lies below the worst error whatever the second.
struct JointProblem {
    std::size_t parts = 1; // 1 or 2
    // The calculator's values, which the search starts from.
    std::array<double, kMaxJointParts> exact{};
    // The worst output error at the given part values, a fraction of the span; not finite when it cannot be
    // computed.
    std::function<double(std::span<const double> values)> worstError;
    std::optional<double> ratio;
    // The second part's best value with the first at `first`: +infinity asks for the largest, 0 for the
    // smallest, NaN for any.
    std::function<double(double first)> ideal;
    // Never above the worst error with the first part at `first`; it may not fall as `first` moves away
    // from exact[0].
    std::function<double(double first)> bound;
    // As a single value, the first part is searched down to exact[0] / firstReach, where the bound has not
    // stopped it before.
    double firstReach = kPartWindow;
    // A design tried first, which a tie keeps.
    std::optional<std::array<PartChoice, kMaxJointParts>> seed;
};

struct JointChoice {
    std::array<PartChoice, kMaxJointParts> parts{};
    double worstError = 0; // fraction of the span; not finite when no design could be computed
};

// The design of single series values with the smallest worst error, exactly: every value from
// exact / kPartWindow to exact * kPartWindow of each part, the first of two down to exact / firstReach (for a
// ratio, every ratio of two series values).
// With maxError (a fraction of the span) not met, parts become pairs (PartLadder), each from exact / kPairWindow
// to exact * kPairWindow (for a ratio, every ratio of two pair values): first any one part, then every part,
// each time the best design with that many pairs, until it is met; otherwise the best design with two
// resistors per part. Ties go to fewer resistors, then to rounder values.
JointChoice chooseJointly(const JointProblem& problem, Series series, std::optional<double> maxError = std::nullopt);

} // namespace velandra::standard

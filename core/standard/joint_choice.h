#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "core/standard/design.h"
#include "core/standard/series.h"

// The parts of a stage chosen together for its outputs: rounding each part on
// its own ignores that an output can be the small difference of large terms
// (the offset of the current stage), where 1 % in one part moves it by several
// percent of its span.

namespace velandra::standard {

inline constexpr std::size_t kMaxJointParts = 2;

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

// Calls visit(choice) for pairs of series values whose value lies near target:
// each main value between target/2 and 2*target with the two trims, just below
// and just above, that bring it to target, in series (main below target) or in
// parallel (main above). A trim stays within a thousand times of its main value,
// beyond which a single value is as close.
void forEachPairNear(const SeriesLadder& ladder, double target, const std::function<void(const PartChoice&)>& visit);

// A stage's free parts as the search sees them.
struct JointProblem {
    std::size_t parts = 1; // 1 or 2
    // The calculator's values, which the search starts from.
    std::array<double, kMaxJointParts> exact{};
    // The worst output error at the given part values, a fraction of the span; not finite when it cannot be
    // computed.
    std::function<double(std::span<const double> values)> worstError;
    // The value of `part` that suits the other parts best, as they are in `values`; nullopt when no positive
    // value does. Needed for two parts.
    std::function<std::optional<double>(std::size_t part, std::span<const double> values)> ideal;
    // More single values each part is tried with besides the neighbours of its exact value, as indices of
    // the series ladder (SeriesLadder::value).
    std::array<std::vector<long>, kMaxJointParts> moreIndices;
    // A design tried first, which a tie keeps.
    std::optional<std::array<PartChoice, kMaxJointParts>> seed;
};

struct JointChoice {
    std::array<PartChoice, kMaxJointParts> parts{};
    double worstError = 0; // fraction of the span; not finite when no design could be computed
};

// The single-value design with the smallest worst error, the neighbours of each
// exact value searched a few steps each side. With maxError (a fraction of the
// span) not met, parts become pairs: first any one part, then every part, until
// it is met; otherwise the design with the smallest error found. Ties go to
// fewer resistors, then to rounder values.
JointChoice chooseJointly(const JointProblem& problem, Series series, std::optional<double> maxError = std::nullopt);

} // namespace velandra::standard

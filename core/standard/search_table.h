#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

// What the search of a stage's parts weighs for each candidate: the stage's
// position values, the searched parts set to the candidate's, and the worst
// error of the outputs against their spans. A table of numbers, so that a
// stage's own relation can be compiled into the loop that reads it (setRelation
// in stage.h): a candidate then costs one call and allocates nothing.

namespace velandra::standard {

// Limits that keep every evaluation on the stack.
inline constexpr std::size_t kMaxPositions = 16;
inline constexpr std::size_t kMaxFigures = 8;
inline constexpr std::size_t kMaxOutputs = 4;

enum class SensorEnd { Min, Max };

struct SearchTable {
    // An output as the search weighs it.
    struct Weighed {
        std::size_t figure = 0;
        SensorEnd end = SensorEnd::Max;
        double scale = 1, wanted = 0;
        double span = 1;    // 1 where the output has none: its error is then in its own unit
        double perSpan = 1; // 1/span where that is a normal number, else 0 and the error divides by span
    };
    // The positions one searched part fills.
    struct Places {
        std::array<std::uint8_t, kMaxPositions> position{};
        std::size_t count = 0;
    };

    std::array<double, kMaxPositions> positions{};
    std::size_t positionCount = 0, figureCount = 0;
    std::array<Weighed, kMaxOutputs> outputs{};
    std::size_t outputCount = 0;
    std::array<Places, 2> searched{};
    double min = 0, max = 0; // the sensor's range
    bool needMin = false, needMax = false;

    void set(const Places& places, double value)
    {
        for (std::size_t i = 0; i < places.count; ++i)
            positions[places.position[i]] = value;
    }

    // The largest error of the outputs, NaN where one is not a finite number; atPoint(positions, sensor,
    // figures) gives every figure at one sensor value.
    template <class AtPoint>
    double worstError(const AtPoint& atPoint) const
    {
        std::array<double, kMaxFigures> atMin, atMax; // filled before they are read
        const std::span<const double> values(positions.data(), positionCount);
        if (needMin)
            atPoint(values, min, std::span<double>(atMin.data(), figureCount));
        if (needMax)
            atPoint(values, max, std::span<double>(atMax.data(), figureCount));
        double worst = 0;
        for (std::size_t i = 0; i < outputCount; ++i) {
            const Weighed& o = outputs[i];
            const double miss = std::abs((o.end == SensorEnd::Min ? atMin : atMax)[o.figure] * o.scale - o.wanted);
            const double error = o.perSpan > 0 ? miss * o.perSpan : miss / o.span;
            if (!std::isfinite(error))
                return std::numeric_limits<double>::quiet_NaN();
            worst = std::max(worst, error);
        }
        return worst;
    }

    // The same with the searched parts at `values` first.
    template <class AtPoint>
    double worstErrorWith(const AtPoint& atPoint, std::span<const double> values)
    {
        for (std::size_t k = 0; k < values.size(); ++k)
            set(searched[k], values[k]);
        return worstError(atPoint);
    }
};

} // namespace velandra::standard

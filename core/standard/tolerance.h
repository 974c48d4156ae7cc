#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/standard/design.h"
#include "core/standard/stage.h"

// Worst-case bands: every physical resistor of a stage at its value times
// (1 - t) or (1 + t), each on its own, over every combination (corner). Every
// output relation is monotonic in each resistor, so the corners hold the
// extremes.

namespace velandra::standard {

// A corner: bit i set puts resistor i at +t, clear at -t.
using Corner = std::uint32_t;

struct Band {
    std::string output;      // "Vo(Imin)": the stage output whose band it is, by index in Stage::outputs
    double min = 0, max = 0; // in the output's unit; meaningful only when finite
    bool finite = true;      // false when a corner gives a value that is not a finite number
    Corner minCorner = 0, maxCorner = 0;
};

// Throws std::invalid_argument unless 0 < tolerance < 1 (a fraction: 0.01 for 1 %).
void requireTolerance(double tolerance);

// The resistor values of one corner.
std::vector<double> cornerValues(const Stage& stage, double tolerance, Corner corner);

// Calls visit(corner, values) for every corner of the stage.
template <class Visit>
void forEachCorner(const Stage& stage, double tolerance, Visit&& visit)
{
    const std::size_t count = stage.resistors.size();
    if (count > kMaxResistors)
        throw std::length_error("troppe resistenze per la banda di tolleranza");
    double low[kMaxResistors], high[kMaxResistors], values[kMaxResistors];
    for (std::size_t i = 0; i < count; ++i) {
        low[i] = stage.resistors[i].value * (1 - tolerance);
        high[i] = stage.resistors[i].value * (1 + tolerance);
    }
    const Corner end = Corner{1} << count;
    for (Corner corner = 0; corner < end; ++corner) {
        for (std::size_t i = 0; i < count; ++i)
            values[i] = (corner >> i) & 1 ? high[i] : low[i];
        visit(corner, std::span<const double>(values, count));
    }
}

// One band per output of the stage, in the order of stage.outputs.
std::vector<Band> toleranceBands(const Stage& stage, double tolerance);

// "1 %", "0,1 %"
std::string formatTolerance(double tolerance, std::string_view decimal = ".");
// The output line followed by its band:
// "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span), con tolleranza 1 %: da 1.0080 a 1.4885 V"
// or, for a band that is not finite, by a note that says so.
std::string formatOutputBand(const Output& output, const Band& band, double tolerance, std::string_view decimal = ".");
// The note that replaces a band that is not finite.
std::string bandNote(const Band& band, double tolerance, std::string_view decimal = ".");
// Parts, voltages, notes and outputs as formatDesign writes them, each output
// followed by its band (stageBands holds one per output of the stage, as
// toleranceBands gives them); one per line, each ending in '\n'.
std::string formatDesignBands(const Design& design, std::span<const Band> stageBands, double tolerance,
                              std::string_view decimal = ".");

} // namespace velandra::standard

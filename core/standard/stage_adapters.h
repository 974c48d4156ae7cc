#pragma once
// What each calculator's stage offers beyond its exact results: the standard-parts design and the
// simulation netlist, both read from a press's outcome.

#include "core/standard/design.h"
#include "core/standard/series.h"

#include <string>

namespace velandra {
struct PressOutcome;
}

namespace velandra::standard {

// The sensor quantity a stage's output follows, over the range a press gives it, and the wanted outputs
// at its two ends.
struct SensorRange {
    std::string quantity;            // "I", "V", "Vd", "ΔR"
    std::string unit;                // "mA", "V", "ohm"
    std::string lowPoint, highPoint; // the output points at the two ends: "Imin", "Imax"; "" for zero
    double low = 0, high = 0;        // the quantity at the two ends
    double wantedLow = 0, wantedHigh = 0;
    std::string outputUnit; // "V", "mV"
};

struct StageAdapter {
    // The stage with parts from `series`, and the outputs it then really gives.
    Design (*design)(const PressOutcome& outcome, Series series);
    // The netlist with the exact results, or with the parts of `design` when given.
    // Throws std::invalid_argument when a resistor of the stage is not positive.
    std::string (*netlist)(const PressOutcome& outcome, const Design* design);
    SensorRange (*sensorRange)(const PressOutcome& outcome);
};

extern const StageAdapter correnteStage;
extern const StageAdapter tensioneStage;
extern const StageAdapter ponteStage;
extern const StageAdapter linearizzatoStage;

} // namespace velandra::standard

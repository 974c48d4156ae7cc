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

struct StageAdapter {
    // The stage with parts from `series`, and the outputs it then really gives.
    Design (*design)(const PressOutcome& outcome, Series series);
    // The netlist with the exact results, or with the parts of `design` when given.
    // Throws std::invalid_argument when a resistor of the stage is not positive.
    std::string (*netlist)(const PressOutcome& outcome, const Design* design);
};

extern const StageAdapter correnteStage;
extern const StageAdapter tensioneStage;
extern const StageAdapter ponteStage;
extern const StageAdapter linearizzatoStage;

} // namespace velandra::standard

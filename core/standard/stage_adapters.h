#pragma once
// What each calculator's stage offers beyond its exact results: the standard-parts design and the
// simulation netlist, both read from a press's outcome.

#include "core/standard/design.h"
#include "core/standard/series.h"
#include "core/standard/stage_model.h"

#include <string>

namespace velandra {
struct PressOutcome;
}

namespace velandra::standard {

struct StageAdapter {
    bool commonModeMatters = false; // an instrumentation amplifier: the bridge's common mode counts
    bool hasInvertingStage = false; // its small output is amplified by an inverting stage after it
    // The stage with parts from `series`, and the outputs it then really gives.
    // With `maxErrorPercent`, a part becomes two resistors where one cannot keep every output that close.
    Design (*design)(const PressOutcome& outcome, Series series, std::optional<double> maxErrorPercent);
    // The netlist with the exact results, or with the parts of `design` when given.
    // Throws std::invalid_argument when a resistor of the stage is not positive.
    std::string (*netlist)(const PressOutcome& outcome, const Design* design);
    // The stage as a circuit with the exact results, and with the parts of `design` (nullopt when the
    // design lacks a part). The common mode only matters to the instrumentation amplifier.
    Stage (*exactStage)(const PressOutcome& outcome, double commonMode);
    std::optional<Stage> (*standardStage)(const PressOutcome& outcome, const Design& design, double commonMode);
};

extern const StageAdapter correnteAdapter;
extern const StageAdapter tensioneAdapter;
extern const StageAdapter ponteAdapter;
extern const StageAdapter linearizzatoAdapter;

} // namespace velandra::standard

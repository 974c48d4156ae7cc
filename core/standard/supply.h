#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/standard/stage.h"

// Whether every op-amp output of a stage stays inside its supply, over the
// whole sensor range and, with a tolerance, over every corner of the band.
// Every op-amp output is monotonic in the sensor quantity, so its two ends
// hold the extremes.

namespace velandra::standard {

struct Supply {
    double negative = 0, positive = 0; // V
    double margin = 0;                 // V an output needs from each rail
};

// One op-amp output beyond one rail, at the end of the sensor range where it goes furthest.
struct SupplyViolation {
    std::string node;        // "V1"
    std::string description; // Italian: "uscita del primo amplificatore d'ingresso"
    std::string at;          // "Vdmax"
    std::string atText;      // Italian: "con Vd = Vdmax"
    double value = 0;        // V, the output's extreme
    double limit = 0;        // V: positive - margin or negative + margin
    bool above = true;       // beyond the positive rail
};

struct SupplyCheck {
    std::vector<SupplyViolation> violations;
    // Italian lines about outputs that are not finite numbers and could not be checked.
    std::vector<std::string> notes;
};

// Throws std::invalid_argument when the values are not finite, the margin is
// negative, or the margins leave no room between the rails.
void requireSupply(const Supply& supply);

// What stands for the check where the design's outputs cannot be computed (Design::illConditioned): a note.
SupplyCheck uncheckedSupply();

// Checks the nominal stage without tolerance, every corner with it.
SupplyCheck checkSupply(const Stage& stage, const Supply& supply, std::optional<double> tolerance = std::nullopt);

// "Alimentazione: V1 (uscita del primo amplificatore d'ingresso) arriva a 5.0000 V con Vd = Vdmax,
// 0.1000 V oltre il limite di 4.9000 V."
std::string formatViolation(const SupplyViolation& violation, std::string_view decimal = ".");
// Violations, then notes; one per line, each ending in '\n'; empty when all is well.
std::string formatSupplyCheck(const SupplyCheck& check, std::string_view decimal = ".");

} // namespace velandra::standard

#pragma once

#include <optional>
#include <string>

#include "core/standard/stage_model.h"

// ngspice netlist of a stage, every physical resistor its own element, runnable
// with `ngspice -b FILE`. Its .control block sweeps the sensor and prints each
// output of the stage at the nominal values and, with a tolerance, once more
// with every resistor at the corner that gives each end of its band, so the
// simulation shows the band the calculator prints. Op-amps are VCVS with gain
// 1e6. Printed names: the output's name in lower case, "_mv"/"_ma" for those
// not in V ("vo_imin", "vo_dr_mv", "i_ma"), then "_min" and "_max" for the band ends.

namespace velandra::standard {

// "Vo(Imin)" -> "vo_imin", "Vo(DR)" in mV -> "vo_dr_mv".
std::string measureName(const StageOutput& output);

// Throws std::invalid_argument for a resistor that is not finite and > 0, or
// for a tolerance out of (0, 1).
std::string stageNetlist(const Stage& stage, std::optional<double> tolerance = std::nullopt);

} // namespace velandra::standard

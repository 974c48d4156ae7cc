#pragma once
// velandra-calc's one JSON object: the press's outcome and, when asked for, the real-parts report.

#include "core/calculate.h"
#include "core/standard/real_parts.h"

#include <string>

namespace velandra::cli {

// `report` is null unless the press succeeded and something beyond the exact results was asked for.
std::string outcomeJson(const CalculatorDefinition& calculator, const PressOutcome& outcome,
                        const standard::RealPartsReport* report);

} // namespace velandra::cli

#pragma once
// Standard parts and simulation netlists for a design the calculator has just computed.

#include "calculate.h"
#include "standard/design.h"
#include "standard/series.h"

#include <string>

namespace velandra::cli {

// The stage with the nearest standard parts, and the outputs it then really gives.
standard::Design standardDesign(const CalculatorDefinition& calculator, const WindowVariables& variables,
                                standard::Series series);

// Netlist of the stage with the exact results, or with the standard parts of `design` when given.
// Throws std::invalid_argument when a resistor of the stage is not positive.
std::string stageNetlist(const CalculatorDefinition& calculator, const WindowVariables& variables,
                         const standard::Design* design);

} // namespace velandra::cli

#pragma once
// Voltage sensor: a non-inverting stage whose gain network returns to a reference E.

#include "core/calculate.h"

namespace velandra::tensione {

enum Variable { X, Vmin, Vmax, Vomax, Vomin, E, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();

} // namespace velandra::tensione

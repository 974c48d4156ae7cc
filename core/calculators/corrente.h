#pragma once
// Current sensor: an inverting current-to-voltage stage with an offset current fed from Vref.

#include "core/calculate.h"

namespace velandra::corrente {

enum Variable { R, R1, Imin, Imax, Vomax, Vomin, Ioff, Vref, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();

} // namespace velandra::corrente

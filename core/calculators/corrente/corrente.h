#pragma once
// Current sensor: an inverting current-to-voltage stage with an offset current fed from Vref.

#include "core/calculate.h"

namespace velandra::standard {
struct StageDefinition;
}

namespace velandra::corrente {

enum Variable { R, R1, Imin, Imax, Vomax, Vomin, Ioff, Vref, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();
// Its stage: the circuit, its parts and outputs, and the closed forms the search starts from.
const standard::StageDefinition& stage();

} // namespace velandra::corrente

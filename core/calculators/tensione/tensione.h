#pragma once
// Voltage sensor: a non-inverting stage whose gain network returns to a reference E.

#include "core/calculate.h"

namespace velandra::standard {
struct StageDefinition;
}

namespace velandra::tensione {

enum Variable { X, Vmin, Vmax, Vomax, Vomin, E, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();
// Its stage: the circuit, its parts and outputs, and the closed forms the search starts from.
const standard::StageDefinition& stage();

} // namespace velandra::tensione

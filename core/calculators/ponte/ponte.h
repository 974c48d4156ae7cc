#pragma once
// Bridge transducer read through a three-amplifier instrumentation stage.

#include "core/calculate.h"

namespace velandra::standard {
struct StageDefinition;
}

namespace velandra::ponte {

enum Variable { X, Vdmax, Vomax, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();
// Its stage: the circuit, its parts and outputs, and the closed forms the search starts from.
const standard::StageDefinition& stage();

} // namespace velandra::ponte

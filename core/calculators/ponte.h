#pragma once
// Bridge transducer read through a three-amplifier instrumentation stage.

#include "core/calculate.h"

namespace velandra::ponte {

enum Variable { X, Vdmax, Vomax, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();

} // namespace velandra::ponte

#pragma once
// Resistive sensor in a bridge linearized by one amplifier, the sensor in its feedback.

#include "core/calculate.h"

#include <string_view>

namespace velandra::linearizzato {

enum Variable { Ro, R1, DR, I, E, Vo, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();

inline constexpr std::string_view kCurrentTooHighMessage = "La corrente nel sensore è troppo elevata!";

} // namespace velandra::linearizzato

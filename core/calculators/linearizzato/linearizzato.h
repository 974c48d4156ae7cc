#pragma once
// Resistive sensor in a bridge linearized by one amplifier, the sensor in its feedback.

#include "core/calculate.h"

namespace velandra::standard {
struct StageDefinition;
}

#include <string_view>

namespace velandra::linearizzato {

enum Variable { Ro, R1, DR, I, E, Vo, VariableCount };
static_assert(VariableCount <= kMaxVariables);

const CalculatorDefinition& calculator();
// Its stage: the circuit, its parts and outputs, and the closed forms the search starts from.
const standard::StageDefinition& stage();

inline constexpr std::string_view kCurrentTooHighMessage = "La corrente nel sensore è troppo elevata!";

} // namespace velandra::linearizzato

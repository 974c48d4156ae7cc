#pragma once
// The four calculators: their fields with messages and worked examples, formulas and results.

#include "calculate.h"

#include <array>
#include <string_view>

namespace velandra {

const CalculatorDefinition& currentSensorCalculator();
const CalculatorDefinition& voltageSensorCalculator();
const CalculatorDefinition& bridgeTransducerCalculator();
const CalculatorDefinition& linearizedBridgeCalculator();

// In the main window's order: corrente, tensione, ponte, linearizzato.
const std::array<const CalculatorDefinition*, 4>& allCalculators();
const CalculatorDefinition* findCalculator(std::string_view id);

inline constexpr std::string_view kCurrentTooHighMessage = "La corrente nel sensore è troppo elevata!";

} // namespace velandra

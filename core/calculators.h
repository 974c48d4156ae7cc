#pragma once
// The one list of calculators, in the main window's order. Front ends iterate it; nothing
// elsewhere names how many there are.

#include "core/calculate.h"

#include <span>
#include <string_view>

namespace velandra {

std::span<const CalculatorDefinition* const> calculators();

// The calculator whose command-line id is `id`, or nullptr.
const CalculatorDefinition* findCalculator(std::string_view id);

// "corrente, tensione, ponte o linearizzato", for usage lines.
std::string calculatorIdList(std::string_view lastJoiner = " o ");

} // namespace velandra

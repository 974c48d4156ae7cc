#pragma once
// The velandra-calc line that computes what a "Componenti reali" view shows.

#include "core/calculate.h"
#include "core/options/real_parts_options.h"

#include <string>
#include <vector>

namespace velandra::options {

// "velandra-calc corrente Imin=0.293 ... --serie E24 --tolleranza 1": the boxes as typed, each option from the
// table with the shortest text that reads back as the very same value.
std::string equivalentCommandLine(const CalculatorDefinition& calculator, const std::vector<std::string>& boxTexts,
                                  const standard::RealPartsOptions& options);

} // namespace velandra::options

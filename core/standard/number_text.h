#pragma once

#include "core/numbers.h"

#include <string>
#include <string_view>

// Number texts shared by the tolerance, supply, transfer and inverting-stage lines.

namespace velandra::standard {

// Up to four decimals without trailing zeros: 1 -> "1", 0.1 -> "0,1", 2.5 -> "2,5".
std::string shortText(double value, std::string_view decimal);

// Ten significant digits with '.', whatever the locale: machine-read texts (CSV).
std::string plainText(double value);

// Twelve significant digits with '.', for netlists.
std::string spiceText(double value);

} // namespace velandra::standard

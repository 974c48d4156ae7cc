#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/standard/stage.h"

// The transfer table: the sensor quantity stepped evenly from its minimum to
// its maximum, and the stage's output for each step.

namespace velandra::standard {

inline constexpr int kMaxTransferSteps = 10000;

struct TransferTable {
    // "I [mA]", "Vo esatta [V]", then with a standard stage "Vo standard [V]",
    // then with a tolerance "Vo min [V]", "Vo max [V]".
    std::vector<std::string> header;
    // steps + 1 rows, one value per column; nullopt where the value is not a finite number.
    std::vector<std::vector<std::optional<double>>> rows;
    // Italian lines about values left out.
    std::vector<std::string> notes;
};

// standard may be null; a tolerance needs a standard stage. Throws
// std::invalid_argument unless 1 <= steps <= kMaxTransferSteps, or for a
// tolerance without a standard stage or out of (0, 1).
TransferTable transferTable(const Stage& exact, const Stage* standard, std::optional<double> tolerance, int steps);

// CSV: the header line, then one line per row, '.' as decimal point and ','
// between columns; a value that is not finite leaves its cell empty.
std::string formatCsv(const TransferTable& table);

} // namespace velandra::standard

#pragma once
// The five windows of the program as tables: the main window and the four calculators.

#include "ui/element_table.h"

#include <array>

namespace velandra::ui {

const WindowTable& mainWindowTable();

// In the order of the main window's options.
const std::array<const WindowTable*, 4>& calculatorWindowTables();

} // namespace velandra::ui

#pragma once
// The windows of the program as tables: the main window and one per calculator.

#include "ui/element_table.h"

#include <vector>

namespace velandra::ui {

const WindowTable& mainWindowTable();

// The window of each calculator of the list (core/calculators.h), in the list's order, which is the order of
// the main window's options; null for a calculator without a window.
const std::vector<const WindowTable*>& calculatorWindowTables();

} // namespace velandra::ui

#pragma once
// What a calculator window hands its "Componenti reali" view. The view lives in a library of its own,
// loaded on first use, so this is all the two sides share: plain data, nothing of Qt Charts.

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace velandra {
struct CalculatorDefinition;
}

namespace velandra::ui {

struct RealPartsSource {
    QWidget* window = nullptr; // the calculator window: title and icon; the view closes when it goes
    const CalculatorDefinition* calculator = nullptr;
    std::vector<QLineEdit*> boxes;                      // input boxes in field order: any edit recomputes
    std::function<std::vector<std::string>()> boxTexts; // their texts, as a press reads them
};

// The one function the library exports: a new view that follows `source`, not yet shown.
using OpenRealPartsView = QWidget* (*)(const RealPartsSource& source);
inline constexpr char kRealPartsEntry[] = "velandra_open_real_parts_view_1";

} // namespace velandra::ui

#pragma once
// A calculator window: built from its table, pressing Command1 runs the calculate sequence.

#include "calculate.h"
#include "element_table.h"

#include <QHash>
#include <QLine>
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace velandra::ui {

class CalculatorForm : public QWidget, private CalculatorWindow {
public:
    CalculatorForm(const WindowTable& table, Module1& module);

    void calculate(); // what a press of Command1 does

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The calculate sequence's view of this window.
    std::string boxText(std::string_view box) const override;
    void setResultText(std::string_view box, const std::string& text) override;
    std::string decimalSymbol() const override;
    void showMessage(const std::string& text) override;

    void describeForAccessibility();

    const WindowTable& table_;
    Module1& module_;
    WindowVariables variables_{};
    QHash<QString, QLineEdit*> inputs_;
    QHash<QString, QLabel*> results_;
    QList<QLine> arrowLines_; // the arrow markers, in pixels
};

} // namespace velandra::ui

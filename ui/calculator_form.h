#pragma once
// A calculator window: built from its table; a press of Command1 runs the calculate sequence on the
// boxes' texts and shows its outcome. Its context menu, its boxes' edit menu and Ctrl+R open its
// "Componenti reali" view.

#include "core/calculate.h"
#include "ui/element_table.h"

#include <QLine>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;

namespace velandra::ui {

class CalculatorForm : public QWidget {
public:
    // Throws std::logic_error, naming the window and what is missing, when the table does not give
    // every field and every result of its calculator exactly one box.
    explicit CalculatorForm(const WindowTable& table);

    void calculate(); // what a press of Command1 does

    const CalculatorDefinition& calculator() const { return *table_.calculator; }
    std::vector<std::string> boxTexts() const; // in field order

    // Shows this window's one "Componenti reali" view, made on first use, and raises it.
    void openRealParts();
    QWidget* realPartsView() const { return realPartsView_.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void bindBoxes();
    void labelBoxes();
    void showOutcome(const PressOutcome& outcome);
    void offerRealParts();

    const WindowTable& table_;
    std::vector<QLineEdit*> fieldBoxes_; // in field order
    std::vector<QLabel*> resultBoxes_;   // in result order
    QList<QLine> arrowLines_;            // the arrow markers, in pixels
    QAction* realPartsAction_ = nullptr;
    QPointer<QWidget> realPartsView_;
};

} // namespace velandra::ui

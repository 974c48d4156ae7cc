/*
 * Another calculator window, which serves the calculate sequence through the CalculatorWindow
 * interface: the sequence reads box texts and writes result texts by box name, asks for the
 * decimal symbol and shows messages. Construction builds the window from its table and indexes
 * input and result boxes under the names the calculator's definitions give. It also fills each
 * input with its default text, converts arrow tips to pixel lines and wires Command1. The same
 * variables_ member and Module1 are handed to every calculate call.
 */
#include "calculator_frame.h"

#include "element_builder.h"
#include "message_box.h"
#include "qt_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

namespace velandra::ui {

CalculatorForm::CalculatorForm(const WindowTable& table, Module1& module) : table_(table), module_(module)
{
    buildWindow(*this, table);
    for (const FieldDefinition& field : table.calculator->fields) {
        // Each box is found by the name in its field definition and stored under that name, the
        // key boxText later uses.
        auto* box = findChild<QLineEdit*>(qs(field.box));
        box->setText(qs(field.defaultText));
        box->setCursorPosition(0);
        inputs_.insert(qs(field.box), box);
    }
    for (const ResultDefinition& result : table.calculator->results)
        results_.insert(qs(result.box), findChild<QLabel*>(qs(result.box)));
    for (const ArrowTip& tip : table.arrows)
        for (const QLine& line : arrowLines(tip))
            arrowLines_.append(QLine(twipsToPixels(line.x1()), twipsToPixels(line.y1()), twipsToPixels(line.x2()),
                                     twipsToPixels(line.y2())));
    describeForAccessibility();
    connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this,
            &CalculatorForm::calculate);
}

// This window is passed as the CalculatorWindow view, so the sequence reaches the boxes only
// through the overrides below.
void CalculatorForm::calculate() { velandra::calculate(*table_.calculator, variables_, module_, *this); }

void CalculatorForm::describeForAccessibility()
{
    for (const FieldDefinition& field : table_.calculator->fields) {
        QLineEdit* box = inputs_.value(qs(field.box));
        // The accessible name here is the label text of the definition, not the labels shown on
        // screen.
        box->setAccessibleName(qs(field.label));
        box->setAccessibleDescription(QStringLiteral("[%1]").arg(qs(field.unit)));
    }
    for (const ResultDefinition& result : table_.calculator->results) {
        QString description = qs(result.quantity);
        if (!result.unit.empty())
            description += QStringLiteral(" [%1]").arg(qs(result.unit));
        results_.value(qs(result.box))->setAccessibleDescription(description);
    }
}

std::string CalculatorForm::boxText(std::string_view box) const { return inputs_.value(qs(box))->text().toStdString(); }

void CalculatorForm::setResultText(std::string_view box, const std::string& text)
{
    results_.value(qs(box))->setText(QString::fromStdString(text));
}

// Read from the default QLocale at each call.
std::string CalculatorForm::decimalSymbol() const { return QLocale().decimalPoint().toStdString(); }

void CalculatorForm::showMessage(const std::string& text) { ui::showMessage(this, QString::fromStdString(text)); }

void CalculatorForm::paintEvent(QPaintEvent*)
{
    // The arrow markers lie on the window's own surface, beneath every element.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.drawLines(arrowLines_);
}

} // namespace velandra::ui

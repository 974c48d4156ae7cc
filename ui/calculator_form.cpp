/*
 * Builds a calculator window from its table and ties each field and result of the calculator to
 * the one box that shows it, so later steps can work by index. The constructor's order matters:
 * buildWindow creates the named children, bindBoxes looks them up and fills fieldBoxes_ and
 * resultBoxes_ in field and result order, and labelBoxes and offerRealParts then read those
 * vectors. A press of Command1 reads the box texts and runs the calculate sequence with the
 * locale's decimal point. It then either shows the outcome's message or writes each result text
 * into the matching result box. The real-parts view is made on first request and held in a
 * QPointer.
 */
#include "ui/calculator_form.h"

#include "ui/element_builder.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/real_parts_opener.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace velandra::ui {

namespace {

// The one element of `kind` that shows `variable`; a table without it cannot make a working window.
const ElementRow& rowShowing(const WindowTable& table, ElementKind kind, int variable)
{
    const ElementRow* found = nullptr;
    // Every row is scanned rather than stopping at the first match, so a duplicate is caught: two
    // InputBox rows both showing variable 3 throw on the second one.
    for (const ElementRow& row : table.elements) {
        if (row.kind != kind || row.shows != variable)
            continue;
        if (found)
            throw std::logic_error(std::string(table.name) + ": two boxes show " +
                                   std::string(table.calculator->variableName(variable)));
        found = &row;
    }
    if (!found)
        throw std::logic_error(std::string(table.name) + ": no box shows " +
                               std::string(table.calculator->variableName(variable)));
    return *found;
}

template <typename Widget>
Widget* childNamed(QWidget& window, const WindowTable& table, std::string_view name)
{
    // Only direct children are searched, since buildWindow parents every element to the window
    // itself; a missing name throws instead of yielding null.
    auto* widget = window.findChild<Widget*>(toQString(name), Qt::FindDirectChildrenOnly);
    if (!widget)
        throw std::logic_error(std::string(table.name) + ": " + std::string(name) + " was not built");
    return widget;
}

} // namespace

CalculatorForm::CalculatorForm(const WindowTable& table) : table_(table)
{
    // Checked first because every later step, including the error messages of rowShowing, reads
    // through table.calculator.
    if (!table.calculator)
        throw std::logic_error(std::string(table.name) + ": no calculator");
    buildWindow(*this, table);
    bindBoxes();
    labelBoxes();
    // Each tip in twips becomes three lines, converted to pixels once here so paintEvent only has
    // to draw.
    for (const ArrowTip& tip : table.arrows)
        for (const QLine& line : arrowLines(tip))
            arrowLines_.append(QLine(twipsToPixels(line.x1()), twipsToPixels(line.y1()), twipsToPixels(line.x2()),
                                     twipsToPixels(line.y2())));
    connect(childNamed<QPushButton>(*this, table, "Command1"), &QPushButton::clicked, this, &CalculatorForm::calculate);
    offerRealParts();
}

// One action for the window's context menu, the boxes' edit menu and the shortcut. Ctrl+R is free in a
// box: a line edit binds no Ctrl+R of its own.
void CalculatorForm::offerRealParts()
{
    // The action is parented to this window; WindowShortcut lets Ctrl+R reach it while focus is in
    // any child box.
    realPartsAction_ = new QAction(QStringLiteral("Componenti reali\u2026"), this);
    realPartsAction_->setObjectName(QStringLiteral("realPartsAction"));
    realPartsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    realPartsAction_->setShortcutContext(Qt::WindowShortcut);
    connect(realPartsAction_, &QAction::triggered, this, &CalculatorForm::openRealParts);
    addAction(realPartsAction_);

    // Labels, result boxes, the schematic and the button leave a right click to the window itself.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu has no parent and is set to delete itself on close, so each right click builds
        // a fresh one.
        auto* menu = new QMenu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(realPartsAction_);
        menu->popup(mapToGlobal(at));
    });
    for (QLineEdit* box : fieldBoxes_) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        // Input boxes get their standard edit menu plus the shared action after a separator; box
        // is the connection's context, so the connection ends with the box.
        connect(box, &QWidget::customContextMenuRequested, box, [this, box](const QPoint& at) {
            QMenu* menu = box->createStandardContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addSeparator();
            menu->addAction(realPartsAction_);
            menu->popup(box->mapToGlobal(at));
        });
    }
    // The shortcut is written in the platform's native text, so the tooltip matches what the menu
    // shows.
    const QString hint = QStringLiteral("Componenti reali: tasto destro sulla finestra, oppure %1")
                             .arg(realPartsAction_->shortcut().toString(QKeySequence::NativeText));
    for (QLabel* box : resultBoxes_)
        box->setToolTip(hint);
}

void CalculatorForm::openRealParts()
{
    // QPointer turns null once the view is destroyed, so a deleted view is simply made again on
    // the next request.
    if (!realPartsView_) {
        QString why;
        // The view gets a callback that reads the box texts when it is called, not a copy taken
        // now; on failure it returns null and fills why, and realPartsView_ stays null so the next
        // request tries again.
        realPartsView_ = createRealPartsView({this, &calculator(), fieldBoxes_, [this] { return boxTexts(); }}, why);
        if (!realPartsView_) {
            showMessage(this, why);
            return;
        }
    }
    realPartsView_->show();
    realPartsView_->raise();
    realPartsView_->activateWindow();
}

void CalculatorForm::bindBoxes()
{
    // Walking fields in the calculator's order makes fieldBoxes_[i] the box of
    // calculator().fields[i], which labelBoxes and boxTexts rely on.
    for (const FieldDefinition& field : calculator().fields) {
        const ElementRow& row = rowShowing(table_, ElementKind::InputBox, field.variable);
        auto* box = childNamed<QLineEdit>(*this, table_, row.name);
        box->setText(toQString(field.defaultText));
        // Cursor at 0 so a long example text shows its start rather than its end.
        box->setCursorPosition(0);
        box->setAccessibleDescription(QStringLiteral("[%1]").arg(toQString(field.unit)));
        fieldBoxes_.push_back(box);
    }
    // Same for results: resultBoxes_[i] receives outcome.resultTexts[i] in showOutcome.
    for (const ResultDefinition& result : calculator().results) {
        const ElementRow& row = rowShowing(table_, ElementKind::ResultBox, result.variable);
        auto* box = childNamed<QLabel>(*this, table_, row.name);
        QString description = toQString(result.quantity);
        // A result without a unit is described by its quantity alone, with no empty brackets.
        if (!result.unit.empty())
            description += QStringLiteral(" [%1]").arg(toQString(result.unit));
        box->setAccessibleDescription(description);
        resultBoxes_.push_back(box);
    }
}

// Each field label is its box's buddy, and the box is announced by what the label shows
// ("Vo max = " reads "Vo max"; the two labels "Δ" and "R" read "ΔR").
void CalculatorForm::labelBoxes()
{
    for (std::size_t i = 0; i < fieldBoxes_.size(); ++i) {
        const int variable = calculator().fields[i].variable;
        // The map orders the pieces by left edge, so a split label joins left to right whatever
        // its order in the table.
        std::map<int, QLabel*> labels; // by left edge
        for (const ElementRow& row : table_.elements)
            if (row.kind == ElementKind::FieldLabel && row.shows == variable)
                labels[row.left] = childNamed<QLabel>(*this, table_, row.name);
        QString name;
        for (const auto& [left, label] : labels) {
            label->setBuddy(fieldBoxes_[i]);
            name += label->text();
        }
        // Trimmed before and after the chop: "Vo max = " trims to "Vo max =", loses "=", then
        // trims to "Vo max".
        name = name.trimmed();
        if (name.endsWith(QLatin1Char('=')))
            name.chop(1);
        fieldBoxes_[i]->setAccessibleName(name.trimmed());
    }
}

std::vector<std::string> CalculatorForm::boxTexts() const
{
    std::vector<std::string> texts;
    for (const QLineEdit* box : fieldBoxes_)
        texts.push_back(box->text().toStdString());
    return texts;
}

void CalculatorForm::calculate()
{
    // The decimal point is read from the default QLocale at each press and passed alongside the
    // texts.
    showOutcome(velandra::calculate(calculator(), boxTexts(), QLocale().decimalPoint().toStdString()));
}

void CalculatorForm::showOutcome(const PressOutcome& outcome)
{
    // A failed press shows only its message and leaves every result box as it was.
    if (!outcome.succeeded()) {
        showMessage(this, QString::fromStdString(outcome.message));
        return;
    }
    // resultTexts is read by result index, so it must hold at least as many texts as there are
    // result boxes.
    for (std::size_t i = 0; i < resultBoxes_.size(); ++i)
        resultBoxes_[i]->setText(QString::fromStdString(outcome.resultTexts[i]));
}

void CalculatorForm::paintEvent(QPaintEvent*)
{
    // The arrow markers lie on the window's own surface, beneath every element.
    QPainter painter(this);
    // Pen width 2 in the palette's WindowText colour, so the arrows take the colour of the
    // window's text.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.drawLines(arrowLines_);
}

} // namespace velandra::ui

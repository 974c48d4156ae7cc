#include "ui/main_window.h"

#include "ui/calculator_form.h"
#include "ui/element_builder.h"
#include "ui/qt_text.h"
#include "ui/window_tables.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>

namespace velandra::ui {

MainWindow::MainWindow(const std::vector<const WindowTable*>& optionTables)
{
    const WindowTable& table = mainWindowTable();
    buildWindow(*this, table);
    for (const ElementRow& row : table.elements) {
        if (row.kind != ElementKind::OptionButton)
            continue;
        Slot slot;
        slot.option = findChild<QWidget*>(toQString(row.name));
        slot.top = row.top;
        if (slots_.size() < optionTables.size())
            slot.table = optionTables[slots_.size()];
        slot.option->installEventFilter(this);
        slots_.push_back(slot);
    }
}

MainWindow::~MainWindow()
{
    for (const Slot& slot : slots_)
        delete slot.window.data();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers a release to the option the button went down on, wherever the pointer is now.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (watched == slots_[i].option)
                switchTo(static_cast<int>(i));
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* MainWindow::slotWindow(int slot) const
{
    return slots_.at(static_cast<std::size_t>(slot)).window.data();
}

QWidget* MainWindow::ensureWindow(Slot& slot)
{
    if (!slot.window && slot.table) {
        auto* window = new CalculatorForm(*slot.table);
        window->setAttribute(Qt::WA_DeleteOnClose); // closing destroys it; the next switch builds it afresh
        slot.window = window;
    }
    return slot.window.data();
}

// The slot itself, then the others, the option nearest to it on the form first.
std::vector<int> MainWindow::switchOrder(int slot) const
{
    std::vector<int> others;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
        if (i != slot)
            others.push_back(i);
    const auto distance = [&](int i) {
        return std::abs(slots_[static_cast<std::size_t>(i)].top - slots_[static_cast<std::size_t>(slot)].top);
    };
    std::stable_sort(others.begin(), others.end(), [&](int a, int b) { return distance(a) < distance(b); });
    others.insert(others.begin(), slot);
    return others;
}

void MainWindow::switchTo(int slot)
{
    // A release away from the caption is no click for Qt, which would leave the mark elsewhere.
    if (auto* option = qobject_cast<QRadioButton*>(slots_.at(static_cast<std::size_t>(slot)).option))
        option->setChecked(true);
    const std::vector<int> order = switchOrder(slot);
    if (QWidget* shown = ensureWindow(slots_[static_cast<std::size_t>(order.front())])) {
        // show() leaves a minimised window minimised; the one switched to comes back as it was before.
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        if (QWidget* hidden = ensureWindow(slots_[static_cast<std::size_t>(order[i])]))
            hidden->hide();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, calculator windows included.
    for (const Slot& slot : slots_)
        if (slot.window)
            slot.window->close();
    event->accept();
}

} // namespace velandra::ui

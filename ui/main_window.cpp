#include "ui/main_window.h"

#include "ui/calculator_form.h"
#include "ui/element_builder.h"
#include "ui/window_tables.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QRadioButton>

namespace velandra::ui {

namespace {
// For each released option: the slot shown, then the slots hidden, in this order.
constexpr std::array<std::array<int, 4>, 4> kSwitchOrder = {{
    {0, 1, 2, 3},
    {1, 0, 2, 3},
    {2, 3, 1, 0},
    {3, 2, 1, 0},
}};
} // namespace

MainWindow::MainWindow(const std::array<const WindowTable*, 4>& slotTables) : tables_(slotTables)
{
    buildWindow(*this, mainWindowTable());
    for (int slot = 0; slot < 4; ++slot) {
        options_[slot] = findChild<QWidget*>(QStringLiteral("Option%1").arg(slot + 1));
        options_[slot]->installEventFilter(this);
    }
}

MainWindow::~MainWindow()
{
    for (const QPointer<QWidget>& window : windows_)
        delete window.data();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers a release to the option the button went down on, wherever the pointer is now.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int slot = 0; slot < 4; ++slot)
            if (watched == options_[slot])
                switchTo(slot);
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* MainWindow::slotWindow(int slot) const
{
    return windows_[slot].data();
}

QWidget* MainWindow::ensureWindow(int slot)
{
    if (!windows_[slot] && tables_[slot]) {
        auto* window = new CalculatorForm(*tables_[slot]);
        window->setAttribute(Qt::WA_DeleteOnClose); // closing destroys it; the next switch builds it afresh
        windows_[slot] = window;
    }
    return windows_[slot].data();
}

void MainWindow::switchTo(int slot)
{
    // A release away from the caption is no click for Qt, which would leave the mark elsewhere.
    if (auto* option = qobject_cast<QRadioButton*>(options_[slot]))
        option->setChecked(true);
    const std::array<int, 4>& order = kSwitchOrder[slot];
    if (QWidget* shown = ensureWindow(order[0])) {
        // show() leaves a minimised window minimised; the one switched to comes back as it was before.
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
    }
    for (int i = 1; i < 4; ++i)
        if (QWidget* hidden = ensureWindow(order[i]))
            hidden->hide();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, calculator windows included.
    for (const QPointer<QWidget>& window : windows_)
        if (window)
            window->close();
    event->accept();
}

} // namespace velandra::ui

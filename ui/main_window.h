#pragma once
// The main window Form1: one option per calculator, each switching to its calculator window on a mouse
// release.

#include "ui/element_table.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace velandra::ui {

class MainWindow : public QWidget {
public:
    // The window table of each option, in the order the main window's table lists its options; a null or
    // missing entry leaves that option without a window.
    explicit MainWindow(const std::vector<const WindowTable*>& optionTables);
    ~MainWindow() override;

    void switchTo(int slot);             // what a release on the option at `slot` (from 0) does
    QWidget* slotWindow(int slot) const; // nullptr while absent

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Slot {
        QWidget* option = nullptr;
        int top = 0; // twips, where the option stands on the form
        const WindowTable* table = nullptr;
        QPointer<QWidget> window;
    };

    QWidget* ensureWindow(Slot& slot);
    std::vector<int> switchOrder(int slot) const;

    std::vector<Slot> slots_;
};

} // namespace velandra::ui

#pragma once
// The main window Form1: four options, each switching to its calculator window on a mouse release.

#include "ui/element_table.h"

#include <QPointer>
#include <QWidget>

#include <array>

namespace velandra::ui {

class MainWindow : public QWidget {
public:
    // One window table per option; a null entry leaves that option without a window.
    explicit MainWindow(const std::array<const WindowTable*, 4>& slotTables);
    ~MainWindow() override;

    void switchTo(int slot);             // what a release on option `slot` (0..3) does
    QWidget* slotWindow(int slot) const; // nullptr while absent

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* ensureWindow(int slot);

    std::array<const WindowTable*, 4> tables_;
    std::array<QPointer<QWidget>, 4> windows_;
    std::array<QWidget*, 4> options_{};
};

} // namespace velandra::ui

#pragma once
// The calculate button Command1: a flat face in its palette's Button colour, and Enter clicks it
// when it has the focus, as Space does.

#include <QPushButton>

namespace velandra::ui {

class CalculateButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velandra::ui

#include "ui/calculate_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <qdrawutil.h>

namespace velandra::ui {

void CalculateButton::paintEvent(QPaintEvent*)
{
    // Fusion shades the face with a gradient, so not one pixel would show the chosen colour: the face is
    // filled flat inside a raised edge, which turns sunken while the button is down.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool sunken = isDown() || isChecked();
    qDrawWinButton(&painter, rect(), palette(), sunken, &palette().brush(QPalette::Button));

    // The caption stays where the style puts it, one pixel down and right while pressed.
    option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (sunken)
        option.rect.translate(1, 1);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(4, 4, -5, -5));
    }
}

void CalculateButton::keyPressEvent(QKeyEvent* event)
{
    // QPushButton takes Enter only as a default button, which this one must not be (Enter in an input
    // box calculates nothing); on the focused button itself Enter clicks, once per press.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace velandra::ui

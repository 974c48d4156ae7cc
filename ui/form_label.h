#pragma once
// A window's fixed text: drawn from its top-left corner, broken at blanks (a leading blank too)
// when wider than its rectangle, and cut at the rectangle's edges.

#include <QLabel>
#include <QStringList>

class QFontMetrics;

namespace velandra::ui {

// Greedy lines: as many blank-separated words as fit `width`; a word wider than the line stays alone.
QStringList wrapAtBlanks(const QString& text, const QFontMetrics& metrics, int width);

// Height the wrapped text needs; the last line needs no leading below it.
int wrappedHeight(const QString& text, const QFontMetrics& metrics, int width);

class FormLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velandra::ui

#pragma once
// Builds a window's elements from its table: kinds, names, rectangles, fonts, colours, tab order.

#include "ui/element_table.h"

#include <QFont>
#include <QIcon>
#include <QLine>

#include <array>

class QWidget;

namespace velandra::ui {

QFont fontFor(FontSpec spec);
FontSpec fontSpecFor(const ElementRow& row, FontSpec windowFont);
const QIcon& windowIcon();

// The three lines of a right-pointing arrow marker, in twips: shaft, upper barb, lower barb.
std::array<QLine, 3> arrowLines(ArrowTip tip);

// Gives `window` its name, caption, icon, client size and every element of `table`.
// Labels are created first so that boxes, buttons and the diagram lie above them.
void buildWindow(QWidget& window, const WindowTable& table);

} // namespace velandra::ui

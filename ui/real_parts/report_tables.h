#pragma once
// The two tables of a "Componenti reali" view as rows of texts: the parts, and the outputs at the ends of
// the sensor range. Numbers carry the locale's decimal symbol and no unit (the unit has a column of its
// own), so the copied rows paste into a spreadsheet as numbers. Parts and outputs are written as the
// command line writes them, from the core's own lines.

#include "core/standard/real_parts.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace velandra::ui {

struct TableRows {
    QStringList header;
    QList<QStringList> rows;
    QList<bool> alarms; // per row: a supply violation touches it (shown in red)
};

// Each resistor: exact and series value (a combination as its two values), unit, deviation in %; the
// inverting stage's pair last.
TableRows partRows(const standard::RealPartsReport& report, const QString& decimal);
// An end of the sensor range with no output of its own (the zero of a bridge) from the transfer curve,
// the design's outputs with their error and band, then the inverting stage's output.
TableRows outputRows(const standard::RealPartsReport& report, const QString& decimal);
// Every Italian line of the report that is neither a part nor an output: notes, the shortfall of the
// joint choice, the inverting stage's gain and notes, what the supply check could not check.
QStringList reportNotes(const standard::RealPartsReport& report, const QString& decimal);

void showRows(QTableWidget& table, const TableRows& rows);
// The header and every row, cells separated by tabs, rows ending in a line feed.
QString tabSeparated(const QTableWidget& table);

// "1.2346" with `decimal`.
QString formatFixed(double value, const QString& decimal);

} // namespace velandra::ui

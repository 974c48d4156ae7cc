#pragma once
// The two tables of a "Componenti reali" view as rows of texts: the parts, and the outputs at the ends of
// the sensor range. Numbers carry the locale's decimal symbol and no unit (the unit has a column of its
// own), so the copied rows paste into a spreadsheet as numbers. The view writes every figure itself from
// the report's values: resistances with the prefix that suits them ("5.49" Mohm, "750" ohm), outputs
// with four decimals as the command line writes them.

#include "core/standard/real_parts.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace velandra::ui {

// How a row stands out: an output beyond a supply rail, or one that misses its wanted value by more
// than its tolerance band explains.
enum class RowMark { None, Miss, Violation };

struct TableRows {
    QStringList header;
    QList<QStringList> rows;
    QList<RowMark> marks; // per row
    QStringList tips;     // per row: why it stands out, empty when it does not
};

// Each resistor: exact and series value (a combination as its two values), unit, deviation in %; the
// inverting stage's pair last.
TableRows partRows(const standard::RealPartsReport& report, const QString& decimal);
// An end of the sensor range with no output of its own (the zero of a bridge) from the transfer curve,
// the design's outputs with their error and band, then the inverting stage's output.
TableRows outputRows(const standard::RealPartsReport& report, const QString& decimal);
// The supply's violations, each quoting its output as the outputs table shows it (a bridge's Vo in mV).
QStringList violationLines(const standard::RealPartsReport& report, const QString& decimal);
// Every Italian line of the report that is neither a part nor an output: notes, the shortfall of the
// joint choice, the inverting stage's gain and notes, what the supply check could not check, and what
// to do about an output that misses its wanted value.
QStringList reportNotes(const standard::RealPartsReport& report, const QString& decimal);

// Every row shows, with no scrolling up and down; a table narrower than its columns scrolls sideways.
void showRows(QTableWidget& table, const TableRows& rows);
// The height that shows every row, and the sideways scroll bar when the table is cut.
void fitHeight(QTableWidget& table);
// The header and every row, cells separated by tabs, rows ending in a line feed.
QString tabSeparated(const QTableWidget& table);
// The selected block of cells (every row with the header when nothing is selected), as tabSeparated.
QString selectionTabSeparated(const QTableWidget& table);

// A figure as the result boxes write it, four decimals with `decimal`: "1.2346".
QString resultText(double value, const QString& decimal);
// A resistance given in kohm, in the unit that suits it: {"5.49", "Mohm"}, {"750", "ohm"}, {"82", "kohm"}.
struct Resistance {
    QString number;
    QString unit;
};
Resistance resistanceText(double kohm, const QString& decimal);
// The sensor's span ΔR under one name wherever the view shows it; the command line's "DR" stays ASCII.
QString withDeltaR(QString text);

} // namespace velandra::ui

#pragma once
// The two tables of a "Componenti reali" view as rows of texts: the parts, and the outputs at the ends of
// the sensor range. Numbers carry the locale's decimal symbol and no unit (the unit has a column of its
// own), so the copied rows paste into a spreadsheet as numbers.

#include "core/standard/real_parts.h"
#include "core/standard/stage_adapters.h"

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

// Each resistor, exact and series value, unit, deviation in %; the inverting stage's pair last.
TableRows partRows(const standard::RealPartsReport& report, const QString& decimal);
// An end of `range` with no output of its own (a zero end) first, then the design's outputs with their
// bands, then the inverting stage's output.
TableRows outputRows(const standard::RealPartsReport& report, const standard::SensorRange& range,
                     const QString& decimal);

void showRows(QTableWidget& table, const TableRows& rows);
// The header and every row, cells separated by tabs, rows ending in a line feed.
QString tabSeparated(const QTableWidget& table);

// "1.2346" with `decimal`; "75", "18.2" for a series value.
QString fixedText(double value, const QString& decimal);
QString seriesValueText(double value, const QString& decimal);

} // namespace velandra::ui

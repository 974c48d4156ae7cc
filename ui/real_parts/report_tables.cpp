#include "ui/real_parts/report_tables.h"

#include "core/numbers.h"
#include "core/standard/number_text.h"

#include <QHeaderView>
#include <QTableWidget>

namespace velandra::ui {

namespace {

const QString kNone = QStringLiteral("\u2014");
const QColor kAlarm(190, 0, 0);

QString utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The command line's own line of a part, "R1=18 kohm + 390 ohm in serie = 18.39 kohm (+0.00 %)", cut into
// its series value ("18 kohm + 390 ohm in serie = 18.39") and its deviation ("+0.00").
QStringList partRow(const QString& name, const standard::Part& part, const QString& decimal)
{
    const QString line = utf8(standard::formatPart(part, decimal.toStdString()));
    const QString unit = utf8(part.unit);
    const qsizetype open = line.lastIndexOf(QStringLiteral(" ("));
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1, open - line.indexOf(QLatin1Char('=')) - 1);
    if (value.endsWith(QLatin1Char(' ') + unit))
        value.chop(unit.size() + 1);
    QString deviation = line.mid(open + 2);
    deviation.chop(QStringLiteral(" %)").size());
    return {name, formatFixed(part.exact, decimal), value, unit, deviation};
}

// The error against the output's span as the command line writes it ("-11.61"); none without a span.
QString spanErrorText(const standard::Output& output, const QString& decimal)
{
    if (output.span <= 0)
        return kNone;
    const QString text = utf8(velandra::formatFixed(output.spanError * 100, 2, decimal.toStdString()));
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char('+') + text;
}

QStringList outputRow(const QString& name, const QString& unit, std::optional<double> wanted,
                      std::optional<double> nominal, const QString& error, std::optional<double> bandMin,
                      std::optional<double> bandMax, const QString& decimal)
{
    auto number = [&](std::optional<double> value) { return value ? formatFixed(*value, decimal) : kNone; };
    return {name, unit, number(wanted), number(nominal), error, number(bandMin), number(bandMax)};
}

bool violatedAt(const standard::RealPartsReport& report, const std::string& point)
{
    if (!report.supply || point.empty())
        return false;
    for (const standard::SupplyViolation& violation : report.supply->violations)
        if (violation.node == "Vo" && violation.at == point)
            return true;
    return false;
}

} // namespace

QString formatFixed(double value, const QString& decimal)
{
    return utf8(velandra::formatFixed(value, kResultDecimals, decimal.toStdString()));
}

TableRows partRows(const standard::RealPartsReport& report, const QString& decimal)
{
    TableRows table{{QStringLiteral("Resistenza"), QStringLiteral("Valore esatto"), QStringLiteral("Valore di serie"),
                     QStringLiteral("Unità"), QStringLiteral("Scostamento [%]")},
                    {},
                    {}};
    for (const standard::Part& part : report.design.parts) {
        table.rows << partRow(utf8(part.name), part, decimal);
        table.alarms << false;
    }
    if (report.inverting) {
        for (const standard::Part& part : report.inverting->design.parts) {
            table.rows << partRow(utf8(part.name) + QStringLiteral(" (invertente)"), part, decimal);
            table.alarms << false;
        }
    }
    return table;
}

TableRows outputRows(const standard::RealPartsReport& report, const QString& decimal)
{
    TableRows table{{QStringLiteral("Uscita"), QStringLiteral("Unità"), QStringLiteral("Voluta"),
                     QStringLiteral("Con i valori di serie"), QStringLiteral("Errore [% dello span]"),
                     QStringLiteral("Banda min"), QStringLiteral("Banda max")},
                    {},
                    {}};
    const standard::TransferCurve& curve = report.transfer;
    // An end of the range the design has no output for (the zero of a bridge) is read off the curve.
    auto addEnd = [&](standard::SensorEnd end) {
        if (!report.exactStage || curve.points.empty())
            return;
        const std::string& point = report.exactStage->sensor.point(end);
        for (const standard::Output& output : report.design.outputs)
            if (!output.point.empty() && output.point == point)
                return;
        const standard::TransferPoint& at =
            end == standard::SensorEnd::Min ? curve.points.front() : curve.points.back();
        const QString name = QStringLiteral("%1(%2=%3)")
                                 .arg(utf8(curve.output), utf8(curve.quantity),
                                      utf8(standard::shortText(at.quantity, decimal.toStdString())));
        table.rows << outputRow(name, utf8(curve.outputUnit), at.exact, at.standard, kNone, at.bandMin, at.bandMax,
                                decimal);
        table.alarms << false;
    };
    addEnd(standard::SensorEnd::Min);
    const auto& outputs = report.design.outputs;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& band = i < report.bands.size() ? report.bands[i] : std::nullopt;
        table.rows << outputRow(utf8(outputs[i].name), utf8(outputs[i].unit), outputs[i].wanted, outputs[i].value,
                                spanErrorText(outputs[i], decimal),
                                band ? std::optional<double>(band->min) : std::nullopt,
                                band ? std::optional<double>(band->max) : std::nullopt, decimal);
        table.alarms << violatedAt(report, outputs[i].point);
    }
    addEnd(standard::SensorEnd::Max);
    if (report.inverting && !report.inverting->design.outputs.empty()) {
        const standard::Output& output = report.inverting->design.outputs.front();
        const auto& band = report.invertingBand;
        table.rows << outputRow(utf8(output.name), utf8(output.unit), output.wanted, output.value,
                                spanErrorText(output, decimal), band ? std::optional<double>(band->min) : std::nullopt,
                                band ? std::optional<double>(band->max) : std::nullopt, decimal);
        table.alarms << false;
    }
    return table;
}

QStringList reportNotes(const standard::RealPartsReport& report, const QString& decimal)
{
    const std::string symbol = decimal.toStdString();
    QStringList notes;
    for (const std::string& note : standard::designNotes(report.design, symbol))
        notes << utf8(note);
    if (report.inverting) {
        notes << QStringLiteral("Stadio invertente dopo il ponte: Rf/Rin = %1 (Vout = -Rf/Rin*Vo).")
                     .arg(formatFixed(report.inverting->gain, decimal));
        for (const std::string& note : standard::designNotes(report.inverting->design, symbol))
            notes << utf8(note);
    }
    if (report.supply)
        for (const std::string& note : report.supply->notes)
            notes << utf8(note);
    return notes;
}

void showRows(QTableWidget& table, const TableRows& rows)
{
    table.clear();
    table.setColumnCount(static_cast<int>(rows.header.size()));
    table.setHorizontalHeaderLabels(rows.header);
    table.setRowCount(static_cast<int>(rows.rows.size()));
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList& cells = rows.rows[r];
        for (int c = 0; c < table.columnCount() && c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (rows.alarms.value(r))
                item->setForeground(kAlarm);
            table.setItem(r, c, item);
        }
    }
    table.resizeColumnsToContents();
    // As large as what it holds: every cell shows, with no scrolling.
    const int frame = 2 * table.frameWidth();
    table.setFixedSize(frame + table.horizontalHeader()->length(),
                       frame + table.horizontalHeader()->sizeHint().height() + table.verticalHeader()->length());
}

QString tabSeparated(const QTableWidget& table)
{
    QString text;
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c)
        cells << (table.horizontalHeaderItem(c) ? table.horizontalHeaderItem(c)->text() : QString());
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < table.rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table.columnCount(); ++c)
            cells << (table.item(r, c) ? table.item(r, c)->text() : QString());
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace velandra::ui

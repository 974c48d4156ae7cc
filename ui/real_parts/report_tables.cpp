#include "ui/real_parts/report_tables.h"

#include "core/numbers.h"

#include <QHeaderView>
#include <QTableWidget>

namespace velandra::ui {

namespace {

const QString kNone = QStringLiteral("\u2014");

QString utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QString deviationText(double error, const QString& decimal)
{
    const QString rounded = utf8(formatFixed(error * 100, 2, decimal.toStdString()));
    return rounded.startsWith(QLatin1Char('-')) ? rounded : QLatin1Char('+') + rounded;
}

QString combinationText(const standard::Combination& pair, const QString& decimal)
{
    return QStringLiteral("%1 %2 %3 (%4)")
        .arg(seriesValueText(pair.first, decimal), pair.parallel ? QStringLiteral("\u2225") : QStringLiteral("+"),
             seriesValueText(pair.second, decimal),
             pair.parallel ? QStringLiteral("in parallelo") : QStringLiteral("in serie"));
}

QStringList partRow(const QString& name, const standard::Part& part, const QString& seriesText, const QString& decimal)
{
    return {name, fixedText(part.exact, decimal), seriesText, utf8(part.unit), deviationText(part.error, decimal)};
}

QStringList outputRow(const QString& name, const QString& unit, double wanted, std::optional<double> nominal,
                      const std::optional<standard::Band>& band, const QString& decimal)
{
    return {name,
            unit,
            fixedText(wanted, decimal),
            nominal ? fixedText(*nominal, decimal) : kNone,
            band ? fixedText(band->min, decimal) : kNone,
            band ? fixedText(band->max, decimal) : kNone};
}

bool violatedAt(const standard::RealPartsReport& report, const std::string& point)
{
    for (const standard::SupplyViolation& violation : report.violations)
        if (violation.node == "Vo" && violation.at == point)
            return true;
    return false;
}

} // namespace

QString fixedText(double value, const QString& decimal)
{
    return utf8(formatFixed(value, kResultDecimals, decimal.toStdString()));
}

QString seriesValueText(double value, const QString& decimal)
{
    // The command line's own writing of a series value: "R=75 kohm (-0.99 %)" gives "75".
    const QString text = utf8(standard::formatPart({"", value, value, "", 0}, decimal.toStdString()));
    return text.section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0);
}

TableRows partRows(const standard::RealPartsReport& report, const QString& decimal)
{
    TableRows table{{QStringLiteral("Resistenza"), QStringLiteral("Valore esatto"), QStringLiteral("Valore di serie"),
                     QStringLiteral("Unità"), QStringLiteral("Scostamento [%]")},
                    {},
                    {}};
    const auto& parts = report.design.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& pair = i < report.combinations.size() ? report.combinations[i] : std::nullopt;
        table.rows << partRow(utf8(parts[i].name), parts[i],
                              pair ? combinationText(*pair, decimal) : seriesValueText(parts[i].value, decimal),
                              decimal);
        table.alarms << false;
    }
    if (report.inverting) {
        for (const standard::Part* part : {&report.inverting->rin, &report.inverting->rf}) {
            const QString name =
                utf8(part->name.empty() ? (part == &report.inverting->rin ? "Rin" : "Rf") : part->name);
            table.rows << partRow(name + QStringLiteral(" (invertente)"), *part, seriesValueText(part->value, decimal),
                                  decimal);
            table.alarms << false;
        }
    }
    return table;
}

TableRows outputRows(const standard::RealPartsReport& report, const standard::SensorRange& range,
                     const QString& decimal)
{
    TableRows table{{QStringLiteral("Uscita"), QStringLiteral("Unità"), QStringLiteral("Voluta"),
                     QStringLiteral("Con i valori di serie"), QStringLiteral("Banda min"), QStringLiteral("Banda max")},
                    {},
                    {}};
    const auto& points = report.transfer.points;
    // Where the stage gives its output at an end of the range with no output of its own (the zero of a
    // bridge), that end comes from the transfer curve.
    auto addEnd = [&](const std::string& point, const standard::TransferPoint* end) {
        if (!point.empty() || !end)
            return;
        const QString name =
            QStringLiteral("Vo(%1=%2)").arg(utf8(report.transfer.quantity), seriesValueText(end->quantity, decimal));
        table.rows << outputRow(name, utf8(report.transfer.outputUnit), end->exact, end->standard, end->band, decimal);
        table.alarms << false;
    };
    addEnd(range.lowPoint, points.empty() ? nullptr : &points.front());
    const auto& outputs = report.design.outputs;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& band = i < report.bands.size() ? report.bands[i] : std::nullopt;
        table.rows << outputRow(utf8(outputs[i].name), utf8(outputs[i].unit), outputs[i].wanted, outputs[i].value, band,
                                decimal);
        table.alarms << (!outputs[i].point.empty() && violatedAt(report, outputs[i].point));
    }
    addEnd(range.highPoint, points.empty() ? nullptr : &points.back());
    if (report.inverting) {
        const standard::InvertingStage& stage = *report.inverting;
        table.rows << outputRow(QStringLiteral("Vu invertente (fondo scala)"), QStringLiteral("V"), stage.wanted,
                                stage.output, stage.band, decimal);
        table.alarms << false;
    }
    return table;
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
                item->setForeground(QColor(190, 0, 0));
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

#include "ui/real_parts/transfer_chart.h"

#include "ui/real_parts/report_tables.h"

#include "core/numbers.h"

#include <QAreaSeries>
#include <QFileInfo>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velandra::ui {

namespace {

const QColor kWanted(25, 80, 170);
const QColor kStandard(205, 95, 0);
const QColor kBand(240, 150, 60, 110);
const QColor kRail(40, 40, 40);
const QColor kMargin(120, 120, 120);

QString utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QLineSeries* line(const QString& name, const QColor& colour, qreal width, Qt::PenStyle style)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    series->setPen(pen);
    return series;
}

// A supply rail or its headroom: a horizontal line across the range, one legend entry per kind.
QLineSeries* level(const QString& name, const QColor& colour, Qt::PenStyle style, double x0, double x1, double y)
{
    QLineSeries* series = line(name, colour, 1.5, style);
    series->append(x0, y);
    series->append(x1, y);
    return series;
}

// A tick every 1, 2 or 5 times a power of ten, about five of them over [low, high].
void setAxisRange(QValueAxis* axis, double low, double high)
{
    const double raw = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double step = (normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10) * magnitude;
    axis->setRange(low, high);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
}

} // namespace

TransferChart::TransferChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("transferChart"));
    setAccessibleName(QStringLiteral("Grafico di trasferimento"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(620, 360);
    QChart* c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setLocale(QLocale());
    c->setLocalizeNumbers(true);
    c->legend()->setAlignment(Qt::AlignRight); // a row at the bottom would cut the names short
    c->setMargins(QMargins(4, 4, 4, 4));
    axisX_ = new QValueAxis;
    axisY_ = new QValueAxis;
    for (QValueAxis* axis : {axisX_, axisY_}) {
        axis->setLabelFormat(QStringLiteral("%.4g"));
    }
    c->addAxis(axisX_, Qt::AlignBottom);
    c->addAxis(axisY_, Qt::AlignLeft);
}

void TransferChart::plot(const standard::TransferCurve& curve, const std::optional<standard::Supply>& supply,
                         double tolerance, const QString& decimal)
{
    QChart* c = chart();
    c->removeAllSeries();
    c->setOpacity(1);
    setEnabled(true);
    const auto& points = curve.points;
    if (points.empty())
        return;
    // Rails are volts: drawn beside an output in volts. Beside the millivolts of a bridge they would
    // flatten its curve to nothing, so there the description gives them instead.
    const bool railsDrawn = curve.outputUnit == "V";
    // A line is drawn where every point of it is a finite number; the core leaves out those that are not.
    const bool wantedLine = std::all_of(points.begin(), points.end(), [](const auto& p) { return p.exact; });
    const bool standardLine = std::all_of(points.begin(), points.end(), [](const auto& p) { return p.standard; });
    const bool band = std::all_of(points.begin(), points.end(), [](const auto& p) { return p.bandMin && p.bandMax; });

    double low = std::numeric_limits<double>::infinity(), high = -low;
    auto include = [&](double y) {
        low = std::min(low, y);
        high = std::max(high, y);
    };
    QLineSeries* wanted = line(QStringLiteral("Uscita voluta"), kWanted, 2, Qt::SolidLine);
    QLineSeries* real = line(QStringLiteral("Con i valori di serie"), kStandard, 2, Qt::DashLine);
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    for (const standard::TransferPoint& p : points) {
        if (wantedLine) {
            wanted->append(p.quantity, *p.exact);
            include(*p.exact);
        }
        if (standardLine) {
            real->append(p.quantity, *p.standard);
            include(*p.standard);
        }
        if (band) {
            upper->append(p.quantity, *p.bandMax);
            lower->append(p.quantity, *p.bandMin);
            include(*p.bandMin);
            include(*p.bandMax);
        }
    }
    std::vector<QAbstractSeries*> shown;
    if (band) {
        auto* area = new QAreaSeries(upper, lower);
        upper->setParent(area);
        lower->setParent(area);
        area->setName(QStringLiteral("Banda di tolleranza (%1 %)")
                          .arg(QString::fromStdString(shortestText(tolerance)).replace(QLatin1Char('.'), decimal)));
        area->setBrush(kBand);
        area->setPen(Qt::NoPen);
        shown.push_back(area);
    } else {
        delete upper;
        delete lower;
    }
    if (wantedLine)
        shown.push_back(wanted);
    else
        delete wanted;
    if (standardLine)
        shown.push_back(real);
    else
        delete real;

    auto* ends = new QScatterSeries;
    ends->setName(QStringLiteral("Estremi voluti"));
    ends->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    ends->setMarkerSize(9);
    ends->setColor(kWanted);
    ends->setBorderColor(Qt::white);
    for (const standard::TransferPoint* end : {&points.front(), &points.back()})
        if (end->exact) {
            ends->append(end->quantity, *end->exact);
            include(*end->exact);
        }
    shown.push_back(ends);

    const double x0 = points.front().quantity, x1 = points.back().quantity;
    std::vector<QAbstractSeries*> unnamedTwins; // the second line of a kind: no legend entry of its own
    if (supply && railsDrawn) {
        const double negative = supply->negative, positive = supply->positive, margin = supply->margin;
        shown.push_back(level(QStringLiteral("Alimentazioni"), kRail, Qt::SolidLine, x0, x1, negative));
        shown.push_back(level(QStringLiteral("Alimentazioni"), kRail, Qt::SolidLine, x0, x1, positive));
        unnamedTwins.push_back(shown.back());
        include(negative);
        include(positive);
        if (margin > 0) {
            shown.push_back(
                level(QStringLiteral("Limiti con il margine"), kMargin, Qt::DashDotLine, x0, x1, negative + margin));
            shown.push_back(
                level(QStringLiteral("Limiti con il margine"), kMargin, Qt::DashDotLine, x0, x1, positive - margin));
            unnamedTwins.push_back(shown.back());
        }
    }
    for (QAbstractSeries* series : shown) {
        c->addSeries(series);
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
    for (QAbstractSeries* series : unnamedTwins)
        for (QLegendMarker* marker : c->legend()->markers(series))
            marker->setVisible(false);

    // A little room at both ends, so the end markers show whole; ticks at round numbers all the same.
    const double xPad = x1 != x0 ? std::abs(x1 - x0) * 0.03 : std::max(std::abs(x0) * 0.05, 1.0);
    setAxisRange(axisX_, std::min(x0, x1) - xPad, std::max(x0, x1) + xPad);
    if (!std::isfinite(low)) // nothing finite to draw
        low = high = 0;
    const double yPad = high > low ? (high - low) * 0.06 : std::max(std::abs(high) * 0.05, 1.0);
    setAxisRange(axisY_, low - yPad, high + yPad);
    axisX_->setTitleText(QStringLiteral("%1 [%2]").arg(utf8(curve.quantity), utf8(curve.unit)));
    axisY_->setTitleText(QStringLiteral("%1 [%2]").arg(utf8(curve.output), utf8(curve.outputUnit)));

    summary_ = describe(curve, supply, railsDrawn, decimal);
    setAccessibleDescription(summary_);
}

void TransferChart::setStale(const QString& why)
{
    chart()->setOpacity(0.3);
    setEnabled(false);
    setAccessibleDescription(QStringLiteral("Grafico non aggiornato: %1").arg(why));
}

QString TransferChart::describe(const standard::TransferCurve& curve, const std::optional<standard::Supply>& supply,
                                bool railsDrawn, const QString& decimal) const
{
    const auto& first = curve.points.front();
    const auto& last = curve.points.back();
    const QString unit = utf8(curve.outputUnit);
    auto number = [&](double value) { return formatFixed(value, decimal); };
    QStringList parts;
    parts << QStringLiteral("%1 in %2 in funzione di %3 da %4 a %5 %6")
                 .arg(utf8(curve.output), unit, utf8(curve.quantity), number(first.quantity), number(last.quantity),
                      utf8(curve.unit));
    if (first.exact && last.exact)
        parts << QStringLiteral("uscita voluta da %1 a %2 %3").arg(number(*first.exact), number(*last.exact), unit);
    if (first.standard && last.standard)
        parts << QStringLiteral("con i valori di serie da %1 a %2 %3")
                     .arg(number(*first.standard), number(*last.standard), unit);
    if (first.bandMin && first.bandMax && last.bandMin && last.bandMax)
        parts << QStringLiteral("banda di tolleranza da %1 a %2 %3 all'inizio del campo, da %4 a %5 %3 alla fine")
                     .arg(number(*first.bandMin), number(*first.bandMax), unit, number(*last.bandMin),
                          number(*last.bandMax));
    else
        parts << QStringLiteral("banda di tolleranza non disponibile");
    if (supply)
        parts << QStringLiteral("alimentazioni a %1 e %2 V, margine %3 V%4")
                     .arg(number(supply->negative), number(supply->positive), number(supply->margin),
                          railsDrawn ? QString() : QStringLiteral(", fuori dalla scala del grafico"));
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

bool TransferChart::save(const QString& path, const QString& title, QString& error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"png" && suffix != u"svg") {
        error = QStringLiteral("scegli un nome che finisca in .png o in .svg");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QSize size = this->size();
    if (suffix == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(title);
        svg.setDescription(summary_);
        QPainter painter(&svg);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white); // as on screen, whatever the reader's ground
        render(&painter);
    } else {
        // Twice the pixels of the screen, so the picture stays sharp in a document: the scene drawn
        // again at that size, not the screen's pixels blown up.
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            scene()->render(&painter, QRectF(image.rect()), mapToScene(viewport()->rect()).boundingRect());
        }
        if (!image.save(&file, "PNG")) {
            file.cancelWriting();
            error = QStringLiteral("l'immagine non si è potuta scrivere");
            return false;
        }
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace velandra::ui

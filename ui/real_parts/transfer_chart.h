#pragma once
// The transfer plot of a "Componenti reali" view: the output against the sensor quantity over its range,
// with the wanted line, the standard-parts line, the tolerance band shaded, the wanted end points, and the
// supply rails with their headroom. Its accessible description sums it up for a screen reader.

#include "core/standard/real_parts.h"

#include <QChartView>
#include <QString>

#include <optional>

class QValueAxis;

namespace velandra::ui {

class TransferChart : public QChartView {
public:
    explicit TransferChart(QWidget* parent);

    // `tolerance` in percent, for the band's legend; `decimal` for the numbers of the description.
    void plot(const standard::TransferCurve& curve, const std::optional<standard::Supply>& supply, double tolerance,
              const QString& decimal);
    // Greyed, as what it shows no longer follows the window's boxes; the description says why.
    void setStale(const QString& why);

    // PNG or SVG, by the extension of `path`, written whole or not at all; false with `error` in Italian.
    bool save(const QString& path, const QString& title, QString& error);

private:
    QString describe(const standard::TransferCurve& curve, const std::optional<standard::Supply>& supply,
                     bool railsDrawn, const QString& decimal) const;

    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QString summary_; // the description while the plot is current
};

} // namespace velandra::ui

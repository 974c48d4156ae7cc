#pragma once
// The transfer plot of a "Componenti reali" view: the output against the sensor quantity over its range,
// with the wanted line, the standard-parts line, the tolerance band shaded, the wanted end points, and the
// supply rails with their headroom. After the linearized bridge with its inverting stage, the output is
// the stage's Vout, what reaches the ADC. Its accessible description sums it up for a screen reader.
//
// Whatever the figures, an axis holds a handful of ticks: where no axis can show them (values not finite
// or beyond any scale, a range narrower than the numbers resolve) nothing is drawn and the plot says why.

#include "core/standard/real_parts.h"

#include <QChartView>
#include <QString>

class QGraphicsTextItem;
class QPainter;
class QValueAxis;

namespace velandra::ui {

class TransferChart : public QChartView {
public:
    explicit TransferChart(QWidget* parent);

    // The report's transfer curve (Vout when the inverting stage is there), its band and the rails of its
    // supply; `decimal` for the numbers of the description and the caption.
    void plot(const standard::RealPartsReport& report, const QString& decimal);
    // Greyed, as what it shows no longer follows the window's boxes; the description says why.
    void setStale(const QString& why);

    // Italian, why the last plot drew nothing ("gli estremi di V, ... sono troppo vicini ..."), a clause the
    // plot itself shows after "Grafico non disegnato: "; empty while it shows a plot.
    QString unplottableReason() const { return unplottable_; }
    // What a saved picture carries under the plot: `title`, the series and the tolerance, then what each
    // line and area is.
    QString caption(const QString& title) const;

    // PNG or SVG, by the extension of `path`, with the caption under the plot: composed in memory, then
    // written whole under a temporary name and renamed over `path`, or not at all, leaving the old file as
    // it was; false with `error` in Italian.
    bool save(const QString& path, const QString& title, QString& error);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showUnplottable(const QString& why);
    void placeNotice();
    QString describe(const standard::TransferCurve& curve, const std::optional<standard::Supply>& supply,
                     bool railsDrawn, const QString& decimal) const;
    // The plot as on screen in the top `plotSize`, the caption under it, on white.
    void paintPicture(QPainter& painter, const QSize& plotSize, const QString& text) const;
    QByteArray pngPicture(const QString& text) const;
    QByteArray svgPicture(const QString& title, const QString& text) const;

    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QGraphicsTextItem* notice_ = nullptr; // why nothing is drawn, in the middle of the plot
    QString summary_;                     // the description while the plot is current
    QString unplottable_;
    QStringList legendLines_; // the caption's account of what is drawn
    QString choicesText_;     // "serie E24, tolleranza 1 %"
};

} // namespace velandra::ui

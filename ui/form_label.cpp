#include "ui/form_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace velandra::ui {

QStringList wrapAtBlanks(const QString& text, const QFontMetrics& metrics, int width)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList lines;
    QString line = words.first();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString longer = line + QLatin1Char(' ') + words[i];
        if (metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines.append(line);
            line = words[i];
        }
    }
    lines.append(line);
    return lines;
}

int wrappedHeight(const QString& text, const QFontMetrics& metrics, int width)
{
    const auto count = static_cast<int>(wrapAtBlanks(text, metrics, width).size());
    return (count - 1) * metrics.lineSpacing() + metrics.ascent() + metrics.descent();
}

void FormLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString& line : wrapAtBlanks(text(), metrics, width())) {
        if (baseline - metrics.ascent() >= height())
            break;
        painter.drawText(0, baseline, line);
        baseline += metrics.lineSpacing();
    }
}

} // namespace velandra::ui

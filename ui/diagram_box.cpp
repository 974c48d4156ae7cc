/*
 * Shows a schematic at its natural size in a sunken two-pixel panel, clipped to the contents
 * rectangle. The decoded image comes through QPixmapCache keyed by path; above a device pixel
 * ratio of 1, a finer picture is made once per ratio and reused until the ratio changes.
 */
#include "ui/diagram_box.h"

#include "ui/finer_picture.h"

#include <QPainter>
#include <QPixmapCache>

namespace velandra::ui {

namespace {
// Windows closed and opened again reuse the decoded schematic.
QPixmap loadImage(const QString& path)
{
    QPixmap image;
    if (!QPixmapCache::find(path, &image) && image.load(path))
        QPixmapCache::insert(path, image);
    return image;
}
} // namespace

DiagramBox::DiagramBox(const QString& imagePath, QWidget* parent)
    : QFrame(parent), image_(loadImage(imagePath)), path_(imagePath)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Schema"));
}

void DiagramBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    const qreal ratio = devicePixelRatioF();
    if (ratio <= 1) {
        painter.drawPixmap(contentsRect().topLeft(), image_);
        return;
    }
    if (finerRatio_ != ratio) {
        finer_ = pictureForRatio(path_, image_, ratio);
        finerRatio_ = ratio;
    }
    painter.drawPixmap(contentsRect().topLeft(), finer_);
}

} // namespace velandra::ui

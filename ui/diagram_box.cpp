#include "ui/diagram_box.h"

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

DiagramBox::DiagramBox(const QString& imagePath, QWidget* parent) : QFrame(parent), image_(loadImage(imagePath))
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
    painter.drawPixmap(contentsRect().topLeft(), image_);
}

} // namespace velandra::ui

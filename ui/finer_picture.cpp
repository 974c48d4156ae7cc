#include "ui/finer_picture.h"

#include <QFileInfo>
#include <QImage>

namespace velandra::ui {

QPixmap pictureForRatio(const QString& path, const QPixmap& base, qreal ratio)
{
    if (ratio <= 1 || base.isNull())
        return base;
    const QFileInfo file(path);
    QImage finer(file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("@2x.png"));
    if (finer.isNull())
        return base;
    // Between and beyond the drawn ratios the nearest finer rendering is resampled, never the 1x pixels.
    const QSize device(qRound(base.width() * ratio), qRound(base.height() * ratio));
    if (finer.size() != device)
        finer = finer.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    finer.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(finer);
}

QIcon applicationIcon()
{
    QIcon icon(QStringLiteral(":/assets/velandra.ico"));
    // Up to 64 px, twice the largest drawn size: bigger ones go to X with every window and slow the start,
    // and desktops take those from the installed icon theme.
    for (int size : {22, 24, 48, 64})
        icon.addFile(QStringLiteral(":/assets/velandra-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace velandra::ui

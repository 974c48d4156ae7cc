#pragma once
// Pictures for high-density screens. At a device pixel ratio of 1 the 1x files are drawn as they are;
// above it a schematic comes from its @2x rendering and the icon from its larger theme sizes, so lines
// and text stay sharp on the device pixel grid instead of being blown-up 1x pixels.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace velandra::ui {

// The @2x rendering beside `path` (":/assets/x.jpg" -> ":/assets/x@2x.png") at `ratio` device pixels per
// logical pixel, covering the logical size of `base`; `base` itself at a ratio of 1 or below, or when
// no finer rendering exists.
QPixmap pictureForRatio(const QString& path, const QPixmap& base, qreal ratio);

// The window icon: the .ico's 16 and 32 pixel images and every other size from the outlines.
QIcon applicationIcon();

} // namespace velandra::ui

#pragma once
// Opens a calculator window's "Componenti reali" view. The view, with Qt Charts and Qt Svg behind it, is
// a library loaded here on first use and kept for the rest of the run, so starting the program never
// loads it.

#include "ui/real_parts/view_source.h"

#include <QString>

namespace velandra::ui {

// Where the library is looked for: the folder set here, or else <program folder>/../lib/velandra/plugins,
// which holds it both in the build tree and in an installed tree.
void setRealPartsLibraryDir(const QString& dir);
QString realPartsLibraryPath();

// A new view of `source`, not yet shown; nullptr, with `why` in Italian, when the library cannot be used.
QWidget* createRealPartsView(const RealPartsSource& source, QString& why);

} // namespace velandra::ui

/*
 * Finds and loads the view library, then calls its exported entry for each new view. The folder
 * setting is process-wide and read on every call. createRealPartsView keeps the resolved entry and
 * the path it came from in function statics. It loads again only when the computed path changes.
 */
#include "ui/real_parts_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace velandra::ui {

namespace {

QString& chosenDir()
{
    static QString dir;
    return dir;
}

} // namespace

void setRealPartsLibraryDir(const QString& dir)
{
    chosenDir() = dir;
}

QString realPartsLibraryPath()
{
    // An empty setting, including one set back to empty, falls back to the default beside the
    // program. cleanPath then folds the "..".
    const QString dir = chosenDir().isEmpty()
                            ? QCoreApplication::applicationDirPath() + QStringLiteral("/" VELANDRA_REAL_PARTS_DIR)
                            : chosenDir();
    return QDir::cleanPath(QDir(dir).filePath(QStringLiteral(VELANDRA_REAL_PARTS_FILE)));
}

QWidget* createRealPartsView(const RealPartsSource& source, QString& why)
{
    // Loaded once and never unloaded: its views and their classes live as long as the program.
    static QString loadedPath;
    static OpenRealPartsView open = nullptr;
    const QString path = realPartsLibraryPath();
    // This runs on the first call and after the folder setting changes. A failed load or resolve
    // leaves both statics as they were, so the next call tries again.
    if (!open || path != loadedPath) {
        QLibrary library(path);
        if (!library.load()) {
            why =
                QStringLiteral("La finestra Componenti reali non si può aprire: manca la sua libreria (%1).").arg(path);
            return nullptr;
        }
        auto* entry = reinterpret_cast<OpenRealPartsView>(library.resolve(kRealPartsEntry));
        if (!entry) {
            why = QStringLiteral("La finestra Componenti reali non si può aprire: la libreria %1 non è di questa "
                                 "versione del programma.")
                      .arg(path);
            return nullptr;
        }
        open = entry;
        loadedPath = path;
    }
    return open(source);
}

} // namespace velandra::ui

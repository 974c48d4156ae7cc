#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velandra::ui {

bool installItalianQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qt_it gathers the catalogues of every Qt module; qtbase_it alone still covers the widgets.
    for (const char* catalogue : {"qt_it", "qtbase_it"})
        if (translator->load(QLatin1String(catalogue), folder))
            return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}

} // namespace velandra::ui

// velandra: the main window and its calculators.

#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/window_tables.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velandra"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.velandra.Velandra"));
    // One look on every desktop, so the pink button face shows as a colour and not as a theme's choice.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    velandra::ui::installItalianQtTranslations(); // without them Qt's menus and dialogs stay English

    velandra::ui::MainWindow form1(velandra::ui::calculatorWindowTables());
    form1.show();
    return QApplication::exec();
}

// velandra: the main window and its four calculators.

#include "calculate.h"
#include "main_window.h"
#include "qt_translations.h"
#include "windows.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velandra"));
    QApplication::setDesktopFileName(QStringLiteral("velandra"));
    // One look on every desktop, so the pink button face shows as a colour and not as a theme's choice.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    velandra::ui::installItalianQtTranslations(); // without them Qt's menus and dialogs stay English

    velandra::Module1 module;
    velandra::ui::MainWindow form1(module, velandra::ui::calculatorWindowTables());
    form1.show();
    return QApplication::exec();
}

// The first switch: a release on an option builds all four calculator windows from their tables
// (schematics decoded, fonts and style resolved) and shows one of them. It happens once per run, so
// one process measures it once; bench/startup.sh runs this program many times and takes the median.
//
//   first_switch [--slot N]     platform from QT_QPA_PLATFORM (offscreen, or xcb under Xvfb)
//
// Prints, in microseconds:
//   switch    switchTo(N) itself: four windows built, one shown
//   painted   until the shown window is exposed and its first paint is done
//   main      start of main() until the main window is constructed (for reference)

#include "ui/main_window.h"
#include "ui/window_tables.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using velandra::bench::PaintWatch;

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    const int slot = velandra::bench::slotArgument(argc, argv);
    if (slot < 0) {
        std::fprintf(stderr, "usage: first_switch [--slot 0..3]\n");
        return 2;
    }

    // The same set-up as the program's main().
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velandra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    velandra::ui::MainWindow form1(velandra::ui::calculatorWindowTables());
    const qint64 mainBuilt = sinceStart.nsecsElapsed();
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1, 5000)) {
        std::fprintf(stderr, "first_switch: the main window was never exposed\n");
        return 1;
    }
    QCoreApplication::processEvents(); // the main window's own paints are not ours to count

    QElapsedTimer timer;
    timer.start();
    form1.switchTo(slot);
    const qint64 switched = timer.nsecsElapsed();

    QWidget* shown = form1.slotWindow(slot);
    PaintWatch watch;
    shown->installEventFilter(&watch);
    if (!QTest::qWaitForWindowExposed(shown, 5000) || !QTest::qWaitFor([&] { return watch.painted; }, 5000)) {
        std::fprintf(stderr, "first_switch: the calculator window was never painted\n");
        return 1;
    }
    const qint64 painted = timer.nsecsElapsed();

    std::printf("switch %lld\npainted %lld\nmain %lld\n", switched / 1000, painted / 1000, mainBuilt / 1000);
    return 0;
}

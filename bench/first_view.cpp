// The first opening of a "Componenti reali" view: the view's library and Qt Charts and Qt Svg behind it are
// loaded, the view is built, computed from the window's boxes and shown. It happens once per run, so one
// process measures it once; bench/startup.sh runs this program many times and takes the median.
//
//   first_view [--slot N]     platform from QT_QPA_PLATFORM (offscreen, or xcb under Xvfb)
//
// The view's library is looked for where the program looks for it, ../lib/velandra/plugins beside this
// program's folder, which in the build tree is where it is built. Prints, in microseconds:
//   open      CalculatorForm::openRealParts(): library loaded, view built and computed, shown
//   painted   until the view is exposed and its first paint is done

#include "ui/calculator_form.h"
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
    const int slot = velandra::bench::slotArgument(argc, argv);
    if (slot < 0) {
        std::fprintf(stderr, "usage: first_view [--slot 0..3]\n");
        return 2;
    }

    // The same set-up as the program's main().
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velandra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    velandra::ui::CalculatorForm form(*velandra::ui::calculatorWindowTables()[static_cast<std::size_t>(slot)]);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 5000)) {
        std::fprintf(stderr, "first_view: the calculator window was never exposed\n");
        return 1;
    }
    QCoreApplication::processEvents(); // the window's own paints are not ours to count

    QElapsedTimer timer;
    timer.start();
    form.openRealParts();
    const qint64 opened = timer.nsecsElapsed();
    QWidget* view = form.realPartsView();
    if (!view) {
        std::fprintf(stderr, "first_view: the view did not open (is its library built?)\n");
        return 1;
    }
    PaintWatch watch;
    view->installEventFilter(&watch);
    if (!QTest::qWaitForWindowExposed(view, 5000) || !QTest::qWaitFor([&] { return watch.painted; }, 5000)) {
        std::fprintf(stderr, "first_view: the view was never painted\n");
        return 1;
    }
    const qint64 painted = timer.nsecsElapsed();
    std::printf("open %lld\npainted %lld\n", opened / 1000, painted / 1000);
    return 0;
}

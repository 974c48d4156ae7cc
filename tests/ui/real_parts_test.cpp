// The "Componenti reali" view of each calculator window: the three ways to open it, following the window
// live without a press or a message box, tables that agree with the core, the presence of band, supply,
// inverting stage and combinations, the choices kept across reopening, and the three actions.

// The core first: its stage model has a member named `signals`, a word Qt's headers make a keyword.
#include "core/calculators.h"
#include "core/standard/design.h"
#include "core/standard/real_parts.h"
#include "core/standard/tolerance.h"

#include "calculator_cases.h"
#include "ui/calculator_form.h"
#include "ui/real_parts/real_parts_view.h"
#include "ui/real_parts_opener.h"
#include "ui/window_tables.h"
#include "window_test_support.h"

#include <QAbstractSeries>
#include <QAction>
#include <QAreaSeries>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace velandra;
using namespace velandra::test;

namespace {

const QString kEntry = QStringLiteral("Componenti reali\u2026");

// One calculator window, shown and active, by its slot (0 corrente .. 3 linearizzato). Its view, once
// opened, goes with it. Unless told to keep them, the views' choices start as in a new run.
class OpenWindow {
public:
    explicit OpenWindow(int slot, bool keepChoices = false)
        : form_(*ui::calculatorWindowTables()[static_cast<std::size_t>(slot)])
    {
        if (!keepChoices)
            ui::RealPartsView::forgetChoices();
        form_.show();
    }

    bool ready() { return QTest::qWaitForWindowActive(&form_); }
    ui::CalculatorForm& form() { return form_; }
    QLineEdit* box(const QString& name) { return form_.findChild<QLineEdit*>(name); }

    ui::RealPartsView* view() { return qobject_cast<ui::RealPartsView*>(form_.realPartsView()); }
    ui::RealPartsView* open()
    {
        form_.openRealParts();
        return view();
    }

    // Types into a box as a user does: all of it selected, then the new text key by key.
    void type(const QString& boxName, const QString& text)
    {
        QLineEdit* edit = box(boxName);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

private:
    ui::CalculatorForm form_;
};

template <class T>
T* in(QWidget* view, const QString& name)
{
    return view ? view->findChild<T*>(name) : nullptr;
}

QStringList row(const QTableWidget* table, int r)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return cells;
}

QStringList column(const QTableWidget* table, int c)
{
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r)
        cells << table->item(r, c)->text();
    return cells;
}

// The heights of the supply's lines in the plot: rails, then the limits their headroom leaves.
QList<double> railLevels(QWidget* view)
{
    QList<double> levels;
    for (const QString& name : {QStringLiteral("Alimentazioni"), QStringLiteral("Limiti con il margine")})
        for (QAbstractSeries* series : in<QChartView>(view, QStringLiteral("transferChart"))->chart()->series())
            if (series->name() == name)
                levels << static_cast<QLineSeries*>(series)->at(0).y();
    return levels;
}

QStringList seriesNames(QWidget* view)
{
    QStringList names;
    for (QAbstractSeries* series : in<QChartView>(view, QStringLiteral("transferChart"))->chart()->series())
        names << series->name();
    return names;
}

// The popup the right button brings up at `target`, pressed through the window as the window system does.
QMenu* rightClick(QWidget& window, QWidget* target)
{
    const QPoint at = target == &window ? QPoint() : target->mapTo(&window, target->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, target == &window ? QPoint(4, 4) : at);
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
        return nullptr;
    return menu;
}

QAction* entryIn(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->text() == kEntry)
            return action;
    return nullptr;
}

// The press and the report the view makes for `texts` with `options`, straight from the core.
struct CoreReport {
    PressOutcome outcome;
    standard::RealPartsReport report;
};

CoreReport coreReport(const CalculatorDefinition& calculator, const std::vector<std::string>& texts,
                      const standard::RealPartsOptions& options)
{
    CoreReport made{calculate(calculator, texts, "."), {}};
    made.report = standard::realParts(calculator, made.outcome, options);
    return made;
}

// What a new view starts with: E24, 1 %.
standard::RealPartsOptions defaultOptions()
{
    standard::RealPartsOptions options;
    options.series = standard::Series::E24;
    options.tolerance = 0.01;
    return options;
}

// Sets a view's choice boxes: "positiveRail=15" puts 15 in the box named positiveRail.
bool setChoices(QWidget* view, const QStringList& edits)
{
    for (const QString& edit : edits) {
        const qsizetype at = edit.indexOf(u'=');
        auto* box = in<QLineEdit>(view, edit.left(at));
        if (!box)
            return false;
        box->setText(edit.mid(at + 1));
    }
    return true;
}

} // namespace

class RealPartsTest : public MessageCheckedTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplication();
        QLocale::setDefault(QLocale::c());
        ui::setRealPartsLibraryDir(QStringLiteral(VELANDRA_REAL_PARTS_BUILD_DIR));
    }

    // Right click on the surface, a label, a result box, the schematic; the boxes' edit menu; Ctrl+R.
    // Each opens the one view of its window, titled after it; asking again raises the same view.
    void opensThreeWays_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("target");
        QTest::newRow("Form2 surface") << 0 << "menu"
                                       << "";
        QTest::newRow("Form2 field label") << 0 << "menu"
                                           << "Label9";
        QTest::newRow("Form2 result box") << 0 << "menu"
                                          << "Label8";
        QTest::newRow("Form3 schematic") << 1 << "menu"
                                         << "Picture1";
        QTest::newRow("Form4 heading") << 2 << "menu"
                                       << "Label6";
        QTest::newRow("Form2 Imin edit menu") << 0 << "edit"
                                              << "Text1";
        QTest::newRow("Form5 E edit menu") << 3 << "edit"
                                           << "Text4";
        QTest::newRow("Form2 Ctrl+R in Vref") << 0 << "key"
                                              << "Text4";
        QTest::newRow("Form5 Ctrl+R on the schematic") << 3 << "key"
                                                       << "Picture1";
    }
    void opensThreeWays()
    {
        QFETCH(int, slot);
        QFETCH(QString, way);
        QFETCH(QString, target);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::CalculatorForm& form = window.form();
        QWidget* at = target.isEmpty() ? &form : form.findChild<QWidget*>(target);
        QVERIFY(at);
        if (target.isEmpty())
            QVERIFY(!form.childAt(4, 4)); // the surface itself

        auto openOnce = [&] {
            if (way == u"key") {
                at->setFocus();
                const QString before = window.box(QStringLiteral("Text4"))->text();
                QTest::keyClick(at, Qt::Key_R, Qt::ControlModifier);
                QCOMPARE(window.box(QStringLiteral("Text4"))->text(), before); // the box took no key
                return;
            }
            QMenu* menu = rightClick(form, at);
            QVERIFY(menu);
            QAction* entry = entryIn(menu);
            QVERIFY(entry);
            QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
            const QList<QAction*> actions = menu->actions();
            if (way == u"edit") {
                // The box's own edit menu, then a separator, then the entry.
                QCOMPARE(menu->objectName(), QStringLiteral("qt_edit_menu"));
                QCOMPARE(actions.last(), entry);
                QVERIFY(actions.at(actions.size() - 2)->isSeparator());
            } else {
                QCOMPARE(actions.size(), qsizetype(1));
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };

        openOnce();
        QPointer<ui::RealPartsView> view = window.view();
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("Componenti reali \u2014 ") + form.windowTitle());
        QVERIFY(!view->windowIcon().isNull());
        QVERIFY(view->isWindow());
        QVERIFY(!form.isAncestorOf(view));

        view->lower();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        openOnce();
        QCOMPARE(window.view(), view.data());
        QTRY_VERIFY(view->isActiveWindow());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The result boxes say where the view is.
    void resultBoxTooltips_data()
    {
        QTest::addColumn<int>("slot");
        for (int slot = 0; slot < 4; ++slot)
            QTest::addRow("%s", qPrintable(calculatorCases()[static_cast<std::size_t>(slot)].name)) << slot;
    }
    void resultBoxTooltips()
    {
        QFETCH(int, slot);
        OpenWindow window(slot);
        for (const ResultCase& result : calculatorCases()[static_cast<std::size_t>(slot)].results) {
            const QString tip = window.form().findChild<QLabel*>(result.box)->toolTip();
            QVERIFY2(tip.contains(QStringLiteral("Componenti reali")) && tip.contains(QStringLiteral("Ctrl+R")),
                     qPrintable(tip));
        }
    }

    // Typing into a box changes the tables at once; the window's result boxes stay as no press was made.
    void followsTheWindowLive()
    {
        OpenWindow window(0);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        auto* parts = in<QTableWidget>(view, QStringLiteral("parts"));
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        // R and R1 of the worked example, and the parts the core picks for them together.
        QCOMPARE(column(parts, 0), (QStringList{"R", "R1"}));
        QCOMPARE(column(parts, 1), (QStringList{"75.7500", "18.3906"}));
        QCOMPARE(column(parts, 2), (QStringList{"82", "18"}));
        QCOMPARE(column(outputs, 0), (QStringList{"Vo(Imin)", "Vo(Imax)"}));
        QCOMPARE(column(outputs, 3), (QStringList{"1.2482", "4.5282"}));

        window.type(QStringLiteral("Text1"), QStringLiteral("0.3"));
        QCOMPARE(window.form().boxTexts().front(), std::string("0.3"));
        QCOMPARE(column(parts, 1), (QStringList{"91.8182", "17.6945"}));
        QCOMPARE(column(outputs, 3), (QStringList{"1.8222", "4.5282"}));
        QCOMPARE(in<QLineEdit>(view, QStringLiteral("commandLine"))->text(),
                 QStringLiteral("velandra-calc corrente Imin=0.3 Imax=0.333 Vomax=4.63 Vomin=1.6 Vref=5 --serie E24 "
                                "--tolleranza 1"));
        QCOMPARE(window.form().findChild<QLabel*>(QStringLiteral("Label8"))->text(), QString());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A box that does not pass: its message in place of the design, the plot and the actions greyed, no
    // message box; mending the box brings the design back.
    void refusedBoxShownInline_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const auto& cases = calculatorCases();
        QTest::newRow("Form2 Imin empty") << 0 << "Text1"
                                          << "" << cases[0].boxes[0].missing;
        QTest::newRow("Form3 Vo min letters") << 1 << "Text4"
                                              << "1V" << cases[1].boxes[3].invalid;
        QTest::newRow("Form4 Vd max zero") << 2 << "Text2"
                                           << "0" << kDivisionByZero;
        QTest::newRow("Form5 current too high") << 3 << "Text3"
                                                << "5" << kCurrentTooHigh;
    }
    void refusedBoxShownInline()
    {
        QFETCH(int, slot);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        const QString example = window.box(box)->text();
        auto* refusal = in<QLabel>(view, QStringLiteral("refusal"));
        auto* parts = in<QTableWidget>(view, QStringLiteral("parts"));
        auto* chart = in<QChartView>(view, QStringLiteral("transferChart"));
        const QList<QPushButton*> actions{in<QPushButton>(view, QStringLiteral("saveNetlist")),
                                          in<QPushButton>(view, QStringLiteral("saveChart")),
                                          in<QPushButton>(view, QStringLiteral("copy"))};
        QVERIFY(parts->isVisible() && !refusal->isVisible());

        window.type(box, text);
        QCOMPARE(window.box(box)->text(), text);
        QVERIFY(refusal->isVisible());
        QCOMPARE(refusal->text(), message);
        QVERIFY(!parts->isVisible());
        QVERIFY(!chart->isEnabled());
        QVERIFY(chart->accessibleDescription().contains(message));
        for (QPushButton* action : actions)
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        window.type(box, example);
        QVERIFY(parts->isVisible() && !refusal->isVisible());
        QVERIFY(chart->isEnabled());
        for (QPushButton* action : actions)
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    }

    // Every row of both tables, against the core's own lines for the same inputs and choices
    // ("R1=18 kohm + 430 ohm in serie = 18.43 kohm (+0.21 %)", "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello
    // span), con tolleranza 1 %: da 1.0080 a 1.4885 V"), in the locale's decimal symbol.
    void tablesAgreeWithTheCore_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("tolerance"); // index among the offered ones
        QTest::addColumn<QString>("maxError");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Form2 E24 1 %") << 0 << int(standard::Series::E24) << 3 << "" << QLocale::c();
        QTest::newRow("Form2 E24 pairs within 1 %") << 0 << int(standard::Series::E24) << 3 << "1" << QLocale::c();
        QTest::newRow("Form3 E12 5 %") << 1 << int(standard::Series::E12) << 5 << "" << QLocale::c();
        QTest::newRow("Form4 E96 0.1 %") << 2 << int(standard::Series::E96) << 0 << "" << QLocale::c();
        QTest::newRow("Form5 E3 10 %") << 3 << int(standard::Series::E3) << 6 << "" << QLocale::c();
        QTest::newRow("Form2 E192 it_IT")
            << 0 << int(standard::Series::E192) << 4 << "0.5" << QLocale(QLocale::Italian, QLocale::Italy);
    }
    void tablesAgreeWithTheCore()
    {
        QFETCH(int, slot);
        QFETCH(int, series);
        QFETCH(int, tolerance);
        QFETCH(QString, maxError);
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const std::string decimal = locale.decimalPoint().toStdString();
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        in<QComboBox>(view, QStringLiteral("series"))->setCurrentIndex(series);
        in<QComboBox>(view, QStringLiteral("tolerance"))->setCurrentIndex(tolerance);
        QVERIFY(setChoices(view, {QStringLiteral("maxError=") + maxError}));
        QLocale::setDefault(QLocale::c());

        standard::RealPartsOptions options;
        options.series = static_cast<standard::Series>(series);
        const double offered[] = {0.1, 0.25, 0.5, 1, 2, 5, 10};
        options.tolerance = offered[tolerance] / 100;
        if (!maxError.isEmpty())
            options.maxOutputError = maxError.toDouble();
        const CoreReport core = coreReport(window.form().calculator(), window.form().boxTexts(), options);
        const standard::Design& design = core.report.design;
        auto* parts = in<QTableWidget>(view, QStringLiteral("parts"));
        QCOMPARE(parts->rowCount(), static_cast<int>(design.parts.size()));
        for (int r = 0; r < parts->rowCount(); ++r) {
            const QStringList cells = row(parts, r);
            const standard::Part& part = design.parts[static_cast<std::size_t>(r)];
            QCOMPARE(QStringLiteral("%1=%2 %3 (%4 %)").arg(cells[0], cells[2], cells[3], cells[4]),
                     QString::fromStdString(standard::formatPart(part, decimal)));
            QCOMPARE(cells[1], QString::fromStdString(formatFixed(part.exact, 4, decimal)));
        }
        if (!maxError.isEmpty() && locale == QLocale::c())
            QVERIFY2(std::any_of(design.parts.begin(), design.parts.end(),
                                 [](const standard::Part& p) { return p.combination.has_value(); }),
                     "the case meant to show a pair has none");
        // The outputs of the design with their bands, after the zero end of a bridge.
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        const int first = outputs->rowCount() - static_cast<int>(design.outputs.size());
        QCOMPARE(first, slot >= 2 ? 1 : 0);
        for (std::size_t i = 0; i < design.outputs.size(); ++i) {
            const QStringList cells = row(outputs, first + static_cast<int>(i));
            const QString error =
                cells[4] == QStringLiteral("\u2014") ? QString() : QStringLiteral(", %1 % dello span").arg(cells[4]);
            QVERIFY(core.report.bands[i]);
            QCOMPARE(QStringLiteral("%1=%2 %3 (voluto %4%5), con tolleranza %6: da %7 a %8 %3")
                         .arg(cells[0], cells[3], cells[1], cells[2], error,
                              QString::fromStdString(standard::formatTolerance(*options.tolerance, decimal)), cells[5],
                              cells[6]),
                     QString::fromStdString(standard::formatOutputBand(design.outputs[i], *core.report.bands[i],
                                                                       *options.tolerance, decimal)));
        }
        if (first == 1) {
            const QString zero = QString::fromStdString(formatFixed(0, 4, decimal));
            QCOMPARE(row(outputs, 0).mid(2, 2), (QStringList{zero, zero}));
        }
    }

    // What the report holds shows, and only that: the band in the outputs table and shaded in the plot, the
    // supply violations in red with the rails drawn, the inverting stage's rows after the linearized bridge;
    // a report without a band shows none.
    void showsWhatTheReportHolds_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("band");
        QTest::newRow("band") << QStringList{} << true;
        QTest::newRow("full scale 5 V, supply 5 V")
            << QStringList{"fullScale=5", "negativeRail=-5", "positiveRail=5"} << true;
        QTest::newRow("no band") << QStringList{} << false;
    }
    void showsWhatTheReportHolds()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, band);
        const bool inverting = !choices.isEmpty();
        OpenWindow window(3);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, choices));
        if (!band) {
            // The same report with its band taken away, as a core that could not compute it gives it.
            CoreReport core = coreReport(window.form().calculator(), window.form().boxTexts(), defaultOptions());
            for (auto& each : core.report.bands)
                each.reset();
            for (standard::TransferPoint& point : core.report.transfer.points)
                point.bandMin = point.bandMax = std::nullopt;
            view->showReport(core.report);
        }

        auto* parts = in<QTableWidget>(view, QStringLiteral("parts"));
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        auto* violations = in<QLabel>(view, QStringLiteral("violations"));
        auto* chart = in<QChartView>(view, QStringLiteral("transferChart"));
        const QStringList partNames =
            inverting ? QStringList{"R1", "Rin (invertente)", "Rf (invertente)"} : QStringList{"R1"};
        QCOMPARE(column(parts, 0), partNames);
        // ΔR = 0, Vo(DR), I, and the inverting stage's output.
        const QStringList outputNames =
            inverting ? QStringList{"Vo(ΔR=0)", "Vo(DR)", "I", "Vout(DR)"} : QStringList{"Vo(ΔR=0)", "Vo(DR)", "I"};
        QCOMPARE(column(outputs, 0), outputNames);
        QCOMPARE(row(outputs, 1).mid(5),
                 band ? (QStringList{"-81.8106", "-72.2080"}) : (QStringList{"\u2014", "\u2014"}));
        if (inverting) {
            QCOMPARE(row(outputs, 3), (QStringList{"Vout(DR)", "V", "5.0000", "5.0050", "+0.10", "4.6006", "5.4251"}));
            QVERIFY(in<QLabel>(view, QStringLiteral("notes"))->text().contains(QStringLiteral("Rf/Rin = 64.9351")));
        }
        QCOMPARE(violations->isVisible(), inverting);
        if (inverting) {
            QCOMPARE(violations->text(),
                     QStringLiteral("Alimentazione: Vout (uscita dello stadio invertente) arriva a 5.4251 V con il "
                                    "sensore a Ro + DR, 0.4251 V oltre il limite di 5.0000 V."));
            QCOMPARE(violations->palette().color(QPalette::WindowText), QColor(190, 0, 0));
        }

        // With the inverting stage the plot is its Vout in volts, with the rails drawn.
        QStringList expected{"Uscita voluta", "Con i valori di serie", "Estremi voluti"};
        if (band)
            expected.prepend(QStringLiteral("Banda di tolleranza (1 %)"));
        if (inverting)
            expected << QStringLiteral("Alimentazioni") << QStringLiteral("Alimentazioni");
        QCOMPARE(seriesNames(view), expected);
        if (inverting)
            QVERIFY(chart->accessibleDescription().endsWith(
                QStringLiteral("; alimentazioni a -5.0000 e 5.0000 V, margine 0.0000 V.")));
        const QString description = chart->accessibleDescription();
        QVERIFY2(description.startsWith(inverting ? QStringLiteral("Vout in V in funzione di ΔR da 0.0000 a 385.0000 "
                                                                   "ohm; uscita voluta da 0.0000 a 5.0000 V")
                                                  : QStringLiteral("Vo in mV in funzione di ΔR da 0.0000 a 385.0000 "
                                                                   "ohm; uscita voluta da 0.0000 a -77.0000 mV")),
                 qPrintable(description));
        const QString bandText = !band       ? QStringLiteral("banda di tolleranza non disponibile")
                                 : inverting ? QStringLiteral("da 4.6006 a 5.4251 V alla fine")
                                             : QStringLiteral("banda di tolleranza da -4.0020 a 3.9988 mV all'inizio "
                                                              "del campo, da -81.8106 a -72.2080 mV alla fine");
        QVERIFY2(description.contains(bandText), qPrintable(description));
    }

    // The choices as the view reads them: bad texts are said under the choices and left out; the supply
    // reaches the plot as its rails.
    void choices_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QList<double>>("rails");
        QTest::newRow("no supply") << 0 << QStringList{} << QString() << QList<double>{};
        QTest::newRow("supply") << 0 << QStringList{"negativeRail=-15", "positiveRail=15", "railMargin=1.5"}
                                << QString() << QList<double>{-15, 15, -13.5, 13.5};
        QTest::newRow("supply without margin")
            << 1 << QStringList{"negativeRail=0", "positiveRail=5"} << QString() << QList<double>{0, 5};
        QTest::newRow("one rail only") << 0 << QStringList{"positiveRail=15"}
                                       << "Alimentazione: scrivi sia la negativa sia la positiva, o lasciale vuote."
                                       << QList<double>{};
        QTest::newRow("rails swapped") << 0 << QStringList{"negativeRail=15", "positiveRail=-15"}
                                       << "Alimentazione: la negativa deve essere minore della positiva."
                                       << QList<double>{};
        QTest::newRow("margin eats the supply")
            << 0 << QStringList{"negativeRail=0", "positiveRail=5", "railMargin=2.5"}
            << "Margine dalle alimentazioni: non lascia spazio all'uscita." << QList<double>{};
        QTest::newRow("decimal comma") << 0 << QStringList{"negativeRail=-15", "positiveRail=12,5"}
                                       << "Alimentazione positiva: scrivi un numero con il punto come separatore "
                                          "decimale (ad es. 1.23, 1E-5, 5E3)."
                                       << QList<double>{};
        QTest::newRow("max error zero") << 0 << QStringList{"maxError=0"}
                                        << "Errore massimo in uscita: scrivi un valore positivo, o lascia vuoto per i "
                                           "soli valori singoli."
                                        << QList<double>{};
        QTest::newRow("ponte common mode") << 2 << QStringList{"commonMode=x"}
                                           << "Tensione di modo comune: scrivi un numero con il punto come "
                                              "separatore decimale (ad es. 1.23, 1E-5, 5E3)."
                                           << QList<double>{};
        QTest::newRow("linearizzato full scale zero")
            << 3 << QStringList{"fullScale=0"} << "Fondo scala dello stadio invertente: non può essere zero."
            << QList<double>{};
    }
    void choices()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, edits);
        QFETCH(QString, problem);
        QFETCH(QList<double>, rails);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, edits));
        auto* problems = in<QLabel>(view, QStringLiteral("choiceProblems"));
        QCOMPARE(problems->isVisible(), !problem.isEmpty());
        QCOMPARE(problems->text(), problem);
        QCOMPARE(railLevels(view), rails);
        // A choice that is not the stage's own is not offered.
        QCOMPARE(in<QLineEdit>(view, QStringLiteral("commonMode")) != nullptr, slot == 2);
        QCOMPARE(in<QLineEdit>(view, QStringLiteral("fullScale")) != nullptr, slot == 3);
        // Every choice has a name a screen reader reads.
        for (QWidget* choice : in<QWidget>(view, QStringLiteral("choices"))->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(choice) || qobject_cast<QComboBox*>(choice))
                QVERIFY2(!choice->accessibleName().isEmpty(), qPrintable(choice->objectName()));
    }

    // The choices are the view's: closing it and opening it again, even from a new window of the same
    // calculator, finds them as they were; another calculator keeps its own.
    void choicesKeptWhileTheProgramRuns()
    {
        {
            OpenWindow window(1);
            QVERIFY(window.ready());
            ui::RealPartsView* view = window.open();
            QCOMPARE(in<QComboBox>(view, QStringLiteral("series"))->currentText(), QStringLiteral("E24"));
            QCOMPARE(in<QComboBox>(view, QStringLiteral("tolerance"))->currentText(), QStringLiteral("1 %"));
            in<QComboBox>(view, QStringLiteral("series"))->setCurrentIndex(int(standard::Series::E96));
            in<QComboBox>(view, QStringLiteral("tolerance"))->setCurrentIndex(5);
            in<QLineEdit>(view, QStringLiteral("positiveRail"))->setText(QStringLiteral("12"));
            QPointer<QWidget> closed = view;
            view->close();
            QTRY_VERIFY(!closed);
            QVERIFY(!window.view());
            view = window.open();
            QCOMPARE(in<QComboBox>(view, QStringLiteral("series"))->currentText(), QStringLiteral("E96"));
            QCOMPARE(in<QComboBox>(view, QStringLiteral("tolerance"))->currentText(), QStringLiteral("5 %"));
            QCOMPARE(in<QLineEdit>(view, QStringLiteral("positiveRail"))->text(), QStringLiteral("12"));
        }
        OpenWindow again(1, true);
        QCOMPARE(in<QComboBox>(again.open(), QStringLiteral("series"))->currentText(), QStringLiteral("E96"));
        OpenWindow other(0, true);
        QCOMPARE(in<QComboBox>(other.open(), QStringLiteral("series"))->currentText(), QStringLiteral("E24"));
    }

    // Closing the calculator window closes its view.
    void viewClosesWithItsWindow()
    {
        QPointer<QWidget> view;
        {
            OpenWindow window(2);
            view = window.open();
            QVERIFY(view);
        }
        QTRY_VERIFY(!view);
    }

    // Without its library the program says so in its message box, and the window works on.
    void missingLibrarySaysSo()
    {
        OpenWindow window(0);
        ui::setRealPartsLibraryDir(QStringLiteral("/nonexistent"));
        window.form().openRealParts();
        ui::setRealPartsLibraryDir(QStringLiteral(VELANDRA_REAL_PARTS_BUILD_DIR));
        const QStringList shown = messages.take();
        QCOMPARE(shown.size(), qsizetype(1));
        QVERIFY2(shown.front().startsWith(QStringLiteral("La finestra Componenti reali non si può aprire")),
                 qPrintable(shown.front()));
        QVERIFY(!window.view());
        QVERIFY(window.open());
    }

    // "Salva netlist SPICE…" writes, under the name the dialog gives, the netlist of the standard design,
    // which ngspice runs to the output and the band ends the table shows.
    void savedNetlistRunsInNgspice_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("output");
        QTest::newRow("Form2") << 0 << "vo_imax"
                               << "Vo(Imax)";
        QTest::newRow("Form3") << 1 << "vo_vmax"
                               << "Vo(Vmax)";
        QTest::newRow("Form4") << 2 << "vo_vdmax"
                               << "Vo(Vdmax)";
        QTest::newRow("Form5") << 3 << "vo_dr_mv"
                               << "Vo(DR)";
    }
    void savedNetlistRunsInNgspice()
    {
        QFETCH(int, slot);
        QFETCH(QString, measure);
        QFETCH(QString, output);
        const QString ngspice = QStandardPaths::findExecutable(QStringLiteral("ngspice"));
        if (ngspice.isEmpty() && qEnvironmentVariableIsSet("CI"))
            QFAIL("ngspice is missing (apt-get install ngspice)");
        if (ngspice.isEmpty())
            QSKIP("ngspice not installed");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("stadio.cir"));
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QString asked;
        ui::RealPartsView::setFileChooser([&](QWidget*, const QString& caption, const QString&, const QString&) {
            asked = caption;
            return path;
        });
        QTest::mouseClick(in<QPushButton>(view, QStringLiteral("saveNetlist")), Qt::LeftButton);
        ui::RealPartsView::setFileChooser({});
        QCOMPARE(asked, QStringLiteral("Salva netlist SPICE"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(in<QLabel>(view, QStringLiteral("status"))->text(), QStringLiteral("Netlist salvata in ") + path);

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(ngspice, {QStringLiteral("-b"), path});
        QVERIFY(run.waitForFinished(30000));
        const QString printed = QString::fromLocal8Bit(run.readAll());
        // ngspice -b ends with status 1 after a netlist's own .control block; what counts is what it says.
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!printed.contains(
                     QRegularExpression(QStringLiteral("^\\s*error"), QRegularExpression::MultilineOption |
                                                                          QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(printed));
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        const int r = static_cast<int>(column(outputs, 0).indexOf(output));
        QVERIFY(r >= 0);
        // The nominal output, then the band's two ends.
        const QList<std::pair<QString, int>> measures{{measure, 3}, {measure + "_min", 5}, {measure + "_max", 6}};
        for (const auto& [name, cell] : measures) {
            const QRegularExpressionMatch found =
                QRegularExpression(QStringLiteral("^%1\\s*=\\s*(\\S+)").arg(name), QRegularExpression::MultilineOption)
                    .match(printed);
            QVERIFY2(found.hasMatch(), qPrintable(name + QStringLiteral(" not printed:\n") + printed));
            const double table = outputs->item(r, cell)->text().toDouble();
            const double simulated = found.captured(1).toDouble();
            QVERIFY2(
                std::abs(simulated - table) <= 1e-3 * std::abs(table) + 1e-4,
                qPrintable(QStringLiteral("%1: %2 simulated, %3 in the table").arg(name).arg(simulated).arg(table)));
        }
    }

    // A netlist that cannot be written says why on the status line, not in a box, and leaves no file.
    void netlistNotWritten()
    {
        OpenWindow window(0);
        ui::RealPartsView* view = window.open();
        QVERIFY(!view->saveNetlist(QStringLiteral("/nonexistent/folder/stadio.cir")));
        auto* status = in<QLabel>(view, QStringLiteral("status"));
        QVERIFY2(status->text().startsWith(QStringLiteral("Netlist non salvata in /nonexistent/folder/stadio.cir: ")),
                 qPrintable(status->text()));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(190, 0, 0));
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/folder/stadio.cir")));
    }

    // "Salva grafico…" by the name's extension: a PNG that loads, an SVG that parses; anything else is
    // refused on the status line.
    void savedChart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("png") << "grafico.png" << true;
        QTest::newRow("PNG capitals") << "GRAFICO.PNG" << true;
        QTest::newRow("svg") << "grafico.svg" << true;
        QTest::newRow("jpeg refused") << "grafico.jpg" << false;
    }
    void savedChart()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        OpenWindow window(2);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        ui::RealPartsView::setFileChooser([&](QWidget*, const QString&, const QString&, const QString& filters) {
            return filters.contains(QStringLiteral("*.svg")) ? path : QString();
        });
        QTest::mouseClick(in<QPushButton>(view, QStringLiteral("saveChart")), Qt::LeftButton);
        ui::RealPartsView::setFileChooser({});
        QCOMPARE(QFile::exists(path), written);
        const QString status = in<QLabel>(view, QStringLiteral("status"))->text();
        if (!written) {
            QCOMPARE(
                status,
                QStringLiteral("Grafico non salvato in %1: scegli un nome che finisca in .png o in .svg").arg(path));
            return;
        }
        QCOMPARE(status, QStringLiteral("Grafico salvato in ") + path);
        if (name.endsWith(QStringLiteral(".svg"))) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QVERIFY(!svg.defaultSize().isEmpty());
        } else {
            QImage image(path);
            QVERIFY(!image.isNull());
            auto* chart = in<QChartView>(view, QStringLiteral("transferChart"));
            // The plot at twice the screen's pixels, its caption under it.
            QCOMPARE(image.width(), chart->width() * 2);
            QVERIFY(image.height() > chart->height() * 2);
            // The whole plot, as on screen: brought down to the screen's size it matches what is shown.
            const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage saved = image.copy(QRect(QPoint(0, 0), chart->size() * 2))
                                     .scaled(chart->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
            qint64 difference = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb a = shown.pixel(x, y), b = saved.pixel(x, y);
                    difference +=
                        std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            const double perPixel = double(difference) / (shown.width() * shown.height());
            QVERIFY2(perPixel < 8, qPrintable(QStringLiteral("saved and shown differ by %1 a pixel").arg(perPixel)));
        }
    }

    // "Copia": both tables, header rows included, as tab-separated lines.
    void copyPutsTheTablesOnTheClipboard()
    {
        OpenWindow window(0);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QApplication::clipboard()->clear();
        QTest::mouseClick(in<QPushButton>(view, QStringLiteral("copy")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Resistenze\n"
                                "Resistenza\tValore esatto\tValore di serie\tUnità\tScostamento [%]\n"
                                "R\t75.7500\t82\tkohm\t+8.25\n"
                                "R1\t18.3906\t18\tkohm\t-2.12\n"
                                "\n"
                                "Uscite\n"
                                "Uscita\tUnità\tVoluta\tCon i valori di serie\tErrore [% dello span]\tBanda min\t"
                                "Banda max\n"
                                "Vo(Imin)\tV\t1.6000\t1.2482\t-11.61\t1.0080\t1.4885\n"
                                "Vo(Imax)\tV\t4.6300\t4.5282\t-3.36\t4.2552\t4.8013\n"));
        QCOMPARE(in<QLabel>(view, QStringLiteral("status"))->text(), QStringLiteral("Tabelle copiate negli appunti"));
    }

    // Fits a 1280x720 screen with its whole content, every table showing all its rows as cells.
    void fitsTheScreen_data()
    {
        QTest::addColumn<int>("slot");
        for (int slot = 0; slot < 4; ++slot)
            QTest::addRow("%s", qPrintable(calculatorCases()[static_cast<std::size_t>(slot)].name)) << slot;
    }
    void fitsTheScreen()
    {
        QFETCH(int, slot);
        OpenWindow window(slot);
        ui::RealPartsView* view = window.open();
        const QSize screen(1280, 720 - 40); // less a title bar
        QVERIFY2(view->sizeHint().boundedTo(screen) == view->sizeHint(),
                 qPrintable(QStringLiteral("%1x%2").arg(view->sizeHint().width()).arg(view->sizeHint().height())));
        for (auto* table : view->findChildren<QTableWidget*>()) {
            QVERIFY(!table->accessibleName().isEmpty());
            QVERIFY(table->sizeHint().height() >=
                    table->horizontalHeader()->height() + table->verticalHeader()->length());
        }
    }
};

QTEST_MAIN(RealPartsTest)
#include "real_parts_test.moc"

// The transfer plot of the "Componenti reali" view: whatever the figures typed, every refresh returns at
// once with a handful of ticks per axis, or draws nothing and says why; after the linearized bridge with
// its inverting stage it plots Vout with the rails; the legend samples each line; a saved picture carries
// its caption and is written whole or not at all.

// The core first: its stage model has a member named `signals`, a word Qt's headers make a keyword.
#include "core/calculators.h"
#include "core/standard/real_parts.h"

#include "real_parts_support.h"
#include "ui/calculator_form.h"
#include "ui/real_parts/real_parts_view.h"
#include "ui/real_parts_opener.h"
#include "ui/window_tables.h"
#include "window_test_support.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValueAxis>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

using namespace velandra;
using namespace velandra::test;

namespace {

// A refresh that lays out ticks without end never returns to fail a check: past this the program ends.
constexpr auto kHung = std::chrono::seconds(5);
// Generous for a busy machine: the fault this guards against takes many seconds.
constexpr qint64 kSlowMs = 1000;
// "A few dozen" at the very most; the plot aims at about five.
constexpr double kMostTicks = 12;

class Deadline {
public:
    explicit Deadline(const QString& what) : what_(what.toStdString()), watcher_([this] { watch(); }) {}
    ~Deadline()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        watcher_.join();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, kHung, [this] { return done_; })) {
            std::fprintf(stderr, "FAIL: %s did not return within %lld s\n", what_.c_str(),
                         static_cast<long long>(kHung.count()));
            std::_Exit(1);
        }
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watcher_;
};

QChartView* chartOf(QWidget* view)
{
    return view->findChild<QChartView*>(QStringLiteral("transferChart"));
}

QValueAxis* axis(QChartView* chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis*> axes = chart->chart()->axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

// The ticks an axis lays out, read from its own settings.
double ticksOn(const QValueAxis* axis)
{
    if (axis->tickType() == QValueAxis::TicksFixed)
        return axis->tickCount();
    const double interval = axis->tickInterval(), anchor = axis->tickAnchor();
    if (!(interval > 0))
        return std::numeric_limits<double>::infinity();
    return std::floor((axis->max() - anchor) / interval) - std::ceil((axis->min() - anchor) / interval) + 1;
}

// Events handled and the plot painted, as the screen would show it after the edit.
void settle(QWidget* view)
{
    QCoreApplication::processEvents();
    (void)chartOf(view)->grab();
}

// The plot at rest after a refresh: a few ticks on each shown axis, or no series and the reason shown.
QString checkPlot(QChartView* chart)
{
    const QString why = chart->accessibleDescription();
    const bool drawn = !chart->chart()->series().isEmpty();
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const QValueAxis* a = axis(chart, orientation);
        if (!a)
            return QStringLiteral("an axis is missing");
        if (drawn && !a->isVisible())
            return QStringLiteral("an axis is hidden under a plot");
        const double ticks = ticksOn(a);
        if (a->isVisible() && !(ticks >= 2 && ticks <= kMostTicks))
            return QStringLiteral("%1 ticks from %2 to %3 every %4")
                .arg(ticks)
                .arg(a->min(), 0, 'g', 17)
                .arg(a->max(), 0, 'g', 17)
                .arg(a->tickInterval(), 0, 'g', 17);
    }
    return {};
}

// The text shown in the plot itself, where nothing is drawn.
QString noticeIn(QChartView* chart)
{
    for (QGraphicsItem* item : chart->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            if (text->toPlainText().startsWith(QStringLiteral("Grafico non disegnato: ")))
                return text->toPlainText();
    return {};
}

// Types `text` into `edit` key by key, or pastes it whole, all of it selected first; each key or paste is
// one refresh of the view, timed and checked.
void editTimed(QWidget* view, QLineEdit* edit, const QString& text, bool paste, qint64& slowest)
{
    edit->setFocus();
    edit->selectAll();
    for (qsizetype typed = paste ? text.size() : 1; typed <= text.size(); ++typed) {
        const QString what = QStringLiteral("%1 \"%2\" into %3")
                                 .arg(paste ? QStringLiteral("pasting") : QStringLiteral("typing"), text.left(typed),
                                      edit->objectName());
        QElapsedTimer clock;
        clock.start();
        {
            Deadline deadline(what);
            if (paste)
                edit->insert(text);
            else
                QTest::keyClick(edit, text.at(typed - 1).toLatin1());
            settle(view);
        }
        const qint64 ms = clock.elapsed();
        slowest = std::max(slowest, ms);
        QVERIFY2(ms < kSlowMs, qPrintable(QStringLiteral("%1 took %2 ms").arg(what).arg(ms)));
        const QString problem = checkPlot(chartOf(view));
        QVERIFY2(problem.isEmpty(), qPrintable(what + QStringLiteral(": ") + problem));
    }
}

// The report the view shows for its window, straight from the core, to be bent into figures no window
// gives.
standard::RealPartsReport coreReport(ui::CalculatorForm& form)
{
    standard::RealPartsOptions options;
    options.tolerance = 0.01;
    const PressOutcome outcome = calculate(form.calculator(), form.boxTexts(), ".");
    return standard::realParts(form.calculator(), outcome, options);
}

QList<double> lastPoints(QChartView* chart, const QString& name)
{
    QList<double> ys;
    for (QAbstractSeries* series : chart->chart()->series())
        if (series->name() == name) {
            if (auto* area = qobject_cast<QAreaSeries*>(series))
                ys << area->lowerSeries()->points().back().y() << area->upperSeries()->points().back().y();
            else
                ys << static_cast<QXYSeries*>(series)->points().back().y();
        }
    return ys;
}

} // namespace

class TransferChartTest : public MessageCheckedTest {
    Q_OBJECT

private slots:
    void initTestCase() { prepareRealPartsTests(); }

    // Edits that once froze the view or ran away with memory: the range jumping by orders of magnitude
    // while the old, fine tick step still held, and ends the doubles can hardly tell apart.
    void everyKeyRefreshesAtOnce_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("edits"); // "box=text" typed key by key, "box:=text" pasted
        QTest::newRow("corrente Vo max 4.63, 4630, 46300 pasted") << 0 << QStringList{"Text3:=4630", "Text3:=46300"};
        QTest::newRow("corrente Vo max 46300 typed") << 0 << QStringList{"Text3=46300"};
        QTest::newRow("corrente Imax 0.3 then 5") << 0 << QStringList{"Text2=0.3", "Text2=5"};
        QTest::newRow("corrente rails 0 and 1e4, 1e40, 1e400")
            << 0 << QStringList{"negativeRail=0", "positiveRail=1e400"};
        QTest::newRow("ponte Vd max 1E-9 then 0.36") << 2 << QStringList{"Text2=1E-9", "Text2=0.36"};
        QTest::newRow("tensione Vmax a double away from Vmin")
            << 1 << QStringList{"Text1=1", "Text2=1.0000000000000002", "Text2=0.373"};
        QTest::newRow("linearizzato full scale and rails")
            << 3 << QStringList{"fullScale=5", "negativeRail=-1e40", "positiveRail=1e-30"};
    }
    void everyKeyRefreshesAtOnce()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, edits);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        QWidget* view = window.open();
        QVERIFY(view);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        qint64 slowest = 0;
        for (const QString& edit : edits) {
            const qsizetype at = edit.indexOf(u'=');
            const bool paste = edit.at(at - 1) == u':';
            QLineEdit* box = window.box(edit.left(paste ? at - 1 : at));
            QVERIFY2(box, qPrintable(edit));
            editTimed(view, box, edit.mid(at + 1), paste, slowest);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("slowest refresh: %lld ms", static_cast<long long>(slowest));
    }

    // A view opened on ends a double apart draws no plot and says why, in the plot and to a screen reader;
    // the ends mended, the plot comes back.
    void firstOpeningOnEndsADoubleApart_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("reason");
        QTest::newRow("tensione") << 1
                                  << "Grafico non disegnato: gli estremi di V, 1 e 1.0000000000000002 V, sono troppo "
                                     "vicini per distinguerli su un asse.";
        QTest::newRow("corrente") << 0
                                  << "Grafico non disegnato: gli estremi di I, 1 e 1.0000000000000002 mA, sono troppo "
                                     "vicini per distinguerli su un asse.";
    }
    void firstOpeningOnEndsADoubleApart()
    {
        QFETCH(int, slot);
        QFETCH(QString, reason);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        window.box(QStringLiteral("Text1"))->setText(QStringLiteral("1"));
        window.box(QStringLiteral("Text2"))->setText(QStringLiteral("1.0000000000000002"));
        QElapsedTimer clock;
        clock.start();
        QWidget* view = nullptr;
        {
            Deadline deadline(QStringLiteral("opening the view"));
            view = window.open();
            QVERIFY(view);
            QVERIFY(QTest::qWaitForWindowExposed(view));
            settle(view);
        }
        QVERIFY2(clock.elapsed() < kSlowMs, qPrintable(QString::number(clock.elapsed())));
        QChartView* chart = chartOf(view);
        QVERIFY(chart->chart()->series().isEmpty());
        QCOMPARE(noticeIn(chart), reason);
        QCOMPARE(chart->accessibleDescription(), reason);
        QCOMPARE(checkPlot(chart), QString());

        window.box(QStringLiteral("Text2"))->setText(QStringLiteral("2"));
        settle(view);
        QVERIFY(!chart->chart()->series().isEmpty());
        QCOMPARE(noticeIn(chart), QString());
        QCOMPARE(checkPlot(chart), QString());
        QVERIFY(chart->accessibleDescription().contains(QStringLiteral(" in funzione di ")));
    }

    // Figures no window gives, put into the report the view shows: huge, tiny, flat, not finite. Each
    // shows at once with a few ticks, or draws nothing and says why.
    void figuresBeyondTheBoxes_data()
    {
        QTest::addColumn<QString>("bend");
        QTest::addColumn<QString>("reason"); // empty: a plot is drawn
        QTest::newRow("ends equal") << "ends 1 1"
                                    << "gli estremi di I, 1 e 1 mA, sono troppo vicini";
        QTest::newRow("ends a double apart, beyond 1e15") << "ends 1e15 1.0000000000000002e15"
                                                          << "gli estremi di I, 1000000000000000 e 1000000000000000.";
        QTest::newRow("ends tiny but apart") << "ends 1e-300 2e-300"
                                             << "";
        QTest::newRow("ends far apart") << "ends -1e299 1e299"
                                        << "";
        QTest::newRow("ends not finite") << "ends 0 inf"
                                         << "gli estremi di I non sono numeri";
        QTest::newRow("output flat") << "output 4 4"
                                     << "";
        QTest::newRow("output a double apart") << "output 4 4.000000000000001"
                                               << "";
        QTest::newRow("output from -1e300 to 1e300") << "output -1e300 1e300"
                                                     << "";
        QTest::newRow("output beyond any scale") << "output 0 1e305"
                                                 << "sono troppo grandi";
        QTest::newRow("output not finite") << "output none"
                                           << "nessun valore di Vo è un numero finito.";
        QTest::newRow("rails 1e-300 apart") << "rails 0 1e-300"
                                            << "";
        QTest::newRow("rails at 1e40") << "rails -1e40 1e40"
                                       << "";
        QTest::newRow("rails not finite") << "rails 0 inf"
                                          << "e le alimentazioni) sono troppo grandi";
    }
    void figuresBeyondTheBoxes()
    {
        QFETCH(QString, bend);
        QFETCH(QString, reason);
        OpenWindow window(0);
        QVERIFY(window.ready());
        auto* view = window.open();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const standard::RealPartsReport usual = coreReport(window.form());
        standard::RealPartsReport report = usual;
        const QStringList words = bend.split(u' ');
        auto& points = report.transfer.points;
        const double a = words.value(1).toDouble(), b = words.value(2).toDouble();
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double t = double(k) / double(points.size() - 1);
            const double value = k + 1 == points.size() ? b : a + (b - a) * t;
            standard::TransferPoint& p = points[k];
            if (words[0] == u"ends") {
                p.quantity = value;
            } else if (words[0] == u"output" && words[1] == u"none") {
                p.exact = p.standard = p.bandMin = p.bandMax = std::nullopt;
            } else if (words[0] == u"output") {
                p.exact = p.standard = p.bandMin = p.bandMax = value;
            }
        }
        if (words[0] == u"rails")
            report.options.supply = standard::Supply{a, b, 0};

        QChartView* chart = chartOf(view);
        QElapsedTimer clock;
        clock.start();
        {
            Deadline deadline(bend);
            view->showReport(report);
            settle(view);
        }
        QVERIFY2(clock.elapsed() < kSlowMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(checkPlot(chart), QString());
        if (reason.isEmpty()) {
            QVERIFY(!chart->chart()->series().isEmpty());
            QCOMPARE(noticeIn(chart), QString());
        } else {
            QVERIFY(chart->chart()->series().isEmpty());
            QVERIFY2(noticeIn(chart).contains(reason), qPrintable(noticeIn(chart)));
            QCOMPARE(chart->accessibleDescription(), noticeIn(chart));
            // Nothing drawn, nothing to save.
            QTemporaryDir folder;
            QVERIFY(!view->saveChart(folder.filePath(QStringLiteral("grafico.png"))));
            QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("grafico.png"))));
        }
        view->showReport(usual);
        settle(view);
        QVERIFY(!chart->chart()->series().isEmpty());
        QCOMPARE(noticeIn(chart), QString());
        QCOMPARE(checkPlot(chart), QString());
    }

    // After the linearized bridge with its inverting stage, the plot is Vout in V, what reaches the ADC,
    // with its band and the rails it crosses; the ends agree with the outputs table.
    void invertingStagePlotsVout()
    {
        OpenWindow window(3);
        QVERIFY(window.ready());
        auto* view = window.open();
        view->findChild<QLineEdit*>(QStringLiteral("fullScale"))->setText(QStringLiteral("5"));
        view->findChild<QLineEdit*>(QStringLiteral("negativeRail"))->setText(QStringLiteral("0"));
        view->findChild<QLineEdit*>(QStringLiteral("positiveRail"))->setText(QStringLiteral("5"));
        settle(view);
        QChartView* chart = chartOf(view);
        QCOMPARE(axis(chart, Qt::Vertical)->titleText(), QStringLiteral("Vout [V]"));
        QCOMPARE(axis(chart, Qt::Horizontal)->titleText(), QStringLiteral("ΔR [ohm]"));
        auto* outputs = view->findChild<QTableWidget*>(QStringLiteral("outputs"));
        const auto vout = outputs->findItems(QStringLiteral(u"Vout(\u0394R)"), Qt::MatchExactly);
        QCOMPARE(vout.size(), 1);
        const int last = vout.front()->row();
        const auto fixed = [](double value) { return QString::number(value, 'f', 4); };
        QCOMPARE(fixed(lastPoints(chart, QStringLiteral("Uscita voluta")).value(0)), outputs->item(last, 2)->text());
        QCOMPARE(fixed(lastPoints(chart, QStringLiteral("Con i valori di serie")).value(0)),
                 outputs->item(last, 3)->text());
        const QList<double> band = lastPoints(chart, QStringLiteral("Banda di tolleranza (1 %)"));
        QCOMPARE(band.size(), qsizetype(2));
        QCOMPARE(fixed(band[0]), outputs->item(last, 5)->text());
        QCOMPARE(fixed(band[1]), outputs->item(last, 6)->text());
        QCOMPARE(lastPoints(chart, QStringLiteral("Alimentazioni")), (QList<double>{0, 5}));
        const QString description = chart->accessibleDescription();
        QVERIFY2(description.startsWith(QStringLiteral("Vout in V in funzione di ΔR da 0.0000 a 385.0000 ohm; uscita "
                                                       "voluta da 0.0000 a 5.0000 V")),
                 qPrintable(description));
        QVERIFY2(description.endsWith(QStringLiteral("; alimentazioni a 0.0000 e 5.0000 V, margine 0.0000 V.")),
                 qPrintable(description));

        // Without the full scale, the bridge's own Vo in mV, the rails told and not drawn.
        view->findChild<QLineEdit*>(QStringLiteral("fullScale"))->clear();
        settle(view);
        QCOMPARE(axis(chart, Qt::Vertical)->titleText(), QStringLiteral("Vo [mV]"));
        QVERIFY(lastPoints(chart, QStringLiteral("Alimentazioni")).isEmpty());
    }

    // The legend shows each line as it is drawn: a sample of the line, solid or dashed; the band as a
    // square of its colour; the wanted ends as a dot.
    void legendSamplesEachLine()
    {
        OpenWindow window(0);
        QVERIFY(window.ready());
        auto* view = window.open();
        view->findChild<QLineEdit*>(QStringLiteral("negativeRail"))->setText(QStringLiteral("0"));
        view->findChild<QLineEdit*>(QStringLiteral("positiveRail"))->setText(QStringLiteral("5"));
        view->findChild<QLineEdit*>(QStringLiteral("railMargin"))->setText(QStringLiteral("0.5"));
        settle(view);
        QChart* chart = chartOf(view)->chart();
        QCOMPARE(chart->legend()->markerShape(), QLegend::MarkerShapeFromSeries);
        QMap<QString, Qt::PenStyle> styles;
        for (QLegendMarker* marker : chart->legend()->markers()) {
            if (!marker->isVisible())
                continue;
            const QString name = marker->label();
            const auto* series = qobject_cast<QLineSeries*>(marker->series());
            if (qobject_cast<QAreaSeries*>(marker->series()))
                QCOMPARE(marker->shape(), QLegend::MarkerShapeRectangle);
            else
                QVERIFY2(marker->shape() == QLegend::MarkerShapeDefault ||
                             marker->shape() == QLegend::MarkerShapeFromSeries,
                         qPrintable(name));
            if (series && series->type() == QAbstractSeries::SeriesTypeLine)
                styles[name] = series->pen().style();
        }
        QCOMPARE(styles.value(QStringLiteral("Uscita voluta")), Qt::SolidLine);
        QCOMPARE(styles.value(QStringLiteral("Con i valori di serie")), Qt::CustomDashLine);
        QCOMPARE(styles.value(QStringLiteral("Alimentazioni")), Qt::SolidLine);
        QCOMPARE(styles.value(QStringLiteral("Limiti con il margine")), Qt::CustomDashLine);
    }

    // A saved picture names the calculator, the series and the tolerance, and what each line is, under the
    // plot; ΔR is written ΔR.
    void savedPictureCarriesACaption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "grafico.png";
        QTest::newRow("svg") << "grafico.svg";
    }
    void savedPictureCarriesACaption()
    {
        QFETCH(QString, name);
        OpenWindow window(3);
        QVERIFY(window.ready());
        auto* view = window.open();
        view->findChild<QLineEdit*>(QStringLiteral("fullScale"))->setText(QStringLiteral("5"));
        settle(view);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(view->saveChart(path));
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("status"))->text(),
                 QStringLiteral("Grafico salvato in ") + path);
        const QString caption =
            QStringLiteral("Componenti reali \u2014 Ponte linearizzato: serie E24, tolleranza 1 %, stadio "
                           "invertente con fondo scala 5 V.\nVout [V] in funzione di ΔR [ohm]. Area arancione: banda "
                           "di tolleranza (1 %); ");
        QChartView* chart = chartOf(view);
        if (name.endsWith(u"svg")) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString& words :
                 {QStringLiteral("Ponte linearizzato: serie E24, tolleranza 1 %"),
                  QStringLiteral("linea tratteggiata arancione: con i valori di serie"), QStringLiteral("ΔR")})
                QVERIFY2(text.contains(words.toHtmlEscaped()), qPrintable(words));
            QVERIFY(!text.contains(QStringLiteral("DR [")));
            QVERIFY(svg.defaultSize().height() > chart->height());
        } else {
            QImage image(path);
            QVERIFY(!image.isNull());
            QVERIFY2(image.text(QStringLiteral("Description")).startsWith(caption),
                     qPrintable(image.text(QStringLiteral("Description"))));
            QCOMPARE(image.width(), chart->width() * 2);
            QVERIFY(image.height() > chart->height() * 2);
            // The caption is written in the strip under the plot.
            int dark = 0;
            for (int y = chart->height() * 2; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 100;
            QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
        }
    }

    // A save that cannot be written whole (here: a file-size limit, as a full disk refuses) leaves the old
    // file byte for byte and no temporary file, and says why in Italian.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "grafico.png";
        QTest::newRow("svg") << "grafico.svg";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, name);
        OpenWindow window(0);
        QVERIFY(window.ready());
        auto* view = window.open();
        settle(view);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        const QByteArray old(1384, 'x');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        bool saved = true;
        {
            FileSizeLimit limit(4096);
            saved = view->saveChart(path);
        }
        QVERIFY(!saved);
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("status"))->text(),
                 QStringLiteral("Grafico non salvato in %1: file troppo grande").arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        // The limit gone, the same save goes through.
        QVERIFY(view->saveChart(path));
        QVERIFY(QFileInfo(path).size() > 4096);
    }
};

QTEST_MAIN(TransferChartTest)
#include "transfer_chart_test.moc"

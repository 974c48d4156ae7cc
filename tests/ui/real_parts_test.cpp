// The "Componenti reali" view of each calculator window: the three ways to open it, following the window
// live without a press or a message box, tables that agree with the core, the presence of band, supply,
// inverting stage and combinations, the choices kept across reopening, and the three actions.

// The core first: its stage model has a member named `signals`, a word Qt's headers make a keyword.
#include "core/calculators.h"
#include "core/standard/design.h"
#include "core/standard/real_parts.h"
#include "core/standard/tolerance.h"

#include "cli/arguments.h"
#include "core/options/option_table.h"

#include "calculator_cases.h"
#include "real_parts_support.h"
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

#include <QAccessible>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

using namespace velandra;
using namespace velandra::test;

namespace {

const QString kEntry = QStringLiteral("Componenti reali\u2026");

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

// kohm in one unit the view writes a resistance in; 0 for any other text.
double kohmIn(const QString& unit)
{
    const QList<std::pair<QString, double>> units{{"ohm", 1e-3}, {"kohm", 1}, {"Mohm", 1e3}, {"Gohm", 1e6}};
    for (const auto& [name, kohm] : units)
        if (unit == name)
            return kohm;
    return 0;
}

double numberIn(QString text, const std::string& decimal)
{
    return text.replace(QString::fromStdString(decimal), QStringLiteral(".")).toDouble();
}

// What is wrong with a parts row against the core's part, or nothing: the unit suits the value (1 to 999.999
// of it), the series value and each member of a pair to six significant digits, the exact value to four
// decimals in the same unit, the deviation as the command line writes it.
QString partRowProblem(const QStringList& cells, const standard::Part& part, const std::string& decimal)
{
    const double unit = kohmIn(cells[3]);
    if (unit == 0)
        return QStringLiteral("%1: unit %2").arg(cells[0], cells[3]);
    auto near = [](double shown, double kohm) { return std::abs(shown - kohm) <= 5e-6 * std::abs(kohm); };
    static const QRegularExpression pairText(QStringLiteral("^(\\S+) (\\w+) (\\+|//) (\\S+) (\\w+) in "
                                                            "(serie|parallelo) = (\\S+)$"));
    const QRegularExpressionMatch pair = pairText.match(cells[2]);
    const double value = numberIn(pair.hasMatch() ? pair.captured(7) : cells[2], decimal);
    if (!near(value * unit, part.value) || (value < 1 && cells[3] != u"ohm") || value >= 1000)
        return QStringLiteral("%1: %2 %3 for %4 kohm").arg(cells[0], cells[2], cells[3]).arg(part.value);
    if (pair.hasMatch() != part.combination.has_value())
        return QStringLiteral("%1: %2 against the core's pair").arg(cells[0], cells[2]);
    if (const auto& members = part.combination) {
        const bool series = members->join == standard::Join::Series;
        if (!near(numberIn(pair.captured(1), decimal) * kohmIn(pair.captured(2)), members->first) ||
            !near(numberIn(pair.captured(4), decimal) * kohmIn(pair.captured(5)), members->second) ||
            pair.captured(3) != (series ? u"+" : u"//") || pair.captured(6) != (series ? u"serie" : u"parallelo"))
            return QStringLiteral("%1: %2 for %3 and %4 kohm")
                .arg(cells[0], cells[2])
                .arg(members->first)
                .arg(members->second);
    }
    if (!cells[0].startsWith(QString::fromStdString(part.name)))
        return QStringLiteral("%1 for %2").arg(cells[0], QString::fromStdString(part.name));
    // A ratio's reference and a fixed value have no deviation to show.
    if (!part.hasError())
        return cells[1] == u"\u2014" && cells[4] == u"\u2014"
                   ? QString()
                   : QStringLiteral("%1: exact %2, deviation %3").arg(cells[0], cells[1], cells[4]);
    const QString exact = QString::fromStdString(formatFixed(part.exact / unit, 4, decimal));
    std::string deviation = formatFixed(part.error * 100, 2, decimal);
    if (!deviation.starts_with('-'))
        deviation.insert(0, "+");
    if (cells[1] != exact || cells[4] != QString::fromStdString(deviation))
        return QStringLiteral("%1: exact %2, deviation %3").arg(cells[0], cells[1], cells[4]);
    return {};
}

// A folder this thread may not write in while it lives: its mode without write permission and, for root,
// whom no mode stops, the thread's file access as the unprivileged user nobody.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path))
    {
        ::chmod(path_.constData(), 0555);
        if (::geteuid() == 0)
            ::setfsuid(kNobody);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
        ::chmod(path_.constData(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    QByteArray path_;
};

// The option a parsed command line holds for a choice box of the view, by the box's object name; none when
// the line leaves that option out (the margin of a supply is then 0).
std::optional<double> requested(const cli::Request& request, const QString& box)
{
    using options::OptionId;
    const standard::RealPartsOptions& given = request.realParts;
    const auto& supply = given.supply;
    const QList<std::tuple<QString, OptionId, double>> values{
        {"maxError", OptionId::MaxError, given.maxOutputError.value_or(NAN)},
        {"negativeRail", OptionId::Supply, supply ? supply->negative : NAN},
        {"positiveRail", OptionId::Supply, supply ? supply->positive : NAN},
        {"railMargin", OptionId::Supply, supply ? supply->margin : NAN},
        {"commonMode", OptionId::CommonMode, given.commonMode},
        {"fullScale", OptionId::FullScale, given.fullScale.value_or(NAN)}};
    for (const auto& [name, id, value] : values)
        if (name == box && request.given.contains(id))
            return value;
    return std::nullopt;
}

// The equivalent command line of a view, parsed by velandra-calc's own parser.
cli::Parsed parseCommandLine(QWidget* view)
{
    QStringList words = in<QLineEdit>(view, QStringLiteral("commandLine"))->text().split(u' ');
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < words.size(); ++i)
        arguments.push_back(words[i].toStdString());
    return cli::parseArguments(arguments);
}

// A value typed into an option's box of the view, and the same value on velandra-calc's command line.
struct TypedValue {
    QStringList edits;                  // the view's boxes, with what the option needs beside it
    std::vector<std::string> arguments; // velandra-calc's, for the same
    QString box;                        // the box the value goes in
};

// `low`: the value lies at the low end of the range (a rail: the negative one).
TypedValue typedValue(const options::Option& option, const CalculatorDefinition& calculator, double value, bool low)
{
    const QString text = QString::fromStdString(shortestText(value));
    TypedValue typed{{}, {std::string(calculator.id)}, {}};
    if (option.needs == options::OptionId::Series)
        typed.arguments.insert(typed.arguments.end(), {"--serie", "E24"});
    if (option.needs == options::OptionId::Supply) {
        typed.edits << "negativeRail=-1000"
                    << "positiveRail=1000";
        typed.arguments.insert(typed.arguments.end(), {"--alimentazione", "-1000,1000"});
    }
    QString argument = text;
    if (option.kind == options::ValueKind::Rails) { // the other rail well clear of this one
        typed.box = low ? QStringLiteral("negativeRail") : QStringLiteral("positiveRail");
        typed.edits << (low ? QStringLiteral("positiveRail=0") : QStringLiteral("negativeRail=0"));
        argument = low ? text + QStringLiteral(",0") : QStringLiteral("0,") + text;
    } else {
        typed.box = QString::fromUtf8(option.key.data(), qsizetype(option.key.size()));
    }
    typed.edits << typed.box + u'=' + text;
    typed.arguments.insert(typed.arguments.end(), {std::string(option.flag), argument.toStdString()});
    return typed;
}

// Where the view and velandra-calc part ways over a typed value, or nothing: one takes it and the other not,
// they refuse it in other words, a value outside the range is taken or one inside refused for its range,
// or the view's equivalent command line does not give velandra-calc that very value.
QString disagreement(QWidget* view, const options::Option& option, const TypedValue& typed, double value)
{
    if (!setChoices(view, typed.edits))
        return QStringLiteral("no box for %1").arg(typed.edits.join(u' '));
    const QString problem = in<QLabel>(view, QStringLiteral("choiceProblems"))->text();
    const cli::Parsed parsed = cli::parseArguments(typed.arguments);
    const cli::Parsed equivalent = parseCommandLine(view);
    for (const QString& edit : typed.edits)
        in<QLineEdit>(view, edit.section(u'=', 0, 0))->clear();
    if (!equivalent.request)
        return QStringLiteral("velandra-calc refuses the equivalent command line: ") +
               QString::fromStdString(equivalent.error.explanation);
    const std::optional<double> carried = requested(*equivalent.request, typed.box);

    const QString wanted = QString::fromStdString(options::wanted(option));
    const double size = option.range.magnitude ? std::abs(value) : value;
    const bool inside =
        (size > option.range.min || (size == option.range.min && option.range.minIncluded)) && size <= option.range.max;
    const QString words = problem.contains(wanted) ? wanted : problem; // else the supply's own sentence
    if (problem.isEmpty() != parsed.request.has_value())
        return QStringLiteral("the view says '%1', velandra-calc '%2'")
            .arg(problem, QString::fromStdString(parsed.error.explanation));
    if (!problem.isEmpty() && !QString::fromStdString(parsed.error.explanation).contains(words))
        return QStringLiteral("velandra-calc refuses it in other words: ") +
               QString::fromStdString(parsed.error.explanation);
    if (inside == (words == wanted && !problem.isEmpty()))
        return QStringLiteral("a value %1 the range, and '%2'").arg(inside ? "inside" : "outside", problem);
    if (problem.isEmpty() ? carried != value : carried == value)
        return QStringLiteral("the equivalent command line carries %1").arg(carried.value_or(NAN), 0, 'g', 17);
    return {};
}

// Every text the view shows a user or a screen reader, the plot and the command line aside.
QStringList shownTexts(QWidget* view)
{
    QStringList texts;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        if (widget->objectName() == u"transferChart" || widget->objectName() == u"commandLine" ||
            in<QWidget>(view, QStringLiteral("transferChart"))->isAncestorOf(widget))
            continue;
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* box = qobject_cast<QLineEdit*>(widget))
            texts << box->placeholderText();
        if (auto* table = qobject_cast<QTableWidget*>(widget))
            for (int r = -1; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (QTableWidgetItem* item = r < 0 ? table->horizontalHeaderItem(c) : table->item(r, c))
                        texts << item->text() << item->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

// The rows of the outputs table by their first cell.
int outputRow(QWidget* view, const QString& name)
{
    return static_cast<int>(column(in<QTableWidget>(view, QStringLiteral("outputs")), 0).indexOf(name));
}

bool rowColoured(const QTableWidget* table, int r, const QColor& colour)
{
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->item(r, c)->foreground().color() != colour)
            return false;
    return true;
}

const QColor kViolation(190, 0, 0);
const QColor kMiss(150, 80, 0);

} // namespace

class RealPartsTest : public MessageCheckedTest {
    Q_OBJECT

private slots:
    void initTestCase() { prepareRealPartsTests(); }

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
        QTest::addColumn<QStringList>("boxes"); // "Text1=0.000293": typed into the window first
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("tolerance"); // index among the offered ones
        QTest::addColumn<QString>("maxError");
        QTest::addColumn<QLocale>("locale");
        const QStringList example;
        QTest::newRow("Form2 E24 1 %") << 0 << example << int(standard::Series::E24) << 3 << "" << QLocale::c();
        QTest::newRow("Form2 E24 pairs within 1 %")
            << 0 << example << int(standard::Series::E24) << 3 << "1" << QLocale::c();
        QTest::newRow("Form3 E12 5 %") << 1 << example << int(standard::Series::E12) << 5 << "" << QLocale::c();
        QTest::newRow("Form4 E96 0.1 %") << 2 << example << int(standard::Series::E96) << 0 << "" << QLocale::c();
        QTest::newRow("Form5 E3 10 %") << 3 << example << int(standard::Series::E3) << 6 << "" << QLocale::c();
        QTest::newRow("Form2 E192 it_IT")
            << 0 << example << int(standard::Series::E192) << 4 << "0.5" << QLocale(QLocale::Italian, QLocale::Italy);
        // Microamperes: parts of megaohms; amperes: parts of ohms.
        QTest::newRow("Form2 uA E96 Mohm") << 0 << QStringList{"Text1=0.000293", "Text2=0.000333"}
                                           << int(standard::Series::E96) << 3 << "" << QLocale::c();
        QTest::newRow("Form2 A E24 ohm pairs")
            << 0 << QStringList{"Text1=293", "Text2=333"} << int(standard::Series::E24) << 3 << "1" << QLocale::c();
    }
    void tablesAgreeWithTheCore()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, boxes);
        QFETCH(int, series);
        QFETCH(int, tolerance);
        QFETCH(QString, maxError);
        QFETCH(QLocale, locale);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        for (const QString& edit : boxes)
            window.box(edit.section(u'=', 0, 0))->setText(edit.section(u'=', 1));
        QLocale::setDefault(locale);
        const std::string decimal = locale.decimalPoint().toStdString();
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
            const QString problem = partRowProblem(row(parts, r), design.parts[static_cast<std::size_t>(r)], decimal);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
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
            // The core's line names the sensor's span DR, as the command line does; the view ΔR.
            QCOMPARE(QStringLiteral("%1=%2 %3 (voluto %4%5), con tolleranza %6: da %7 a %8 %3")
                         .arg(QString(cells[0]).replace(QStringLiteral("ΔR"), QStringLiteral("DR")), cells[3], cells[1],
                              cells[2], error,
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
        const QStringList partNames = inverting
                                          ? QStringList{"R1 (R1a, R1b)", "Ro", "Rin (invertente)", "Rf (invertente)"}
                                          : QStringList{"R1 (R1a, R1b)", "Ro"};
        QCOMPARE(column(parts, 0), partNames);
        // ΔR = 0, Vo(ΔR), I, and the inverting stage's output.
        const QStringList outputNames =
            inverting ? QStringList{"Vo(ΔR=0)", "Vo(ΔR)", "I", "Vout(ΔR)"} : QStringList{"Vo(ΔR=0)", "Vo(ΔR)", "I"};
        QCOMPARE(column(outputs, 0), outputNames);
        QCOMPARE(row(outputs, 1).mid(5),
                 band ? (QStringList{"-83.8248", "-70.1603"}) : (QStringList{"\u2014", "\u2014"}));
        if (inverting) {
            QCOMPARE(row(outputs, 3), (QStringList{"Vout(ΔR)", "V", "5.0000", "5.0050", "+0.10", "4.4701", "5.5587"}));
            QVERIFY(in<QLabel>(view, QStringLiteral("notes"))->text().contains(QStringLiteral("Rf/Rin = 64.9351")));
        }
        QCOMPARE(violations->isVisible(), inverting);
        if (inverting) {
            QCOMPARE(violations->text(),
                     QStringLiteral("Alimentazione: Vout (uscita dello stadio invertente) arriva a 5.5587 V con il "
                                    "sensore a Ro + ΔR, 0.5587 V oltre il limite di 5.0000 V."));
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
                                 : inverting ? QStringLiteral("da 4.4701 a 5.5587 V alla fine")
                                             : QStringLiteral("banda di tolleranza da -5.9853 a 6.0157 mV all'inizio "
                                                              "del campo, da -83.8248 a -70.1603 mV alla fine");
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
            << "Con questo margine non resta spazio tra le alimentazioni." << QList<double>{};
        QTest::newRow("decimal comma") << 0 << QStringList{"negativeRail=-15", "positiveRail=12,5"}
                                       << "Alimentazione positiva: scrivi un numero con il punto come separatore "
                                          "decimale (ad es. 1.23, 1E-5, 5E3)."
                                       << QList<double>{};
        QTest::newRow("max error zero") << 0 << QStringList{"maxError=0"}
                                        << "Errore massimo in uscita: scrivi una percentuale dello span oltre 0 e fino "
                                           "a 100."
                                        << QList<double>{};
        QTest::newRow("ponte common mode") << 2 << QStringList{"commonMode=x"}
                                           << "Tensione di modo comune: scrivi un numero con il punto come "
                                              "separatore decimale (ad es. 1.23, 1E-5, 5E3)."
                                           << QList<double>{};
        QTest::newRow("linearizzato full scale zero")
            << 3 << QStringList{"fullScale=0"}
            << "Fondo scala dello stadio invertente: scrivi una tensione da 0.001 a 1000 V, positiva o negativa."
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

    // Each choice has a physical range: a value outside it is refused with the range said and left out of the
    // design and of the equivalent command line; a value at either end is taken, exactly as typed. Either way
    // velandra-calc's parser takes that line back to the options the view computed with.
    void optionRanges_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("problem");     // empty: taken
        QTest::addColumn<QStringList>("leftOut"); // the boxes the problem leaves out
        const QString maxError = QStringLiteral("Errore massimo in uscita: scrivi una percentuale dello span oltre 0 "
                                                "e fino a 100.");
        const QString fullScale = QStringLiteral("Fondo scala dello stadio invertente: scrivi una tensione da 0.001 "
                                                 "a 1000 V, positiva o negativa.");
        const QString railRange = QStringLiteral("Alimentazione positiva: scrivi una tensione da -1000 a 1000 V.");
        const QStringList rails{"negativeRail", "positiveRail"};
        QTest::newRow("max error 150") << 0 << QStringList{"maxError=150"} << maxError << QStringList{"maxError"};
        QTest::newRow("max error near 0") << 0 << QStringList{"maxError=0.00001"} << "" << QStringList{};
        QTest::newRow("max error 100") << 0 << QStringList{"maxError=100"} << "" << QStringList{};
        QTest::newRow("rail beyond a kilovolt")
            << 0 << QStringList{"negativeRail=-15", "positiveRail=1E4"} << railRange << rails;
        QTest::newRow("rail beyond the doubles")
            << 0 << QStringList{"negativeRail=0", "positiveRail=1e400"} << railRange << rails;
        QTest::newRow("rails at a kilovolt")
            << 0 << QStringList{"negativeRail=-1000", "positiveRail=1000", "railMargin=999"} << "" << QStringList{};
        QTest::newRow("margin negative") << 1 << QStringList{"negativeRail=0", "positiveRail=5", "railMargin=-1"}
                                         << "Margine dalle alimentazioni: scrivi una tensione da 0 a 1000 V."
                                         << QStringList{"railMargin"};
        QTest::newRow("rails a hundred-thousandth apart")
            << 1 << QStringList{"negativeRail=0.00001", "positiveRail=0.00002"} << "" << QStringList{};
        QTest::newRow("common mode 1e300")
            << 2 << QStringList{"commonMode=1e300"} << "Tensione di modo comune: scrivi una tensione da -1000 a 1000 V."
            << QStringList{"commonMode"};
        QTest::newRow("common mode -1000") << 2 << QStringList{"commonMode=-1000"} << "" << QStringList{};
        QTest::newRow("full scale 1e300")
            << 3 << QStringList{"fullScale=1e300"} << fullScale << QStringList{"fullScale"};
        QTest::newRow("full scale 0.0004")
            << 3 << QStringList{"fullScale=0.0004"} << fullScale << QStringList{"fullScale"};
        QTest::newRow("full scale -1000") << 3 << QStringList{"fullScale=-1000"} << "" << QStringList{};
        QTest::newRow("full scale 0.001") << 3 << QStringList{"fullScale=0.001"} << "" << QStringList{};
    }
    void optionRanges()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, edits);
        QFETCH(QString, problem);
        QFETCH(QStringList, leftOut);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, edits));
        QCOMPARE(in<QLabel>(view, QStringLiteral("choiceProblems"))->text(), problem);
        QVERIFY(in<QTableWidget>(view, QStringLiteral("parts"))->isVisible());
        const cli::Parsed parsed = parseCommandLine(view);
        QVERIFY2(parsed.request, parsed.error.explanation.c_str());
        for (const QString& edit : edits) {
            const std::optional<double> option = requested(*parsed.request, edit.section(u'=', 0, 0));
            const std::optional<double> typed = edit.section(u'=', 1).toDouble();
            if (leftOut.contains(edit.section(u'=', 0, 0)))
                QVERIFY2(option != typed, qPrintable(edit));
            else
                QCOMPARE(option, typed);
        }
    }

    // Each option's range ends, and the nearest doubles inside and outside them, typed into the view's box:
    // the view and velandra-calc take or refuse the value alike, with the same words, and the view's
    // equivalent command line hands velandra-calc the very value typed.
    void rangeEndsAgreeWithTheCommandLine()
    {
        const auto& tables = ui::calculatorWindowTables();
        for (const options::Option& option : options::optionTable()) {
            const bool box = option.kind == options::ValueKind::Number || option.kind == options::ValueKind::Rails;
            if (option.label.empty() || !option.offered.empty() || !box)
                continue;
            const auto slot = std::ranges::find_if(
                tables, [&](const ui::WindowTable* table) { return options::appliesTo(option, *table->calculator); });
            QVERIFY(slot != tables.end());
            OpenWindow window(static_cast<int>(slot - tables.begin()));
            QVERIFY(window.ready());
            ui::RealPartsView* view = window.open();
            const options::Range& range = option.range;
            for (const double end : {range.min, range.max})
                for (const double near : {std::nextafter(end, -HUGE_VAL), end, std::nextafter(end, HUGE_VAL)})
                    for (const double value : range.magnitude ? std::vector{near, -near} : std::vector{near}) {
                        const TypedValue typed = typedValue(option, *(*slot)->calculator, value, end == range.min);
                        const QString problem = disagreement(view, option, typed, value);
                        QVERIFY2(problem.isEmpty(), qPrintable(typed.edits.join(u' ') + u'\n' + problem));
                    }
        }
    }

    // A supply violation is red wherever it shows: on its row of the outputs table, with its sentence as the
    // row's tooltip, and in the list under the tables. The sentence quotes its output as that row does,
    // figure and unit.
    void violationsShowOnTheirRows_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("corrente at Imax above the positive rail")
            << 0 << QStringList{"negativeRail=0", "positiveRail=4.5"} << "Vo(Imax)"
            << "arriva a 4.8013 V con I = Imax";
        QTest::newRow("tensione at Vmin below the negative rail")
            << 1 << QStringList{"negativeRail=1.1", "positiveRail=12"} << "Vo(Vmin)"
            << "scende a 0.9856 V con V = Vmin";
        QTest::newRow("ponte at Vdmax above the positive rail")
            << 2 << QStringList{"negativeRail=-12", "positiveRail=5"} << "Vo(Vdmax)"
            << "arriva a 5.1847 V con Vd = Vdmax";
        QTest::newRow("ponte at Vd = 0 below the negative rail")
            << 2 << QStringList{"negativeRail=0.5", "positiveRail=12"} << "Vo(Vd=0)"
            << "scende a -0.0505 V con Vd = 0";
        QTest::newRow("ponte's input amplifier, a row of its own")
            << 2 << QStringList{"commonMode=4.5", "negativeRail=-12", "positiveRail=6"} << "V1(Vdmax)"
            << "arriva a 7.0410 V con Vd = Vdmax";
        QTest::newRow("linearizzato Vo in millivolts")
            << 3 << QStringList{"negativeRail=0", "positiveRail=5"} << "Vo(ΔR)"
            << "scende a -83.8248 mV con il sensore a Ro + ΔR";
        QTest::newRow("linearizzato Vout above the positive rail")
            << 3 << QStringList{"fullScale=5", "negativeRail=-5", "positiveRail=5"} << "Vout(ΔR)"
            << "arriva a 5.5587 V con il sensore a Ro + ΔR";
    }
    void violationsShowOnTheirRows()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, edits);
        QFETCH(QString, output);
        QFETCH(QString, quoted);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, edits));
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        const int r = outputRow(view, output);
        QVERIFY2(r >= 0, qPrintable(column(outputs, 0).join(u',')));
        QVERIFY(rowColoured(outputs, r, kViolation));
        const QString sentence = outputs->item(r, 0)->toolTip();
        QVERIFY2(sentence.startsWith(QStringLiteral("Alimentazione: ")) && sentence.contains(quoted),
                 qPrintable(sentence));
        auto* violations = in<QLabel>(view, QStringLiteral("violations"));
        QVERIFY(violations->isVisible());
        QVERIFY(violations->text().split(u'\n').contains(sentence));
        QCOMPARE(violations->palette().color(QPalette::WindowText), kViolation);
        // The figure quoted is the row's band end, in the row's unit.
        const QStringList figure = quoted.section(u' ', 2, 3).split(u' ');
        QCOMPARE(outputs->item(r, 1)->text(), figure[1]);
        QVERIFY(row(outputs, r).mid(5).contains(figure[0]));
        // Red only where a sentence stands: every row in red carries one of them, and every sentence has a row.
        const QStringList sentences = violations->text().split(u'\n');
        QStringList tips;
        for (int other = 0; other < outputs->rowCount(); ++other) {
            const QString tip = outputs->item(other, 0)->toolTip();
            QCOMPARE(rowColoured(outputs, other, kViolation), sentences.contains(tip));
            tips << tip;
        }
        for (const QString& line : sentences)
            QVERIFY2(tips.contains(line), qPrintable(line));
    }

    // What an output is, the view reads from the report's fields, never from its name: the same report with
    // every signal, end of range and output renamed (a current called Vo among them) shows the same figures,
    // the same rows in red, and the bridge's output quoted in millivolts, under the new names.
    void outputsKnownByTheirFieldsNotTheirNames()
    {
        OpenWindow window(3);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        standard::RealPartsOptions options = defaultOptions();
        options.supply = standard::Supply{0, 5, 0};
        options.fullScale = 5;
        const CoreReport core = coreReport(window.form().calculator(), window.form().boxTexts(), options);
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        auto* violations = in<QLabel>(view, QStringLiteral("violations"));
        struct Shown {
            QList<QStringList> rows;
            QList<bool> red;
            QString violations;
        };
        const auto shown = [&](const standard::RealPartsReport& report) {
            view->showReport(report);
            Shown now;
            for (int r = 0; r < outputs->rowCount(); ++r) {
                now.rows << row(outputs, r);
                now.red << rowColoured(outputs, r, kViolation);
            }
            now.violations = violations->text();
            return now;
        };
        const Shown before = shown(core.report);
        // The last row: Vout's band at the sensor's Ro end dips below the negative rail, a row of its own.
        QCOMPARE(before.red, (QList<bool>{false, true, false, true, true}));
        QVERIFY2(before.violations.contains(QStringLiteral("scende a -83.8248 mV")), qPrintable(before.violations));

        const std::map<std::string, std::string> renamed{
            {"Vo", "Y"}, {"Vout", "Z"}, {"I", "Vo"}, {"DR", "fine"}, {"Ro", "inizio"}};
        const auto rename = [&](std::string& name) {
            if (const auto found = renamed.find(name); found != renamed.end())
                name = found->second;
        };
        standard::RealPartsReport report = core.report;
        for (standard::Design* design : {&report.design, &report.inverting->design})
            for (standard::Output& output : design->outputs) {
                rename(output.signal);
                rename(output.point);
                output.name = output.signal + "@" + output.point;
            }
        for (standard::SupplyViolation& violation : report.supply->violations) {
            rename(violation.node);
            rename(violation.at);
        }
        rename(report.transfer.output);
        rename(report.exactStage->sensor.minPoint);
        rename(report.exactStage->sensor.maxPoint);
        const Shown after = shown(report);

        QList<QStringList> expected = before.rows;
        const QStringList names{"Y(ΔR=0)", "Y@fine", "Vo@", "Z@fine", "Z(inizio)"};
        QCOMPARE(expected.size(), names.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            expected[r][0] = names[r];
        QCOMPARE(after.rows, expected);
        QCOMPARE(after.red, before.red);
        QCOMPARE(after.violations,
                 QString(before.violations)
                     .replace(QStringLiteral("Alimentazione: Vout "), QStringLiteral("Alimentazione: Z "))
                     .replace(QStringLiteral("Alimentazione: Vo "), QStringLiteral("Alimentazione: Y ")));
    }

    // An output that misses its wanted value by more than its band explains is marked and explained on its
    // row and in the notes, pointing to the choice that mends it; an output inside its band is not.
    void missesAreExplained_data()
    {
        QTest::addColumn<QString>("maxError");
        QTest::addColumn<QString>("advice"); // empty: no miss
        QTest::newRow("single parts") << ""
                                      << "scrivi un limite in \"Errore massimo in uscita\"";
        QTest::newRow("a limit the single parts meet") << "20"
                                                       << "abbassa \"Errore massimo in uscita\" (ora 20 %)";
        QTest::newRow("pairs within 1 %") << "1"
                                          << "";
    }
    void missesAreExplained()
    {
        QFETCH(QString, maxError);
        QFETCH(QString, advice);
        OpenWindow window(0);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, {QStringLiteral("maxError=") + maxError}));
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        auto* notes = in<QLabel>(view, QStringLiteral("notes"));
        const int imin = outputRow(view, QStringLiteral("Vo(Imin)")),
                  imax = outputRow(view, QStringLiteral("Vo(Imax)"));
        QVERIFY(!rowColoured(outputs, imax, kMiss) && outputs->item(imax, 0)->toolTip().isEmpty());
        if (advice.isEmpty()) {
            QVERIFY(!rowColoured(outputs, imin, kMiss));
            QVERIFY2(!notes->text().contains(QStringLiteral("si scosta")), qPrintable(notes->text()));
            return;
        }
        QVERIFY(rowColoured(outputs, imin, kMiss));
        const QString hint = outputs->item(imin, 4)->toolTip();
        QVERIFY2(hint.startsWith(QStringLiteral("Vo(Imin) si scosta dal valore voluto di -11.61 % dello span, più di "
                                                "quanto spieghi la sua banda di tolleranza: ")) &&
                     hint.contains(advice),
                 qPrintable(hint));
        QVERIFY(notes->isVisible());
        QVERIFY(notes->text().split(u'\n').contains(hint));
    }

    // Supply, notes, the refusal and the status line carry their text to a screen reader, each under the
    // name that says what it is. (That a new status is announced, the AT-SPI check hears from the program.)
    void messagesReachAScreenReader()
    {
        OpenWindow window(3);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, {"fullScale=5", "negativeRail=-5", "positiveRail=5"}));
        auto readBy = [](QLabel* label, const QString& name) {
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
            return reader && reader->text(QAccessible::Name) == name && !label->text().isEmpty() &&
                   reader->text(QAccessible::Description) == label->text();
        };
        QVERIFY(readBy(in<QLabel>(view, QStringLiteral("violations")), QStringLiteral("Alimentazione superata")));
        QVERIFY(readBy(in<QLabel>(view, QStringLiteral("notes")), QStringLiteral("Note")));

        auto* status = in<QLabel>(view, QStringLiteral("status"));
        const QString nowhere = QStringLiteral("/nonexistent/folder/stadio.cir");
        QVERIFY(!view->saveNetlist(nowhere));
        QVERIFY(readBy(status, QStringLiteral("Esito")));
        QVERIFY(status->accessibleDescription().startsWith(QStringLiteral("Netlist non salvata in ")));

        QVERIFY(setChoices(view, {"fullScale=x"}));
        QVERIFY(readBy(in<QLabel>(view, QStringLiteral("choiceProblems")), QStringLiteral("Scelte non valide")));
        window.type(QStringLiteral("Text3"), QStringLiteral("5"));
        QVERIFY(readBy(in<QLabel>(view, QStringLiteral("refusal")), QStringLiteral("Messaggio")));
    }

    // One name for each thing, in every text the view shows: ΔR, never the command line's DR; the error "% dello
    // span", never "% del campo"; resistances with the prefix that suits them, never thousands of kohm.
    void oneNameForEachThing()
    {
        OpenWindow window(3);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, {"fullScale=5", "negativeRail=0", "positiveRail=5", "maxError=0.05"}));
        const QStringList texts = shownTexts(view);
        QVERIFY(texts.join(u'\n').contains(QStringLiteral("ΔR")));
        for (const QString& text : texts) {
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\bDR\\b"))), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("% del campo")), qPrintable(text));
        }
        QVERIFY(in<QLineEdit>(view, QStringLiteral("maxError"))->toolTip().contains(QStringLiteral("% dello span")));
        QVERIFY(in<QLineEdit>(view, QStringLiteral("commandLine"))->text().contains(QStringLiteral(" DR=385 ")));
    }

    // Every choice stands right of its own label, on the same line, as the form reads.
    void everyChoiceRightOfItsLabel_data()
    {
        QTest::addColumn<int>("slot");
        for (int slot = 0; slot < 4; ++slot)
            QTest::addRow("%s", qPrintable(calculatorCases()[static_cast<std::size_t>(slot)].name)) << slot;
    }
    void everyChoiceRightOfItsLabel()
    {
        QFETCH(int, slot);
        OpenWindow window(slot);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        auto* choices = in<QWidget>(view, QStringLiteral("choices"));
        int checked = 0;
        for (QLabel* label : choices->findChildren<QLabel*>()) {
            QWidget* choice = label->buddy();
            if (!choice)
                continue;
            const QRect named = label->geometry(), placed = choice->geometry();
            QVERIFY2(placed.left() > named.right() && placed.top() < named.bottom() && placed.bottom() > named.top(),
                     qPrintable(QStringLiteral("%1 at %2,%3, its label at %4,%5")
                                    .arg(choice->objectName())
                                    .arg(placed.left())
                                    .arg(placed.top())
                                    .arg(named.left())
                                    .arg(named.top())));
            ++checked;
        }
        QCOMPARE(checked, slot == 2 || slot == 3 ? 7 : 6);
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
                               << "Vo(ΔR)";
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

    // A netlist that cannot be written says why on the status line, in red and not in a box, and leaves
    // the old file byte for byte and no other file beside it: the file-size limit reached while writing
    // (as on a full disk, the write fails half way), a folder the user may not write in, no folder at all.
    void netlistNotWritten_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("write cut short") << "size limit"
                                         << "file troppo grande";
        QTest::newRow("folder not writable") << "read-only folder"
                                             << "permesso negato";
        QTest::newRow("no folder") << "missing folder"
                                   << "la cartella non esiste";
    }
    void netlistNotWritten()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = failure == u"missing folder" ? folder.filePath(QStringLiteral("nessuna/stadio.cir"))
                                                          : folder.filePath("stadio.cir");
        const QByteArray before = "* la netlist di prima\n";
        if (failure != u"missing folder") {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
        }
        OpenWindow window(0);
        ui::RealPartsView* view = window.open();
        bool saved = true;
        if (failure == u"size limit") {
            const FileSizeLimit limit(16);
            saved = view->saveNetlist(path);
        } else if (failure == u"read-only folder") {
            const ReadOnlyFolder readOnly(folder.path());
            saved = view->saveNetlist(path);
        } else {
            saved = view->saveNetlist(path);
        }
        QVERIFY(!saved);
        auto* status = in<QLabel>(view, QStringLiteral("status"));
        QCOMPARE(status->text(), QStringLiteral("Netlist non salvata in %1: %2").arg(path, reason));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(190, 0, 0));
        if (failure == u"missing folder") {
            QVERIFY(!QFile::exists(path));
            return;
        }
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stadio.cir"});
        // Written once the cause is gone, over the same file.
        QVERIFY(view->saveNetlist(path));
        QCOMPARE(status->text(), QStringLiteral("Netlist salvata in ") + path);
        QVERIFY(old.seek(0));
        QVERIFY(old.readAll().startsWith("* "));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stadio.cir"});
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

    // "Copia": the whole report as tab-separated lines, from the calculator's boxes to the command line.
    void copyPutsTheReportOnTheClipboard()
    {
        OpenWindow window(0);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(setChoices(view, {"negativeRail=0", "positiveRail=4.5"}));
        QApplication::clipboard()->clear();
        QTest::mouseClick(in<QPushButton>(view, QStringLiteral("copy")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Componenti reali \u2014 Sensore di corrente\n"
                                "\n"
                                "Dati\n"
                                "Calcolatore\tcorrente\n"
                                "Imin [mA]\t0.293\n"
                                "Imax [mA]\t0.333\n"
                                "Vo max [V]\t4.63\n"
                                "Vo min [V]\t1.6\n"
                                "Vref [V]\t5\n"
                                "\n"
                                "Scelte\n"
                                "Serie\tE24\n"
                                "Tolleranza [%]\t1\n"
                                "Errore massimo in uscita [%]\t\n"
                                "Alimentazione negativa [V]\t0\n"
                                "Alimentazione positiva [V]\t4.5\n"
                                "Margine dalle alimentazioni [V]\t\n"
                                "\n"
                                "Resistenze\n"
                                "Resistenza\tValore esatto\tValore di serie\tUnità\tScostamento [%]\n"
                                "R\t75.7500\t82\tkohm\t+8.25\n"
                                "R1\t18.3906\t18\tkohm\t-2.12\n"
                                "\n"
                                "Uscite\n"
                                "Uscita\tUnità\tVoluta\tCon i valori di serie\tErrore [% dello span]\tBanda min\t"
                                "Banda max\n"
                                "Vo(Imin)\tV\t1.6000\t1.2482\t-11.61\t1.0080\t1.4885\n"
                                "Vo(Imax)\tV\t4.6300\t4.5282\t-3.36\t4.2552\t4.8013\n"
                                "\n"
                                "Alimentazione superata\n"
                                "Alimentazione: Vo (uscita dello stadio) arriva a 4.8013 V con I = Imax, "
                                "0.3013 V oltre il limite di 4.5000 V.\n"
                                "\n"
                                "Note\n"
                                "Vo(Imin) si scosta dal valore voluto di -11.61 % dello span, più di quanto spieghi "
                                "la sua banda di tolleranza: scrivi un limite in \"Errore massimo in uscita\" e le "
                                "resistenze diventano coppie di valori di serie più vicine al voluto.\n"
                                "\n"
                                "Riga di comando equivalente\tvelandra-calc corrente Imin=0.293 Imax=0.333 Vomax=4.63 "
                                "Vomin=1.6 Vref=5 --serie E24 --tolleranza 1 --alimentazione 0,4.5\n"));
        QCOMPARE(in<QLabel>(view, QStringLiteral("status"))->text(), QStringLiteral("Resoconto copiato negli appunti"));
    }

    // Ctrl+C in a table copies the selected block, or the whole table with its header when nothing is
    // selected, as tab-separated lines.
    void ctrlCCopiesATable_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("copied");
        QTest::newRow("nothing selected") << -1 << -1 << -1 << -1
                                          << "Uscita\tUnità\tVoluta\tCon i valori di serie\tErrore [% dello span]\t"
                                             "Banda min\tBanda max\n"
                                             "Vo(Imin)\tV\t1.6000\t1.2482\t-11.61\t1.0080\t1.4885\n"
                                             "Vo(Imax)\tV\t4.6300\t4.5282\t-3.36\t4.2552\t4.8013\n";
        QTest::newRow("one row") << 1 << 0 << 1 << 6 << "Vo(Imax)\tV\t4.6300\t4.5282\t-3.36\t4.2552\t4.8013\n";
        QTest::newRow("the bands") << 0 << 5 << 1 << 6 << "Banda min\tBanda max\n1.0080\t1.4885\n4.2552\t4.8013\n";
    }
    void ctrlCCopiesATable()
    {
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(int, bottom);
        QFETCH(int, right);
        QFETCH(QString, copied);
        OpenWindow window(0);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(QTest::qWaitForWindowActive(view));
        auto* outputs = in<QTableWidget>(view, QStringLiteral("outputs"));
        outputs->setFocus();
        outputs->clearSelection();
        if (top >= 0)
            outputs->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
        QApplication::clipboard()->clear();
        QTest::keyClick(outputs, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), copied);
        QCOMPARE(in<QLabel>(view, QStringLiteral("status"))->text(),
                 QStringLiteral("Tabella Uscite copiata negli appunti"));
    }

    // Escape closes the view, wherever the focus is in it.
    // The voltage stage needs its reference E built as well as its resistors: the view says so and at what value.
    void referenceVoltageShown()
    {
        OpenWindow window(1);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(view);
        const QString notes = in<QLabel>(view, QStringLiteral("notes"))->text();
        QVERIFY2(notes.contains(QStringLiteral("E = 0.2544 V: tensione di riferimento da fornire")), qPrintable(notes));
    }

    void escapeCloses()
    {
        OpenWindow window(1);
        QVERIFY(window.ready());
        QPointer<ui::RealPartsView> view = window.open();
        QVERIFY(QTest::qWaitForWindowActive(view));
        in<QLineEdit>(view, QStringLiteral("maxError"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!view);
        QVERIFY(window.form().isVisible());
    }

    // Opens inside the screen's available area, whatever the screen and the scale (the suite runs on an
    // 800 x 600 screen, and again at scale 2 on a 1600 x 1200 one), shrinks to at most 800 x 560, and at
    // its smallest still shows a usable plot, tables that scroll, the actions and the command line.
    void opensWithinTheScreen_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("edits");
        for (int slot = 0; slot < 4; ++slot)
            QTest::addRow("%s", qPrintable(calculatorCases()[static_cast<std::size_t>(slot)].name))
                << slot << QStringList{};
        QTest::newRow("Form5 with the inverting stage and a supply")
            << 3 << QStringList{"fullScale=5", "negativeRail=-5", "positiveRail=5"};
    }
    void opensWithinTheScreen()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, edits);
        if (!edits.isEmpty())
            QVERIFY(setChoices(OpenWindow(slot).open(), edits)); // kept for the view opened below
        OpenWindow window(slot, true);
        QVERIFY(window.ready());
        ui::RealPartsView* view = window.open();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QRect area = view->screen()->availableGeometry();
        QVERIFY2(area.contains(view->frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4 outside %5x%6")
                                                                      .arg(view->frameGeometry().width())
                                                                      .arg(view->frameGeometry().height())
                                                                      .arg(view->frameGeometry().x())
                                                                      .arg(view->frameGeometry().y())
                                                                      .arg(area.width())
                                                                      .arg(area.height())));
        const QSize smallest = view->minimumSizeHint().expandedTo(view->minimumSize());
        QVERIFY2(smallest.width() <= 800 && smallest.height() <= 560,
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));

        view->resize(smallest);
        QTRY_COMPARE(view->size(), smallest);
        auto* chart = in<QWidget>(view, QStringLiteral("transferChart"));
        QVERIFY2(chart->width() >= 280 && chart->height() >= 200,
                 qPrintable(QStringLiteral("plot %1x%2").arg(chart->width()).arg(chart->height())));
        auto* scroll = in<QScrollArea>(view, QStringLiteral("designScroll"));
        QVERIFY(scroll->viewport()->width() >= 200 && scroll->viewport()->height() >= 150);
        for (const QString name : {"saveNetlist", "saveChart", "copy", "commandLine"}) {
            QWidget* widget = in<QWidget>(view, name);
            QVERIFY2(
                view->rect().contains(widget->geometry().translated(widget->parentWidget()->mapTo(view, QPoint()))),
                qPrintable(name));
        }
        for (auto* table : view->findChildren<QTableWidget*>()) {
            QVERIFY(!table->accessibleName().isEmpty());
            // Every row shows; a table cut at the side scrolls sideways.
            QVERIFY(table->height() >= table->horizontalHeader()->height() + table->verticalHeader()->length());
        }
    }
};

QTEST_MAIN(RealPartsTest)
#include "real_parts_test.moc"

// The five windows as laid out from their tables: every element present with its name, kind and
// rectangle (twips / 15 = pixels), controls above the labels they overlap, the arrow markers as painted,
// labels naming the boxes beside them,
// every caption fitting its rectangle in the font it is actually drawn with, and a wrapped label's lines
// one line spacing apart.

#include "ui/calculator_form.h"
#include "ui/diagram_box.h"
#include "ui/form_label.h"
#include "ui/main_window.h"
#include "ui/window_tables.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QFontInfo>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include <map>
#include <memory>

using namespace velandra;
using namespace velandra::test;
using ui::ElementKind;

namespace {

// The main window, then each calculator's.
const std::vector<const ui::WindowTable*>& allTables()
{
    static const std::vector<const ui::WindowTable*> tables = [] {
        std::vector<const ui::WindowTable*> all{&ui::mainWindowTable()};
        const auto& calculators = ui::calculatorWindowTables();
        all.insert(all.end(), calculators.begin(), calculators.end());
        return all;
    }();
    return tables;
}

bool isLabelKind(ElementKind kind)
{
    return kind == ElementKind::HeadingLabel || kind == ElementKind::FieldLabel || kind == ElementKind::UnitLabel ||
           kind == ElementKind::NoteLabel || kind == ElementKind::TitleLabel || kind == ElementKind::ResultBox;
}

QRect pixels(int left, int top, int width, int height)
{
    return {left / ui::kTwipsPerPixel, top / ui::kTwipsPerPixel, width / ui::kTwipsPerPixel,
            height / ui::kTwipsPerPixel};
}

QRect pixels(const ui::ElementRow& row)
{
    return pixels(row.left, row.top, row.width, row.height);
}

bool wholePixels(const ui::ElementRow& row)
{
    return row.left % 15 == 0 && row.top % 15 == 0 && row.width % 15 == 0 && row.height % 15 == 0;
}

bool hasKindClass(const QWidget* widget, ElementKind kind)
{
    switch (kind) {
    case ElementKind::InputBox: return qobject_cast<const QLineEdit*>(widget);
    case ElementKind::CalculateButton: return qobject_cast<const QPushButton*>(widget);
    case ElementKind::OptionButton: return qobject_cast<const QRadioButton*>(widget);
    case ElementKind::DiagramBox: return dynamic_cast<const ui::DiagramBox*>(widget);
    default: return qobject_cast<const QLabel*>(widget);
    }
}

void addWindowRows()
{
    QTest::addColumn<int>("window");
    for (std::size_t i = 0; i < allTables().size(); ++i)
        QTest::newRow(allTables()[i]->name.data()) << static_cast<int>(i);
}

// The labels starting on the same row left of `box` and right of any other box, read left to right
// (a label may reach under its box).
QString captionLeftOf(QWidget& form, const QRect& box)
{
    std::map<int, QString> captions;
    int fence = 0; // right edge of the nearest other box on the row
    for (QWidget* child : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect r = child->geometry();
        const bool sameRow = r.top() < box.bottom() && r.bottom() > box.top();
        if (!sameRow || r.right() >= box.left())
            continue;
        if (qobject_cast<QLineEdit*>(child))
            fence = std::max(fence, r.right());
    }
    for (QLabel* label : form.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect r = label->geometry();
        const bool sameRow = r.top() < box.bottom() && r.bottom() > box.top();
        if (sameRow && r.left() > fence && r.left() < box.left() && !label->text().startsWith(u' ') &&
            !label->text().startsWith(u'['))
            captions[r.left()] = label->text();
    }
    QString caption;
    for (const auto& [left, text] : captions)
        caption += text;
    return caption.trimmed();
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<QWidget>> windows_;

    QWidget& window(int index)
    {
        return *windows_.at(toQString(allTables().at(static_cast<std::size_t>(index))->name));
    }

private slots:
    void initTestCase()
    {
        prepareApplication();
        windows_[QStringLiteral("Form1")] = std::make_unique<ui::MainWindow>(ui::calculatorWindowTables());
        for (const ui::WindowTable* table : ui::calculatorWindowTables())
            windows_[toQString(table->name)] = std::make_unique<ui::CalculatorForm>(*table);
    }
    void cleanupTestCase() { windows_.clear(); }

    // Each table row is one child widget of its kind, named and placed as the row says; nothing else.
    void elements_data() { addWindowRows(); }
    void elements()
    {
        QFETCH(int, window);
        const ui::WindowTable& table = *allTables()[static_cast<std::size_t>(window)];
        QWidget& form = this->window(window);
        QCOMPARE(form.objectName(), toQString(table.name));
        QCOMPARE(form.windowTitle(), toQString(table.caption));
        QCOMPARE(form.size(), pixels(0, 0, table.clientWidth, table.clientHeight).size());

        for (const ui::ElementRow& row : table.elements) {
            const QString name = toQString(row.name);
            auto* widget = form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(widget, qPrintable(name + " missing"));
            QVERIFY2(hasKindClass(widget, row.kind), qPrintable(name + " is a " + widget->metaObject()->className()));
            QVERIFY2(wholePixels(row), qPrintable(name + " does not lie on whole pixels"));
            QCOMPARE(widget->geometry(), pixels(row));
            if (isLabelKind(row.kind)) {
                QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
                QCOMPARE(static_cast<QLabel*>(widget)->text(), toQString(row.text));
            }
            if (row.kind == ElementKind::DiagramBox)
                QVERIFY2(!dynamic_cast<ui::DiagramBox*>(widget)->image().isNull(),
                         qPrintable(toQString(row.text) + " not loaded"));
        }
        QCOMPARE(form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(),
                 static_cast<qsizetype>(table.elements.size()));
    }

    // Where a label and a control overlap, the control lies above: stacked later, and found by childAt.
    void controlsAboveLabels_data() { addWindowRows(); }
    void controlsAboveLabels()
    {
        QFETCH(int, window);
        const ui::WindowTable& table = *allTables()[static_cast<std::size_t>(window)];
        QWidget& form = this->window(window);
        const QObjectList stack = form.children();
        for (const ui::ElementRow& label : table.elements) {
            if (!isLabelKind(label.kind))
                continue;
            for (const ui::ElementRow& control : table.elements) {
                const QRect overlap = pixels(label).intersected(pixels(control));
                if (isLabelKind(control.kind) || overlap.isEmpty())
                    continue;
                auto* below = form.findChild<QWidget*>(toQString(label.name), Qt::FindDirectChildrenOnly);
                auto* above = form.findChild<QWidget*>(toQString(control.name), Qt::FindDirectChildrenOnly);
                const QString pair = toQString(control.name) + " over " + toQString(label.name);
                QVERIFY2(stack.indexOf(below) < stack.indexOf(above), qPrintable(pair + ": stacked below"));
                QVERIFY2(form.childAt(overlap.center()) == above, qPrintable(pair + ": not hit first"));
            }
        }
    }

    // Arrow markers, as painted: a right-pointing arrow at each tip, in the window's text colour,
    // and nothing dark just above a shaft.
    void arrowMarkers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QList<QPoint>>("tips");
        QTest::newRow("Form1") << QStringLiteral("Form1") << QList<QPoint>{};
        QTest::newRow("Form2") << QStringLiteral("Form2") << QList<QPoint>{{896, 72}, {896, 104}};
        QTest::newRow("Form3") << QStringLiteral("Form3") << QList<QPoint>{{808, 72}, {808, 104}};
        QTest::newRow("Form4") << QStringLiteral("Form4") << QList<QPoint>{{288, 328}, {288, 360}};
        QTest::newRow("Form5") << QStringLiteral("Form5") << QList<QPoint>{};
    }
    void arrowMarkers()
    {
        QFETCH(QString, window);
        QFETCH(QList<QPoint>, tips);
        QWidget& form = *windows_.at(window);
        const QImage image = form.grab().toImage();
        const auto dark = [&](QPoint p) { return qGray(image.pixel(p)) < 100; };
        const auto darkNear = [&](QPoint p) { // a 2-px pen may fall either side of the exact point
            return dark(p) || dark(p + QPoint(0, -1)) || dark(p + QPoint(0, 1)) || dark(p + QPoint(-1, 0));
        };
        for (const QPoint tip : tips) {
            const QString at = QStringLiteral(" of the arrow at %1,%2").arg(tip.x()).arg(tip.y());
            QVERIFY2(darkNear(tip - QPoint(16, 0)), qPrintable("shaft" + at));
            QVERIFY2(darkNear(tip - QPoint(28, 0)), qPrintable("shaft tail" + at));
            QVERIFY2(darkNear(tip - QPoint(4, 4)), qPrintable("upper barb" + at));
            QVERIFY2(darkNear(tip - QPoint(4, -4)), qPrintable("lower barb" + at));
            QVERIFY2(!dark(tip - QPoint(16, 6)), qPrintable("dark above the shaft" + at));
        }
        int darkPixels = 0; // windows without arrows paint none on their bare surface
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!form.childAt(x, y) && dark(QPoint(x, y)))
                    ++darkPixels;
        if (tips.isEmpty())
            QCOMPARE(darkPixels, 0);
        else
            QVERIFY(darkPixels > 0);
    }

    // The label a user reads left of each input box names the field the calculator reads from that box,
    // and each result box sits beside its result's label, whatever the table binds them to.
    void labelsNameTheirBoxes_data()
    {
        QTest::addColumn<int>("window");
        for (std::size_t i = 1; i < allTables().size(); ++i)
            QTest::newRow(allTables()[i]->name.data()) << static_cast<int>(i);
    }
    void labelsNameTheirBoxes()
    {
        QFETCH(int, window);
        auto& form = static_cast<ui::CalculatorForm&>(this->window(window));
        const CalculatorDefinition& calculator = form.calculator();
        const QList<QLineEdit*> boxes = form.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(boxes.size(), static_cast<qsizetype>(calculator.fields.size()));
        for (std::size_t field = 0; field < calculator.fields.size(); ++field) {
            // Mark one field's box through the form's own reading, then find it on screen.
            QLineEdit* box = nullptr;
            for (QLineEdit* candidate : boxes) {
                const QString saved = candidate->text();
                candidate->setText(QStringLiteral("marker"));
                const bool isField = form.boxTexts()[field] == "marker";
                candidate->setText(saved);
                if (isField)
                    box = candidate;
            }
            QVERIFY2(box, "no box feeds a field");
            const QString caption = captionLeftOf(form, box->geometry());
            const QString label = toQString(calculator.fields[field].label);
            QVERIFY2(caption.startsWith(label), qPrintable(box->objectName() + " feeds " + label +
                                                           " but the label beside it reads \"" + caption + "\""));
        }
        // Result boxes: the box described as a result stands right of the label naming it.
        for (const ResultDefinition& result : calculator.results) {
            QLabel* found = nullptr;
            for (QLabel* candidate : form.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (candidate->accessibleDescription().section(QStringLiteral(" ["), 0, 0) ==
                    toQString(result.quantity))
                    found = candidate;
            QVERIFY(found);
            QCOMPARE(captionLeftOf(form, found->geometry()), toQString(result.quantity));
        }
    }

    // A window's elements are read as a window by screen readers, not as an anonymous panel.
    void windowsHaveTheWindowRole()
    {
        for (const auto& [name, window] : windows_) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.get());
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Window);
        }
    }

    // A table that lacks a box its calculator needs stops with a message naming it, not a crash.
    void tableWithoutABoxFailsClearly()
    {
        ui::WindowTable broken = *ui::calculatorWindowTables()[0];
        std::erase_if(broken.elements, [](const ui::ElementRow& row) { return row.name == "Text5"; });
        try {
            ui::CalculatorForm form(broken);
            QFAIL("a window was built without its Vo min box");
        } catch (const std::logic_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Form2: no box shows Vomin"));
        }
    }

    // Every caption fits its rectangle in the widget's own font: labels word-wrapped within
    // width and height; buttons and options, which never wrap, on one line with their margins
    // and indicator. Measured with the Liberation Sans the program asks for.
    void captionsFit_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("element");
        for (std::size_t i = 0; i < allTables().size(); ++i)
            for (const ui::ElementRow& row : allTables()[i]->elements)
                if (!row.text.empty() && row.kind != ElementKind::InputBox && row.kind != ElementKind::DiagramBox &&
                    row.kind != ElementKind::ResultBox)
                    QTest::addRow("%s %s", allTables()[i]->name.data(), row.name.data())
                        << static_cast<int>(i) << toQString(row.name);
    }
    void captionsFit()
    {
        QFETCH(int, window);
        QFETCH(QString, element);
        QWidget* widget = this->window(window).findChild<QWidget*>(element, Qt::FindDirectChildrenOnly);
        QVERIFY(widget);
        const QFont font = widget->font();
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
        QVERIFY2(QList<int>({11, 16, 18}).contains(info.pixelSize()), qPrintable(QString::number(info.pixelSize())));

        const QRect room = widget->geometry();
        QSize needed;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            const QFontMetrics metrics(font);
            int widest = 0;
            for (const QString& line : ui::wrapAtBlanks(text, metrics, room.width()))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            needed = QSize(widest, ui::wrappedHeight(text, metrics, room.width()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            needed = button->sizeHint();
        }
        const QRect ink = QFontMetrics(font).tightBoundingRect(text);
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("\"%1\" at %2 px%3 needs %4x%5 (ink %6x%7), has %8x%9")
                                .arg(text)
                                .arg(info.pixelSize())
                                .arg(info.bold() ? " bold" : "")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    // A label broken over several lines sets each line one line spacing (the font's height and its leading)
    // below the one before, the first with its baseline at the font's ascent: read from where each line's
    // ink starts, in the windows' own label font and in one whose leading is not zero, where height and
    // line spacing differ.
    void labelLinesAdvanceByLineSpacing_data()
    {
        QTest::addColumn<QFont>("font");
        const auto* label = window(1).findChild<ui::FormLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(label);
        QTest::newRow("window label font") << label->font();
        QFont serif(QStringLiteral("Liberation Serif"));
        serif.setPixelSize(40);
        QTest::newRow("Liberation Serif, leading") << serif;
    }
    void labelLinesAdvanceByLineSpacing()
    {
        QFETCH(QFont, font);
        const QFontMetrics metrics(font);
        if (QTest::currentDataTag() != QByteArray("window label font"))
            QVERIFY2(metrics.leading() != 0, qPrintable(QFontInfo(font).family() + " has no leading here"));
        const QString word = QStringLiteral("HHHH");
        ui::FormLabel label(QStringList(3, word).join(u' '));
        label.setFont(font);
        label.resize(metrics.horizontalAdvance(word) + 2, 4 * metrics.lineSpacing());
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image);

        QList<int> tops; // first row of each run of rows with ink
        bool inked = false;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 128;
            if (ink && !inked)
                tops << y;
            inked = ink;
        }
        QCOMPARE(tops.size(), qsizetype(3));
        const int capTop = metrics.ascent() + metrics.tightBoundingRect(word).top();
        QVERIFY2(std::abs(tops[0] - capTop) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(tops[0]).arg(capTop)));
        QCOMPARE(tops[1] - tops[0], metrics.lineSpacing());
        QCOMPARE(tops[2] - tops[1], metrics.lineSpacing());
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"

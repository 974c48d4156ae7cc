// The five windows as laid out from their tables: every element present with its name, kind and
// rectangle (twips / 15 = pixels), controls above the labels they overlap, the arrow markers,
// and every caption fitting its rectangle in the font it is actually drawn with.

#include "calculator_frame.h"
#include "diagram_box.h"
#include "form_label.h"
#include "main_window.h"
#include "ui_test_support.h"
#include "windows.h"

#include <QFontInfo>

#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <memory>

using namespace velandra;
using namespace velandra::test;
using ui::ElementKind;

namespace {

const std::array<const ui::WindowTable*, 5>& allTables()
{
    static const std::array<const ui::WindowTable*, 5> tables = {
        &ui::mainWindowTable(), &ui::currentSensorWindowTable(), &ui::voltageSensorWindowTable(),
        &ui::bridgeTransducerWindowTable(), &ui::linearizedBridgeWindowTable()};
    return tables;
}

bool isLabelKind(ElementKind kind)
{
    return kind == ElementKind::HeadingLabel || kind == ElementKind::FieldLabel || kind == ElementKind::UnitLabel ||
           kind == ElementKind::NoteLabel || kind == ElementKind::TitleLabel || kind == ElementKind::ResultBox;
}

QRect pixels(int left, int top, int width, int height)
{
    return {left / ui::kTwipsPerPixel, top / ui::kTwipsPerPixel, width / ui::kTwipsPerPixel, height / ui::kTwipsPerPixel};
}

QRect pixels(const ui::ElementRow& row) { return pixels(row.left, row.top, row.width, row.height); }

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

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT

    Module1 module_;
    std::map<QString, std::unique_ptr<QWidget>> windows_;

    QWidget& window(int index) { return *windows_.at(qs(allTables().at(static_cast<std::size_t>(index))->name)); }

private slots:
    void initTestCase()
    {
        prepareApplication();
        windows_[QStringLiteral("Form1")] = std::make_unique<ui::MainWindow>(module_, ui::calculatorWindowTables());
        for (const ui::WindowTable* table : ui::calculatorWindowTables())
            windows_[qs(table->name)] = std::make_unique<ui::CalculatorForm>(*table, module_);
    }
    void cleanupTestCase() { windows_.clear(); }

    // Each table row is one child widget of its kind, named and placed as the row says; nothing else.
    void elements_data() { addWindowRows(); }
    void elements()
    {
        QFETCH(int, window);
        const ui::WindowTable& table = *allTables()[static_cast<std::size_t>(window)];
        QWidget& form = this->window(window);
        QCOMPARE(form.objectName(), qs(table.name));
        QCOMPARE(form.windowTitle(), qs(table.caption));
        QCOMPARE(form.size(), pixels(0, 0, table.clientWidth, table.clientHeight).size());

        for (const ui::ElementRow& row : table.elements) {
            const QString name = qs(row.name);
            auto* widget = form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(widget, qPrintable(name + " missing"));
            QVERIFY2(hasKindClass(widget, row.kind), qPrintable(name + " is a " + widget->metaObject()->className()));
            QVERIFY2(wholePixels(row), qPrintable(name + " does not lie on whole pixels"));
            QCOMPARE(widget->geometry(), pixels(row));
            if (isLabelKind(row.kind)) {
                QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
                QCOMPARE(static_cast<QLabel*>(widget)->text(), qs(row.text));
            }
            if (row.kind == ElementKind::DiagramBox)
                QVERIFY2(!dynamic_cast<ui::DiagramBox*>(widget)->image().isNull(), qPrintable(qs(row.text) + " not loaded"));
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
                auto* below = form.findChild<QWidget*>(qs(label.name), Qt::FindDirectChildrenOnly);
                auto* above = form.findChild<QWidget*>(qs(control.name), Qt::FindDirectChildrenOnly);
                const QString pair = qs(control.name) + " over " + qs(label.name);
                QVERIFY2(stack.indexOf(below) < stack.indexOf(above), qPrintable(pair + ": stacked below"));
                QVERIFY2(form.childAt(overlap.center()) == above, qPrintable(pair + ": not hit first"));
            }
        }
    }

    // Arrow markers: three lines per arrow, plain objects (no widgets) holding whole-twip ends inside
    // the window, each arrow a shaft and two barbs meeting at its tip, pointing right.
    void arrowMarkers_data() { addWindowRows(); }
    void arrowMarkers()
    {
        QFETCH(int, window);
        const ui::WindowTable& table = *allTables()[static_cast<std::size_t>(window)];
        QWidget& form = this->window(window);
        QList<QLine> lines;
        for (QObject* child : form.children())
            if (child->objectName().startsWith(QLatin1String("Line"))) {
                QVERIFY2(!child->isWidgetType(), qPrintable(child->objectName()));
                int ends[4];
                const char* names[4] = {"x1", "y1", "x2", "y2"};
                for (int i = 0; i < 4; ++i) {
                    const QVariant value = child->property(names[i]);
                    QCOMPARE(value.typeId(), QMetaType::Int);
                    ends[i] = value.toInt();
                }
                QCOMPARE(child->objectName(), QStringLiteral("Line%1").arg(lines.size() + 1));
                lines.append(QLine(ends[0], ends[1], ends[2], ends[3]));
            }
        QCOMPARE(lines.size(), static_cast<qsizetype>(table.arrows.size() * 3));
        const QRect client(0, 0, table.clientWidth, table.clientHeight);
        for (qsizetype i = 0; i < lines.size(); i += 3) {
            const QLine shaft = lines[i], upper = lines[i + 1], lower = lines[i + 2];
            for (const QLine& line : {shaft, upper, lower})
                QVERIFY(client.contains(line.p1()) && client.contains(line.p2()));
            const QPoint tip = shaft.p2();
            QVERIFY2(shaft.dy() == 0 && shaft.dx() > 0, "shaft not pointing right");
            QCOMPARE(upper.p2(), tip);
            QCOMPARE(lower.p1(), tip);
            QVERIFY(upper.p1().x() < tip.x() && upper.p1().y() < tip.y());
            QVERIFY(lower.p2().x() < tip.x() && lower.p2().y() > tip.y());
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
                    QTest::addRow("%s %s", allTables()[i]->name.data(), row.name.data()) << static_cast<int>(i) << qs(row.name);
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
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"

// The main window Form1: which calculator window a mouse release on an option shows, which ones it
// hides or creates hidden, and what calculator windows keep or lose across hiding and closing.
// Mouse events go through Form1's QWindow, so Qt's implicit grab decides who gets the release.

#include "calculator_cases.h"
#include "core/calculate.h"
#include "core/calculators.h"
#include "ui/calculator_form.h"
#include "ui/main_window.h"
#include "ui/window_tables.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace velandra;
using namespace velandra::test;

namespace {

// The calculator windows' names, in the order of the options.
QStringList windowNames()
{
    QStringList names;
    for (const ui::WindowTable* table : ui::calculatorWindowTables())
        names << toQString(table->name);
    return names;
}

const QStringList kWindowNames = windowNames();

// Form1 on screen with its own state; calculator windows are made by its switching only.
class OpenMainWindow {
public:
    explicit OpenMainWindow(const std::vector<const ui::WindowTable*>& tables = ui::calculatorWindowTables())
        : form1_(tables)
    {
        form1_.show();
    }

    bool ready() { return QTest::qWaitForWindowExposed(&form1_); }
    ui::MainWindow& form1() { return form1_; }

    // A place in Form1 by name: a child's centre, "empty" (no child there) or "outside" the window.
    QPoint point(const QString& where)
    {
        if (where == u"empty")
            return {40, 400};
        if (where == u"outside")
            return {form1_.width() + 60, form1_.height() + 40};
        return form1_.findChild<QWidget*>(where)->geometry().center();
    }

    void press(Qt::MouseButton button, const QString& where)
    {
        QTest::mousePress(form1_.windowHandle(), button, {}, point(where));
    }
    void release(Qt::MouseButton button, const QString& where)
    {
        QTest::mouseRelease(form1_.windowHandle(), button, {}, point(where));
    }
    void click(const QString& option, Qt::MouseButton button = Qt::LeftButton)
    {
        press(button, option);
        release(button, option);
    }

    // "Form2:shown Form3:hidden Form4:- Form5:-", "-" for a window that does not exist.
    QString state() const
    {
        QStringList parts;
        for (int slot = 0; slot < kWindowNames.size(); ++slot) {
            const QWidget* window = form1_.slotWindow(slot);
            const QString name = window ? window->objectName() : kWindowNames[slot];
            parts << name + u':' +
                         (!window               ? QStringLiteral("-")
                          : window->isVisible() ? QStringLiteral("shown")
                                                : QStringLiteral("hidden"));
        }
        return parts.join(u' ');
    }

    template <class T>
    T* in(int slot, const QString& name)
    {
        return form1_.slotWindow(slot)->findChild<T*>(name);
    }

private:
    ui::MainWindow form1_;
};

// The state after a switch to `slot` with every table present: it shown, the others created hidden.
QString switchedTo(int slot)
{
    QStringList parts;
    for (int i = 0; i < kWindowNames.size(); ++i)
        parts << kWindowNames[i] + (i == slot ? QStringLiteral(":shown") : QStringLiteral(":hidden"));
    return parts.join(u' ');
}

const QString kNothing = QStringLiteral("Form2:- Form3:- Form4:- Form5:-");

QStringList visibleTopLevelNames()
{
    QStringList names;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            names << top->objectName();
    names.sort();
    return names;
}

// Records the show and hide events of calculator windows, in the order they happen.
class ShowHideLog : public QObject {
public:
    ShowHideLog() { qApp->installEventFilter(this); }
    ~ShowHideLog() override { qApp->removeEventFilter(this); }
    QStringList entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            kWindowNames.contains(watched->objectName()))
            entries << (event->type() == QEvent::Show ? QStringLiteral("show ") : QStringLiteral("hide ")) +
                           watched->objectName();
        return false;
    }
};

} // namespace

class MainWindowTest : public MessageCheckedTest {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    // A release of any button that went down on an option switches to that option's window, also
    // when the pointer has moved elsewhere, even outside Form1, before the release.
    void releaseOnOptionSwitches_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("releasedAt");
        QTest::addColumn<int>("slot");
        const std::pair<Qt::MouseButton, const char*> buttons[] = {
            {Qt::LeftButton, "left"}, {Qt::RightButton, "right"}, {Qt::MiddleButton, "middle"}};
        for (int slot = 0; slot < kWindowNames.size(); ++slot) {
            const QString option = QStringLiteral("Option%1").arg(slot + 1);
            for (const auto& [button, name] : buttons)
                QTest::addRow("%s %s", qPrintable(option), name) << option << button << option << slot;
        }
        QTest::newRow("Option1 released on Option4") << "Option1" << Qt::LeftButton << "Option4" << 0;
        QTest::newRow("Option2 released on Label1") << "Option2" << Qt::LeftButton << "Label1" << 1;
        QTest::newRow("Option3 released on empty area") << "Option3" << Qt::RightButton << "empty" << 2;
        QTest::newRow("Option4 released outside Form1") << "Option4" << Qt::MiddleButton << "outside" << 3;
    }
    void releaseOnOptionSwitches()
    {
        QFETCH(QString, option);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, releasedAt);
        QFETCH(int, slot);
        OpenMainWindow main;
        QVERIFY(main.ready());
        QVERIFY(!main.form1().childAt(main.point(QStringLiteral("empty"))));

        main.press(button, option);
        QCOMPARE(main.state(), kNothing); // a press alone switches nothing
        main.release(button, releasedAt);
        QCOMPARE(main.state(), switchedTo(slot));
        QCOMPARE(visibleTopLevelNames(), (QStringList{"Form1", kWindowNames[slot]}));
    }

    // A release switches only when its press went down on an option.
    void releaseWithoutPressOnOption_data()
    {
        QTest::addColumn<QString>("pressedAt");
        QTest::addColumn<QString>("releasedAt");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("empty area to Option1") << "empty"
                                               << "Option1" << Qt::LeftButton;
        QTest::newRow("empty area to Option3, right") << "empty"
                                                      << "Option3" << Qt::RightButton;
        QTest::newRow("Label1 to Label1") << "Label1"
                                          << "Label1" << Qt::LeftButton;
        QTest::newRow("Label1 to Option2, middle") << "Label1"
                                                   << "Option2" << Qt::MiddleButton;
    }
    void releaseWithoutPressOnOption()
    {
        QFETCH(QString, pressedAt);
        QFETCH(QString, releasedAt);
        QFETCH(Qt::MouseButton, button);
        OpenMainWindow main;
        QVERIFY(main.ready());
        main.press(button, pressedAt);
        main.release(button, releasedAt);
        QCOMPARE(main.state(), kNothing);
    }

    // Space checks an option and arrows move between them, yet no window opens.
    void keyboardSwitchesNothing()
    {
        OpenMainWindow main;
        QVERIFY(QTest::qWaitForWindowActive(&main.form1()));
        for (int slot = 0; slot < kWindowNames.size(); ++slot) {
            auto* option = main.form1().findChild<QRadioButton*>(QStringLiteral("Option%1").arg(slot + 1));
            option->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), option);
            QTest::keyClick(option, Qt::Key_Space);
            QVERIFY2(option->isChecked(), "Space did not reach the option");
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left})
                QTest::keyClick(QApplication::focusWidget(), key);
        }
        QCOMPARE(main.state(), kNothing);
    }

    // Each option shows its window first, then hides the others in the order of the switch table.
    void switchOrder_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("Option1") << 0 << QStringList{"show Form2", "hide Form3", "hide Form4", "hide Form5"};
        QTest::newRow("Option2") << 1 << QStringList{"show Form3", "hide Form2", "hide Form4", "hide Form5"};
        QTest::newRow("Option3") << 2 << QStringList{"show Form4", "hide Form5", "hide Form3", "hide Form2"};
        QTest::newRow("Option4") << 3 << QStringList{"show Form5", "hide Form4", "hide Form3", "hide Form2"};
    }
    void switchOrder()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, events);
        OpenMainWindow main;
        QVERIFY(main.ready());
        for (int i = 0; i < kWindowNames.size(); ++i)
            main.click(QStringLiteral("Option%1").arg(i + 1));
        for (int i = 0; i < kWindowNames.size(); ++i)
            main.form1().slotWindow(i)->setVisible(i != slot);

        ShowHideLog log;
        main.click(QStringLiteral("Option%1").arg(slot + 1));
        QCOMPARE(log.entries, events);
        QCOMPARE(main.state(), switchedTo(slot));
    }

    // A hidden window is the same window when shown again: typed texts and results are still there.
    void hiddenWindowKeepsTextsAndResults()
    {
        OpenMainWindow main;
        QVERIFY(main.ready());
        main.click(QStringLiteral("Option1"));
        QPointer<QWidget> form2 = main.form1().slotWindow(0);
        QVERIFY(QTest::qWaitForWindowActive(form2));
        auto* imin = main.in<QLineEdit>(0, QStringLiteral("Text1"));
        imin->selectAll();
        QTest::keyClicks(imin, QStringLiteral("0.2"));
        QTest::mouseClick(main.in<QPushButton>(0, QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(main.in<QLabel>(0, QStringLiteral("Label8"))->text(), QStringLiteral("22.7820"));

        main.click(QStringLiteral("Option2"));
        QCOMPARE(main.state(), switchedTo(1));
        main.click(QStringLiteral("Option1"));
        QCOMPARE(main.state(), switchedTo(0));
        QCOMPARE(main.form1().slotWindow(0), form2.data());
        QCOMPARE(main.in<QLineEdit>(0, QStringLiteral("Text1"))->text(), QStringLiteral("0.2"));
        QCOMPARE(main.in<QLabel>(0, QStringLiteral("Label8"))->text(), QStringLiteral("22.7820"));
        QCOMPARE(main.in<QLabel>(0, QStringLiteral("Label15"))->text(), QStringLiteral("38.5300"));
    }

    // Closing a calculator window destroys it: the next switch builds it afresh, hidden or shown,
    // with example texts and no results.
    void closedWindowComesBackAfresh()
    {
        OpenMainWindow main;
        QVERIFY(main.ready());
        main.click(QStringLiteral("Option2"));
        main.in<QLineEdit>(1, QStringLiteral("Text1"))->setText(QStringLiteral("0.1"));
        QTest::mouseClick(main.in<QPushButton>(1, QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!main.in<QLabel>(1, QStringLiteral("Label8"))->text().isEmpty());

        QVERIFY(main.form1().slotWindow(1)->close());
        QTRY_COMPARE(main.state(), QStringLiteral("Form2:hidden Form3:- Form4:hidden Form5:hidden"));

        main.click(QStringLiteral("Option1"));
        QCOMPARE(main.state(), switchedTo(0));
        main.click(QStringLiteral("Option2"));
        QCOMPARE(main.state(), switchedTo(1));
        const CalculatorCase& voltage = calculatorCases()[1];
        for (const BoxCase& box : voltage.boxes)
            QCOMPARE(main.in<QLineEdit>(1, box.box)->text(), box.example);
        for (const ResultCase& result : voltage.results)
            QCOMPARE(main.in<QLabel>(1, result.box)->text(), QString());
    }

    // One option per calculator of the list, each opening the window of the calculator at its place.
    void optionsFollowTheListOfCalculators()
    {
        OpenMainWindow main;
        QVERIFY(main.ready());
        const auto list = calculators();
        QCOMPARE(main.form1().findChildren<QRadioButton*>().size(), static_cast<qsizetype>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int slot = static_cast<int>(i);
            main.click(QStringLiteral("Option%1").arg(slot + 1));
            QCOMPARE(main.state(), switchedTo(slot));
            auto* form = dynamic_cast<ui::CalculatorForm*>(main.form1().slotWindow(slot));
            QVERIFY(form);
            QCOMPARE(toQString(form->calculator().id), toQString(list[i]->id));
        }
    }

    // An option without a window shows nothing, yet still hides the other windows.
    void optionWithoutWindow()
    {
        OpenMainWindow main({nullptr, ui::calculatorWindowTables()[1], nullptr, nullptr});
        QVERIFY(main.ready());
        main.click(QStringLiteral("Option1"));
        QCOMPARE(main.state(), QStringLiteral("Form2:- Form3:hidden Form4:- Form5:-"));
        main.click(QStringLiteral("Option2"));
        QCOMPARE(main.state(), QStringLiteral("Form2:- Form3:shown Form4:- Form5:-"));
        main.click(QStringLiteral("Option4"), Qt::RightButton);
        QCOMPARE(main.state(), QStringLiteral("Form2:- Form3:hidden Form4:- Form5:-"));
        QCOMPARE(visibleTopLevelNames(), QStringList{"Form1"});
    }

    void noWindowsAtAll()
    {
        OpenMainWindow main({nullptr, nullptr, nullptr, nullptr});
        QVERIFY(main.ready());
        for (int slot = 0; slot < kWindowNames.size(); ++slot)
            main.click(QStringLiteral("Option%1").arg(slot + 1));
        QCOMPARE(main.state(), kNothing);
        QCOMPARE(visibleTopLevelNames(), QStringList{"Form1"});
    }

    // Closing Form1 closes and destroys every calculator window, shown or hidden.
    void closingMainWindowClosesCalculators()
    {
        OpenMainWindow main;
        QVERIFY(main.ready());
        main.click(QStringLiteral("Option1"));
        main.click(QStringLiteral("Option3"));
        QCOMPARE(main.state(), switchedTo(2));
        QVERIFY(main.form1().close());
        QTRY_COMPARE(main.state(), kNothing);
        QCOMPARE(visibleTopLevelNames(), QStringList());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

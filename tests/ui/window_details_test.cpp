// Details of the windows that users met as faults: the calculate button's face and its Enter key,
// Qt's own texts in Italian, long pastes into the input boxes, the options' mark and minimised windows,
// the control that holds the focus before a window first shows.

#include "calculator_cases.h"
#include "core/calculate.h"
#include "ui/calculator_form.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "window_test_support.h"

#include <ctime>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <memory>

using namespace velandra;
using namespace velandra::test;

namespace {

const QRgb kPink = qRgb(255, 192, 192);

// One calculator window, shown and active, on its own shared state.
class OpenCalculator {
public:
    explicit OpenCalculator(const CalculatorCase& calculator) : form_(calculator.table()) { form_.show(); }

    bool ready() { return QTest::qWaitForWindowActive(&form_); }
    QLineEdit* box(const QString& name) { return form_.findChild<QLineEdit*>(name); }
    QPushButton* button() { return form_.findChild<QPushButton*>(QStringLiteral("Command1")); }
    QLabel* result(const QString& name) { return form_.findChild<QLabel*>(name); }

private:
    ui::CalculatorForm form_;
};

// Form1 on screen, driven through its QWindow so that Qt's implicit grab decides who gets a release.
class OpenMainWindow {
public:
    OpenMainWindow() : form1_(ui::calculatorWindowTables()) { form1_.show(); }

    bool ready() { return QTest::qWaitForWindowExposed(&form1_); }
    ui::MainWindow& form1() { return form1_; }
    QRadioButton* option(int slot) { return form1_.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(slot + 1)); }

    void click(int slot, QPoint inOption = {-1, -1}, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = option(slot)->geometry();
        const QPoint at = inOption.x() < 0 ? rect.center() : rect.topLeft() + inOption;
        QTest::mousePress(form1_.windowHandle(), button, {}, at);
        QTest::mouseRelease(form1_.windowHandle(), button, {}, at);
    }

    QString marked()
    {
        QStringList names;
        for (int slot = 0; slot < 4; ++slot)
            if (option(slot)->isChecked())
                names << option(slot)->objectName();
        return names.join(u' ');
    }

private:
    ui::MainWindow form1_;
};

int countPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

QImage grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A menu entry as the user reads it: without its mnemonic marker and its shortcut.
QString plainText(const QAction* action)
{
    QString text = action->text().section(u'\t', 0, 0);
    return text.remove(u'&');
}

void addOneRowPerCalculator()
{
    QTest::addColumn<int>("calculator");
    for (std::size_t i = 0; i < calculatorCases().size(); ++i)
        QTest::newRow(qPrintable(calculatorCases()[i].name)) << static_cast<int>(i);
}

} // namespace

class WindowDetailsTest : public MessageCheckedTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplication();
        QVERIFY2(ui::installItalianQtTranslations(), "Qt's Italian catalogues are missing (qt6-translations-l10n)");
    }

    // The face is the flat pink, whatever the button's state; focus and a press still show.
    void buttonFace_data() { addOneRowPerCalculator(); }
    void buttonFace()
    {
        QFETCH(int, calculator);
        OpenCalculator window(calculatorCases()[calculator]);
        QVERIFY(window.ready());
        QPushButton* button = window.button();
        const int area = button->width() * button->height();

        const QImage plain = grabbed(button);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = grabbed(button);
        button->setDown(true);
        const QImage pressed = grabbed(button);
        button->setDown(false);

        // Most of the face is pink; the rest is the edge, the caption and the focus mark.
        for (const QImage& image : {plain, focused, pressed})
            QVERIFY2(countPixels(image, kPink) > area * 3 / 4,
                     qPrintable(QStringLiteral("%1 of %2 pixels pink").arg(countPixels(image, kPink)).arg(area)));
        QVERIFY2(focused != plain, "no focus mark");
        QVERIFY2(pressed != focused, "a press does not show");
        // A dark line runs along the bottom edge of a raised button, a light one in a sunken button.
        const int bottom = button->height() - 1, middle = button->width() / 2;
        QVERIFY(qGray(plain.pixel(middle, bottom)) < 128);
        QVERIFY(qGray(pressed.pixel(middle, bottom)) > 128);
        QCOMPARE(grabbed(button), focused); // released, the button looks as before the press
    }

    // Enter, Return and keypad Enter on the focused button calculate, as Space does; in a box, none does.
    void enterKeys_data()
    {
        QTest::addColumn<int>("calculator");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("calculates");
        const std::tuple<Qt::Key, Qt::KeyboardModifiers, const char*> keys[] = {
            {Qt::Key_Return, Qt::NoModifier, "Return"},
            {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
            {Qt::Key_Enter, Qt::NoModifier, "Enter"},
        };
        for (std::size_t i = 0; i < calculatorCases().size(); ++i) {
            const CalculatorCase& c = calculatorCases()[i];
            const int row = static_cast<int>(i);
            for (const auto& [key, modifiers, name] : keys) {
                QTest::addRow("%s %s on Command1", qPrintable(c.name), name)
                    << row << QStringLiteral("Command1") << int(key) << modifiers << true;
                QTest::addRow("%s %s in %s", qPrintable(c.name), name, qPrintable(c.boxes.back().box))
                    << row << c.boxes.back().box << int(key) << modifiers << false;
            }
        }
    }
    void enterKeys()
    {
        QFETCH(int, calculator);
        QFETCH(QString, widget);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, calculates);
        const CalculatorCase& c = calculatorCases()[calculator];
        OpenCalculator window(c);
        QVERIFY(window.ready());
        QSignalSpy clicks(window.button(), &QPushButton::clicked);
        auto* target = window.button()->window()->findChild<QWidget*>(widget);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QCOMPARE(clicks.count(), calculates ? 1 : 0);
        for (const ResultCase& result : c.results)
            QCOMPARE(window.result(result.box)->text(), calculates ? result.example : QString());
    }

    // A held Enter calculates once, as a held Space does: its repeats click nothing.
    void heldEnterClicksOnce()
    {
        OpenCalculator window(calculatorCases()[0]);
        QVERIFY(window.ready());
        QPushButton* button = window.button();
        button->setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(button, &QPushButton::clicked);
        for (bool repeat : {false, true, true}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
            QApplication::sendEvent(button, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(button, &release);
        QCOMPARE(clicks.count(), 1);
    }

    // The input box's own context menu, opened as a right click opens it, reads Italian.
    void contextMenuInItalian()
    {
        const CalculatorCase& c = calculatorCases()[0];
        OpenCalculator window(c);
        QVERIFY(window.ready());
        QLineEdit* box = window.box(c.boxes.front().box);
        QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &event);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << plainText(action);
        menu->close();
        QCOMPARE(entries, (QStringList{"Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Elimina", "Seleziona tutto",
                                       "Componenti reali\u2026"}));
    }

    // A window names its first control as the focused one before it ever shows, so that it opens there
    // even where the window system shows it without activating it: Form1's first option, a calculator
    // window's schematic (the head of its Tab chain).
    void focusedBeforeShowing_data()
    {
        QTest::addColumn<int>("calculator"); // -1: Form1
        QTest::addColumn<QString>("first");
        QTest::newRow("Form1") << -1 << "Option1";
        for (std::size_t i = 0; i < calculatorCases().size(); ++i)
            QTest::newRow(qPrintable(calculatorCases()[i].name))
                << static_cast<int>(i) << calculatorCases()[i].tabChain.front();
    }
    void focusedBeforeShowing()
    {
        QFETCH(int, calculator);
        QFETCH(QString, first);
        const std::unique_ptr<QWidget> window =
            calculator < 0 ? std::unique_ptr<QWidget>(new ui::MainWindow(ui::calculatorWindowTables()))
                           : std::unique_ptr<QWidget>(new ui::CalculatorForm(calculatorCases()[calculator].table()));
        QVERIFY(!window->isVisible());
        QVERIFY2(window->focusWidget(), "no control named for the focus");
        QCOMPARE(window->focusWidget()->objectName(), first);
    }

    // Qt's standard dialog buttons read Italian too.
    void standardTextsInItalian()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Yes);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Annulla"));
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text().remove(u'&'), QStringLiteral("Chiudi"));
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Sì"));
    }

    // A paste stays whole in its box, however long; the calculation then refuses what is too long for it.
    void longPasteStaysWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        QTest::newRow("32,766, the longest accepted") << 32766 << false;
        QTest::newRow("32,767, Qt's old limit") << 32767 << true;
        QTest::newRow("32,768") << 32768 << true;
        QTest::newRow("100,000") << 100000 << true;
    }
    void longPasteStaysWhole()
    {
        QFETCH(int, length);
        QFETCH(bool, refused);
        const CalculatorCase& c = calculatorCases()[1];
        OpenCalculator window(c);
        QVERIFY(window.ready());
        // Digits only, so that the length alone decides; a zero value leaves the other boxes to calculate.
        const QString text(length, u'0');
        QApplication::clipboard()->setText(text);
        QLineEdit* box = window.box(c.boxes.front().box);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(box->text().size(), qsizetype(length));
        QVERIFY(box->text() == text);

        QTest::mouseClick(window.button(), Qt::LeftButton);
        QCOMPARE(messages.take(), refused ? QStringList{c.boxes.front().invalid} : QStringList{});
    }

    // A million characters go in without freezing the window, and typing after them still works.
    void hugePasteStaysResponsive()
    {
        const CalculatorCase& c = calculatorCases()[0];
        OpenCalculator window(c);
        QVERIFY(window.ready());
        QLineEdit* box = window.box(c.boxes.front().box);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QApplication::clipboard()->setText(QString(1'000'000, u'7'));
        // Processor time, not wall time: another job on the machine must not fail it.
        const std::clock_t start = std::clock();
        QTest::keySequence(box, QKeySequence::Paste);
        QTest::keyClick(box, Qt::Key_8);
        QCoreApplication::processEvents();
        const double elapsed = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
        QCOMPARE(box->text().size(), qsizetype(1'000'001));
        // About 0.3 s on the development machine.
        QVERIFY2(elapsed < 3000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    // The released option carries the mark after every switch, wherever in its rectangle the release was.
    void releasedOptionIsMarked_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QPoint>("at"); // in the option, {-1, -1} for its centre
        QTest::addColumn<Qt::MouseButton>("button");
        for (int slot = 0; slot < 4; ++slot) {
            QTest::addRow("Option%d right of its caption", slot + 1) << slot << QPoint(-2, -1) << Qt::LeftButton;
            QTest::addRow("Option%d centre", slot + 1) << slot << QPoint(-1, -1) << Qt::LeftButton;
        }
        QTest::newRow("Option3 right of its caption, right button") << 2 << QPoint(-2, -1) << Qt::RightButton;
    }
    void releasedOptionIsMarked()
    {
        QFETCH(int, slot);
        QFETCH(QPoint, at);
        QFETCH(Qt::MouseButton, button);
        OpenMainWindow main;
        QVERIFY(main.ready());
        QRadioButton* option = main.option(slot);
        if (at.x() == -2) {
            at = QPoint(option->width() - 3, option->height() / 2);
            QVERIFY2(at.x() > option->sizeHint().width(), "the point lies on the caption");
        }
        // From the mark on another option, so that an unmoved mark shows.
        const int other = (slot + 2) % 4;
        main.click(other);
        QCOMPARE(main.marked(), main.option(other)->objectName());
        main.click(slot, at, button);
        QVERIFY(main.form1().slotWindow(slot)->isVisible());
        QCOMPARE(main.marked(), option->objectName());
    }

    // The window switched to comes back from the task bar, maximised if it was, whatever its way out of sight.
    void minimisedWindowComesBack_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("hiddenBetween"); // another option released before this one again
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<Qt::WindowStates>("after");
        const Qt::WindowStates minimised = Qt::WindowMinimized;
        const Qt::WindowStates maximised = Qt::WindowMaximized;
        QTest::newRow("Form2 minimised, Option1") << 0 << false << minimised << Qt::WindowStates();
        QTest::newRow("Form3 minimised, Option1 then Option2") << 1 << true << minimised << Qt::WindowStates();
        QTest::newRow("Form4 maximised and minimised, Option3") << 2 << false << (maximised | minimised) << maximised;
        QTest::newRow("Form5 maximised, Option4") << 3 << false << maximised << maximised;
    }
    void minimisedWindowComesBack()
    {
        QFETCH(int, slot);
        QFETCH(bool, hiddenBetween);
        QFETCH(Qt::WindowStates, before);
        QFETCH(Qt::WindowStates, after);
        OpenMainWindow main;
        QVERIFY(main.ready());
        main.click(slot);
        QWidget* window = main.form1().slotWindow(slot);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWindowState(before);
        QCOMPARE(window->windowState(), before);

        if (hiddenBetween) {
            main.click((slot + 1) % 4);
            QVERIFY(!window->isVisible());
        }
        main.click(slot);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowState() & ~Qt::WindowActive, after);
    }
};

QTEST_MAIN(WindowDetailsTest)
#include "window_details_test.moc"

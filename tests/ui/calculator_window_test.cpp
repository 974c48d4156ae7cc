// The four calculator windows, each driven as a user drives it: boxes, the calculate button,
// the keyboard, messages and result boxes. Every test runs once per window.

#include "calculator_cases.h"
#include "ui/calculator_form.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace velandra;
using namespace velandra::test;

namespace {

// One calculator window, shown and active, on its own shared state.
class OpenCalculator {
public:
    // Keeps only a reference to the case, so the case must outlive the window, as
    // calculatorCases() entries do. The form is built from the case's table and shown at once, but
    // callers must wait for ready() before using focus or keys.
    explicit OpenCalculator(const CalculatorCase& calculator) : case_(calculator), form_(calculator.table())
    {
        form_.show();
    }

    // Every test checks this first, since Tab handling and QApplication::focusWidget() depend on
    // the form being the active window.
    bool ready() { return QTest::qWaitForWindowActive(&form_); }
    ui::CalculatorForm& form() { return form_; }

    // Gives null when no QLineEdit carries that name, so the names passed in must exist in the
    // window.
    QLineEdit* box(const QString& name) { return form_.findChild<QLineEdit*>(name); }
    QPushButton* button() { return form_.findChild<QPushButton*>(QStringLiteral("Command1")); }
    QWidget* focused() { return QApplication::focusWidget(); }
    QString focusedName() { return focused() ? focused()->objectName() : QStringLiteral("<none>"); }

    // "Text1=0.5" puts 0.5 in Text1.
    void edit(const QStringList& edits)
    {
        for (const QString& edit : edits) {
            // Splits at the first '=', so "Text4=" sets an empty text; this is how a row clears a
            // box.
            const qsizetype at = edit.indexOf(u'=');
            box(edit.left(at))->setText(edit.mid(at + 1));
        }
    }

    // A real left click rather than a direct call, so the press goes through the same mouse events
    // a user's click makes.
    void press() { QTest::mouseClick(button(), Qt::LeftButton); }

    // Labels are read in the case's result order, so this list lines up with exampleResults() and
    // emptyResults().
    QStringList results()
    {
        QStringList texts;
        for (const ResultCase& result : case_.results)
            texts << form_.findChild<QLabel*>(result.box)->text();
        return texts;
    }

    QStringList exampleResults() const
    {
        QStringList texts;
        for (const ResultCase& result : case_.results)
            texts << result.example;
        return texts;
    }

    // One empty string per result label: the state before any successful press.
    QStringList emptyResults() const { return QStringList(static_cast<qsizetype>(case_.results.size()), QString()); }

private:
    const CalculatorCase& case_;
    ui::CalculatorForm form_;
};

void addCalculatorColumn()
{
    QTest::addColumn<int>("calculator");
}

// Row names are the window names, e.g. "Form2", and the int is the case's position, read back by
// currentCase().
void addOneRowPerCalculator()
{
    addCalculatorColumn();
    for (std::size_t i = 0; i < calculatorCases().size(); ++i)
        QTest::newRow(qPrintable(calculatorCases()[i].name)) << static_cast<int>(i);
}

const CalculatorCase& currentCase()
{
    // QFETCH reads the current data row's calculator column; at() throws on a position outside the
    // vector instead of reading past it.
    QFETCH(int, calculator);
    return calculatorCases().at(static_cast<std::size_t>(calculator));
}

// saved_ is default-constructed, which copies the default locale of that moment. The destructor
// restores it even when a failing QCOMPARE returns early, so later rows and tests run under the
// original locale.
class DefaultLocaleGuard {
public:
    DefaultLocaleGuard() = default;
    ~DefaultLocaleGuard() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace

class CalculatorWindowTest : public MessageCheckedTest {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    // Opening: example texts, empty results, caption, names for screen readers, focus on the diagram.
    void opensWithExamples_data() { addOneRowPerCalculator(); }
    void opensWithExamples()
    {
        const CalculatorCase& c = currentCase();
        OpenCalculator window(c);
        QVERIFY(window.ready());

        QCOMPARE(window.form().objectName(), c.name);
        QCOMPARE(window.form().windowTitle(), c.caption);
        // Counting every QLineEdit makes an extra, unlisted box fail the test as well as a missing
        // one.
        QCOMPARE(window.form().findChildren<QLineEdit*>().size(), static_cast<qsizetype>(c.boxes.size()));
        for (const BoxCase& box : c.boxes) {
            QLineEdit* edit = window.box(box.box);
            QVERIFY2(edit, qPrintable(box.box));
            QCOMPARE(edit->text(), box.example);
            QCOMPARE(edit->accessibleName(), box.accessibleName);
        }
        for (const ResultCase& result : c.results) {
            auto* label = window.form().findChild<QLabel*>(result.box);
            QVERIFY2(label, qPrintable(result.box));
            QCOMPARE(label->text(), QString());
            QCOMPARE(label->accessibleDescription(), result.description);
        }
        QCOMPARE(window.focusedName(), QStringLiteral("Picture1"));
    }

    // A click on Command1 writes the results; texts are read as typed, exponents included.
    void pressShowsResults_data()
    {
        addCalculatorColumn();
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("expected");
        for (std::size_t i = 0; i < calculatorCases().size(); ++i) {
            const CalculatorCase& c = calculatorCases()[i];
            QStringList examples;
            for (const ResultCase& result : c.results)
                examples << result.example;
            // No edits: a press on the example texts must give exactly the results in the table.
            QTest::addRow("%s examples", qPrintable(c.name)) << static_cast<int>(i) << QStringList() << examples;
        }
        // Changed texts give results that are not in the table, so they are written out here; the
        // other boxes keep their examples.
        QTest::newRow("Form2 Imin 0.2") << 0 << QStringList{"Text1=0.2"} << QStringList{"22.7820", "38.5300"};
        QTest::newRow("Form4 Vo max 1e1") << 2 << QStringList{"Text3=1e1"} << QStringList{"13.3889"};
        // "1E3" and "+5" must be read as 1000 and 5, the Form5 example values, so the results
        // equal the examples.
        QTest::newRow("Form5 Ro 1E3, E +5")
            << 3 << QStringList{"Text1=1E3", "Text4=+5"} << QStringList{"-77.0000", "24.0000"};
    }
    void pressShowsResults()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, expected);
        OpenCalculator window(currentCase());
        QVERIFY(window.ready());
        window.edit(edits);
        window.press();
        QCOMPARE(window.results(), expected);
    }

    // Every box empty (or every box refused): each press shows the message of the first bad box in
    // checking order and nothing else; mending that box moves on to the next, until the results come.
    void checkingOrder_data()
    {
        addCalculatorColumn();
        QTest::addColumn<QString>("bad");
        for (std::size_t i = 0; i < calculatorCases().size(); ++i) {
            QTest::addRow("%s empty", qPrintable(calculatorCases()[i].name)) << static_cast<int>(i) << QString();
            QTest::addRow("%s letters", qPrintable(calculatorCases()[i].name))
                << static_cast<int>(i) << QStringLiteral("x");
        }
    }
    void checkingOrder()
    {
        const CalculatorCase& c = currentCase();
        QFETCH(QString, bad);
        OpenCalculator window(c);
        QVERIFY(window.ready());
        // Every box is spoiled first, so each press fails at the earliest box that is still bad,
        // and restoring that box to its example moves the failure on. With Form4 empty, the first
        // press gives Text2's missing message, the second gives Text3's, and the final press gives
        // the results.
        for (const BoxCase& box : c.boxes)
            window.box(box.box)->setText(bad);
        for (const BoxCase& box : c.boxes) {
            window.press();
            // The list must hold exactly this one message: a second message, or none, fails the
            // comparison.
            QCOMPARE(messages.take(), QStringList{bad.isEmpty() ? box.missing : box.invalid});
            QCOMPARE(window.results(), window.emptyResults());
            window.box(box.box)->setText(box.example);
        }
        window.press();
        QCOMPARE(window.results(), window.exampleResults());
    }

    // Texts a user may plausibly type that the boxes refuse.
    void refusedText_data()
    {
        addCalculatorColumn();
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("Form2 decimal comma") << 0 << "Text1"
                                             << "0,293";
        QTest::newRow("Form2 unit typed") << 0 << "Text4"
                                          << "5 V";
        QTest::newRow("Form3 leading blank") << 1 << "Text2"
                                             << " 0.373";
        QTest::newRow("Form4 trailing blank") << 2 << "Text3"
                                              << "5 ";
        QTest::newRow("Form5 typographic minus") << 3 << "Text2" << QStringLiteral("\u2212385");
        QTest::newRow("Form5 micro sign") << 3 << "Text3" << QStringLiteral("200\u00b5");
    }
    void refusedText()
    {
        const CalculatorCase& c = currentCase();
        QFETCH(QString, box);
        QFETCH(QString, text);
        OpenCalculator window(c);
        QVERIFY(window.ready());
        // The other boxes keep their examples, so this box is the only bad one and its message is
        // the only one expected.
        window.box(box)->setText(text);
        window.press();
        // The row's box must be among the case's boxes, because found is dereferenced without a
        // check.
        const auto found = std::find_if(c.boxes.begin(), c.boxes.end(), [&](const BoxCase& b) { return b.box == box; });
        QCOMPARE(messages.take(), QStringList{found->invalid});
        QCOMPARE(window.results(), window.emptyResults());
    }

    // A press that ends with a message leaves the earlier results as they were.
    void failedPressKeepsResults_data()
    {
        addCalculatorColumn();
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");
        // boxes[4] is Form2's Text4 (Vref), the last box in Form2's checking order.
        QTest::newRow("Form2 Vref empty") << 0 << QStringList{"Text4="} << calculatorCases()[0].boxes[4].missing;
        QTest::newRow("Form2 Imin equals Imax") << 0 << QStringList{"Text1=0.333"} << kDivisionByZero;
        QTest::newRow("Form3 Vmin equals Vmax") << 1 << QStringList{"Text1=0.373"} << kDivisionByZero;
        QTest::newRow("Form3 Vo max beyond doubles") << 1 << QStringList{"Text3=1E999"} << kOverflow;
        QTest::newRow("Form4 Vd max zero") << 2 << QStringList{"Text2=0"} << kDivisionByZero;
        // With both boxes zero Form4 must report an indeterminate form, not the division by zero
        // that Text2 alone gives.
        QTest::newRow("Form4 all zero") << 2 << QStringList{"Text2=0", "Text3=0"} << kIndeterminate;
        QTest::newRow("Form5 current too high") << 3 << QStringList{"Text3=5"} << kCurrentTooHigh;
        QTest::newRow("Form5 no current") << 3 << QStringList{"Text3=0"} << kDivisionByZero;
    }
    void failedPressKeepsResults()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        OpenCalculator window(currentCase());
        QVERIFY(window.ready());
        // A first press on the examples writes known results; the failing press must then leave
        // exactly those.
        window.press();
        QCOMPARE(window.results(), window.exampleResults());
        window.edit(edits);
        window.press();
        QCOMPARE(messages.take(), QStringList{message});
        QCOMPARE(window.results(), window.exampleResults());
    }

    // Tab walks the controls in the window's own order, round to the diagram; Shift+Tab walks back.
    void tabOrder_data() { addOneRowPerCalculator(); }
    void tabOrder()
    {
        const CalculatorCase& c = currentCase();
        OpenCalculator window(c);
        QVERIFY(window.ready());
        QCOMPARE(window.focusedName(), QStringLiteral("Picture1"));

        // The list starts on the diagram, so after tabChain.size() presses it should end on
        // Picture1 again. For Form4: Picture1, Text2, Text3, Command1, Picture1.
        QStringList forward{window.focusedName()};
        for (qsizetype i = 0; i < c.tabChain.size(); ++i) {
            QTest::keyClick(window.focused(), Qt::Key_Tab);
            forward << window.focusedName();
        }
        QCOMPARE(forward, c.tabChain + QStringList{QStringLiteral("Picture1")});

        // Starts from Picture1, where the forward walk ended, so Shift+Tab should visit the chain
        // in reverse; for Form4: Picture1, Command1, Text3, Text2, Picture1.
        QStringList backward{window.focusedName()};
        for (qsizetype i = 0; i < c.tabChain.size(); ++i) {
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent
            // together.
            QTest::keyClick(window.focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << window.focusedName();
        }
        QStringList reversed{QStringLiteral("Picture1")};
        for (qsizetype i = c.tabChain.size() - 1; i >= 0; --i)
            reversed << c.tabChain[i];
        QCOMPARE(backward, reversed);
    }

    // Command1 is no default button: Enter in a box calculates nothing, Space on the button does.
    void keyboard_data()
    {
        addCalculatorColumn();
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("calculates");
        for (std::size_t i = 0; i < calculatorCases().size(); ++i) {
            const CalculatorCase& c = calculatorCases()[i];
            const int row = static_cast<int>(i);
            // Return is tried in the first box and Enter in the last, covering both keys and both
            // ends of the checking order.
            const QString first = c.boxes.front().box, last = c.boxes.back().box;
            QTest::addRow("%s Return in %s", qPrintable(c.name), qPrintable(first))
                << row << first << int(Qt::Key_Return) << false;
            QTest::addRow("%s Enter in %s", qPrintable(c.name), qPrintable(last))
                << row << last << int(Qt::Key_Enter) << false;
            QTest::addRow("%s Space on Command1", qPrintable(c.name))
                << row << QStringLiteral("Command1") << int(Qt::Key_Space) << true;
        }
    }
    void keyboard()
    {
        QFETCH(QString, widget);
        QFETCH(int, key);
        QFETCH(bool, calculates);
        OpenCalculator window(currentCase());
        QVERIFY(window.ready());
        auto* target = window.form().findChild<QWidget*>(widget);
        QVERIFY(target);
        // Focus is set as though reached by Tab and then checked, so the key goes to a widget that
        // really holds focus, as it would for a user.
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(window.focused(), target);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        // No press came before the key, so the results stay empty unless the key itself
        // calculated.
        QCOMPARE(window.results(), calculates ? window.exampleResults() : window.emptyResults());
    }

    // Results take the default locale's decimal symbol, even a non-ASCII one; boxes keep taking only ".".
    void localeDecimalSymbol_data()
    {
        addCalculatorColumn();
        QTest::addColumn<QLocale>("locale");
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        for (std::size_t i = 0; i < calculatorCases().size(); ++i)
            QTest::addRow("%s it_IT", qPrintable(calculatorCases()[i].name)) << static_cast<int>(i) << italian;
        QTest::newRow("Form5 ar_EG") << 3 << QLocale(QLocale::Arabic, QLocale::Egypt);
    }
    void localeDecimalSymbol()
    {
        const CalculatorCase& c = currentCase();
        QFETCH(QLocale, locale);
        DefaultLocaleGuard restore;
        QLocale::setDefault(locale);
        // Under a locale whose decimal symbol is '.', the replacement below would change nothing,
        // so such a row could not show the symbol is taken from the locale.
        QVERIFY(locale.decimalPoint() != QStringLiteral("."));
        OpenCalculator window(c);
        QVERIFY(window.ready());

        window.press();
        QStringList expected = window.exampleResults();
        // Swaps every '.' in the example results, e.g. "75.7500" becomes "75,7500" under it_IT.
        expected.replaceInStrings(QStringLiteral("."), locale.decimalPoint());
        QCOMPARE(window.results(), expected);

        // "0,5" is refused even though the locale writes decimals that way, and the failed press
        // must leave the localized results in place.
        window.box(c.boxes.front().box)->setText(QStringLiteral("0,5"));
        window.press();
        QCOMPARE(messages.take(), QStringList{c.boxes.front().invalid});
        QCOMPARE(window.results(), expected);
    }

    // The real message box, not the test hook: caption, no icon, one OK button, modal for the application.
    void realMessageBox()
    {
        OpenCalculator window(calculatorCases()[2]);
        QVERIFY(window.ready());
        window.box(QStringLiteral("Text2"))->clear();
        // With the hook removed the window opens a real QMessageBox; it is installed again after
        // the press so later tests collect messages as before.
        messages.uninstall();

        struct Seen {
            bool found = false;
            QString title, text;
            QMessageBox::Icon icon = QMessageBox::Information;
            QMessageBox::StandardButtons standard;
            qsizetype buttons = 0;
            Qt::WindowModality modality = Qt::NonModal;
        } seen;
        // press() blocks inside the modal box's own event loop, so the box can only be inspected
        // by a timer firing within that loop.
        int polls = 0;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                // Never leave a box open, whatever it turned out to be.
                if (++polls > 300) {
                    poll.stop();
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* other = qobject_cast<QMessageBox*>(top); other && other->isVisible())
                            other->done(0);
                }
                return;
            }
            poll.stop();
            // Captured before the click below, since closing the box ends the modal loop and the
            // box may then no longer be inspected.
            seen = {true,
                    box->windowTitle(),
                    box->text(),
                    box->icon(),
                    box->standardButtons(),
                    box->buttons().size(),
                    box->windowModality()};
            // Clicking OK as a user would ends the modal loop and lets press() return; done(0)
            // covers a box without an OK button.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                box->done(0);
        });
        poll.start();
        window.press();
        // Stopped again in case press() returned without any box appearing, so the timer does not
        // keep firing into later code.
        poll.stop();
        messages.install();

        QVERIFY2(seen.found, "no modal message box appeared");
        QCOMPARE(seen.title, QStringLiteral("Dolvara1"));
        QCOMPARE(seen.text, calculatorCases()[2].boxes[0].missing);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.standard, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.buttons, qsizetype(1));
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // No modal widget may remain once press() has returned.
        QVERIFY(!QApplication::activeModalWidget());
        // Text2 is Form4's first box in checking order and is empty, so the missing message
        // appears and no result is written.
        QCOMPARE(window.results(), window.emptyResults());
    }
};

QTEST_MAIN(CalculatorWindowTest)
#include "calculator_window_test.moc"

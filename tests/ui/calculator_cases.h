/*
 * Holds the expected data for each calculator window as tables built once and shared by reference.
 * calculatorCases() returns a function-local static vector of CalculatorCase entries, each giving
 * its window's name, caption, input boxes, result labels and Tab chain, and calculatorIndex() maps
 * a window name back to its position in that vector. Message texts are compared whole, so they are
 * assembled from shared constants and from refused(), which appends one fixed explanation to a
 * box-specific head. Changing that explanation therefore changes the expected text for every box
 * at once. Each case's slot selects the WindowTable that the real window is built from.
 */
#pragma once
// The four calculator windows as a user meets them: boxes in checking order with their example
// texts and messages, result boxes with the worked example's results, and the Tab chain.
// Written out by hand, so that a window wired to the wrong box or message does not pass.

#include "ui/window_tables.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velandra::test {

// One input box of a window. missing and invalid must equal the raised message character for
// character, including the trailing blank that several missing messages end with.
struct BoxCase {
    QString box;            // objectName of the QLineEdit
    QString example;        // text the box holds when its window opens
    QString accessibleName; // the quantity as the window labels it
    QString missing;        // message for the empty box
    QString invalid;        // message for a refused character
};

// One result label. example is compared as text, so it carries the four decimals the window writes
// and '.' as decimal symbol; the locale test swaps that '.' for the locale's own symbol.
struct ResultCase {
    QString box;         // objectName of the result QLabel
    QString description; // accessibleDescription
    QString example;     // text after a press with the example texts
};

struct CalculatorCase {
    // slot indexes calculatorWindowTables(), and in the list below it also equals the case's
    // position (0 to 3), which the tests rely on when they pass that position as a row's
    // calculator.
    std::size_t slot; // the main window option that opens it
    // Looked up on each call, so a case stores only the index; the reference points into whatever
    // calculatorWindowTables() returns.
    const ui::WindowTable& table() const { return *ui::calculatorWindowTables()[slot]; }
    QString name;               // "Form2"
    QString caption;            // window title
    std::vector<BoxCase> boxes; // in checking order
    std::vector<ResultCase> results;
    // Picture1 appears only at the start: the test expects one more Tab after the last entry to
    // land on Picture1 again, closing the loop.
    QStringList tabChain; // from Picture1 on, once round
};

// Builds a refused-character message as head plus a fixed sentence that begins with '. ', so heads
// are written without their own final full stop; head is read as UTF-8.
inline QString refused(const char* head)
{
    return QString::fromUtf8(head) +
           QStringLiteral(". Puoi scrivere soltanto numeri razionali con il punto come separatore decimale, anche in "
                          "forma esponenziale. Ad es: 1.23 , 1E-5 , 5E3");
}

// Messages for input that passes the character checks but makes the calculation impossible; each
// is paired with an edit that triggers it in failedPressKeepsResults.
inline const QString kDivisionByZero =
    QStringLiteral("Calcolo impossibile: con questi dati si ha una divisione per zero.");
inline const QString kIndeterminate =
    QStringLiteral("Calcolo impossibile: con questi dati si ha un'operazione indeterminata.");
inline const QString kOverflow =
    QStringLiteral("Calcolo impossibile: con questi dati un valore supera il campo dei numeri rappresentabili.");
// Raised only by Form5 in the tests shown, when Text3 holds 5 and the other boxes keep their
// examples.
inline const QString kCurrentTooHigh = QStringLiteral("La corrente nel sensore è troppo elevata!");

inline const std::vector<CalculatorCase>& calculatorCases()
{
    // The Vo max and Vo min boxes occur in several windows with identical texts, so their messages
    // are built once here; as function-local statics they are initialised on the first call.
    static const QString vomaxMissing =
        QStringLiteral("Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max ");
    static const QString vomaxInvalid =
        refused("Errore di inserimento dati per tensione massima desiderata in uscita Vo max");
    static const QString vominMissing =
        QStringLiteral("Hai dimenticato di scrivere la tensione minima desiderata in uscita Vo min ");
    static const QString vominInvalid =
        refused("Errore di inserimento dati per tensione minima desiderata in uscita Vo min");

    // Built on the first call and reused. Each entry follows CalculatorCase's member order: slot,
    // name, caption, boxes, results, tabChain. Box order is checking order, which need not follow
    // the object names: Form2 checks Text5 (Vo min) before Text4 (Vref), while Tab reaches Text4
    // first.
    static const std::vector<CalculatorCase> cases = {
        {0,
         QStringLiteral("Form2"),
         QStringLiteral("Sensore di corrente"),
         {
             {QStringLiteral("Text1"), QStringLiteral("0.293"), QStringLiteral("Imin"),
              QStringLiteral("Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin"),
              refused("Errore di inserimento dati per la corrente minima fornita dal sensore Imin")},
             {QStringLiteral("Text2"), QStringLiteral("0.333"), QStringLiteral("Imax"),
              QStringLiteral("Hai dimenticato di scrivere la corrente massima fornita dal sensore Imax"),
              refused("Errore di inserimento dati per la corrente massima fornita dal sensore Imax")},
             {QStringLiteral("Text3"), QStringLiteral("4.63"), QStringLiteral("Vo max"), vomaxMissing, vomaxInvalid},
             {QStringLiteral("Text5"), QStringLiteral("1.6"), QStringLiteral("Vo min"), vominMissing, vominInvalid},
             {QStringLiteral("Text4"), QStringLiteral("5"), QStringLiteral("Vref"),
              QStringLiteral("Hai dimenticato di scrivere la tensione di riferimento Vref "),
              refused("Errore di inserimento dati per tensione di riferimento Vref")},
         },
         {{QStringLiteral("Label8"), QStringLiteral("R [kohm]"), QStringLiteral("75.7500")},
          {QStringLiteral("Label15"), QStringLiteral("R1 [kohm]"), QStringLiteral("18.3906")}},
         {QStringLiteral("Picture1"), QStringLiteral("Text1"), QStringLiteral("Text2"), QStringLiteral("Text3"),
          QStringLiteral("Text4"), QStringLiteral("Command1"), QStringLiteral("Text5")}},

        {1,
         QStringLiteral("Form3"),
         QStringLiteral("Sensore di tensione"),
         {
             {QStringLiteral("Text1"), QStringLiteral("0.273"), QStringLiteral("Vmin"),
              QStringLiteral("Hai dimenticato di scrivere la tensione minima fornita dal sensore Vmin"),
              refused("Errore di inserimento dati per la tensione minima fornita dal sensore Vmin")},
             {QStringLiteral("Text2"), QStringLiteral("0.373"), QStringLiteral("Vmax"),
              QStringLiteral("Hai dimenticato di scrivere la tensione massima fornita dal sensore Vmax"),
              refused("Errore di inserimento dati per la tensione massima fornita dal sensore Vmax")},
             {QStringLiteral("Text3"), QStringLiteral("5"), QStringLiteral("Vo max"), vomaxMissing, vomaxInvalid},
             {QStringLiteral("Text4"), QStringLiteral("1"), QStringLiteral("Vo min"), vominMissing, vominInvalid},
         },
         {{QStringLiteral("Label8"), QStringLiteral("R2/R1"), QStringLiteral("39.0000")},
          {QStringLiteral("Label15"), QStringLiteral("E [V]"), QStringLiteral("0.2544")}},
         {QStringLiteral("Picture1"), QStringLiteral("Command1"), QStringLiteral("Text3"), QStringLiteral("Text2"),
          QStringLiteral("Text1"), QStringLiteral("Text4")}},

        {2,
         QStringLiteral("Form4"),
         QStringLiteral("Trasduttore a ponte"),
         {
             {QStringLiteral("Text2"), QStringLiteral("0.36"), QStringLiteral("Vd max"),
              QStringLiteral(
                  "Hai dimenticato di scrivere la tensione differenziale massima fornita dal sensore Vd max"),
              refused("Errore di inserimento dati per la tensione differenziale massima fornita dal sensore Vd max")},
             {QStringLiteral("Text3"), QStringLiteral("5"), QStringLiteral("Vo max"), vomaxMissing, vomaxInvalid},
         },
         {{QStringLiteral("Label8"), QStringLiteral("R2/R1"), QStringLiteral("6.4444")}},
         {QStringLiteral("Picture1"), QStringLiteral("Text2"), QStringLiteral("Text3"), QStringLiteral("Command1")}},

        {3,
         QStringLiteral("Form5"),
         QStringLiteral("Ponte linearizzato"),
         {
             {QStringLiteral("Text1"), QStringLiteral("1000"), QStringLiteral("Ro"),
              QStringLiteral("Hai dimenticato di scrivere la resistenza Ro del sensore nella condizione 0"),
              refused("Errore di inserimento dati per la resistenza Ro del sensore nella condizione 0")},
             {QStringLiteral("Text2"), QStringLiteral("385"), QStringLiteral("ΔR"),
              QStringLiteral("Hai dimenticato di scrivere la variazione di resistenza del sensore passando dalla "
                             "condizione 1 alla 0"),
              refused("Errore di inserimento dati per la variazione di resistenza del sensore passando dalla "
                      "condizione 1 alla 0")},
             {QStringLiteral("Text3"), QStringLiteral("0.2"), QStringLiteral("I"),
              QStringLiteral("Hai dimenticato di scrivere la corrente che circola nel sensore in mA "),
              refused("Errore di inserimento dati per la corrente che circola nel sensore in mA")},
             {QStringLiteral("Text4"), QStringLiteral("5"), QStringLiteral("E"),
              QStringLiteral("Hai dimenticato di scrivere la tensione di riferimento E "),
              refused("Errore di inserimento dati per tensione di riferimento E")},
         },
         {{QStringLiteral("Label8"), QStringLiteral("Vo [mV]"), QStringLiteral("-77.0000")},
          {QStringLiteral("Label15"), QStringLiteral("R1 [kohm]"), QStringLiteral("24.0000")}},
         {QStringLiteral("Picture1"), QStringLiteral("Command1"), QStringLiteral("Text4"), QStringLiteral("Text2"),
          QStringLiteral("Text1"), QStringLiteral("Text3")}},
    };
    // Returned by reference to the static, so entries stay valid for the whole program and tests
    // may hold a const CalculatorCase& across a test.
    return cases;
}

// Index of the calculator whose window is `name` ("Form2" .. "Form5").
inline int calculatorIndex(const QString& name)
{
    // Linear search by exact, case-sensitive name. The first match wins, and -1 means that no case
    // has that name, e.g. "Form1" or "form2".
    const auto& cases = calculatorCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace velandra::test

/*
 * Holds the layout tables for the main window and for one window per calculator. Each element
 * gives its kind, a name, a text, several numbers and, for fields, the calculator variable it
 * shows. Each table is built once, on first request, and kept in a function-local static.
 * calculatorWindowTables lines the calculator windows up with calculators(), matching on the
 * definition's address, so one index serves both lists.
 */
#include "ui/window_tables.h"

#include "core/calculators.h"
#include "core/calculators/corrente/corrente.h"
#include "core/calculators/linearizzato/linearizzato.h"
#include "core/calculators/ponte/ponte.h"
#include "core/calculators/tensione/tensione.h"

#include <algorithm>
#include <iterator>

namespace velandra::ui {

namespace {

using K = ElementKind;
using F = FontRole;

// Input boxes take their example texts from the calculator definition, so the table leaves them empty;
// input boxes, result boxes and field labels name the calculator variable they show.
WindowTable makeMainWindow()
{
    // The main window has no point pairs and gives no calculator. Its calculator member keeps its
    // default, and the main window is not among the tables calculatorWindowTables searches.
    return {"Form1",
            "Velandra",
            11355,
            6675,
            kLargeBold,
            {
                {K::TitleLabel, "Label1", "Velandra segnale proveniente dal sensore", 1920, 240, 7455, 375, 3},
                {K::OptionButton, "Option1", "Sensore di corrente", 2880, 1320, 4095, 615, 0},
                {K::OptionButton, "Option2", "Sensore di tensione ", 2880, 2280, 4455, 615, 1},
                {K::OptionButton, "Option3", "Sensore a ponte", 2880, 3960, 4695, 615, 2},
                {K::OptionButton, "Option4", "Sensore a ponte  linearizzato", 2880, 5040, 4815, 495, 4},
            },
            {}};
}

WindowTable makeCorrenteWindow()
{
    // Each entered variable is a FieldLabel, InputBox and UnitLabel run, with label and box
    // carrying the same corrente constant. Result rows pair a FieldLabel with a ResultBox the same
    // way, and unit labels carry none. Each of the two closing points sits 120 below the first two
    // numbers of a Vo label and 120 left of them. Vo min's label is at (13560, 960), giving
    // (13440, 1080). Vo max's label is at (13560, 1440), giving (13440, 1560).
    return {"Form2",
            "Sensore di corrente",
            17040,
            6630,
            kRegularSmall,
            {
                {K::DiagramBox, "Picture1", ":/assets/current_sensor.jpg", 600, 360, 8535, 5895, 0},
                {K::HeadingLabel, "Label6", "Dati:", 9600, 240, 855, 375, 9},
                {K::FieldLabel, "Label9", "Imin =", 9480, 960, 615, 255, 12, F::OfKind, corrente::Imin},
                {K::InputBox, "Text1", "", 10200, 840, 2175, 375, 1, F::OfKind, corrente::Imin},
                {K::UnitLabel, "Label3", " [mA]", 12360, 960, 495, 255, 4},
                {K::FieldLabel, "Label2", "Vo min =", 13560, 960, 855, 255, 2, F::OfKind, corrente::Vomin},
                {K::InputBox, "Text5", "", 14400, 840, 1815, 315, 23, F::OfKind, corrente::Vomin},
                {K::UnitLabel, "Label18", "[V]", 16320, 960, 375, 255, 24},
                {K::FieldLabel, "Label10", "Imax =", 9480, 1560, 615, 255, 13, F::OfKind, corrente::Imax},
                {K::InputBox, "Text2", "", 10200, 1440, 2175, 375, 3, F::OfKind, corrente::Imax},
                {K::UnitLabel, "Label1", " [mA]", 12360, 1440, 495, 255, 5},
                {K::FieldLabel, "Label4", "Vo max = ", 13560, 1440, 975, 255, 6, F::OfKind, corrente::Vomax},
                {K::InputBox, "Text3", "", 14400, 1320, 1815, 375, 7, F::OfKind, corrente::Vomax},
                {K::UnitLabel, "Label5", "[V]", 16320, 1440, 375, 255, 8},
                {K::FieldLabel, "Label13", "Vref", 9600, 2160, 495, 255, 17, F::OfKind, corrente::Vref},
                {K::InputBox, "Text4", "", 10200, 2040, 2175, 375, 16, F::OfKind, corrente::Vref},
                {K::UnitLabel, "Label14", "[V]", 12480, 2160, 375, 255, 18},
                {K::HeadingLabel, "Label7", "Risultati:", 9600, 3240, 2175, 375, 10},
                {K::FieldLabel, "Label11", "R", 9720, 3960, 255, 255, 14, F::OfKind, corrente::R},
                {K::ResultBox, "Label8", "", 10200, 3840, 2175, 375, 11, F::OfKind, corrente::R},
                {K::UnitLabel, "Label12", "[kohm]", 12600, 3960, 615, 255, 15},
                {K::CalculateButton, "Command1", "Calcola R e R1", 14640, 3960, 1695, 735, 22},
                {K::FieldLabel, "Label16", "R1", 9720, 4440, 375, 255, 20, F::OfKind, corrente::R1},
                {K::ResultBox, "Label15", "", 10200, 4440, 2175, 375, 19, F::OfKind, corrente::R1},
                {K::UnitLabel, "Label17", "[kohm]", 12600, 4440, 615, 255, 21},
            },
            {{13440, 1080}, {13440, 1560}},
            &corrente::calculator()};
}

WindowTable makeTensioneWindow()
{
    // The layout follows corrente's. The R2/R1 row is tied to tensione::X and has no unit label,
    // while E has one in volts. The points keep the same offset from the Vo labels: (12240, 960)
    // gives (12120, 1080).
    return {"Form3",
            "Sensore di tensione",
            15795,
            6375,
            kRegularSmall,
            {
                {K::DiagramBox, "Picture1", ":/assets/voltage_sensor.jpg", 240, 240, 7215, 5775, 0},
                {K::HeadingLabel, "Label6", "Dati:", 8280, 240, 855, 375, 13},
                {K::FieldLabel, "Label9", "Vmin =", 8160, 960, 615, 255, 10, F::OfKind, tensione::Vmin},
                {K::InputBox, "Text1", "", 8880, 840, 2175, 375, 4, F::OfKind, tensione::Vmin},
                {K::UnitLabel, "Label3", " [V]", 11040, 960, 495, 255, 17},
                {K::FieldLabel, "Label2", "Vo min =", 12240, 960, 855, 255, 18, F::OfKind, tensione::Vomin},
                {K::InputBox, "Text4", "", 13080, 840, 1815, 405, 19, F::OfKind, tensione::Vomin},
                {K::UnitLabel, "Label12", "[V]", 15000, 960, 375, 255, 20},
                {K::FieldLabel, "Label10", "Vmax =", 8160, 1560, 735, 255, 9, F::OfKind, tensione::Vmax},
                {K::InputBox, "Text2", "", 8880, 1440, 2175, 375, 3, F::OfKind, tensione::Vmax},
                {K::UnitLabel, "Label1", " [V]", 11040, 1440, 495, 255, 16},
                {K::FieldLabel, "Label4", "Vo max = ", 12240, 1440, 975, 255, 15, F::OfKind, tensione::Vomax},
                {K::InputBox, "Text3", "", 13080, 1320, 1815, 375, 2, F::OfKind, tensione::Vomax},
                {K::UnitLabel, "Label5", "[V]", 15000, 1440, 375, 255, 14},
                {K::HeadingLabel, "Label7", "Risultati:", 8280, 3240, 2175, 375, 12},
                {K::FieldLabel, "Label11", "R2/R1", 8160, 3960, 615, 255, 8, F::OfKind, tensione::X},
                {K::ResultBox, "Label8", "", 8880, 3840, 2175, 375, 11, F::OfKind, tensione::X},
                {K::CalculateButton, "Command1", "Calcola R2/R1 e E", 13320, 3960, 1695, 735, 1},
                {K::FieldLabel, "Label16", "E", 8400, 4440, 375, 255, 6, F::OfKind, tensione::E},
                {K::ResultBox, "Label15", "", 8880, 4440, 2175, 375, 7, F::OfKind, tensione::E},
                {K::UnitLabel, "Label17", "[V]", 11280, 4440, 615, 255, 5},
            },
            {{12120, 1080}, {12120, 1560}},
            &tensione::calculator()};
}

WindowTable makePonteWindow()
{
    // Only the maxima are entered here. The minima appear as fixed SmallBold NoteLabel texts
    // reading 0 V, tied to no variable. The points again sit 120 left of and 120 below the Vo min
    // label at (4440, 4800) and the Vo max label at (4440, 5280).
    return {"Form4",
            "Trasduttore a ponte",
            11700,
            7140,
            kRegularSmall,
            {
                {K::DiagramBox, "Picture1", ":/assets/bridge_transducer.jpg", 240, 240, 11295, 3975, 0},
                {K::HeadingLabel, "Label6", "Dati:", 480, 4440, 855, 375, 8},
                {K::NoteLabel, "Label9", "Vd min = 0 V", 2160, 4800, 1335, 255, 11, F::SmallBold},
                {K::NoteLabel, "Label2", "Vo min = 0 V", 4440, 4800, 1695, 255, 4, F::SmallBold},
                {K::FieldLabel, "Label10", "Vd max", 240, 5400, 735, 255, 12, F::OfKind, ponte::Vdmax},
                {K::InputBox, "Text2", "", 1080, 5280, 2175, 375, 1, F::OfKind, ponte::Vdmax},
                {K::UnitLabel, "Label1", " [V]", 3240, 5280, 495, 255, 5},
                {K::FieldLabel, "Label4", "Vo max = ", 4440, 5280, 975, 255, 6, F::OfKind, ponte::Vomax},
                {K::InputBox, "Text3", "", 5280, 5280, 2175, 375, 2, F::OfKind, ponte::Vomax},
                {K::UnitLabel, "Label5", "[V]", 7560, 5280, 375, 255, 7},
                {K::HeadingLabel, "Label7", "Risultati:", 480, 5880, 2175, 375, 9},
                {K::CalculateButton, "Command1", "Calcola R2/R1", 5280, 6120, 1695, 735, 3},
                {K::ResultBox, "Label8", "", 1080, 6480, 2175, 375, 10, F::OfKind, ponte::X},
                {K::FieldLabel, "Label11", "R2/R1", 360, 6600, 615, 255, 13, F::OfKind, ponte::X},
            },
            {{4320, 4920}, {4320, 5400}},
            &ponte::calculator()};
}

WindowTable makeLinearizzatoWindow()
{
    return {
        "Form5",
        "Ponte linearizzato",
        17490,
        7920,
        kMediumBold,
        {
            {K::DiagramBox, "Picture1", ":/assets/linearized_bridge.jpg", 240, 360, 9495, 6255, 0},
            {K::HeadingLabel, "Label6", "Dati:", 9840, 480, 855, 375, 16},
            {K::FieldLabel, "Label9", "Ro", 9840, 1200, 495, 255, 13, F::Window, linearizzato::Ro},
            {K::InputBox, "Text1", "", 10440, 1080, 2175, 375, 4, F::OfKind, linearizzato::Ro},
            {K::UnitLabel, "Label3", " [ohm]", 12600, 1200, 735, 255, 18},
            {K::NoteLabel, "Label2", "Resistenza sensore nella condizione 0", 13800, 1200, 3375, 255, 19, F::SmallBold},
            {K::UnitLabel, "Label1", " [ohm]", 12600, 1560, 495, 495, 17},
            {K::InputBox, "Text2", "", 10440, 1680, 2175, 375, 3, F::OfKind, linearizzato::DR},
            {K::NoteLabel, "Label4",
             "Variazione di resistenza del sensore nel passaggio dalla condizione 1 alla condizione 0", 13560, 1680,
             3615, 615, 21, F::SmallBold},
            {K::FieldLabel, "Label10", "Δ", 9840, 1800, 255, 375, 12, F::MediumBold, linearizzato::DR},
            {K::FieldLabel, "Label18", "R", 10080, 1800, 375, 375, 20, F::Window, linearizzato::DR},
            {K::InputBox, "Text4", "", 10440, 2640, 2175, 375, 2, F::OfKind, linearizzato::E},
            {K::InputBox, "Text3", "", 13680, 2640, 2175, 420, 22, F::OfKind, linearizzato::I},
            {K::NoteLabel, "Label19", "Corrente nel sensore [mA]", 15960, 2640, 1455, 495, 24, F::SmallBold},
            {K::FieldLabel, "Label13", "E", 10080, 2760, 255, 255, 9, F::OfKind, linearizzato::E},
            {K::UnitLabel, "Label14", "[V]", 12720, 2760, 375, 255, 8},
            {K::FieldLabel, "Label5", "I", 13320, 2760, 255, 375, 23, F::Window, linearizzato::I},
            {K::HeadingLabel, "Label7", "Risultati:", 9840, 3480, 2175, 375, 15},
            {K::ResultBox, "Label8", "", 10440, 4080, 2175, 375, 14, F::OfKind, linearizzato::Vo},
            {K::FieldLabel, "Label11", "Vo", 9960, 4200, 255, 255, 11, F::OfKind, linearizzato::Vo},
            {K::UnitLabel, "Label12", "[mV]", 12840, 4200, 615, 255, 10},
            {K::CalculateButton, "Command1", "Calcola Vo e R1", 14880, 4200, 1695, 735, 1},
            {K::FieldLabel, "Label16", "R1", 9960, 4680, 375, 255, 6, F::OfKind, linearizzato::R1},
            {K::ResultBox, "Label15", "", 10440, 4680, 2175, 375, 7, F::OfKind, linearizzato::R1},
            {K::UnitLabel, "Label17", "[kohm]", 12840, 4680, 615, 255, 5},
            {K::NoteLabel, "Label20", "Rsensore = R + ", 10440, 5640, 2535, 375, 25, F::Window},
            {K::NoteLabel, "Label22", "Δ", 12360, 5640, 255, 375, 27, F::MediumBold},
            {K::NoteLabel, "Label21", "R", 12600, 5640, 375, 375, 26, F::Window},
            {K::NoteLabel, "Label24", "Δ", 10440, 6120, 255, 375, 29, F::MediumBold},
            {K::NoteLabel, "Label23", "R = Rsensore(1) - Rsensore(0)", 10680, 6120, 3975, 375, 28, F::Window},
            {K::NoteLabel, "Label25",
             "Vo risulta di piccola entità e negativa per cui è necessario amplificarla con una configurazione "
             "invertente",
             240, 6840, 15975, 495, 30, F::LargeBold},
        },
        {},
        &linearizzato::calculator()};
}

} // namespace

// The static is initialized once, even with calls from several threads, so every call returns the
// same object.
const WindowTable& mainWindowTable()
{
    static const WindowTable table = makeMainWindow();
    return table;
}

const std::vector<const WindowTable*>& calculatorWindowTables()
{
    // All four calculator windows are built together on the first call. They go into a fixed array
    // whose elements never move, so the pointers stored below stay valid for the rest of the run.
    static const WindowTable windows[] = {makeCorrenteWindow(), makeTensioneWindow(), makePonteWindow(),
                                          makeLinearizzatoWindow()};
    // Computed once, it has one entry per item of calculators() as listed at the first call, in
    // the same order. An index into calculators() is therefore an index here too.
    static const std::vector<const WindowTable*> inListOrder = [] {
        std::vector<const WindowTable*> tables;
        for (const CalculatorDefinition* calculator : calculators()) {
            // The projection compares WindowTable::calculator pointers by address. A definition
            // finds its window only when calculators() holds the very object that the window's
            // calculator() call returned.
            const auto window = std::ranges::find(windows, calculator, &WindowTable::calculator);
            // A definition that no table points at gets nullptr rather than being dropped, which
            // keeps positions aligned. A reader of any entry has to allow for nullptr.
            tables.push_back(window == std::end(windows) ? nullptr : &*window);
        }
        return tables;
    }();
    return inListOrder;
}

} // namespace velandra::ui

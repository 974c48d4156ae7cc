#include "sensors.h"

namespace velandra {

namespace {

#define VELANDRA_INVALID_TAIL \
    ". Puoi scrivere soltanto numeri razionali con il punto come separatore decimale, anche in forma esponenziale. Ad es: 1.23 , 1E-5 , 5E3"

// The wanted output range reads alike in every calculator that asks for it.
constexpr std::string_view kVomaxMissing = "Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max ";
constexpr std::string_view kVomaxInvalid =
    "Errore di inserimento dati per tensione massima desiderata in uscita Vo max" VELANDRA_INVALID_TAIL;
constexpr std::string_view kVominMissing = "Hai dimenticato di scrivere la tensione minima desiderata in uscita Vo min ";
constexpr std::string_view kVominInvalid =
    "Errore di inserimento dati per tensione minima desiderata in uscita Vo min" VELANDRA_INVALID_TAIL;

namespace current {
enum Variable { R, R1, Imin, Imax, Vomax, Vomin, Ioff, Vref };

CalculatorDefinition make()
{
    return {
        "corrente",
        {"R", "R1", "Imin", "Imax", "Vomax", "Vomin", "Ioff", "Vref"},
        {
            {"Text1", Imin, "Imin", "mA", "0.293",
             "Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin",
             "Errore di inserimento dati per la corrente minima fornita dal sensore Imin" VELANDRA_INVALID_TAIL},
            {"Text2", Imax, "Imax", "mA", "0.333",
             "Hai dimenticato di scrivere la corrente massima fornita dal sensore Imax",
             "Errore di inserimento dati per la corrente massima fornita dal sensore Imax" VELANDRA_INVALID_TAIL},
            {"Text3", Vomax, "Vo max", "V", "4.63", kVomaxMissing, kVomaxInvalid},
            {"Text5", Vomin, "Vo min", "V", "1.6", kVominMissing, kVominInvalid},
            {"Text4", Vref, "Vref", "V", "5", "Hai dimenticato di scrivere la tensione di riferimento Vref ",
             "Errore di inserimento dati per tensione di riferimento Vref" VELANDRA_INVALID_TAIL},
        },
        {
            {[](WindowVariables& v) { v[R] = (v[Vomax] - v[Vomin]) / (v[Imax] - v[Imin]); }},
            {[](WindowVariables& v) { v[Ioff] = (v[R] * v[Imax] - v[Vomax]) / v[R]; }},
            {[](WindowVariables& v) { v[R1] = v[Vref] / v[Ioff]; }},
        },
        {{R, "Label8", "R", "kohm"}, {R1, "Label15", "R1", "kohm"}},
    };
}
} // namespace current

namespace voltage {
enum Variable { X, Vmin, Vmax, Vomax, Vomin, E };

CalculatorDefinition make()
{
    return {
        "tensione",
        {"X", "Vmin", "Vmax", "Vomax", "Vomin", "E"},
        {
            {"Text1", Vmin, "Vmin", "V", "0.273",
             "Hai dimenticato di scrivere la tensione minima fornita dal sensore Vmin",
             "Errore di inserimento dati per la tensione minima fornita dal sensore Vmin" VELANDRA_INVALID_TAIL},
            {"Text2", Vmax, "Vmax", "V", "0.373",
             "Hai dimenticato di scrivere la tensione massima fornita dal sensore Vmax",
             "Errore di inserimento dati per la tensione massima fornita dal sensore Vmax" VELANDRA_INVALID_TAIL},
            {"Text3", Vomax, "Vo max", "V", "5", kVomaxMissing, kVomaxInvalid},
            {"Text4", Vomin, "Vo min", "V", "1", kVominMissing, kVominInvalid},
        },
        {
            {[](WindowVariables& v) { v[X] = (v[Vomax] - v[Vomin]) / (v[Vmax] - v[Vmin]) - 1.0; }},
            {[](WindowVariables& v) { v[E] = ((v[X] + 1.0) * v[Vmax] - v[Vomax]) / v[X]; }},
        },
        {{X, "Label8", "R2/R1", ""}, {E, "Label15", "E", "V"}},
    };
}
} // namespace voltage

namespace bridge {
enum Variable { X, Vdmax, Vomax };

CalculatorDefinition make()
{
    return {
        "ponte",
        {"X", "Vdmax", "Vomax"},
        {
            {"Text2", Vdmax, "Vd max", "V", "0.36",
             "Hai dimenticato di scrivere la tensione differenziale massima fornita dal sensore Vd max",
             "Errore di inserimento dati per la tensione differenziale massima fornita dal sensore Vd max" VELANDRA_INVALID_TAIL},
            {"Text3", Vomax, "Vo max", "V", "5", kVomaxMissing, kVomaxInvalid},
        },
        {
            {[](WindowVariables& v) { v[X] = (v[Vomax] / v[Vdmax] - 1.0) / 2.0; }},
        },
        {{X, "Label8", "R2/R1", ""}},
    };
}
} // namespace bridge

namespace linearized {
enum Variable { Ro, R1, DR, I, E, Vo };

CalculatorDefinition make()
{
    return {
        "linearizzato",
        {"Ro", "R1", "DR", "I", "E", "Vo"},
        {
            {"Text1", Ro, "Ro", "ohm", "1000",
             "Hai dimenticato di scrivere la resistenza Ro del sensore nella condizione 0",
             "Errore di inserimento dati per la resistenza Ro del sensore nella condizione 0" VELANDRA_INVALID_TAIL},
            {"Text2", DR, "ΔR", "ohm", "385",
             "Hai dimenticato di scrivere la variazione di resistenza del sensore passando dalla condizione 1 alla 0",
             "Errore di inserimento dati per la variazione di resistenza del sensore passando dalla condizione 1 alla 0" VELANDRA_INVALID_TAIL},
            {"Text3", I, "I", "mA", "0.2", "Hai dimenticato di scrivere la corrente che circola nel sensore in mA ",
             "Errore di inserimento dati per la corrente che circola nel sensore in mA" VELANDRA_INVALID_TAIL},
            {"Text4", E, "E", "V", "5", "Hai dimenticato di scrivere la tensione di riferimento E ",
             "Errore di inserimento dati per tensione di riferimento E" VELANDRA_INVALID_TAIL},
        },
        {
            {[](WindowVariables& v) { v[R1] = (v[E] / v[I] * 1000.0 - v[Ro]) * 0.001; }},
            // The total resistance E / I in ohm must exceed Ro, or R1 would not be positive.
            {nullptr, [](const WindowVariables& v) { return v[E] / v[I] * 1000.0 > v[Ro]; }, true,
             kCurrentTooHighMessage},
            {[](WindowVariables& v) { v[Vo] = -(v[E] * v[DR] / (v[R1] * 1000.0 + v[Ro])) * 1000.0; }},
        },
        {{Vo, "Label8", "Vo", "mV"}, {R1, "Label15", "R1", "kohm"}},
    };
}
} // namespace linearized

#undef VELANDRA_INVALID_TAIL

} // namespace

const std::array<const CalculatorDefinition*, 4>& allCalculators()
{
    static const std::array<CalculatorDefinition, 4> definitions = {current::make(), voltage::make(), bridge::make(),
                                                                     linearized::make()};
    static const std::array<const CalculatorDefinition*, 4> calculators = {&definitions[0], &definitions[1],
                                                                           &definitions[2], &definitions[3]};
    return calculators;
}

const CalculatorDefinition& currentSensorCalculator() { return *allCalculators()[0]; }
const CalculatorDefinition& voltageSensorCalculator() { return *allCalculators()[1]; }
const CalculatorDefinition& bridgeTransducerCalculator() { return *allCalculators()[2]; }
const CalculatorDefinition& linearizedBridgeCalculator() { return *allCalculators()[3]; }

const CalculatorDefinition* findCalculator(std::string_view id)
{
    for (const CalculatorDefinition* calculator : allCalculators())
        if (calculator->id == id)
            return calculator;
    return nullptr;
}

} // namespace velandra

#include "core/calculators/linearizzato/linearizzato.h"

#include "core/calculators/messages.h"

namespace velandra::linearizzato {

const CalculatorDefinition& calculator()
{
    static const CalculatorDefinition definition{
        "linearizzato",
        {"Ro", "R1", "DR", "I", "E", "Vo"},
        {
            {Ro, "Ro", "ohm", "1000", "Hai dimenticato di scrivere la resistenza Ro del sensore nella condizione 0",
             "Errore di inserimento dati per la resistenza Ro del sensore nella condizione 0" VELANDRA_INVALID_TAIL},
            {DR, "ΔR", "ohm", "385",
             "Hai dimenticato di scrivere la variazione di resistenza del sensore passando dalla condizione 1 alla 0",
             "Errore di inserimento dati per la variazione di resistenza del sensore passando dalla condizione 1 alla "
             "0" VELANDRA_INVALID_TAIL},
            {I, "I", "mA", "0.2", "Hai dimenticato di scrivere la corrente che circola nel sensore in mA ",
             "Errore di inserimento dati per la corrente che circola nel sensore in mA" VELANDRA_INVALID_TAIL},
            {E, "E", "V", "5", "Hai dimenticato di scrivere la tensione di riferimento E ",
             "Errore di inserimento dati per tensione di riferimento E" VELANDRA_INVALID_TAIL},
        },
        {
            {[](Variables& v) { v[R1] = (v[E] / v[I] * 1000.0 - v[Ro]) * 0.001; }},
            // The total resistance E / I in ohm must exceed Ro, or R1 would not be positive.
            {nullptr, [](const Variables& v) { return v[E] / v[I] * 1000.0 > v[Ro]; }, true, kCurrentTooHighMessage},
            {[](Variables& v) { v[Vo] = -(v[E] * v[DR] / (v[R1] * 1000.0 + v[Ro])) * 1000.0; }},
        },
        {{Vo, "Vo", "mV"}, {R1, "R1", "kohm"}},
        &stage(),
    };
    return definition;
}

} // namespace velandra::linearizzato

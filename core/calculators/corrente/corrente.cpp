#include "core/calculators/corrente/corrente.h"

#include "core/calculators/messages.h"

namespace velandra::corrente {

const CalculatorDefinition& calculator()
{
    static const CalculatorDefinition definition{
        "corrente",
        {"R", "R1", "Imin", "Imax", "Vomax", "Vomin", "Ioff", "Vref"},
        {
            {Imin, "Imin", "mA", "0.293", "Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin",
             "Errore di inserimento dati per la corrente minima fornita dal sensore Imin" VELANDRA_INVALID_TAIL},
            {Imax, "Imax", "mA", "0.333", "Hai dimenticato di scrivere la corrente massima fornita dal sensore Imax",
             "Errore di inserimento dati per la corrente massima fornita dal sensore Imax" VELANDRA_INVALID_TAIL},
            {Vomax, "Vo max", "V", "4.63", messages::kVomaxMissing, messages::kVomaxInvalid},
            {Vomin, "Vo min", "V", "1.6", messages::kVominMissing, messages::kVominInvalid},
            {Vref, "Vref", "V", "5", "Hai dimenticato di scrivere la tensione di riferimento Vref ",
             "Errore di inserimento dati per tensione di riferimento Vref" VELANDRA_INVALID_TAIL},
        },
        {
            {[](Variables& v) { v[R] = (v[Vomax] - v[Vomin]) / (v[Imax] - v[Imin]); }},
            {[](Variables& v) { v[Ioff] = (v[R] * v[Imax] - v[Vomax]) / v[R]; }},
            {[](Variables& v) { v[R1] = v[Vref] / v[Ioff]; }},
        },
        {{R, "R", "kohm"}, {R1, "R1", "kohm"}},
        &stage(),
    };
    return definition;
}

} // namespace velandra::corrente

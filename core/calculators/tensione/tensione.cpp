#include "core/calculators/tensione/tensione.h"

#include "core/calculators/messages.h"

namespace velandra::tensione {

const CalculatorDefinition& calculator()
{
    static const CalculatorDefinition definition{
        "tensione",
        {"X", "Vmin", "Vmax", "Vomax", "Vomin", "E"},
        {
            {Vmin, "Vmin", "V", "0.273", "Hai dimenticato di scrivere la tensione minima fornita dal sensore Vmin",
             "Errore di inserimento dati per la tensione minima fornita dal sensore Vmin" VELANDRA_INVALID_TAIL},
            {Vmax, "Vmax", "V", "0.373", "Hai dimenticato di scrivere la tensione massima fornita dal sensore Vmax",
             "Errore di inserimento dati per la tensione massima fornita dal sensore Vmax" VELANDRA_INVALID_TAIL},
            {Vomax, "Vo max", "V", "5", messages::kVomaxMissing, messages::kVomaxInvalid},
            {Vomin, "Vo min", "V", "1", messages::kVominMissing, messages::kVominInvalid},
        },
        {
            {[](Variables& v) { v[X] = (v[Vomax] - v[Vomin]) / (v[Vmax] - v[Vmin]) - 1.0; }},
            {[](Variables& v) { v[E] = ((v[X] + 1.0) * v[Vmax] - v[Vomax]) / v[X]; }},
        },
        {{X, "R2/R1", ""}, {E, "E", "V"}},
        &stage(),
    };
    return definition;
}

} // namespace velandra::tensione

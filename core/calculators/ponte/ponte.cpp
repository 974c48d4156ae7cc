#include "core/calculators/ponte/ponte.h"

#include "core/calculators/messages.h"

namespace velandra::ponte {

const CalculatorDefinition& calculator()
{
    static const CalculatorDefinition definition{
        "ponte",
        {"X", "Vdmax", "Vomax"},
        {
            {Vdmax, "Vd max", "V", "0.36",
             "Hai dimenticato di scrivere la tensione differenziale massima fornita dal sensore Vd max",
             "Errore di inserimento dati per la tensione differenziale massima fornita dal sensore "
             "Vd max" VELANDRA_INVALID_TAIL},
            {Vomax, "Vo max", "V", "5", messages::kVomaxMissing, messages::kVomaxInvalid},
        },
        {
            {[](Variables& v) { v[X] = (v[Vomax] / v[Vdmax] - 1.0) / 2.0; }},
        },
        {{X, "R2/R1", ""}},
        &stage(),
    };
    return definition;
}

} // namespace velandra::ponte

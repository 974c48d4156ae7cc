#include "core/calculators.h"

#include "core/calculators/corrente/corrente.h"
#include "core/calculators/linearizzato/linearizzato.h"
#include "core/calculators/ponte/ponte.h"
#include "core/calculators/tensione/tensione.h"

namespace velandra {

std::span<const CalculatorDefinition* const> calculators()
{
    static const CalculatorDefinition* const list[] = {&corrente::calculator(), &tensione::calculator(),
                                                       &ponte::calculator(), &linearizzato::calculator()};
    return list;
}

const CalculatorDefinition* findCalculator(std::string_view id)
{
    for (const CalculatorDefinition* calculator : calculators())
        if (calculator->id == id)
            return calculator;
    return nullptr;
}

std::string calculatorIdList(std::string_view lastJoiner)
{
    std::string list;
    const auto all = calculators();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0)
            list += i + 1 == all.size() ? lastJoiner : std::string_view(", ");
        list += all[i]->id;
    }
    return list;
}

} // namespace velandra

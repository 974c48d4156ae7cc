#include "standard_report.h"

#include "standard/netlist.h"

#include <stdexcept>

namespace velandra::cli {

namespace {

// Reads the calculator's variables by name, so this file follows the definitions and not their order.
struct Values {
    const CalculatorDefinition& calculator;
    const WindowVariables& variables;
    double operator[](std::string_view name) const
    {
        return variables[static_cast<std::size_t>(calculator.variableIndex(name))];
    }
};

double part(const standard::Design& design, std::string_view name)
{
    if (const auto value = design.value(name))
        return *value;
    throw std::invalid_argument(std::string(name) + " non ha un valore standard");
}

// Exact ratios are drawn with R1 = 10 kohm.
constexpr double kExactR1 = 10.0;

} // namespace

standard::Design standardDesign(const CalculatorDefinition& calculator, const WindowVariables& variables,
                                standard::Series series)
{
    const Values v{calculator, variables};
    if (calculator.id == "corrente")
        return standard::designCorrente({v["Imin"], v["Imax"], v["Vomax"], v["Vomin"], v["Vref"]},
                                        {v["R"], v["Ioff"], v["R1"]}, series);
    if (calculator.id == "tensione")
        return standard::designTensione({v["Vmin"], v["Vmax"], v["Vomax"], v["Vomin"]}, {v["X"], v["E"]}, series);
    if (calculator.id == "ponte")
        return standard::designPonte({v["Vdmax"], v["Vomax"]}, {v["X"]}, series);
    return standard::designLinearizzato({v["Ro"], v["DR"], v["I"], v["E"]}, {v["R1"], v["Vo"]}, series);
}

std::string stageNetlist(const CalculatorDefinition& calculator, const WindowVariables& variables,
                         const standard::Design* design)
{
    const Values v{calculator, variables};
    if (calculator.id == "corrente") {
        const standard::CorrenteParts parts =
            design ? standard::CorrenteParts{part(*design, "R"), part(*design, "R1")}
                   : standard::CorrenteParts{v["R"], v["R1"]};
        return standard::netlistCorrente({v["Imin"], v["Imax"], v["Vomax"], v["Vomin"], v["Vref"]}, parts);
    }
    if (calculator.id == "tensione") {
        const standard::TensioneParts parts =
            design ? standard::TensioneParts{part(*design, "R1"), part(*design, "R2"), v["E"]}
                   : standard::TensioneParts{kExactR1, kExactR1 * v["X"], v["E"]};
        return standard::netlistTensione({v["Vmin"], v["Vmax"], v["Vomax"], v["Vomin"]}, parts);
    }
    if (calculator.id == "ponte") {
        const standard::PonteParts parts = design ? standard::PonteParts{part(*design, "R1"), part(*design, "R2")}
                                                  : standard::PonteParts{kExactR1, kExactR1 * v["X"]};
        return standard::netlistPonte({v["Vdmax"], v["Vomax"]}, parts);
    }
    const standard::LinearizzatoParts parts{design ? part(*design, "R1") : v["R1"]};
    return standard::netlistLinearizzato({v["Ro"], v["DR"], v["I"], v["E"]}, parts);
}

} // namespace velandra::cli

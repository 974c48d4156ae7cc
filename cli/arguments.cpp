#include "cli/arguments.h"

#include "cli/printable.h"
#include "core/calculators.h"

#include <set>

namespace velandra::cli {

const char* const kUsageLine = "Uso: velandra-calc SENSORE [NOME=TESTO ...] [--json] [--serie E24] [--spice FILE]";

namespace {

Parsed fail(std::string explanation)
{
    return {std::nullopt, {std::move(explanation)}};
}

std::string fieldNames(const CalculatorDefinition& calculator)
{
    std::string names;
    for (std::size_t i = 0; i < calculator.fields.size(); ++i)
        names.append(names.empty() ? "" : ", ").append(calculator.fieldName(i));
    return names;
}

} // namespace

Parsed parseArguments(const std::vector<std::string>& arguments)
{
    Request request;
    std::vector<std::string> assignments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            request.help = true;
        } else if (argument == "--version") {
            request.version = true;
        } else if (argument == "--json") {
            request.json = true;
        } else if (argument == "--serie" || argument == "--spice") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return fail("Manca il valore dopo " + printable(argument) + ".");
            const std::string& value = arguments[++i];
            if (argument == "--spice") {
                request.spiceFile = value;
            } else if (!(request.series = standard::parseSeries(value))) {
                return fail("Serie sconosciuta: " + printable(value) + " (usa E3, E6, E12, E24, E48, E96 o E192).");
            }
        } else if (argument.starts_with("--")) {
            return fail("Opzione sconosciuta: " + printable(argument) + ".");
        } else if (!request.calculator && argument.find('=') == std::string::npos) {
            request.calculator = findCalculator(argument);
            if (!request.calculator)
                return fail("Sensore sconosciuto: " + printable(argument) + " (usa " + calculatorIdList() + ").");
        } else {
            assignments.push_back(argument);
        }
    }
    if (request.help || request.version)
        return {request, {}};
    if (!request.calculator)
        return fail("Manca il sensore (" + calculatorIdList() + ").");
    if (request.json && request.spiceFile == "-")
        return fail("--json e --spice - scriverebbero entrambi su stdout: dai un file a --spice.");

    request.boxTexts = defaultBoxTexts(*request.calculator);
    std::set<std::string, std::less<>> given;
    for (const std::string& assignment : assignments) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos)
            return fail("Argomento senza \"=\": " + printable(assignment) + ".");
        const std::string name = assignment.substr(0, equals);
        const int field = request.calculator->fieldIndex(name);
        if (field < 0)
            return fail("Nome sconosciuto per il sensore " + std::string(request.calculator->id) + ": " +
                        printable(name) + " (usa " + fieldNames(*request.calculator) + ").");
        if (!given.insert(name).second)
            return fail("Il nome " + printable(name) + " è dato due volte.");
        request.boxTexts[static_cast<std::size_t>(field)] = assignment.substr(equals + 1);
    }
    return {request, {}};
}

} // namespace velandra::cli

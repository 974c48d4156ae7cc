#include "cli/arguments.h"

#include "cli/printable.h"
#include "core/calculators.h"

#include "core/standard/option_ranges.h"
#include "core/standard/stage.h"
#include "core/standard/transfer.h"

#include <charconv>
#include <cmath>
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

// A whole option value read as a finite number with "." as the decimal point.
std::optional<double> number(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An option that takes a value: it stores it in the request, or says what is wrong with it.
struct ValueOption {
    std::string_view name;
    std::optional<std::string> (*apply)(Request& request, const std::string& value);
};

std::string invalid(std::string_view option, const std::string& value, std::string_view wanted)
{
    return "Valore non valido per " + std::string(option) + ": " + printable(value) + " (" + std::string(wanted) + ").";
}

// The range's own words for a number outside it; a text that is no number is also reminded of the point.
std::string wantedFor(const standard::OptionRange& range, bool isNumber)
{
    return std::string(range.wanted) + (isNumber ? "" : ", con il punto decimale");
}

// A number inside its physical range stored in `into`, or the message that refuses it.
std::optional<std::string> ranged(std::string_view option, const std::string& text, const standard::OptionRange& range,
                                  std::optional<double>& into)
{
    const auto value = number(text);
    if (!value || !range.contains(*value))
        return invalid(option, text, wantedFor(range, value.has_value()));
    into = value;
    return std::nullopt;
}

std::optional<std::string> rails(Request& r, const std::string& v)
{
    const std::size_t comma = v.find(',');
    const auto negative = comma == std::string::npos ? std::nullopt : number(v.substr(0, comma));
    const auto positive = comma == std::string::npos ? std::nullopt : number(v.substr(comma + 1));
    if (!negative || !positive || *negative >= *positive)
        return invalid("--alimentazione", v, "VNEG,VPOS in V con VNEG minore di VPOS, per esempio 0,5 o -15,15");
    if (!standard::kRailRange.contains(*negative) || !standard::kRailRange.contains(*positive))
        return invalid("--alimentazione", v, "VNEG e VPOS, ciascuna " + std::string(standard::kRailRange.wanted));
    r.negativeRail = negative;
    r.positiveRail = positive;
    return std::nullopt;
}

// Its sign says which way the inverting stage turns the bridge's output; its size has a range.
std::optional<std::string> fullScale(Request& r, const std::string& v)
{
    const auto vfs = number(v);
    const auto& range = standard::kFullScaleMagnitudeRange;
    if (!vfs || !range.contains(std::abs(*vfs)))
        return invalid("--amplifica", v, wantedFor(range, vfs.has_value()));
    r.fullScale = vfs;
    return std::nullopt;
}

const ValueOption kValueOptions[] = {
    {"--serie",
     [](Request& r, const std::string& v) -> std::optional<std::string> {
         if ((r.series = standard::parseSeries(v)))
             return std::nullopt;
         return "Serie sconosciuta: " + printable(v) + " (usa E3, E6, E12, E24, E48, E96 o E192).";
     }},
    {"--spice",
     [](Request& r, const std::string& v) -> std::optional<std::string> {
         r.spiceFile = v;
         return std::nullopt;
     }},
    {"--tolleranza",
     [](Request& r, const std::string& v) {
         return ranged("--tolleranza", v, standard::kToleranceRange, r.tolerancePercent);
     }},
    {"--errore-max",
     [](Request& r, const std::string& v) {
         return ranged("--errore-max", v, standard::kMaxErrorRange, r.maxErrorPercent);
     }},
    {"--modo-comune",
     [](Request& r, const std::string& v) {
         return ranged("--modo-comune", v, standard::kCommonModeRange, r.commonMode);
     }},
    {"--alimentazione", rails},
    {"--margine",
     [](Request& r, const std::string& v) { return ranged("--margine", v, standard::kMarginRange, r.margin); }},
    {"--tabella",
     [](Request& r, const std::string& v) -> std::optional<std::string> {
         const auto n = number(v);
         if (!n || *n < 1 || *n > standard::kMaxTransferSteps || *n != std::floor(*n))
             return invalid("--tabella", v, "un numero intero di passi da 1 a 10000");
         r.tableSteps = static_cast<int>(*n);
         return std::nullopt;
     }},
    {"--amplifica", fullScale},
};

const ValueOption* findValueOption(std::string_view name)
{
    for (const ValueOption& option : kValueOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Options that only make sense together with others, or with one sensor.
std::optional<std::string> combinationProblem(const Request& request)
{
    const std::string_view id = request.calculator->id;
    if (request.tolerancePercent && !request.series)
        return "--tolleranza vale solo insieme a --serie.";
    if (request.maxErrorPercent && !request.series)
        return "--errore-max vale solo insieme a --serie.";
    if (request.margin && !request.negativeRail)
        return "--margine vale solo insieme a --alimentazione.";
    if (request.negativeRail && request.margin &&
        *request.positiveRail - *request.margin <= *request.negativeRail + *request.margin)
        return "Con questo margine non resta spazio tra le alimentazioni.";
    if (request.commonMode && !request.calculator->stage->commonModeMatters)
        return "--modo-comune vale solo per il sensore ponte, non per " + std::string(id) + ".";
    if (request.fullScale && !request.calculator->stage->hasInvertingStage)
        return "--amplifica vale solo per il sensore linearizzato, non per " + std::string(id) + ".";
    if (request.tableSteps && request.json)
        return "--tabella scrive CSV su stdout: non va insieme a --json.";
    if (request.tableSteps && request.spiceFile == "-")
        return "--tabella e --spice - scriverebbero entrambi su stdout: dai un file a --spice.";
    return std::nullopt;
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
        } else if (const ValueOption* option = findValueOption(argument)) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return fail("Manca il valore dopo " + printable(argument) + ".");
            if (const auto problem = option->apply(request, arguments[++i]))
                return fail(*problem);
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
    if (const auto problem = combinationProblem(request))
        return fail(*problem);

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

#include "cli/run.h"

#include "cli/arguments.h"
#include "cli/file_replace.h"
#include "cli/json_writer.h"
#include "cli/printable.h"
#include "core/calculators.h"
#include "core/standard/stage_adapters.h"

#include <optional>
#include <ostream>
#include <stdexcept>

namespace velandra::cli {

namespace {

const char* const kVersion = VELANDRA_VERSION;

std::string helpText()
{
    std::string text = "Calcola la rete di resistenze dello stadio ad amplificatore operazionale dopo un sensore.\n"
                       "\n"
                       "SENSORE: " +
                       calculatorIdList() +
                       ".\n"
                       "NOME=TESTO: il testo di una casella di dati, come nella finestra del sensore:\n";
    for (const CalculatorDefinition* calculator : calculators()) {
        std::string line = "  " + std::string(calculator->id);
        line.resize(16, ' ');
        for (std::size_t i = 0; i < calculator->fields.size(); ++i)
            line.append(i ? " " : "").append(calculator->fieldName(i));
        text += line + "\n";
    }
    return text +
           "  Una casella non data tiene il testo d'esempio della finestra.\n"
           "--json          un oggetto JSON su stdout, con il punto decimale\n"
           "--serie SERIE   sceglie i valori standard (E3 E6 E12 E24 E48 E96 E192) e ricalcola le uscite\n"
           "--spice FILE    scrive la netlist per ngspice dello stadio (- per stdout)\n"
           "\n"
           "Uscita: 0 risultati, 1 messaggio su una casella o sulla corrente, 2 uso errato, 3 calcolo impossibile,\n"
           "4 netlist non scritta (file non scrivibile o resistenza non positiva), 5 uscita non scritta.\n";
}

const char* messageKind(const PressOutcome& outcome)
{
    if (outcome.kind == PressOutcomeKind::CheckMessage)
        return "current-check";
    return outcome.verdict == FieldVerdict::Missing ? "missing" : "invalid";
}

const char* faultName(ArithmeticFault fault)
{
    switch (fault) {
    case ArithmeticFault::InvalidOperation: return "invalid-operation";
    case ArithmeticFault::DivisionByZero: return "division-by-zero";
    case ArithmeticFault::Overflow: return "overflow";
    case ArithmeticFault::None: break;
    }
    return "";
}

void writeStandardJson(JsonWriter& json, standard::Series series, const standard::Design& design)
{
    json.beginObject("standard").field("serie", standard::seriesName(series)).beginArray("parts");
    for (const standard::Part& part : design.parts)
        json.beginObject()
            .field("name", part.name)
            .number("value", part.value)
            .field("unit", part.unit)
            .number("error", part.error)
            .endObject();
    json.endArray().beginArray("outputs");
    for (const standard::Output& output : design.outputs)
        json.beginObject()
            .field("name", output.name)
            .field("at", output.point)
            .number("value", output.value)
            .number("wanted", output.wanted)
            .field("unit", output.unit)
            .endObject();
    json.endArray().beginArray("notes");
    for (const std::string& note : design.notes)
        json.element(note);
    json.endArray().endObject();
}

void writeJson(const Request& request, const PressOutcome& outcome, const std::optional<standard::Design>& design,
               std::ostream& out)
{
    const CalculatorDefinition& calculator = *request.calculator;
    JsonWriter json;
    json.beginObject().field("sensor", calculator.id);
    switch (outcome.kind) {
    case PressOutcomeKind::Results:
        json.field("outcome", "results").beginArray("results");
        for (std::size_t i = 0; i < calculator.results.size(); ++i) {
            json.beginObject()
                .field("name", calculator.resultName(i))
                .number("value", outcome[calculator.results[i].variable])
                .field("text", outcome.resultTexts[i])
                .endObject();
        }
        json.endArray();
        if (design)
            writeStandardJson(json, *request.series, *design);
        break;
    case PressOutcomeKind::FieldMessage:
    case PressOutcomeKind::CheckMessage:
        json.field("outcome", "message").field("kind", messageKind(outcome));
        if (outcome.kind == PressOutcomeKind::FieldMessage)
            json.field("field", calculator.fieldName(static_cast<std::size_t>(outcome.field)));
        json.field("message", outcome.message);
        break;
    case PressOutcomeKind::Fault:
        json.field("outcome", "fault").field("fault", faultName(outcome.fault)).field("message", outcome.message);
        break;
    }
    out << json.endObject().text() << '\n';
}

void writePlain(const Request& request, const PressOutcome& outcome, const std::optional<standard::Design>& design,
                std::string_view decimalSymbol, std::ostream& out, std::ostream& err)
{
    if (!outcome.succeeded()) {
        err << outcome.message << '\n';
        return;
    }
    const CalculatorDefinition& calculator = *request.calculator;
    for (std::size_t i = 0; i < calculator.results.size(); ++i)
        out << calculator.resultName(i) << '=' << outcome.resultTexts[i] << '\n';
    if (design)
        out << standard::formatDesign(*design, decimalSymbol);
}

// Writes the stage's netlist where --spice asked; false (and why, on `err`) when it cannot.
bool writeNetlist(const Request& request, const PressOutcome& outcome, const std::optional<standard::Design>& design,
                  std::ostream& out, std::ostream& err)
{
    std::string netlist;
    try {
        netlist = request.calculator->stage->netlist(outcome, design ? &*design : nullptr);
    } catch (const std::invalid_argument& why) {
        err << "Netlist non scritta: " << why.what() << ".\n";
        return false;
    }
    if (request.spiceFile == "-") {
        out << netlist;
        return true;
    }
    std::string why;
    if (!replaceFile(request.spiceFile, netlist, why)) {
        err << "Netlist non scritta: impossibile scrivere il file " << printable(request.spiceFile) << " (" << why
            << ").\n";
        return false;
    }
    return true;
}

int exitCode(const PressOutcome& outcome)
{
    switch (outcome.kind) {
    case PressOutcomeKind::Results: return kResults;
    case PressOutcomeKind::Fault: return kFault;
    default: return kMessage;
    }
}

} // namespace

int run(const std::vector<std::string>& arguments, const std::string& decimalSymbol, std::ostream& out,
        std::ostream& err)
{
    const Parsed parsed = parseArguments(arguments);
    if (!parsed.request) {
        err << parsed.error.explanation << '\n' << kUsageLine << '\n';
        return kUsage;
    }
    const Request& request = *parsed.request;
    if (request.help) {
        if (request.json)
            out << JsonWriter()
                       .beginObject()
                       .field("program", "velandra-calc")
                       .field("usage", kUsageLine)
                       .field("help", helpText())
                       .endObject()
                       .text()
                << '\n';
        else
            out << kUsageLine << "\n\n" << helpText();
        return kResults;
    }
    if (request.version) {
        if (request.json)
            out << JsonWriter()
                       .beginObject()
                       .field("program", "velandra-calc")
                       .field("version", kVersion)
                       .endObject()
                       .text()
                << '\n';
        else
            out << "velandra-calc " << kVersion << '\n';
        return kResults;
    }

    const std::string symbol = request.json ? "." : decimalSymbol;
    const PressOutcome outcome = calculate(*request.calculator, request.boxTexts, symbol);
    const bool succeeded = outcome.succeeded();
    std::optional<standard::Design> design;
    if (succeeded && request.series)
        design = request.calculator->stage->design(outcome, *request.series);

    if (request.json)
        writeJson(request, outcome, design, out);
    else if (request.spiceFile != "-" || !succeeded) // a netlist on stdout stands alone, ready for ngspice
        writePlain(request, outcome, design, symbol, out, err);
    if (succeeded && !request.spiceFile.empty() && !writeNetlist(request, outcome, design, out, err))
        return kNetlistNotWritten;
    return exitCode(outcome);
}

} // namespace velandra::cli

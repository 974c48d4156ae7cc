#include "cli/run.h"

#include "cli/arguments.h"
#include "cli/json_writer.h"
#include "cli/printable.h"
#include "cli/report_json.h"
#include "core/calculators.h"
#include "core/files/file_replace.h"
#include "core/standard/real_parts.h"

#include <optional>
#include <ostream>

namespace velandra::cli {

namespace {

const char* const kVersion = VELANDRA_VERSION;

struct OptionHelp {
    std::string_view heading; // the option and its argument
    std::string_view text;
};

const OptionHelp kOptionHelp[] = {
    {"--json", "un oggetto JSON su stdout, con il punto decimale"},
    {"--serie SERIE", "sceglie i componenti dalla serie (E3 E6 E12 E24 E48 E96 E192) insieme, per le uscite più "
                      "vicine a quelle volute, e ricalcola le uscite"},
    {"--spice FILE", "scrive la netlist per ngspice dello stadio (- per stdout)"},
    {"--tolleranza P", "con --serie: banda di caso peggiore di ogni uscita, resistenze al P % (0 < P <= 20)"},
    {"--errore-max P", "con --serie: due resistenze per un componente finché ogni uscita sta entro P % dello span "
                       "(0 < P <= 100)"},
    {"--modo-comune V", "ponte: tensione di modo comune del ponte (2.5 V se non data, da -1000 a 1000 V)"},
    {"--alimentazione VNEG,VPOS", "controlla che ogni uscita degli operazionali resti tra le alimentazioni (da "
                                  "-1000 a 1000 V)"},
    {"--margine V", "con --alimentazione: distanza minima di ogni uscita da ciascuna alimentazione (da 0 a 1000 V)"},
    {"--tabella N", "tabella di trasferimento CSV in N passi su stdout (1 <= N <= 10000)"},
    {"--amplifica VFS",
     "linearizzato: stadio invertente che porta Vo a fondo scala a VFS volt (|VFS| da 0.001 a 1000)"},
};

// The heading, then its text from column 16, wrapped before column 100 under the same column.
std::string optionLines(const OptionHelp& option)
{
    constexpr std::size_t kTextColumn = 16, kWidth = 100;
    std::string lines(option.heading);
    lines.append(lines.size() < kTextColumn ? kTextColumn - lines.size() : 2, ' ');
    std::size_t lineStart = 0;
    bool first = true;
    for (std::string_view rest = option.text; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (!first && lines.size() - lineStart + 1 + word.size() > kWidth) {
            lines += '\n';
            lineStart = lines.size();
            lines.append(kTextColumn, ' ');
        } else if (!first) {
            lines += ' ';
        }
        lines += word;
        first = false;
    }
    return lines + '\n';
}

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
    text += "  Una casella non data tiene il testo d'esempio della finestra.\n";
    for (const OptionHelp& option : kOptionHelp)
        text += optionLines(option);
    return text + "\n"
                  "Uscita: 0 risultati, 1 messaggio su una casella o sulla corrente, 2 uso errato, 3 calcolo "
                  "impossibile,\n"
                  "4 netlist non scritta (file non scrivibile o resistenza non positiva), 5 uscita non scritta.\n";
}

standard::RealPartsOptions realPartsOptions(const Request& request)
{
    standard::RealPartsOptions options;
    options.series = request.series;
    if (request.tolerancePercent)
        options.tolerance = *request.tolerancePercent / 100;
    options.maxOutputError = request.maxErrorPercent;
    if (request.negativeRail)
        options.supply = standard::Supply{*request.negativeRail, *request.positiveRail, request.margin.value_or(0)};
    options.commonMode = request.commonMode.value_or(standard::kDefaultCommonMode);
    options.fullScale = request.fullScale;
    return options;
}

void writePlain(const Request& request, const PressOutcome& outcome, const standard::RealPartsReport* report,
                std::string_view decimal, std::ostream& out)
{
    const CalculatorDefinition& calculator = *request.calculator;
    for (std::size_t i = 0; i < calculator.results.size(); ++i)
        out << calculator.resultName(i) << '=' << outcome.resultTexts[i] << '\n';
    if (!report)
        return;
    const auto& tolerance = report->options.tolerance;
    if (report->options.series)
        out << (tolerance ? standard::formatDesignBands(report->design, report->stageBands, *tolerance, decimal)
                          : standard::formatDesign(report->design, decimal));
    if (report->inverting)
        out << standard::formatInverting(*report->inverting, report->invertingBand ? &*report->invertingBand : nullptr,
                                         tolerance.value_or(0), decimal);
    if (report->supply)
        out << standard::formatSupplyCheck(*report->supply, decimal);
}

// Writes the stage's netlist where --spice asked; false (and why, on `err`) when it cannot.
bool writeNetlist(const Request& request, const standard::RealPartsReport& report, std::ostream& out, std::ostream& err)
{
    if (!report.netlistProblem.empty()) {
        err << "Netlist non scritta: " << report.netlistProblem << ".\n";
        return false;
    }
    if (request.spiceFile == "-") {
        out << report.netlist;
        return true;
    }
    std::string why;
    if (!files::replaceFile(request.spiceFile, report.netlist, why)) {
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

int about(const Request& request, std::ostream& out)
{
    JsonWriter json;
    json.beginObject().field("program", "velandra-calc");
    if (request.help) {
        if (!request.json)
            out << kUsageLine << "\n\n" << helpText();
        json.field("usage", kUsageLine).field("help", helpText());
    } else {
        if (!request.json)
            out << "velandra-calc " << kVersion << '\n';
        json.field("version", kVersion);
    }
    if (request.json)
        out << json.endObject().text() << '\n';
    return kResults;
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
    if (request.help || request.version)
        return about(request, out);

    const std::string symbol = request.json ? "." : decimalSymbol;
    const PressOutcome outcome = calculate(*request.calculator, request.boxTexts, symbol);
    std::optional<standard::RealPartsReport> report;
    if (outcome.succeeded() && request.wantsRealParts())
        report = standard::realParts(*request.calculator, outcome, realPartsOptions(request),
                                     request.tableSteps.value_or(1));
    const standard::RealPartsReport* reported = report ? &*report : nullptr;

    if (!outcome.succeeded() && !request.json)
        err << outcome.message << '\n';
    else if (request.json)
        out << outcomeJson(*request.calculator, outcome, reported) << '\n';
    else if (request.tableSteps) { // the table stands alone on stdout, ready for a spreadsheet
        out << standard::formatCsv(report->table);
        for (const std::string& note : report->table.notes)
            err << note << '\n';
    } else if (request.spiceFile != "-") // a netlist on stdout stands alone, ready for ngspice
        writePlain(request, outcome, reported, symbol, out);
    if (report && !request.spiceFile.empty() && !writeNetlist(request, *report, out, err))
        return kNetlistNotWritten;
    return exitCode(outcome);
}

} // namespace velandra::cli

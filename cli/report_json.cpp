#include "cli/report_json.h"

#include "cli/json_writer.h"
#include "core/standard/stage_adapters.h"

namespace velandra::cli {

namespace {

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

void writeBand(JsonWriter& json, const std::optional<standard::Band>& band)
{
    if (band)
        json.beginObject("band").number("min", band->min).number("max", band->max).endObject();
}

// Parts, outputs (each with its band when there is one) and notes of a design.
void writeDesign(JsonWriter& json, const standard::Design& design,
                 const std::vector<std::optional<standard::Band>>& bands)
{
    json.beginArray("parts");
    for (const standard::Part& part : design.parts) {
        json.beginObject()
            .field("name", part.name)
            .number("value", part.value)
            .field("unit", part.unit)
            .number("error", part.error);
        if (const auto& pair = part.combination) {
            json.beginObject("combination")
                .field("kind", pair->join == standard::Join::Series ? "series" : "parallel")
                .beginArray("values")
                .element(pair->first)
                .element(pair->second)
                .endArray()
                .endObject();
        }
        json.endObject();
    }
    json.endArray().beginArray("outputs");
    for (std::size_t i = 0; i < design.outputs.size(); ++i) {
        const standard::Output& output = design.outputs[i];
        json.beginObject()
            .field("name", output.name)
            .field("at", output.point)
            .number("value", output.value)
            .number("wanted", output.wanted)
            .field("unit", output.unit);
        if (output.span != 0)
            json.number("span", output.span).number("span_error", output.spanError);
        if (i < bands.size())
            writeBand(json, bands[i]);
        json.endObject();
    }
    json.endArray();
}

void writeNotes(JsonWriter& json, const std::vector<std::string>& notes)
{
    json.beginArray("notes");
    for (const std::string& note : notes)
        json.element(note);
    json.endArray();
}

void writeStandard(JsonWriter& json, const CalculatorDefinition& calculator, const standard::RealPartsReport& report)
{
    const standard::RealPartsOptions& options = report.options;
    json.beginObject("standard").field("serie", standard::seriesName(*options.series));
    if (options.tolerance) {
        json.number("tolerance", *options.tolerance);
        if (calculator.stage->commonModeMatters)
            json.number("common_mode", options.commonMode);
    }
    writeDesign(json, report.design, report.bands);
    std::vector<std::string> notes = standard::designNotes(report.design);
    for (const standard::Band& band : report.stageBands)
        if (!band.finite)
            notes.push_back(standard::bandNote(band, *options.tolerance));
    writeNotes(json, notes);
    json.endObject();
}

void writeInverting(JsonWriter& json, const standard::RealPartsReport& report)
{
    const standard::InvertingStage& inverting = *report.inverting;
    json.beginObject("inverting_stage").number("gain", inverting.gain);
    writeDesign(json, inverting.design, {report.invertingBand});
    writeNotes(json, standard::designNotes(inverting.design));
    json.endObject();
}

void writeSupply(JsonWriter& json, const standard::RealPartsReport& report)
{
    const standard::Supply& supply = *report.options.supply;
    json.beginObject("supply")
        .number("negative", supply.negative)
        .number("positive", supply.positive)
        .number("margin", supply.margin)
        .beginArray("violations");
    for (const standard::SupplyViolation& violation : report.supply->violations)
        json.beginObject()
            .field("node", violation.node)
            .field("at", violation.at)
            .number("value", violation.value)
            .number("limit", violation.limit)
            .endObject();
    json.endArray();
    writeNotes(json, report.supply->notes);
    json.endObject();
}

} // namespace

std::string outcomeJson(const CalculatorDefinition& calculator, const PressOutcome& outcome,
                        const standard::RealPartsReport* report)
{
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
        if (report && report->options.series)
            writeStandard(json, calculator, *report);
        if (report && report->inverting)
            writeInverting(json, *report);
        if (report && report->supply)
            writeSupply(json, *report);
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
    return json.endObject().text();
}

} // namespace velandra::cli

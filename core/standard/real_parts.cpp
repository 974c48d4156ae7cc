#include "core/standard/real_parts.h"

#include "core/standard/stage_adapters.h"

#include <stdexcept>

namespace velandra::standard {

namespace {

// The standard design's output at one end of the sensor range; zero where the stage gives zero.
std::optional<double> outputAt(const Design& design, const std::string& point)
{
    if (point.empty())
        return 0.0;
    for (const Output& output : design.outputs)
        if (output.point == point)
            return output.value;
    return std::nullopt;
}

// Every stage is linear in its sensor quantity, so two ends give the whole curve.
TransferCurve transferCurve(const SensorRange& range, const Design& design, int points)
{
    TransferCurve curve{range.quantity, range.unit, range.outputUnit, {}};
    const auto low = outputAt(design, range.lowPoint);
    const auto high = outputAt(design, range.highPoint);
    for (int i = 0; i <= points; ++i) {
        const double t = static_cast<double>(i) / points;
        TransferPoint point;
        point.quantity = range.low + (range.high - range.low) * t;
        point.exact = range.wantedLow + (range.wantedHigh - range.wantedLow) * t;
        if (low && high)
            point.standard = *low + (*high - *low) * t;
        curve.points.push_back(point);
    }
    return curve;
}

} // namespace

RealPartsReport realParts(const CalculatorDefinition& calculator, const PressOutcome& outcome,
                          const RealPartsOptions& options, int points)
{
    if (!outcome.succeeded() || !calculator.stage)
        throw std::invalid_argument("realParts: a successful press of a calculator with a stage is needed");
    const StageAdapter& stage = *calculator.stage;
    RealPartsReport report;
    report.design = stage.design(outcome, options.series);
    report.combinations.resize(report.design.parts.size());
    report.bands.resize(report.design.outputs.size());
    report.transfer = transferCurve(stage.sensorRange(outcome), report.design, points);
    try {
        report.netlist = stage.netlist(outcome, &report.design);
    } catch (const std::invalid_argument& why) {
        report.netlistProblem = why.what();
    }
    return report;
}

std::string equivalentCommandLine(const CalculatorDefinition& calculator, const std::vector<std::string>& boxTexts,
                                  const RealPartsOptions& options)
{
    std::string line = "velandra-calc " + std::string(calculator.id);
    for (std::size_t i = 0; i < calculator.fields.size() && i < boxTexts.size(); ++i) {
        std::string text = boxTexts[i];
        const bool plain = !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos;
        if (!plain) { // quoted for the shell, as the user typed it
            std::string quoted = "'";
            for (const char c : text)
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            text = quoted + "'";
        }
        line.append(" ").append(calculator.fieldName(i)).append("=").append(text);
    }
    line.append(" --serie ").append(seriesName(options.series));
    return line;
}

} // namespace velandra::standard

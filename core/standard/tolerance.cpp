#include "core/standard/tolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/standard/number_text.h"

namespace velandra::standard {

void requireTolerance(double tolerance)
{
    if (!(tolerance > 0 && tolerance < 1))
        throw std::invalid_argument("la tolleranza deve essere compresa tra 0 e 1");
}

std::vector<double> cornerValues(const Stage& stage, double tolerance, Corner corner)
{
    std::vector<double> values;
    values.reserve(stage.resistors.size());
    for (std::size_t i = 0; i < stage.resistors.size(); ++i)
        values.push_back(stage.resistors[i].value * ((corner >> i) & 1 ? 1 + tolerance : 1 - tolerance));
    return values;
}

std::vector<Band> toleranceBands(const Stage& stage, double tolerance)
{
    requireTolerance(tolerance);
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<Band> bands;
    bool needMin = false, needMax = false;
    for (const StageOutput& o : stage.outputs) {
        bands.push_back({o.name, inf, -inf, true, 0, 0});
        (stage.measureOf(o).end == SensorEnd::Min ? needMin : needMax) = true;
    }
    std::array<double, kMaxFigures> atMin{}, atMax{};
    const std::size_t figureCount = stage.figures.size();
    forEachCorner(stage, tolerance, [&](Corner corner, std::span<const double> values) {
        if (needMin)
            stage.evaluate(values, stage.sensor.min, std::span<double>(atMin.data(), figureCount));
        if (needMax)
            stage.evaluate(values, stage.sensor.max, std::span<double>(atMax.data(), figureCount));
        for (std::size_t i = 0; i < bands.size(); ++i) {
            const Measure& m = stage.measureOf(stage.outputs[i]);
            const double value = (m.end == SensorEnd::Min ? atMin : atMax)[m.figure] * m.scale;
            Band& band = bands[i];
            if (!std::isfinite(value)) {
                band.finite = false;
                continue;
            }
            if (value < band.min) {
                band.min = value;
                band.minCorner = corner;
            }
            if (value > band.max) {
                band.max = value;
                band.maxCorner = corner;
            }
        }
    });
    // Every denominator of a stage is a sum of resistors: a resistor that is not positive can make one vanish
    // inside the band (a negative Ro cancelling R1b), where the corners no longer hold the extremes. A band that
    // misses the nominal value has such a pole inside it too.
    const std::vector<double> nominal = stage.nominal();
    const bool positive = std::ranges::all_of(nominal, [](double r) { return std::isfinite(r) && r > 0; });
    for (std::size_t i = 0; i < bands.size(); ++i) {
        Band& band = bands[i];
        const double value = stage.output(nominal, stage.outputs[i]);
        // Rounding may put a nominal value a hair outside a band of width near zero.
        const double slack = 1e-9 * (std::abs(band.min) + std::abs(band.max) + std::abs(value));
        if (!positive || !std::isfinite(value) || value < band.min - slack || value > band.max + slack)
            band.finite = false;
        // No infinity may leave this function, even in a band nobody should print.
        if (!band.finite) {
            band.min = band.max = 0;
            band.minCorner = band.maxCorner = 0;
        }
    }
    return bands;
}

std::string formatTolerance(double tolerance, std::string_view decimal)
{
    return shortText(tolerance * 100, decimal) + " %";
}

std::string formatOutputBand(const Output& output, const Band& band, double tolerance, std::string_view decimal)
{
    std::string line = formatOutput(output, decimal) + ", con tolleranza " + formatTolerance(tolerance, decimal) + ": ";
    if (!band.finite)
        return line + "banda non calcolabile (un estremo non è un numero finito)";
    return line + "da " + formatFixed(band.min, 4, decimal) + " a " + formatFixed(band.max, 4, decimal) + " " +
           output.unit;
}

std::string bandNote(const Band& band, double tolerance, std::string_view decimal)
{
    return band.output + ": con tolleranza " + formatTolerance(tolerance, decimal) +
           " la banda non è calcolabile, un estremo non è un numero finito.";
}

std::string formatDesignBands(const Design& design, std::span<const Band> stageBands, double tolerance,
                              std::string_view decimal)
{
    std::string text;
    for (const Part& part : design.parts)
        text += formatPart(part, decimal) + "\n";
    for (const Voltage& voltage : design.voltages)
        text += formatVoltage(voltage, true, decimal) + "\n";
    for (const std::string& note : designNotes(design, decimal))
        text += note + "\n";
    for (const Output& output : design.outputs)
        text += (output.stageOutput < stageBands.size()
                     ? formatOutputBand(output, stageBands[output.stageOutput], tolerance, decimal)
                     : formatOutput(output, decimal)) +
                "\n";
    return text;
}

} // namespace velandra::standard

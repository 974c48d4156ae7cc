#include "core/standard/netlist.h"

#include <cmath>
#include <stdexcept>

#include "core/circuit/netlist.h"
#include "core/standard/number_text.h"
#include "core/standard/tolerance.h"

namespace velandra::standard {
namespace {

// Steps of 1/8 are exact in binary, so the ends fall on the first and last point.
constexpr int kSteps = 8;

std::string probeOf(const Stage& stage, const circuit::Circuit& whole, const Measure& measure)
{
    const Figure& figure = stage.figures.at(measure.figure);
    std::string probe =
        figure.node.empty() ? circuit::currentProbe(whole, figure.element) : circuit::voltageProbe(figure.node);
    if (measure.scale != 1)
        probe += "*" + spiceText(measure.scale);
    return probe;
}

void print(circuit::Netlist& deck, const std::string& name, const std::string& probe, SensorEnd end)
{
    deck.command(circuit::printCommand(name, probe, end == SensorEnd::Min ? 0 : kSteps));
}

std::string signedPercent(bool up, double tolerance)
{
    std::string text(up ? "+" : "-");
    return text += formatTolerance(tolerance);
}

// Every resistor at the corner that gives one end of an output's band, then the sweep and the print.
void cornerRun(circuit::Netlist& deck, const Stage& stage, double tolerance, Corner corner, const std::string& what,
               const std::string& name, const std::string& probe, SensorEnd end)
{
    const std::vector<double> values = cornerValues(stage, tolerance, corner);
    std::string comment = "* " + what + ":";
    for (std::size_t i = 0; i < values.size(); ++i)
        comment += " " + stage.resistors[i].name + " " + signedPercent((corner >> i) & 1, tolerance);
    deck.command(comment);
    for (std::size_t i = 0; i < values.size(); ++i)
        deck.command("alter " + stage.resistors[i].name + " = " + spiceText(values[i]) + "k");
    deck.command(circuit::sweepCommand(kSteps));
    print(deck, name, probe, end);
}

} // namespace

std::string stageNetlist(const Stage& stage, std::optional<double> tolerance)
{
    for (const Resistor& r : stage.resistors)
        if (!std::isfinite(r.value) || r.value <= 0)
            throw std::invalid_argument(r.name + " deve essere positivo");
    std::vector<Band> bands;
    if (tolerance)
        bands = toleranceBands(stage, *tolerance);

    const circuit::Circuit whole = stage.circuit();
    std::string title;
    for (std::size_t i = 0; i < stage.heading.size(); ++i)
        title += (i > 0 ? "\n* " : "") + stage.heading[i];
    circuit::Netlist deck(whole, {stage.sensor.min, stage.sensor.max}, title);
    deck.command("* valori nominali").command(circuit::sweepCommand(kSteps));
    for (const Measure& measure : stage.measures)
        print(deck, measure.name, probeOf(stage, whole, measure), measure.end);
    if (tolerance) {
        deck.command("* banda di tolleranza " + formatTolerance(*tolerance) +
                     ": per ogni estremo, ogni resistenza al valore che lo produce");
        for (std::size_t i = 0; i < stage.outputs.size(); ++i) {
            const StageOutput& output = stage.outputs[i];
            const Measure& measure = stage.measureOf(output);
            if (!bands[i].finite) {
                deck.command("* " + output.name + ": banda non calcolabile, un estremo non e' un numero finito");
                continue;
            }
            const std::string probe = probeOf(stage, whole, measure);
            cornerRun(deck, stage, *tolerance, bands[i].minCorner, output.name + " minimo", measure.name + "_min",
                      probe, measure.end);
            cornerRun(deck, stage, *tolerance, bands[i].maxCorner, output.name + " massimo", measure.name + "_max",
                      probe, measure.end);
        }
    }
    return deck.text();
}

} // namespace velandra::standard

/*
 * Turns a Stage into an ngspice batch deck. The deck holds the stage's own circuit text, the sweep
 * source Vk, and the resistor lines of every position. Its .control block sweeps k from 0 to 1 and
 * prints every output at the nominal values. With a tolerance, it also re-runs the sweep at the
 * two resistor corners that toleranceBands finds for each output, and sets each resistor with
 * `alter` to the value that cornerValues gives. Bit i of a corner says whether resistor i is taken
 * up or down, and measureName gives every printed value a lowercase vector name.
 */
#include "core/standard/stage_netlist.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "core/standard/number_text.h"
#include "core/standard/tolerance.h"

namespace velandra::standard {
namespace {

// Steps of 1/8 are exact in binary, so the ends fall on the first and last point.
constexpr std::string_view kSweep = "dc vk 0 1 0.125\n";
// 1/0.125 = 8 steps, so the sweep has points 0..8, and index 8 is the sensor's maximum.
constexpr int kLastPoint = 8;

std::string kohm(double value)
{
    return spiceText(value) + "k";
}

// The resistors of every position: a single one between the position's nodes,
// a series chain through inner nodes, or a parallel group.
std::string resistorLines(const Stage& stage)
{
    std::string text = "* resistenze (kohm)\n";
    for (std::size_t p = 0; p < stage.positions.size(); ++p) {
        const Position& position = stage.positions[p];
        std::vector<const Resistor*> members;
        for (const Resistor& r : stage.resistors)
            if (r.position == p)
                members.push_back(&r);
        // In a series chain, each resistor after the first starts at an inner node, and each one
        // before the last ends at one. For example, two resistors in R2a from o1 to n1 become
        // R2a_1 o1 R2a_n1 and R2a_2 R2a_n1 n1. Parallel members all sit between the position's two
        // nodes.
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::string from = position.nodeA, to = position.nodeB;
            if (position.join == Join::Series) {
                if (i > 0)
                    from = position.name + "_n" + std::to_string(i);
                if (i + 1 < members.size())
                    to = position.name + "_n" + std::to_string(i + 1);
            }
            text += members[i]->name + " " + from + " " + to + " " + kohm(members[i]->value) + "\n";
        }
    }
    return text;
}

std::string printLines(const Stage& stage, const StageOutput& output, const std::string& name)
{
    const Signal& signal = stage.signals[output.signal];
    // The minimum end is read at sweep point 0 and the maximum at kLastPoint.
    const int point = output.end == SensorEnd::Min ? 0 : kLastPoint;
    // The probe is scaled from its SI unit to the output's unit in one factor; for the linearized
    // bridge's I, that is 1000*1.
    return "let " + name + " = " + signal.probe + "[" + std::to_string(point) + "]*" +
           spiceText(signal.probeScale * output.scale) + "\nprint " + name + "\n";
}

std::string signedPercent(bool up, double tolerance)
{
    std::string text(up ? "+" : "-");
    return text += formatTolerance(tolerance);
}

std::string cornerRun(const Stage& stage, double tolerance, Corner corner, const StageOutput& output,
                      const std::string& name, std::string_view end)
{
    const std::vector<double> values = cornerValues(stage, tolerance, corner);
    std::string comment = "* " + output.name + " " + std::string(end) + ":";
    std::string alters;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Bit i of the corner selects the upper value for resistor i, and the comment line records
        // each sign for the reader of the deck.
        const bool up = (corner >> i) & 1;
        comment += " " + stage.resistors[i].name + " " + signedPercent(up, tolerance);
        alters += "alter " + stage.resistors[i].name + " = " + kohm(values[i]) + "\n";
    }
    return comment + "\n" + alters + std::string(kSweep) + printLines(stage, output, name);
}

} // namespace

// Lowercases the letters and digits and turns each run of other characters into one underscore,
// dropping a trailing one. For example, "Vo(Imin)" becomes "vo_imin". Any unit but V is appended,
// so "Vo(DR)" in mV becomes "vo_dr_mv".
std::string measureName(const StageOutput& output)
{
    std::string name;
    for (const char c : output.name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (name.ends_with('_'))
        name.pop_back();
    if (output.unit != "V") {
        name += '_';
        for (const char c : output.unit)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::string stageNetlist(const Stage& stage, std::optional<double> tolerance)
{
    // Every resistor is validated before any text is built, so an invalid stage throws instead of
    // returning a partial deck.
    for (const Resistor& r : stage.resistors)
        if (!std::isfinite(r.value) || r.value <= 0)
            throw std::invalid_argument(r.name + " deve essere positivo");
    std::vector<Band> bands;
    if (tolerance)
        bands = toleranceBands(stage, *tolerance);

    std::string text = stage.spiceCircuit();
    text += "\n* k: variabile di scansione, 0 = sensore al minimo, 1 = sensore al massimo\n"
            "Vk k 0 DC 0\n";
    text += resistorLines(stage);
    // numdgt raises the digits ngspice prints, so results can be compared closely with the
    // relation.
    text += "\n.control\nset numdgt=10\n* valori nominali\n";
    text += kSweep;
    for (const StageOutput& output : stage.outputs)
        text += printLines(stage, output, measureName(output));
    if (tolerance) {
        text += "* banda di tolleranza " + formatTolerance(*tolerance) +
                ": per ogni estremo, ogni resistenza al valore che lo produce\n";
        for (std::size_t i = 0; i < stage.outputs.size(); ++i) {
            const StageOutput& output = stage.outputs[i];
            const std::string name = measureName(output);
            // An output whose band has a non-finite end gets only a comment line and no corner
            // runs.
            if (!bands[i].finite) {
                text += "* " + output.name + ": banda non calcolabile, un estremo non e' un numero finito\n";
                continue;
            }
            text += cornerRun(stage, *tolerance, bands[i].minCorner, output, name + "_min", "minimo");
            text += cornerRun(stage, *tolerance, bands[i].maxCorner, output, name + "_max", "massimo");
        }
    }
    // Without quit, ngspice -b ends a control block with exit status 1 although every run succeeded.
    text += "quit 0\n.endc\n.end\n";
    return text;
}

} // namespace velandra::standard

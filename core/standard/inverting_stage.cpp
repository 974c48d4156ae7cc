#include "core/standard/inverting_stage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/standard/number_text.h"

namespace velandra::standard {
namespace {

// Exact ratios are drawn with this Rin, as the other stages draw theirs with R1.
constexpr double kExactRin = 10.0;
constexpr double kNoOutput = 1e-12; // V

const Part* partNamed(const Design& design, std::string_view name)
{
    const auto found = std::ranges::find(design.parts, name, &Part::name);
    return found == design.parts.end() ? nullptr : &*found;
}

// Rin and Rf from the series, chosen for Vout, each a position of the stage filled with its resistors.
InvertingStage withStandardPair(InvertingStage inverting, const Stage& bridge, double vo, double fullScale,
                                Series series, std::optional<double> maxErrorPercent)
{
    inverting.design = designInvertingPair(vo, fullScale, series, maxErrorPercent);
    const Part* rin = partNamed(inverting.design, "Rin");
    const Part* rf = partNamed(inverting.design, "Rf");
    if (!rin || !rf || inverting.design.outputs.empty())
        return inverting;
    Stage stage = withInvertingStage(bridge, rin->value, rf->value);
    for (const Part* part : {rin, rf})
        if (const auto& pair = part->combination)
            fillWithPair(stage, part->name, pair->first, pair->second, pair->join);
    inverting.stage = std::move(stage);
    return inverting;
}

} // namespace

Stage withInvertingStage(const Stage& bridge, double rin, double rf)
{
    Stage stage = bridge;
    const std::size_t vo = 0;
    const std::size_t first = stage.positions.size();
    stage.positions.push_back({"Rin", "out", "ninv"});
    stage.positions.push_back({"Rf", "ninv", "vout"});
    stage.resistors.push_back({"Rin", rin, first});
    stage.resistors.push_back({"Rf", rf, first + 1});
    const std::size_t vout = stage.signals.size();
    stage.signals.push_back({"Vout", "V", "uscita dello stadio invertente", "v(vout)"});
    stage.outputs.push_back({"Vout(DR)", vout, SensorEnd::Max, 1, "V"});
    stage.transfer = {"Vout", vout, SensorEnd::Max, 1, "V"};
    // The bridge's op-amp drives Rin; the + input is grounded.
    stage.relation = [base = bridge.relation, first, vo, vout](std::span<const double> p, double sensor,
                                                               std::span<double> out) {
        base(p, sensor, out);
        out[vout] = -p[first + 1] / p[first] * out[vo];
    };
    stage.spiceCircuit = [base = bridge.spiceCircuit] {
        return base() + "* stadio invertente: Vout = -Rf/Rin*Vo, ingresso + a massa\n"
                        "Eoi vout 0 0 ninv 1e6\n";
    };
    return stage;
}

InvertingStage designInverting(const Stage& bridge, double fullScale, std::optional<Series> series,
                               std::optional<double> maxErrorPercent)
{
    InvertingStage inverting;
    std::array<double, kMaxSignals> signals{};
    bridge.evaluate(bridge.nominal(), bridge.sensor.max, std::span<double>(signals.data(), bridge.signals.size()));
    const double vo = signals[0];
    inverting.gain = -fullScale / vo;
    std::vector<std::string>& notes = inverting.design.notes;
    if (!std::isfinite(fullScale) || !std::isfinite(vo)) {
        notes.push_back("Stadio invertente: Vo del ponte o VFS non è un numero finito, nessuno stadio.");
        inverting.gain = 0;
        return inverting;
    }
    // Below a picovolt, Vo is the rounding left of a sensor that does not change.
    if (std::abs(vo) < kNoOutput) {
        notes.push_back("Stadio invertente: Vo del ponte a fondo scala è nulla, nessun guadagno la porta a VFS.");
        inverting.gain = 0;
        return inverting;
    }
    if (!std::isfinite(inverting.gain)) {
        notes.push_back("Stadio invertente: il guadagno VFS/Vo non è un numero finito, nessuno stadio.");
        inverting.gain = 0;
        return inverting;
    }
    if (inverting.gain <= 0) {
        notes.push_back("Stadio invertente: Vo del ponte a fondo scala ha lo stesso segno di VFS (o VFS è "
                        "nulla), un amplificatore invertente non la porta a VFS.");
        return inverting;
    }

    if (series)
        return withStandardPair(std::move(inverting), bridge, vo, fullScale, *series, maxErrorPercent);
    Stage stage = withInvertingStage(bridge, kExactRin, kExactRin * inverting.gain);
    const double vout = stage.output(stage.nominal(), stage.outputs.back());
    if (!std::isfinite(vout)) {
        notes.push_back("Stadio invertente: Vout non è un numero finito.");
        return inverting;
    }
    // The stage's output swings from 0 V to the full scale.
    inverting.design.outputs.push_back(makeOutput("Vout(DR)", "DR", vout, fullScale, "V", fullScale, "Vout"));
    inverting.stage = std::move(stage);
    return inverting;
}

std::string formatInverting(const InvertingStage& inverting, const Band* band, double tolerance,
                            std::string_view decimal)
{
    std::string text;
    if (inverting.stage)
        text += "Stadio invertente: Rf/Rin = " + formatFixed(inverting.gain, 4, decimal) + " (Vout = -Rf/Rin*Vo)\n";
    text += band ? formatDesignBands(inverting.design, std::span<const Band>(band, 1), tolerance, decimal)
                 : formatDesign(inverting.design, decimal);
    return text;
}

} // namespace velandra::standard

/*
 * Puts an inverting amplifier after a bridge stage and designs its two resistors.
 * withInvertingStage copies the bridge and appends positions Rin and Rf, a Vout figure, a measure
 * and output at the sensor's maximum, the two parts, search hints, and a relation that scales the
 * amplified figure by -Rf/Rin. designInverting derives the gain from the bridge's full-scale Vo
 * and refuses non-finite, vanishing or same-signed cases with a note. It then either keeps the
 * exact pair or has withStandardPair choose series values. formatInverting prints the gain line
 * and the design.
 */
#include "core/standard/inverting_stage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/standard/choose_parts.h"
#include "core/standard/number_text.h"

namespace velandra::standard {
namespace {

// Exact ratios are drawn with this Rin, as the other stages draw theirs with R1.
constexpr double kExactRin = 10.0;
constexpr double kNoOutput = 1e-12; // V

// The character goes through unsigned char because tolower is undefined for negative char values.
std::string lower(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

double amplifiedOutput(const Stage& bridge)
{
    // Evaluates the nominal parts at the sensor's maximum into a buffer cut to the bridge's figure
    // count. It returns the amplified figure, or figure 0 when none is set.
    std::array<double, kMaxFigures> figures{};
    bridge.evaluate(bridge.nominal(), bridge.sensor.max, std::span<double>(figures.data(), bridge.figures.size()));
    return figures[bridge.amplified.value_or(0)];
}

// Rin and Rf from the series, chosen for Vout alone with the bridge's parts as they are: the search sees the
// two parts and Vout(DR) only, the stage then gets all of them back.
void withStandardPair(InvertingStage& inverting, Stage combined, Series series, std::optional<double> maxErrorPercent)
{
    // Rin and Rf are the last two parts and Vout(DR) the last output, as withInvertingStage
    // appends them. The search therefore sees only these, with the hint indices renumbered to 0
    // and 1 for the shortened list. The voltages are taken out meanwhile so the design lists none.
    std::vector<PartSpec> parts = std::move(combined.parts);
    std::vector<StageOutput> outputs = std::move(combined.outputs);
    const SearchHints hints = combined.hints;
    combined.parts = {parts[parts.size() - 2], parts.back()};
    combined.hints.parts = {0, 1};
    combined.outputs = {outputs.back()};
    const std::vector<Voltage> voltages = std::exchange(combined.voltages, {});
    inverting.design = chooseParts(combined, series, maxErrorPercent);
    // When the parts cannot be fitted, stage stays nullopt while the design keeps its notes and
    // outputs. The full part list, outputs, hints and voltages are restored only after a
    // successful fit.
    if (!fitParts(combined, inverting.design))
        return;
    combined.parts = std::move(parts);
    combined.outputs = std::move(outputs);
    combined.hints = hints;
    combined.voltages = voltages;
    inverting.stage = std::move(combined);
}

} // namespace

Stage withInvertingStage(const Stage& bridge, double rin, double rf, double fullScale)
{
    Stage stage = bridge;
    // If the bridge has no amplified figure, figure 0 is used; its node feeds Rin.
    const std::size_t vo = bridge.amplified.value_or(0);
    const std::string& from = bridge.figures.at(vo).node;
    stage.heading.push_back("stadio invertente: Vout = -Rf/Rin*Vo");
    stage.network.comment("stadio invertente: ingresso + a massa");
    stage.network.opAmp("Ainv", "0", "ninv", "vout");
    // Rf's position is added right after Rin's, so the relation below reads Rin at p[first] and Rf
    // at p[first + 1].
    const std::size_t first = addPosition(stage, {"Rin", from, "ninv"}, rin);
    addPosition(stage, {"Rf", "ninv", "vout"}, rf);
    const std::size_t vout = stage.figures.size();
    stage.figures.push_back({"Vout", "V", "uscita dello stadio invertente", "vout"});
    const std::string& point = bridge.sensor.maxPoint;
    stage.measures.push_back({"vout_" + lower(point), vout, SensorEnd::Max, 1, "V"});
    // The wanted value is fullScale, and the span is its size, or 0 when fullScale is not finite.
    stage.outputs.push_back({"Vout(" + point + ")", point, stage.measures.size() - 1, fullScale,
                             std::isfinite(fullScale) ? std::abs(fullScale) : 0});
    stage.transfer = {vout, 1, "V"};
    const std::size_t rinPart = stage.parts.size();
    stage.parts.push_back({"Rin", {first}, PartRole::Reference, rin});
    stage.parts.push_back({"Rf", {first + 1}, PartRole::Searched, rf});
    // Rin, as the reference, fixes the scale and Rf is searched for the ratio rf/rin. For example,
    // rin 10 and rf 649.351 give a ratio of 64.9351.
    stage.hints = {{rinPart, rinPart + 1}, rf / rin, {}, {}, kPartWindow};
    stage.amplified = vout;
    // The bridge's op-amp drives Rin; the + input is grounded.
    setRelation(stage, [base = bridge.relation, first, vo, vout](std::span<const double> p, double sensor,
                                                                 std::span<double> out) {
        // The bridge relation runs first so out[vo] is ready. For example, Rf/Rin = 64.9351 and Vo
        // = -0.0154 V give Vout of about 1.000 V.
        base(p, sensor, out);
        out[vout] = -p[first + 1] / p[first] * out[vo];
    });
    if (bridge.termSizes)
        stage.termSizes = [base = bridge.termSizes, first, vo, vout](std::span<const double> p, double sensor,
                                                                     std::span<double> sizes) {
            base(p, sensor, sizes);
            // Term sizes are magnitudes, so they scale by Rf/Rin without the sign.
            sizes[vout] = p[first + 1] / p[first] * sizes[vo];
        };
    return stage;
}

InvertingStage designInverting(const Stage& bridge, double fullScale, std::optional<Series> series,
                               std::optional<double> maxErrorPercent)
{
    InvertingStage inverting;
    const double vo = amplifiedOutput(bridge);
    // For example, VFS = 1 V and Vo = -0.0154 V give a gain of about 64.94; the checks below
    // decide whether this value is used.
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
    // This catches a quotient that overflows even with Vo above the picovolt limit.
    if (!std::isfinite(inverting.gain)) {
        notes.push_back("Stadio invertente: il guadagno VFS/Vo non è un numero finito, nessuno stadio.");
        inverting.gain = 0;
        return inverting;
    }
    // A non-positive gain means Vo has the same sign as VFS, or VFS is zero.
    if (inverting.gain <= 0) {
        notes.push_back("Stadio invertente: Vo del ponte a fondo scala ha lo stesso segno di VFS (o VFS è "
                        "nulla), un amplificatore invertente non la porta a VFS.");
        return inverting;
    }

    // The exact pair is drawn with Rin = 10 kohm and Rf = 10 kohm times the gain.
    Stage stage = withInvertingStage(bridge, kExactRin, kExactRin * inverting.gain, fullScale);
    if (series) {
        withStandardPair(inverting, std::move(stage), *series, maxErrorPercent);
        return inverting;
    }
    const StageOutput& output = stage.outputs.back();
    // Without a series, Vout is evaluated with the exact nominal parts, so it differs from VFS
    // only by rounding.
    const double vout = stage.output(stage.nominal(), output);
    if (!std::isfinite(vout)) {
        notes.push_back("Stadio invertente: Vout non è un numero finito.");
        return inverting;
    }
    // The stage's output swings from 0 V to the full scale.
    const Measure& measure = stage.measureOf(output);
    inverting.design.outputs.push_back(makeOutput(output.name, output.point, vout, fullScale, measure.unit, fullScale,
                                                  stage.figures.at(measure.figure).name, measure.scale));
    inverting.stage = std::move(stage);
    return inverting;
}

std::string formatInverting(const InvertingStage& inverting, const Band* band, double tolerance,
                            std::string_view decimal)
{
    std::string text;
    // The gain line appears only for a designed stage; otherwise only the design's notes and parts
    // are printed.
    if (inverting.stage)
        text += "Stadio invertente: Rf/Rin = " + formatFixed(inverting.gain, 4, decimal) + " (Vout = -Rf/Rin*Vo)\n";
    // A single band is passed to formatDesignBands as a span of one element.
    text += band ? formatDesignBands(inverting.design, std::span<const Band>(band, 1), tolerance, decimal)
                 : formatDesign(inverting.design, decimal);
    return text;
}

} // namespace velandra::standard

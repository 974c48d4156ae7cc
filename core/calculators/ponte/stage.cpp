// The instrumentation amplifier as a circuit: R1 between the inverting inputs of the input amplifiers A1 (fed
// by the bridge's + side) and A2, R2a and R2b their feedback; in the difference stage Ra and Rb divide V1 onto
// the + input of A3, Rc runs from V2 to its - input and Rd is its feedback. The bridge gives Vcm + Vd/2 and
// Vcm - Vd/2.

#include "core/calculators/ponte/ponte.h"

#include <cmath>
#include <utility>

#include "core/standard/stage.h"

namespace velandra::ponte {
namespace {

using namespace standard;

// The positions, in the order they are added.
enum Slot : std::size_t { kR1, kR2a, kR2b, kRa, kRb, kRc, kRd };

// kohm: the four resistors of the difference stage.
constexpr double kDifference = 10.0;

Stage build(const PressOutcome& v, const StageContext& context)
{
    const double vdmax = v[Vdmax], vomax = v[Vomax], commonMode = context.commonMode;
    Stage stage;
    stage.heading = {"Velandra - sensore a ponte: amplificatore da strumentazione a tre operazionali",
                     "V1 = Vcm + Vd/2 + R2a*Vd/R1, V2 = Vcm - Vd/2 - R2b*Vd/R1,",
                     "Vo = V1*Rb/(Ra + Rb)*(1 + Rd/Rc) - V2*Rd/Rc"};
    stage.sensor = {"Vd", "V", 0, vdmax, "Vdmin", "Vdmax", "con Vd = 0", "con Vd = Vdmax"};
    circuit::Circuit& c = stage.network;
    c.comment("ponte: punto medio al modo comune Vcm, i due lati a Vcm + Vd/2 e Vcm - Vd/2");
    c.voltageSource("Vp", "inp", "0", circuit::Value(commonMode, 0.5));
    c.voltageSource("Vn", "inn", "0", circuit::Value(commonMode, -0.5));
    c.comment("stadio d'ingresso: R2a e R2b in retroazione, R1 in comune");
    c.opAmp("A1", "inp", "n1", "o1");
    c.opAmp("A2", "inn", "n2", "o2");
    c.comment("stadio differenza: Ra e Rb sull'ingresso +, Rc e Rd sull'ingresso -");
    c.opAmp("A3", "p3", "m3", "out");
    const double r2 = kExactReference * v[X];
    for (const auto& [position, kohm] : {std::pair<standard::Position, double>{{"R1", "n1", "n2"}, kExactReference},
                                         {{"R2a", "o1", "n1"}, r2},
                                         {{"R2b", "o2", "n2"}, r2},
                                         {{"Ra", "o1", "p3"}, kDifference},
                                         {{"Rb", "p3", "0"}, kDifference},
                                         {{"Rc", "o2", "m3"}, kDifference},
                                         {{"Rd", "m3", "out"}, kDifference}})
        addPosition(stage, position, kohm);
    stage.figures = {{"Vo", "V", "uscita dello stadio differenza", "out"},
                     {"V1", "V", "uscita del primo amplificatore d'ingresso", "o1"},
                     {"V2", "V", "uscita del secondo amplificatore d'ingresso", "o2"}};
    stage.measures = {{"vo_0", 0, SensorEnd::Min, 1, "V"}, {"vo_vdmax", 0, SensorEnd::Max, 1, "V"}};
    // The output range starts at 0 V, so Vo max is the span.
    stage.outputs = {{"Vo(Vdmax)", "Vdmax", 1, vomax, spanOf(vomax)}};
    stage.transfer = {0, 1, "V"};
    stage.parts = {{"R1", {kR1}, PartRole::Reference, kExactReference},
                   {"R2", {kR2a, kR2b}, PartRole::Searched, r2},
                   {"R", {kRa, kRb, kRc, kRd}, PartRole::Fixed, kDifference, "stadio differenza"}};
    // With the difference stage balanced, Vo = Vd*(1 + 2*R2/R1) follows R2/R1 alone.
    stage.hints.parts = {0, 1};
    stage.hints.ratio = v[X];
    setRelation(stage, [commonMode](std::span<const double> p, double vd, std::span<double> out) {
        // Each inverting input follows its bridge side, so Vd/R1 flows through R1, R2a and R2b.
        const double current = vd / p[kR1];
        const double v1 = commonMode + vd / 2 + p[kR2a] * current;
        const double v2 = commonMode - vd / 2 - p[kR2b] * current;
        const double plus = v1 * p[kRb] / (p[kRa] + p[kRb]);
        out[0] = plus + (plus - v2) * p[kRd] / p[kRc];
        out[1] = v1;
        out[2] = v2;
    });
    // The difference stage takes the common mode out of Vo: with a large one, Vo is what is left of it.
    stage.termSizes = [commonMode](std::span<const double> p, double vd, std::span<double> sizes) {
        const double current = std::abs(vd / p[kR1]);
        const double v1 = std::abs(commonMode) + std::abs(vd / 2) + p[kR2a] * current;
        const double v2 = std::abs(commonMode) + std::abs(vd / 2) + p[kR2b] * current;
        const double gain = p[kRd] / p[kRc];
        sizes[0] = v1 * p[kRb] / (p[kRa] + p[kRb]) * (1 + gain) + v2 * gain;
        sizes[1] = v1;
        sizes[2] = v2;
    };
    return stage;
}

} // namespace

const standard::StageDefinition& stage()
{
    static const standard::StageDefinition definition{true, false, build};
    return definition;
}

} // namespace velandra::ponte

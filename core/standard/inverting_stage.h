#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/standard/design.h"
#include "core/standard/series.h"
#include "core/standard/stage.h"
#include "core/standard/tolerance.h"

// The inverting amplifier after the linearized bridge, which turns the
// bridge's small full-scale Vo into the wanted full-scale voltage:
// Vout = -(Rf/Rin)*Vo.

namespace velandra::standard {

struct InvertingStage {
    // Rf/Rin that takes the bridge's full-scale Vo to the full scale: -VFS/Vo.
    double gain = 0;
    // Parts Rin (the reference of the ratio) and Rf, chosen with a series for Vout(DR) as the other stages'
    // parts are; the output Vout(DR) in V (its stageOutput 0: it is the one output this design has, whatever
    // the stage holds before it); Italian notes when the stage cannot be designed; the shortfall of an error
    // limit.
    Design design;
    // The bridge followed by the inverting stage; nullopt when it cannot be designed.
    std::optional<Stage> stage;
};

// Adds the inverting stage (kohm) after the stage's amplified figure, Vo: the
// positions Rin and Rf and their parts (Rin the reference of the ratio), a new
// op-amp output Vout, its output Vout(DR) at the sensor's maximum against
// fullScale, and the transfer table moves to Vout.
Stage withInvertingStage(const Stage& bridge, double rin, double rf, double fullScale);

// bridge is the linearized-bridge stage (exact, or standard with --serie);
// fullScale in V. Without a series the pair is exact, drawn with Rin = 10 kohm. With maxErrorPercent (percent
// of the full scale), Rin or Rf become two resistors where single values miss it, as the other stages' parts.
InvertingStage designInverting(const Stage& bridge, double fullScale, std::optional<Series> series,
                               std::optional<double> maxErrorPercent = std::nullopt);

// "Stadio invertente: Rf/Rin = 64.9351 (Vout = -Rf/Rin*Vo)", parts, notes and
// the output, with its band when band is given; one per line, each ending in '\n'.
std::string formatInverting(const InvertingStage& inverting, const Band* band = nullptr, double tolerance = 0,
                            std::string_view decimal = ".");

} // namespace velandra::standard

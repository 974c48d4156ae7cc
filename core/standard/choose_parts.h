#pragma once

#include <optional>

#include "core/standard/design.h"
#include "core/standard/series.h"
#include "core/standard/stage.h"

// The standard parts of a stage, chosen together for its outputs: rounding each
// part on its own ignores that an output can be the small difference of large
// terms (the offset of the current stage), where 1 % in one part moves it by
// several percent of its span.

namespace velandra::standard {

// The parts of `exact` (one resistor per position) from `series`: a fixed part at the series value of its own,
// a nearest part at the series value nearest its exact one, the searched parts chosen together (chooseJointly,
// from the stage's hints) for the worst output error relative to the span, the others in place; then the outputs
// they give. The parts come in the order of the stage's, each that got a value. With maxErrorPercent (percent of
// the span), where no single-value design keeps every output within it, parts may become two series values in
// series or in parallel, a nearest part the pair nearest its value. Throws std::invalid_argument for a
// maxErrorPercent requireMaxError refuses.
Design chooseParts(const Stage& exact, Series series, std::optional<double> maxErrorPercent = std::nullopt);

// `exact` with the parts of `design` (as chooseParts gives them for it) in their positions, a part of two
// resistors filling each of its positions with both; nullopt when a part got no standard value or the design
// is ill-conditioned.
std::optional<Stage> withParts(const Stage& exact, const Design& design);
// The same in place; false, and the stage as it was, for a design withParts gives no stage of.
bool fitParts(Stage& stage, const Design& design);

} // namespace velandra::standard

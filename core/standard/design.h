#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/standard/series.h"
#include "core/standard/stages.h"

namespace velandra::standard {

// How the resistors that fill one place of the circuit are joined.
enum class Join { Series, Parallel };

// Two series values that together make one part.
struct Combination {
    Join join = Join::Series;
    double first = 0;  // kohm: the larger in series, the smaller in parallel (the one that sets the value)
    double second = 0; // kohm: the trim
};

// A part taken from the series; error = value/exact - 1.
struct Part {
    std::string name;
    double value = 0; // kohm; with a combination, what the two amount to
    double exact = 0;
    std::string unit;
    double error = 0;
    std::optional<Combination> combination = std::nullopt;
};

// An output recomputed with the standard parts, next to what the user asked.
struct Output {
    std::string name;  // "Vo(Imin)"
    std::string point; // "Imin"; empty when it does not depend on the sensor
    double value = 0;
    double wanted = 0;
    std::string unit;
    // The output's whole swing, which its error is measured against: Vo max - Vo min, or the wanted value
    // itself for a range that starts at zero; 0 when there is none.
    double span = 0;
    double spanError = 0; // (value - wanted)/span; 0 without a span
    // The stage's signal it is read from, as Stage::signals and SupplyViolation::node name it ("Vo"), and the
    // factor from that signal's unit to `unit`: 1000 for a signal in V given in mV.
    std::string signal;
    double scale = 1;
};

// An output error limit that no design with two resistors per part meets.
struct Shortfall {
    double limit = 0;   // fraction of the span asked for
    double reached = 0; // fraction of the span of the best design
};

struct Design {
    std::vector<Part> parts;
    std::vector<Output> outputs;
    // Italian lines about results that got no standard part.
    std::vector<std::string> notes;
    std::optional<Shortfall> shortfall;
    // The outputs were dropped, a note says why: the rounding of the inputs alone moves them beyond what
    // their figures can show. No stage should be built from the parts either.
    bool illConditioned = false;

    std::optional<double> value(std::string_view partName) const;
    // The largest |spanError| of the outputs.
    double worstError() const;
};

// An output with its error against span (absolute value taken), read from `signal` times `scale`.
Output makeOutput(std::string name, std::string point, double value, double wanted, std::string unit, double span,
                  std::string signal = {}, double scale = 1);

// Throws std::invalid_argument unless maxErrorPercent is a finite number >= 0.
void requireMaxError(double maxErrorPercent);

// The parts are chosen together for the worst output error, relative to the span. With maxErrorPercent (percent
// of the span), where no single-value design keeps every output within it, parts may become two series values
// in series or in parallel. Throw std::invalid_argument for a maxErrorPercent requireMaxError refuses.
Design designCorrente(const CorrenteInput& in, const CorrenteExact& exact, Series series,
                      std::optional<double> maxErrorPercent = std::nullopt);
Design designTensione(const TensioneInput& in, const TensioneExact& exact, Series series,
                      std::optional<double> maxErrorPercent = std::nullopt);
Design designPonte(const PonteInput& in, const PonteExact& exact, Series series,
                   std::optional<double> maxErrorPercent = std::nullopt);
Design designLinearizzato(const LinearizzatoInput& in, const LinearizzatoExact& exact, Series series,
                          std::optional<double> maxErrorPercent = std::nullopt);

// Rin and Rf of the inverting stage after the linearized bridge, Vout = -(Rf/Rin)*Vo, chosen as the parts of
// tensione and ponte are, for Vout(DR) against fullScale (V) with the bridge's full-scale output vo (V). Rin is
// taken as it comes, Rf carries the ratio error. Needs -fullScale/vo finite and > 0.
Design designInvertingPair(double vo, double fullScale, Series series,
                           std::optional<double> maxErrorPercent = std::nullopt);

// "R=82 kohm (+8.25 %)", "R1=18 kohm + 390 ohm in serie = 18.39 kohm (+0.00 %)"
std::string formatPart(const Part& part, std::string_view decimal = ".");
// "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span)"
std::string formatOutput(const Output& output, std::string_view decimal = ".");
// The design's notes, then the shortfall's, numbers written with `decimal`.
std::vector<std::string> designNotes(const Design& design, std::string_view decimal = ".");
// Parts, notes, outputs; one per line, each ending in '\n'.
std::string formatDesign(const Design& design, std::string_view decimal = ".");

} // namespace velandra::standard

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/standard/series.h"

namespace velandra::standard {

// How the resistors that fill one place of the circuit are joined.
enum class Join { Series, Parallel };

// Two series values that together make one part.
struct Combination {
    Join join = Join::Series;
    double first = 0;  // kohm: the larger in series, the smaller in parallel (the one that sets the value)
    double second = 0; // kohm: the trim
};

// What a part is to the design, and so whether its deviation means anything.
enum class PartRole {
    Searched,  // chosen from the series for the outputs; its error is against the exact value
    Reference, // sets the scale of a ratio and is taken as it comes: no error
    Fixed,     // a value the stage sets, with no exact value to miss (the difference stage's 10 kohm)
    Nearest,   // the series value nearest a value given (the sensor's Ro); its error is against that value
};

// A part taken from the series; error = value/exact - 1.
struct Part {
    std::string name;
    double value = 0; // kohm; with a combination, what the two amount to
    double exact = 0;
    std::string unit;
    double error = 0;
    std::optional<Combination> combination = std::nullopt;
    PartRole role = PartRole::Searched;
    std::optional<Series> series = std::nullopt;
    std::vector<std::string> positions = {}; // the positions of the stage it fills: "R2a", "R2b"
    std::string description = {};            // Italian, for a fixed part: "stadio differenza"

    // How many of it the stage takes: one per position it fills (each made of both resistors of a combination).
    std::size_t quantity() const { return positions.empty() ? 1 : positions.size(); }
    // Whether error says how far it lies from a value the stage wants.
    bool hasError() const { return role == PartRole::Searched || role == PartRole::Nearest; }
};

// A voltage the stage needs besides its parts, provided as it is: the reference E of the voltage stage.
struct Voltage {
    std::string name; // "E"
    double value = 0;
    std::string unit;        // "V"
    std::string description; // Italian: "tensione di riferimento da fornire"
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
    // The stage's figure it is read from, as Stage::figures and SupplyViolation::node name it ("Vo"), and the
    // factor from that figure's unit to `unit`: 1000 for a figure in V given in mV.
    std::string signal;
    double scale = 1;
    // Which output of its stage it is (Stage::outputs), and so which band is its.
    std::size_t stageOutput = 0;
};

// An output error limit that no design with two resistors per part meets.
struct Shortfall {
    double limit = 0;   // fraction of the span asked for
    double reached = 0; // fraction of the span of the best design
};

struct Design {
    std::vector<Part> parts;
    std::vector<Voltage> voltages;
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

// A swing as the span an output's error is measured against: its size; 0, no span, where that is not a finite
// number.
double spanOf(double swing);

// An output with its error against span (absolute value taken), read from `signal` times `scale`.
Output makeOutput(std::string name, std::string point, double value, double wanted, std::string unit, double span,
                  std::string signal = {}, double scale = 1);

// Throws std::invalid_argument unless maxErrorPercent is a finite number >= 0.
void requireMaxError(double maxErrorPercent);

// "R=82 kohm (+8.25 %)", "R1=18 kohm + 390 ohm in serie = 18.39 kohm (+0.00 %)",
// "R1=5.6 kohm (riferimento del rapporto)", "R2=36 kohm (-0.25 %), 2 pezzi (R2a, R2b)"
std::string formatPart(const Part& part, std::string_view decimal = ".");
// "E=0.2544 V (tensione di riferimento da fornire)"; with a tolerance band, also that it is taken exact.
std::string formatVoltage(const Voltage& voltage, bool inBand = false, std::string_view decimal = ".");
// "Vo(Imin)=1.2482 V (voluto 1.6000, -11.61 % dello span)"
std::string formatOutput(const Output& output, std::string_view decimal = ".");
// The design's notes, then the shortfall's, numbers written with `decimal`.
std::vector<std::string> designNotes(const Design& design, std::string_view decimal = ".");
// Parts, voltages, notes, outputs; one per line, each ending in '\n'.
std::string formatDesign(const Design& design, std::string_view decimal = ".");

} // namespace velandra::standard

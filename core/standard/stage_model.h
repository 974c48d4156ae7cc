#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/standard/design.h"
#include "core/standard/stages.h"

// The four stages as circuits: every physical resistor with its own value, and
// the relation that gives every op-amp output from those values and the sensor
// quantity (ideal op-amps). Tolerance bands, the supply check, the transfer
// table and the netlists are all computed from this one description.

namespace velandra::standard {

// The bridge's mid-point seen by the instrumentation amplifier, in V.
inline constexpr double kDefaultCommonMode = 2.5;

// Limits that keep every evaluation on the stack and the corners in 32 bits.
inline constexpr std::size_t kMaxPositions = 16;
inline constexpr std::size_t kMaxResistors = 20;
inline constexpr std::size_t kMaxSignals = 8;

// A resistor of the schematic, between two netlist nodes. It is filled by one
// physical resistor, or by several joined in series or in parallel.
struct Position {
    std::string name; // "R2a": the element name in the netlist
    std::string nodeA, nodeB;
    Join join = Join::Series;
};

// A resistor as bought.
struct Resistor {
    std::string name; // element name in the netlist: the position's, or "R2a_1", "R2a_2"
    double value = 0; // kohm
    std::size_t position = 0;
};

// A voltage or current the relation gives.
struct Signal {
    std::string name;        // "Vo", "V1", "I"
    std::string unit;        // "V", "mA"
    std::string description; // Italian: "uscita dello stadio"
    std::string probe;       // ngspice vector that holds it: "v(out)", "i(vis)"
    double probeScale = 1;   // from the probe's SI unit to the signal's: 1000 for A to mA
    bool opAmpOutput = true; // checked against the supply
};

enum class SensorEnd { Min, Max };

// The sensor quantity, stepped from min to max.
struct Sensor {
    std::string name; // "I"
    std::string unit; // "mA"
    double min = 0, max = 0;
    std::string minPoint, maxPoint; // "Imin", "Imax": where an output is read
    std::string minText, maxText;   // Italian: "con I = Imin"

    double at(SensorEnd end) const { return end == SensorEnd::Min ? min : max; }
    const std::string& point(SensorEnd end) const { return end == SensorEnd::Min ? minPoint : maxPoint; }
    const std::string& text(SensorEnd end) const { return end == SensorEnd::Min ? minText : maxText; }
};

// A value read from one signal at one end of the sensor range.
struct StageOutput {
    std::string name; // "Vo(Imin)", the name of the Design output it recomputes
    std::size_t signal = 0;
    SensorEnd end = SensorEnd::Max;
    double scale = 1; // from the signal's unit to the output's: 1000 for V to mV
    std::string unit;
};

struct Stage {
    Sensor sensor;
    std::vector<Position> positions;
    std::vector<Resistor> resistors;
    std::vector<Signal> signals;
    // The outputs of the design (band, netlist), in the order of Design::outputs.
    std::vector<StageOutput> outputs;
    // The output the transfer table lists (its end is not used).
    StageOutput transfer;
    // Every signal from the value of every position (kohm) and the sensor quantity.
    std::function<void(std::span<const double> positions, double sensor, std::span<double> signals)> relation;
    // ngspice lines of everything but the resistors: heading, .param lines, sources, the sensor driven by
    // V(k) (0 at its minimum, 1 at its maximum), the op-amps.
    std::function<std::string()> spiceCircuit;

    // The values of the resistors as they are, in the order of `resistors`.
    std::vector<double> nominal() const;
    // Every signal for the given resistor values (one per resistor) and sensor quantity.
    void evaluate(std::span<const double> resistorValues, double sensor, std::span<double> signals) const;
    // One output at the given resistor values.
    double output(std::span<const double> resistorValues, const StageOutput& output) const;
    std::optional<std::size_t> signalIndex(std::string_view name) const;
};

// The stages from given resistor values (kohm).
Stage correnteStage(const CorrenteInput& in, double r, double r1);
// e is the reference E, taken exact.
Stage tensioneStage(const TensioneInput& in, double r1, double r2, double e);

// Labels follow the netlist: R1 between the inverting inputs of the input
// amplifiers A1 (fed by the bridge's + side) and A2; R2a and R2b their
// feedback. In the difference stage, Ra and Rb divide V1 onto the + input of
// A3, Rc runs from V2 to its - input and Rd is its feedback, so
// Vo = V1*Rb/(Ra + Rb)*(1 + Rd/Rc) - V2*Rd/Rc.
struct InAmpResistors {
    double r1 = 0, r2a = 0, r2b = 0;
    double ra = 0, rb = 0, rc = 0, rd = 0;
};
// The bridge gives Vcm + Vd/2 and Vcm - Vd/2.
Stage ponteStage(const PonteInput& in, const InAmpResistors& r, double commonMode);
// r1a feeds the inverting input, r1b the + input tied to ground by Ro; Ro and DR exact.
Stage linearizzatoStage(const LinearizzatoInput& in, double r1a, double r1b);

// The stage of the calculator's exact results. Ratios are drawn with R1 = 10 kohm
// and the difference stage with four resistors of 10 kohm.
Stage exactStage(const CorrenteInput& in, const CorrenteExact& exact);
Stage exactStage(const TensioneInput& in, const TensioneExact& exact);
Stage exactStage(const PonteInput& in, const PonteExact& exact, double commonMode = kDefaultCommonMode);
Stage exactStage(const LinearizzatoInput& in, const LinearizzatoExact& exact);

// The stage built with the standard parts, a part of two resistors filling each
// of its positions with both (R2 both feedbacks of the in-amp, R1 both arms of
// the linearized bridge); nullopt when the design lacks a part or is ill-conditioned.
std::optional<Stage> standardStage(const CorrenteInput& in, const CorrenteExact& exact, const Design& design);
std::optional<Stage> standardStage(const TensioneInput& in, const TensioneExact& exact, const Design& design);
std::optional<Stage> standardStage(const PonteInput& in, const PonteExact& exact, const Design& design,
                                   double commonMode = kDefaultCommonMode);
std::optional<Stage> standardStage(const LinearizzatoInput& in, const LinearizzatoExact& exact, const Design& design);

// Fills a position with two resistors joined in series or in parallel, named
// "<position>_1" and "<position>_2". Throws std::invalid_argument for an
// unknown position or beyond kMaxResistors.
void fillWithPair(Stage& stage, std::string_view position, double first, double second, Join join);

} // namespace velandra::standard

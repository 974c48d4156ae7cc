#pragma once
// Everything about building a stage with real parts, from one press: standard parts, each output with
// its tolerance band, the supply check, the transfer curve, the inverting stage after the linearized
// bridge, the netlist and the equivalent command line. The command-line calculator and the windows'
// "Componenti reali" view both read this one report.

#include "core/calculate.h"
#include "core/standard/design.h"
#include "core/standard/series.h"

#include <optional>
#include <string>
#include <vector>

namespace velandra::standard {

struct Supply {
    double negative = 0; // V
    double positive = 0; // V
    double margin = 0;   // headroom each op-amp output needs from each rail, V
};

struct RealPartsOptions {
    Series series = Series::E24;
    std::optional<double> tolerance;      // fraction (0.01 for 1 %); none: no band
    std::optional<double> maxOutputError; // percent of the span before a part becomes two; none: single parts
    std::optional<Supply> supply;         // none: no supply check
    double commonMode = 2.5;              // V, the bridge's mid-point (ponte)
    std::optional<double> fullScale;      // V, the inverting stage after the bridge (linearizzato)
};

struct Band {
    double min = 0;
    double max = 0;
};

// A part built from two series values, when one alone would miss an output by more than allowed.
struct Combination {
    double first = 0; // in the part's unit
    double second = 0;
    bool parallel = false; // otherwise in series
};

// An op-amp output that leaves its supply (with headroom).
struct SupplyViolation {
    std::string node; // "Vo", "V1'" ...
    std::string at;   // the sensor end: "Imin", "Vdmax" ...
    double value = 0; // V
    double limit = 0; // V, the rail less its headroom that it crosses
    std::string line; // the Italian sentence that says it
};

struct TransferPoint {
    double quantity = 0;            // the sensor quantity, in its unit
    double exact = 0;               // output of the exact design
    std::optional<double> standard; // with the standard parts
    std::optional<Band> band;       // with their tolerance
};

struct TransferCurve {
    std::string quantity;   // "I", "V", "Vd", "ΔR"
    std::string unit;       // "mA", "V", "ohm"
    std::string outputUnit; // "V", "mV"
    std::vector<TransferPoint> points;
};

struct InvertingStage {
    double gain = 0;   // -VFS/Vo
    Part rin, rf;      // kohm
    double output = 0; // V at full scale with the standard pair
    double wanted = 0; // V
    std::optional<Band> band;
};

struct RealPartsReport {
    Design design;                                        // parts, outputs, notes
    std::vector<std::optional<Combination>> combinations; // one per design part; none: a single value
    std::vector<std::optional<Band>> bands;               // one per design output
    std::vector<SupplyViolation> violations;
    std::optional<InvertingStage> inverting;
    TransferCurve transfer;
    std::string netlist; // empty when none can be written; why in netlistProblem
    std::string netlistProblem;
};

// `outcome` must be a successful press of `calculator`; `points` steps of the transfer curve.
RealPartsReport realParts(const CalculatorDefinition& calculator, const PressOutcome& outcome,
                          const RealPartsOptions& options, int points = 64);

// "velandra-calc corrente Imin=0.293 ... --serie E24 --tolleranza 1": what a script runs to get the same.
std::string equivalentCommandLine(const CalculatorDefinition& calculator, const std::vector<std::string>& boxTexts,
                                  const RealPartsOptions& options);

} // namespace velandra::standard

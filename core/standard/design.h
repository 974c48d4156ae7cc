#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/standard/series.h"
#include "core/standard/stages.h"

namespace velandra::standard {

// A part rounded to the series; error = value/exact - 1.
struct Part {
    std::string name;
    double value = 0;
    double exact = 0;
    std::string unit;
    double error = 0;
};

// An output recomputed with the standard parts, next to what the user asked.
struct Output {
    std::string name;  // "Vo(Imin)"
    std::string point; // "Imin"; empty when it does not depend on the sensor
    double value = 0;
    double wanted = 0;
    std::string unit;
};

struct Design {
    std::vector<Part> parts;
    std::vector<Output> outputs;
    // Italian lines about results that got no standard part.
    std::vector<std::string> notes;

    std::optional<double> value(std::string_view partName) const;
};

Design designCorrente(const CorrenteInput& in, const CorrenteExact& exact, Series series);
Design designTensione(const TensioneInput& in, const TensioneExact& exact, Series series);
Design designPonte(const PonteInput& in, const PonteExact& exact, Series series);
Design designLinearizzato(const LinearizzatoInput& in, const LinearizzatoExact& exact, Series series);

// "R=75 kohm (-0.99 %)"
std::string formatPart(const Part& part, std::string_view decimal = ".");
// "Vo(Imin)=1.1417 V (voluto 1.6000)"
std::string formatOutput(const Output& output, std::string_view decimal = ".");
// Parts, notes, outputs; one per line, each ending in '\n'.
std::string formatDesign(const Design& design, std::string_view decimal = ".");

} // namespace velandra::standard

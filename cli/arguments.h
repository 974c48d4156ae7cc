#pragma once
// Command line of velandra-calc: which calculator, which box texts, which output.

#include "core/calculate.h"
#include "core/standard/series.h"

#include <optional>
#include <string>
#include <vector>

namespace velandra::cli {

struct Request {
    bool help = false;
    bool version = false;
    bool json = false;
    const CalculatorDefinition* calculator = nullptr;
    std::vector<std::string> boxTexts;      // one per field, in field order; the example text where none was given
    std::optional<standard::Series> series; // "--serie E24": standard parts after the exact results
    std::string spiceFile;                  // "--spice FILE": netlist of the stage; "-" for standard output
};

struct UsageError {
    std::string explanation; // one Italian line
};

// Either a request ready to run or the reason the command line cannot be run.
struct Parsed {
    std::optional<Request> request;
    UsageError error;
};

Parsed parseArguments(const std::vector<std::string>& arguments);

extern const char* const kUsageLine;

} // namespace velandra::cli

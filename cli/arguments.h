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
    std::optional<double> tolerancePercent; // "--tolleranza 1": worst-case band of every output
    std::optional<double> maxErrorPercent;  // "--errore-max 0.1": two-resistor parts beyond this error
    std::optional<double> commonMode;       // "--modo-comune 2.5" (ponte)
    std::optional<double> negativeRail, positiveRail, margin; // "--alimentazione 0,5 --margine 0.1"
    std::optional<int> tableSteps;                            // "--tabella N": the transfer table instead of the report
    std::optional<double> fullScale;                          // "--amplifica 5" (linearizzato)

    // Anything beyond the exact results asked for.
    bool wantsRealParts() const
    {
        return series || negativeRail || tableSteps || fullScale || commonMode || !spiceFile.empty();
    }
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

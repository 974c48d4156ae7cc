#pragma once
// The physical range of each real-parts option. The command line and the view both refuse a value
// outside it with the same words, so a line the view shows is always one the command line takes.

#include <string_view>

namespace velandra::standard {

struct OptionRange {
    double min = 0;
    double max = 0;
    bool minIncluded = true; // false: the value must lie strictly above min
    std::string_view wanted; // Italian, how the range reads in a message: "da -1000 a 1000 V"

    bool contains(double value) const { return (minIncluded ? value >= min : value > min) && value <= max; }
};

// A bench or lab stage: nothing beyond a kilovolt is a design this tool should size.
inline constexpr double kMaxVolts = 1000;

inline constexpr OptionRange kToleranceRange{0, 20, false, "una percentuale oltre 0 e fino a 20"};
inline constexpr OptionRange kMaxErrorRange{0, 100, false, "una percentuale dello span oltre 0 e fino a 100"};
inline constexpr OptionRange kCommonModeRange{-kMaxVolts, kMaxVolts, true, "una tensione da -1000 a 1000 V"};
inline constexpr OptionRange kRailRange{-kMaxVolts, kMaxVolts, true, "una tensione da -1000 a 1000 V"};
inline constexpr OptionRange kMarginRange{0, kMaxVolts, true, "una tensione da 0 a 1000 V"};
// Its magnitude: the sign says which way the inverting stage turns the bridge's output.
inline constexpr OptionRange kFullScaleMagnitudeRange{1e-3, kMaxVolts, true,
                                                      "una tensione da 0.001 a 1000 V, positiva o negativa"};

} // namespace velandra::standard

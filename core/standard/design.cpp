#include "core/standard/design.h"

#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace velandra::standard {
namespace {

// False (and a note) for results no resistor can have.
bool usable(Design& design, const std::string& name, double value)
{
    if (!std::isfinite(value)) {
        design.notes.push_back(name + " non è un numero finito: nessun valore standard.");
        return false;
    }
    if (value <= 0) {
        design.notes.push_back(name + " non è positivo: nessun valore standard.");
        return false;
    }
    return true;
}

// A series value far enough inside the doubles that it and its deviation are finite numbers.
bool representable(double value, double exact)
{
    return std::isfinite(value) && value > 0 && std::isfinite(value / exact - 1);
}

void noteOutOfRange(Design& design, const std::string& name)
{
    design.notes.push_back(name + " è fuori dal campo dei valori rappresentabili: nessun valore standard.");
}

std::optional<double> rounded(Design& design, const std::string& name, double exact, Series series)
{
    if (!usable(design, name, exact))
        return std::nullopt;
    const double value = nearestValue(series, exact);
    if (!representable(value, exact)) {
        noteOutOfRange(design, name);
        return std::nullopt;
    }
    design.parts.push_back({name, value, exact, "kohm", value / exact - 1});
    return value;
}

// R1 is taken as it comes, so its error is zero and R2 carries the ratio error.
std::optional<Pair> ratioPair(Design& design, double ratio, Series series)
{
    if (!usable(design, "R2/R1", ratio))
        return std::nullopt;
    Pair pair;
    try {
        pair = bestPair(series, ratio);
    } catch (const std::invalid_argument&) { // R2 would lie beyond the doubles
        noteOutOfRange(design, "R2/R1");
        return std::nullopt;
    }
    const double wantedR2 = ratio * pair.r1;
    if (!representable(pair.r2, wantedR2)) {
        noteOutOfRange(design, "R2/R1");
        return std::nullopt;
    }
    design.parts.push_back({"R1", pair.r1, pair.r1, "kohm", 0});
    design.parts.push_back({"R2", pair.r2, wantedR2, "kohm", pair.r2 / wantedR2 - 1});
    return pair;
}

// An output the standard parts give, or a note when it is not a finite number.
void addOutput(Design& design, Output output)
{
    if (std::isfinite(output.value) && std::isfinite(output.wanted))
        design.outputs.push_back(std::move(output));
    else
        design.notes.push_back(output.name + " non si può ricalcolare: il risultato non è un numero finito.");
}

// Non-finite and extreme values, which no fixed pattern writes sensibly.
std::string generalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string localized(std::string text, std::string_view decimal)
{
    const auto dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, decimal);
    return text;
}

// Six significant digits without trailing zeros: 75, 18.2, 3.32, 0.0475.
std::string partValue(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? "0" : generalText(value);
    const int decimals = 5 - static_cast<int>(std::floor(std::log10(std::abs(value))));
    if (decimals > 12)
        return generalText(value);
    std::string text = formatFixed(value, std::max(decimals, 0), ".");
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.ends_with('.'))
            text.pop_back();
    }
    return text;
}

} // namespace

std::optional<double> Design::value(std::string_view partName) const
{
    const auto found = std::ranges::find(parts, partName, &Part::name);
    if (found == parts.end())
        return std::nullopt;
    return found->value;
}

Design designCorrente(const CorrenteInput& in, const CorrenteExact& exact, Series series)
{
    Design design;
    const auto r = rounded(design, "R", exact.r, series);
    const auto r1 = rounded(design, "R1", exact.r1, series);
    if (r && r1) {
        const auto vo = [&](double i) { return *r * (i - in.vref / *r1); };
        addOutput(design, {"Vo(Imin)", "Imin", vo(in.imin), in.vomin, "V"});
        addOutput(design, {"Vo(Imax)", "Imax", vo(in.imax), in.vomax, "V"});
    }
    return design;
}

Design designTensione(const TensioneInput& in, const TensioneExact& exact, Series series)
{
    Design design;
    if (const auto pair = ratioPair(design, exact.x, series)) {
        const double x = pair->ratio();
        const auto vo = [&](double v) { return v * (1 + x) - exact.e * x; };
        addOutput(design, {"Vo(Vmin)", "Vmin", vo(in.vmin), in.vomin, "V"});
        addOutput(design, {"Vo(Vmax)", "Vmax", vo(in.vmax), in.vomax, "V"});
    }
    return design;
}

Design designPonte(const PonteInput& in, const PonteExact& exact, Series series)
{
    Design design;
    if (const auto pair = ratioPair(design, exact.x, series)) {
        const double vo = in.vdmax * (1 + 2 * pair->ratio());
        addOutput(design, {"Vo(Vdmax)", "Vdmax", vo, in.vomax, "V"});
    }
    return design;
}

Design designLinearizzato(const LinearizzatoInput& in, const LinearizzatoExact& exact, Series series)
{
    Design design;
    if (const auto r1 = rounded(design, "R1", exact.r1, series)) {
        const double amperes = in.e / (*r1 * 1000 + in.ro);
        addOutput(design, {"Vo(DR)", "DR", -amperes * in.dr * 1000, exact.vo, "mV"});
        addOutput(design, {"I", "", amperes * 1000, in.i, "mA"});
    }
    return design;
}

std::string formatPart(const Part& part, std::string_view decimal)
{
    const std::string error = formatFixed(part.error * 100, 2, decimal);
    std::string text = part.name;
    text.append("=").append(localized(partValue(part.value), decimal)).append(" ").append(part.unit).append(" (");
    if (!error.starts_with('-'))
        text.append("+");
    return text.append(error).append(" %)");
}

std::string formatOutput(const Output& output, std::string_view decimal)
{
    return output.name + "=" + formatFixed(output.value, 4, decimal) + " " + output.unit + " (voluto " +
           formatFixed(output.wanted, 4, decimal) + ")";
}

std::string formatDesign(const Design& design, std::string_view decimal)
{
    std::string text;
    for (const Part& part : design.parts)
        text += formatPart(part, decimal) + "\n";
    for (const std::string& note : design.notes)
        text += note + "\n";
    for (const Output& output : design.outputs)
        text += formatOutput(output, decimal) + "\n";
    return text;
}

} // namespace velandra::standard

/*
 * Builds, measures and prints the result of a standard-part design. Design finds a part by name
 * and reports its worst output error. makeOutput measures how far an output misses, as a fraction
 * of its span. The format functions write parts, voltages, notes and outputs as Italian text with
 * a chosen decimal separator, and formatDesign calls them in that fixed order.
 */
#include "core/standard/design.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velandra::standard {
namespace {

// Only the first '.' is replaced, which is enough for one formatted number; a text without a dot
// comes back unchanged.
std::string localized(std::string text, std::string_view decimal)
{
    const auto dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, decimal);
    return text;
}

// Six significant digits without trailing zeros: 75, 18.2, 3.32, 0.0475.
std::string partValue(double value, std::string_view decimal)
{
    return formatSignificant(value, 6, decimal);
}

// Two decimals, more for a small value so three significant digits show, no trailing zeros: "0.1", "0.0225".
std::string percentText(double percent, std::string_view decimal)
{
    // The negated test catches zero, negatives and NaN, which the logarithm below could not take.
    if (!(percent > 0))
        return "0";
    // Two decimals, plus one for each decade below 1: 0.0225 gives floor(log10) = -2, so 4
    // decimals and "0.0225". 18.2 gives 1, so 1 decimal, which the clamp raises to 2.
    const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(percent))), 2, 12);
    // This is written with '.' so the zero trimming can find the point, and only then localized.
    std::string text = formatFixed(percent, decimals, ".");
    // Trailing zeros are cut, then a bare point: "0.100" becomes "0.1", and "10.00" becomes "10."
    // and then "10".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.'))
        text.pop_back();
    return localized(text, decimal);
}

// A member of a combination, in ohm below 1 kohm: "390 ohm", "18 kohm".
std::string memberText(double kohm, std::string_view decimal)
{
    // For example, 0.39 kohm prints as "390 ohm" and 18 as "18 kohm".
    return kohm < 1 ? partValue(kohm * 1000, decimal) + " ohm" : partValue(kohm, decimal) + " kohm";
}

} // namespace

std::optional<double> Design::value(std::string_view partName) const
{
    // On duplicate names the first part in order wins.
    const auto found = std::ranges::find(parts, partName, &Part::name);
    if (found == parts.end())
        return std::nullopt;
    return found->value;
}

double Design::worstError() const
{
    // Starting at 0 makes a design without outputs report 0.
    double worst = 0;
    for (const Output& output : outputs)
        worst = std::max(worst, std::abs(output.spanError));
    return worst;
}

double spanOf(double swing)
{
    const double span = std::abs(swing);
    // NaN and infinity become 0, which every caller reads as "no span".
    return std::isfinite(span) ? span : 0;
}

Output makeOutput(std::string name, std::string point, double value, double wanted, std::string unit, double span,
                  std::string signal, double scale)
{
    // The span is normalized first, so the stored span and the divisor agree. For example, value
    // 1.25, wanted 1.6 and span 3.5 give spanError -0.1, which prints as -10.00 %. A zero span, or
    // a non-finite quotient, gives 0.
    span = spanOf(span);
    const double spanError = span > 0 ? (value - wanted) / span : 0;
    return {std::move(name),
            std::move(point),
            value,
            wanted,
            std::move(unit),
            span,
            std::isfinite(spanError) ? spanError : 0,
            std::move(signal),
            scale};
}

void requireMaxError(double maxErrorPercent)
{
    // Zero is allowed; infinity, NaN and negatives throw.
    if (!std::isfinite(maxErrorPercent) || maxErrorPercent < 0)
        throw std::invalid_argument("l'errore massimo deve essere un numero non negativo");
}

std::string formatPart(const Part& part, std::string_view decimal)
{
    std::string text = part.name + "=";
    // The members and their join come before the total, as in "18 kohm + 390 ohm in serie = 18.39
    // kohm". A parallel pair is joined by " // ".
    if (const auto& pair = part.combination)
        text.append(memberText(pair->first, decimal))
            .append(pair->join == Join::Series ? " + " : " // ")
            .append(memberText(pair->second, decimal))
            .append(pair->join == Join::Series ? " in serie = " : " in parallelo = ");
    text.append(partValue(part.value, decimal)).append(" ").append(part.unit);
    // A reference part shows no error, and a fixed part shows only its description. Searched and
    // nearest parts show error as a signed percent with two decimals.
    switch (part.role) {
    case PartRole::Reference: text.append(" (riferimento del rapporto)"); break;
    case PartRole::Fixed:
        if (!part.description.empty())
            text.append(" (").append(part.description).append(")");
        break;
    default: text.append(" (").append(formatSignedFixed(part.error * 100, 2, decimal)).append(" %)");
    }
    // The count and positions are printed only for a part that fills more than one position.
    if (part.quantity() > 1) {
        text.append(", ").append(std::to_string(part.quantity())).append(" pezzi (");
        for (std::size_t i = 0; i < part.positions.size(); ++i)
            text.append(i > 0 ? ", " : "").append(part.positions[i]);
        text.append(")");
    }
    return text;
}

std::string formatVoltage(const Voltage& voltage, bool inBand, std::string_view decimal)
{
    return voltage.name + "=" + formatFixed(voltage.value, 4, decimal) + " " + voltage.unit + " (" +
           voltage.description + (inBand ? ", esatta nella banda di tolleranza)" : ")");
}

std::string formatOutput(const Output& output, std::string_view decimal)
{
    std::string text = output.name + "=" + formatFixed(output.value, 4, decimal) + " " + output.unit + " (voluto " +
                       formatFixed(output.wanted, 4, decimal);
    // Without a span there is no relative error to show, so the parenthesis holds only the wanted
    // value.
    if (output.span > 0)
        text += ", " + formatSignedFixed(output.spanError * 100, 2, decimal) + " % dello span";
    return text + ")";
}

std::vector<std::string> designNotes(const Design& design, std::string_view decimal)
{
    // The notes are copied so the design stays unchanged. The shortfall note is appended last,
    // with its fractions turned into percent.
    std::vector<std::string> notes = design.notes;
    if (const auto& shortfall = design.shortfall)
        notes.push_back("Nessuna scelta, nemmeno con due resistenze per parte, tiene ogni uscita entro " +
                        percentText(shortfall->limit * 100, decimal) +
                        " % dello span: l'errore più piccolo raggiungibile è " +
                        percentText(shortfall->reached * 100, decimal) + " % dello span.");
    return notes;
}

std::string formatDesign(const Design& design, std::string_view decimal)
{
    std::string text;
    for (const Part& part : design.parts)
        text += formatPart(part, decimal) + "\n";
    for (const Voltage& voltage : design.voltages)
        text += formatVoltage(voltage, false, decimal) + "\n";
    for (const std::string& note : designNotes(design, decimal))
        text += note + "\n";
    for (const Output& output : design.outputs)
        text += formatOutput(output, decimal) + "\n";
    return text;
}

} // namespace velandra::standard

#include "core/standard/design.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/standard/joint_choice.h"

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

// The nearest series value on its own, for a part whose companion has no standard value.
void rounded(Design& design, const std::string& name, double exact, Series series)
{
    if (!usable(design, name, exact))
        return;
    const double value = nearestValue(series, exact);
    if (representable(value, exact))
        design.parts.push_back({name, value, exact, "kohm", value / exact - 1});
    else
        noteOutOfRange(design, name);
}

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0;
}

// The error of one output as the search weighs it: against its span, or in its own unit without one.
double weighed(double value, double wanted, double span)
{
    return std::abs(value - wanted) / (span > 0 ? span : 1);
}

// A span that is not a finite positive number measures nothing.
double spanOf(double swing)
{
    const double span = std::abs(swing);
    return std::isfinite(span) ? span : 0;
}

std::optional<double> limitOf(std::optional<double> maxErrorPercent)
{
    if (!maxErrorPercent)
        return std::nullopt;
    requireMaxError(*maxErrorPercent);
    return *maxErrorPercent / 100;
}

// The nearest value on its own, where no design gives outputs that are finite numbers.
PartChoice nearestChoice(Series series, double exact)
{
    const SeriesLadder ladder(series);
    return singleChoice(ladder, ladder.indexOf(nearestValue(series, exact)));
}

// The part a joint choice gives, or nullopt (and a note) when it lies beyond the doubles.
std::optional<Part> chosenPart(Design& design, const std::string& name, const PartChoice& choice, double exact)
{
    if (!representable(choice.value, exact)) {
        noteOutOfRange(design, name);
        return std::nullopt;
    }
    Part part{name, choice.value, exact, "kohm", choice.value / exact - 1};
    if (choice.paired())
        part.combination = Combination{choice.join, choice.first, choice.second};
    return part;
}

// After the outputs are in: says so when the limit asked for is out of reach.
void checkLimit(Design& design, std::optional<double> limit)
{
    if (limit && !design.outputs.empty() && design.worstError() > *limit + 1e-12)
        design.shortfall = Shortfall{*limit, design.worstError()};
}

// The pair of a ratio with R1 as it comes, so its error is zero and R2 carries the ratio error;
// nullopt (and a note) when there is none.
// The names of two parts whose ratio sets the outputs: "R1", "R2", "R2/R1".
struct RatioNames {
    std::string first, second, ratio;
};
const RatioNames kR2OverR1{"R1", "R2", "R2/R1"};

std::optional<Pair> ratioPair(Design& design, const RatioNames& names, double ratio, Series series)
{
    if (!usable(design, names.ratio, ratio))
        return std::nullopt;
    Pair pair;
    try {
        pair = bestPair(series, ratio);
    } catch (const std::invalid_argument&) { // R2 would lie beyond the doubles
        noteOutOfRange(design, names.ratio);
        return std::nullopt;
    }
    if (!representable(pair.r2, ratio * pair.r1)) {
        noteOutOfRange(design, names.ratio);
        return std::nullopt;
    }
    return pair;
}

// R1 and R2 of a stage whose outputs follow R2/R1 alone, chosen for them: the best pair of the ratio (tried
// first, so it stays on a tie), then the ratios of the series closest to it from below and from above.
// nullopt when the parts got no standard values; the notes say why.
std::optional<Pair> ratioParts(Design& design, const RatioNames& names, double ratio, Series series,
                               std::optional<double> limit, const std::function<double(double)>& worstError)
{
    const auto pair = ratioPair(design, names, ratio, series);
    if (!pair)
        return std::nullopt;
    const SeriesLadder ladder(series);
    JointProblem problem;
    problem.parts = 2;
    problem.exact = {pair->r1, pair->r1 * ratio};
    problem.worstError = [&](std::span<const double> v) { return worstError(v[1] / v[0]); };
    problem.ratio = ratio;
    const auto single = [&](double value) { return singleChoice(ladder, ladder.indexOf(value)); };
    problem.seed = std::array{single(pair->r1), single(pair->r2)};

    const JointChoice choice = chooseJointly(problem, series, limit);
    const PartChoice r1 = std::isfinite(choice.worstError) ? choice.parts[0] : single(pair->r1);
    const PartChoice r2 = std::isfinite(choice.worstError) ? choice.parts[1] : single(pair->r2);
    const auto partR1 = chosenPart(design, names.first, r1, r1.value);
    const auto partR2 = partR1 ? chosenPart(design, names.second, r2, ratio * r1.value) : std::nullopt;
    if (!partR1 || !partR2)
        return std::nullopt;
    design.parts.push_back(*partR1);
    design.parts.push_back(*partR2);
    return Pair{r1.value, r2.value};
}

// An output the standard parts give, or a note when it is not a finite number.
void addOutput(Design& design, Output output)
{
    if (std::isfinite(output.value) && std::isfinite(output.wanted))
        design.outputs.push_back(std::move(output));
    else
        design.notes.push_back(output.name + " non si può ricalcolare: il risultato non è un numero finito.");
}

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
    if (!(percent > 0))
        return "0";
    const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(percent))), 2, 12);
    std::string text = formatFixed(percent, decimals, ".");
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.'))
        text.pop_back();
    return localized(text, decimal);
}

// A member of a combination, in ohm below 1 kohm: "390 ohm", "18 kohm".
std::string memberText(double kohm, std::string_view decimal)
{
    return kohm < 1 ? partValue(kohm * 1000, decimal) + " ohm" : partValue(kohm, decimal) + " kohm";
}

// Whether the outputs can be computed at all. Every input of an output (a typed value, a result of the
// calculator, a part value) is known to a rounding of u = 2^-53 of itself, and each step of the formula
// rounds once more; a term of it therefore carries at most about 16u of its own size, generously counted.
// Where the output is a sum of terms, rounding alone moves it by up to 16u times the sum of their sizes, which
// only matters where large terms cancel (an offset as large as what it subtracts from, a sensor range narrower
// than the digits of its ends). Past a ten-thousandth of the span, the 0.01 % the outputs are printed with, no
// figure of them, nor of their bands, means anything.
class Conditioning {
public:
    // One output: the sum of the sizes of its terms, against the span its error is printed with.
    void add(const std::string& output, double terms, double span)
    {
        const double amplification = std::abs(terms) / std::abs(span);
        if (std::isfinite(amplification) && amplification > worst_) {
            worst_ = amplification;
            output_ = output;
        }
    }

    // Drops the outputs, with a note, when rounding could move one of them beyond what it shows.
    void apply(Design& design) const
    {
        if (!(kRoundings * kUnitRoundoff * worst_ > kPrinted) || design.outputs.empty())
            return;
        const int power = static_cast<int>(std::floor(std::log10(worst_)));
        design.notes.push_back("Progetto mal condizionato: " + output_ +
                               " dipende dalla piccola differenza di termini circa 10^" + std::to_string(power) +
                               " volte più grandi del suo span, e il solo arrotondamento dei dati la sposta oltre "
                               "la precisione con cui è scritta; uscite e bande non sono calcolabili.");
        design.outputs.clear();
        design.illConditioned = true;
    }

private:
    static constexpr double kRoundings = 16;
    static constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;
    static constexpr double kPrinted = 1e-4;

    double worst_ = 0;
    std::string output_;
};

} // namespace

std::optional<double> Design::value(std::string_view partName) const
{
    const auto found = std::ranges::find(parts, partName, &Part::name);
    if (found == parts.end())
        return std::nullopt;
    return found->value;
}

double Design::worstError() const
{
    double worst = 0;
    for (const Output& output : outputs)
        worst = std::max(worst, std::abs(output.spanError));
    return worst;
}

Output makeOutput(std::string name, std::string point, double value, double wanted, std::string unit, double span,
                  std::string signal, double scale)
{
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
    if (!std::isfinite(maxErrorPercent) || maxErrorPercent < 0)
        throw std::invalid_argument("l'errore massimo deve essere un numero non negativo");
}

Design designCorrente(const CorrenteInput& in, const CorrenteExact& exact, Series series,
                      std::optional<double> maxErrorPercent)
{
    const std::optional<double> limit = limitOf(maxErrorPercent);
    Design design;
    if (!finitePositive(exact.r) || !finitePositive(exact.r1)) {
        rounded(design, "R", exact.r, series);
        rounded(design, "R1", exact.r1, series);
        return design;
    }
    const double span = spanOf(in.vomax - in.vomin);
    const auto vo = [&](double r, double r1, double i) { return r * (i - in.vref / r1); };
    JointProblem problem;
    problem.parts = 2;
    problem.exact = {exact.r, exact.r1};
    problem.worstError = [&](std::span<const double> v) {
        return std::max(weighed(vo(v[0], v[1], in.imin), in.vomin, span),
                        weighed(vo(v[0], v[1], in.imax), in.vomax, span));
    };
    // With R set, both ends carry the same offset u = R*Vref/R1 and miss by R*I - Vo - u: the worst of them
    // is least with u midway between what each end wants, and grows as u moves away on either side.
    problem.ideal = [&](double r) {
        const double offset = (r * in.imin - in.vomin + r * in.imax - in.vomax) / 2;
        const double r1 = r * in.vref / offset;
        if (in.vref == 0 || std::isnan(r1))
            return std::numeric_limits<double>::quiet_NaN();
        // An offset of the sign no R1 gives is best approached by the smallest offset, the largest R1.
        return r1 > 0 ? r1 : std::numeric_limits<double>::infinity();
    };
    // The two ends miss by amounts that differ by R*(Imax - Imin) - (Vomax - Vomin), whatever the offset. Below
    // the exact R, also: the offset has the sign of Vref, so each Vo lies on one side of R*I, the far side from
    // the wanted value once R*I has fallen short of it.
    problem.bound = [&](double r) {
        double bound = weighed(r * (in.imax - in.imin), in.vomax - in.vomin, span) / 2;
        if (r < exact.r)
            for (const auto& [i, wanted] : {std::pair{in.imin, in.vomin}, {in.imax, in.vomax}})
                if (in.vref == 0 || (in.vref > 0) == (i >= 0)) {
                    const double shortfall = in.vref == 0  ? std::abs(wanted - r * i)
                                             : in.vref > 0 ? wanted - r * i
                                                           : r * i - wanted;
                    bound = std::max(bound, shortfall / (span > 0 ? span : 1));
                }
        return bound;
    };
    // A nearly flat output halfway between the wanted ends may be the best there is, with R far below the exact
    // value: about (Vomin + Vomax)/2 over the larger current.
    const double flat = std::abs(in.vomin + in.vomax) / 2 / std::max(std::abs(in.imin), std::abs(in.imax));
    if (finitePositive(flat))
        problem.firstReach = std::max(kPartWindow, exact.r / flat * kPartWindow);
    const JointChoice choice = chooseJointly(problem, series, limit);
    const bool found = std::isfinite(choice.worstError);
    const auto r = chosenPart(design, "R", found ? choice.parts[0] : nearestChoice(series, exact.r), exact.r);
    const auto r1 = chosenPart(design, "R1", found ? choice.parts[1] : nearestChoice(series, exact.r1), exact.r1);
    for (const auto& part : {r, r1})
        if (part)
            design.parts.push_back(*part);
    if (r && r1) {
        addOutput(design, makeOutput("Vo(Imin)", "Imin", vo(r->value, r1->value, in.imin), in.vomin, "V", span, "Vo"));
        addOutput(design, makeOutput("Vo(Imax)", "Imax", vo(r->value, r1->value, in.imax), in.vomax, "V", span, "Vo"));
        // Vo = R*I - R*Vref/R1.
        Conditioning conditioning;
        const double offset = std::abs(r->value * in.vref / r1->value);
        conditioning.add("Vo(Imin)", std::abs(r->value * in.imin) + offset, span);
        conditioning.add("Vo(Imax)", std::abs(r->value * in.imax) + offset, span);
        conditioning.apply(design);
    }
    checkLimit(design, limit);
    return design;
}

Design designTensione(const TensioneInput& in, const TensioneExact& exact, Series series,
                      std::optional<double> maxErrorPercent)
{
    const std::optional<double> limit = limitOf(maxErrorPercent);
    Design design;
    const double span = spanOf(in.vomax - in.vomin);
    const auto vo = [&](double x, double v) { return v * (1 + x) - exact.e * x; };
    const auto worstError = [&](double x) {
        return std::max(weighed(vo(x, in.vmin), in.vomin, span), weighed(vo(x, in.vmax), in.vomax, span));
    };
    if (const auto pair = ratioParts(design, kR2OverR1, exact.x, series, limit, worstError)) {
        addOutput(design, makeOutput("Vo(Vmin)", "Vmin", vo(pair->ratio(), in.vmin), in.vomin, "V", span, "Vo"));
        addOutput(design, makeOutput("Vo(Vmax)", "Vmax", vo(pair->ratio(), in.vmax), in.vomax, "V", span, "Vo"));
        // Vo = V + V*X - E*X.
        Conditioning conditioning;
        const auto terms = [&](double v) {
            return std::abs(v) * (1 + pair->ratio()) + std::abs(exact.e * pair->ratio());
        };
        conditioning.add("Vo(Vmin)", terms(in.vmin), span);
        conditioning.add("Vo(Vmax)", terms(in.vmax), span);
        conditioning.apply(design);
    }
    checkLimit(design, limit);
    return design;
}

Design designPonte(const PonteInput& in, const PonteExact& exact, Series series, std::optional<double> maxErrorPercent)
{
    const std::optional<double> limit = limitOf(maxErrorPercent);
    Design design;
    // The output range starts at 0 V, so Vo max is the span.
    const double span = spanOf(in.vomax);
    const auto vo = [&](double x) { return in.vdmax * (1 + 2 * x); };
    const auto worstError = [&](double x) { return weighed(vo(x), in.vomax, span); };
    // Vd*(1 + 2*X) is a sum of terms of one sign: its rounding never outgrows it.
    if (const auto pair = ratioParts(design, kR2OverR1, exact.x, series, limit, worstError))
        addOutput(design, makeOutput("Vo(Vdmax)", "Vdmax", vo(pair->ratio()), in.vomax, "V", span, "Vo"));
    checkLimit(design, limit);
    return design;
}

Design designLinearizzato(const LinearizzatoInput& in, const LinearizzatoExact& exact, Series series,
                          std::optional<double> maxErrorPercent)
{
    const std::optional<double> limit = limitOf(maxErrorPercent);
    Design design;
    if (!usable(design, "R1", exact.r1))
        return design;
    // Vo starts from zero at Ro, so |Vo| is its span; the sensor current is measured against itself.
    const double voSpan = spanOf(exact.vo), iSpan = spanOf(in.i);
    const auto amperes = [&](double r1) { return in.e / (r1 * 1000 + in.ro); };
    JointProblem problem;
    problem.exact = {exact.r1, 0};
    problem.worstError = [&](std::span<const double> v) {
        const double a = amperes(v[0]);
        return std::max(weighed(-a * in.dr * 1000, exact.vo, voSpan), weighed(a * 1000, in.i, iSpan));
    };
    const JointChoice choice = chooseJointly(problem, series, limit);
    const PartChoice chosen = std::isfinite(choice.worstError) ? choice.parts[0] : nearestChoice(series, exact.r1);
    const auto r1 = chosenPart(design, "R1", chosen, exact.r1);
    if (!r1)
        return design;
    design.parts.push_back(*r1);
    const double a = amperes(r1->value);
    addOutput(design, makeOutput("Vo(DR)", "DR", -a * in.dr * 1000, exact.vo, "mV", voSpan, "Vo", 1000));
    addOutput(design, makeOutput("I", "", a * 1000, in.i, "mA", iSpan, "I"));
    // I = E/(R1 + Ro): the rounding of the sum, relative to it, is the current's. Only a negative Ro can make
    // that sum a difference.
    Conditioning conditioning;
    const double resistance = r1->value * 1000 + in.ro;
    conditioning.add("I", a * 1000 * (1 + (std::abs(r1->value * 1000) + std::abs(in.ro)) / std::abs(resistance)),
                     iSpan);
    conditioning.apply(design);
    checkLimit(design, limit);
    return design;
}

Design designInvertingPair(double vo, double fullScale, Series series, std::optional<double> maxErrorPercent)
{
    const std::optional<double> limit = limitOf(maxErrorPercent);
    Design design;
    // Vout swings from 0 V to the full scale.
    const double span = spanOf(fullScale);
    const auto vout = [&](double gain) { return -gain * vo; };
    const auto worstError = [&](double gain) { return weighed(vout(gain), fullScale, span); };
    if (const auto pair = ratioParts(design, {"Rin", "Rf", "Rf/Rin"}, -fullScale / vo, series, limit, worstError))
        addOutput(design, makeOutput("Vout(DR)", "DR", vout(pair->ratio()), fullScale, "V", span, "Vout"));
    checkLimit(design, limit);
    return design;
}

std::string formatPart(const Part& part, std::string_view decimal)
{
    std::string text = part.name + "=";
    if (const auto& pair = part.combination)
        text.append(memberText(pair->first, decimal))
            .append(pair->join == Join::Series ? " + " : " // ")
            .append(memberText(pair->second, decimal))
            .append(pair->join == Join::Series ? " in serie = " : " in parallelo = ");
    return text.append(partValue(part.value, decimal))
        .append(" ")
        .append(part.unit)
        .append(" (")
        .append(formatSignedFixed(part.error * 100, 2, decimal))
        .append(" %)");
}

std::string formatOutput(const Output& output, std::string_view decimal)
{
    std::string text = output.name + "=" + formatFixed(output.value, 4, decimal) + " " + output.unit + " (voluto " +
                       formatFixed(output.wanted, 4, decimal);
    if (output.span > 0)
        text += ", " + formatSignedFixed(output.spanError * 100, 2, decimal) + " % dello span";
    return text + ")";
}

std::vector<std::string> designNotes(const Design& design, std::string_view decimal)
{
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
    for (const std::string& note : designNotes(design, decimal))
        text += note + "\n";
    for (const Output& output : design.outputs)
        text += formatOutput(output, decimal) + "\n";
    return text;
}

} // namespace velandra::standard

/*
 * Builds the four circuits as Stage descriptions and evaluates them: positions with their netlist
 * nodes, the bought resistors, the signals and outputs, a closed-form relation and the ngspice
 * text. Each builder first puts one resistor in each position through addSingles. standardStage
 * then calls fillWithPair for every design part made of two resistors, which replaces that
 * position's resistor with the pair. evaluate turns the resistor values into one value per
 * position, adding them for series and taking the reciprocal of summed reciprocals for parallel,
 * and hands these to the relation. output reads one signal at one end of the sensor range.
 */
#include "core/standard/stage_model.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "core/standard/netlist.h"
#include "core/standard/number_text.h"

namespace velandra::standard {
namespace {

// Ratios of the exact designs are drawn with this R1, as in their netlists.
constexpr double kExactR1 = 10.0;

// Builds a line such as ".param imin=4m"; the suffix is a SPICE scale letter, so "m" makes the
// value milliamps.
std::string param(std::string_view name, double value, std::string_view suffix = "")
{
    return ".param " + std::string(name) + "=" + spiceText(value) + std::string(suffix) + "\n";
}

// One resistor per position, in the order given.
void addSingles(Stage& stage, std::initializer_list<std::pair<Position, double>> list)
{
    // The list order fixes the position indices, and so the p[i] indices that each relation reads.
    for (const auto& [position, value] : list) {
        // The index is taken before the position is pushed, so it equals the index of the position
        // appended on the next line.
        stage.resistors.push_back({position.name, value, stage.positions.size()});
        stage.positions.push_back(position);
    }
}

const Part* designPart(const Design& design, std::string_view name)
{
    // First part with that name, or null when the design has none.
    const auto found = std::ranges::find(design.parts, name, &Part::name);
    return found == design.parts.end() ? nullptr : &*found;
}

// A part of two resistors fills each of its positions with both of them.
void fillCombination(Stage& stage, const Part& part, std::initializer_list<std::string_view> positions)
{
    // A part without a combination keeps the single resistor that addSingles placed.
    if (const auto& pair = part.combination)
        for (const std::string_view position : positions)
            fillWithPair(stage, position, pair->first, pair->second, pair->join);
}

} // namespace

std::vector<double> Stage::nominal() const
{
    std::vector<double> values;
    values.reserve(resistors.size());
    for (const Resistor& r : resistors)
        values.push_back(r.value);
    return values;
}

// Results are written into the caller's `out`, which must hold at least signals.size() values.
void Stage::evaluate(std::span<const double> resistorValues, double sensorValue, std::span<double> out) const
{
    // The fixed stack arrays below, and the one in output(), hold at most kMaxPositions and
    // kMaxSignals entries, so larger stages are refused.
    if (positions.size() > kMaxPositions || signals.size() > kMaxSignals)
        throw std::length_error("stadio con troppe resistenze o uscite");
    std::array<double, kMaxPositions> sums{};
    for (std::size_t i = 0; i < resistors.size(); ++i) {
        const std::size_t p = resistors[i].position;
        // Parallel positions add conductances. For example, two 20 kohm resistors give 0.05 + 0.05
        // = 0.1, which becomes 10 kohm after the inversion below. Series positions add values
        // directly, so 4.7 + 5.6 gives 10.3.
        sums[p] += positions[p].join == Join::Parallel ? 1 / resistorValues[i] : resistorValues[i];
    }
    for (std::size_t p = 0; p < positions.size(); ++p)
        if (positions[p].join == Join::Parallel)
            sums[p] = 1 / sums[p];
    // The relation sees exactly one value per position, in position order, whatever order the
    // resistors are in.
    relation(std::span<const double>(sums.data(), positions.size()), sensorValue, out);
}

double Stage::output(std::span<const double> resistorValues, const StageOutput& o) const
{
    std::array<double, kMaxSignals> out{};
    // The sensor is set to its min or max according to the output's end, and only the first
    // signals.size() slots are handed out.
    evaluate(resistorValues, sensor.at(o.end), std::span<double>(out.data(), signals.size()));
    // The scale converts the signal's unit; for example, 1000 turns V into mV.
    return out[o.signal] * o.scale;
}

std::optional<std::size_t> Stage::signalIndex(std::string_view name) const
{
    const auto found = std::ranges::find(signals, name, &Signal::name);
    if (found == signals.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - signals.begin());
}

Stage correnteStage(const CorrenteInput& in, double r, double r1)
{
    Stage stage;
    stage.sensor = {"I", "mA", in.imin, in.imax, "Imin", "Imax", "con I = Imin", "con I = Imax"};
    addSingles(stage, {{{"R", "out", "inv"}, r}, {{"R1", "ref", "inv"}, r1}});
    stage.signals = {{"Vo", "V", "uscita dello stadio", "v(out)"}};
    stage.outputs = {{"Vo(Imin)", 0, SensorEnd::Min, 1, "V"}, {"Vo(Imax)", 0, SensorEnd::Max, 1, "V"}};
    stage.transfer = {"Vo", 0, SensorEnd::Max, 1, "V"};
    // KCL at the inverting input, held at 0 V: Vref/R1 + Vo/R = I.
    stage.relation = [vref = in.vref](std::span<const double> p, double i, std::span<double> out) {
        // p[0] is R and p[1] is R1, in kohm, with currents in mA, so the result is in V. For
        // example, R = 2, R1 = 10, Vref = 1 and I = 4 give 2*(4 - 0.1) = 7.8 V.
        out[0] = p[0] * (i - vref / p[1]);
    };
    // The input is captured by value, so the text can be generated after the caller's input is
    // gone.
    stage.spiceCircuit = [in] {
        return "* Velandra - sensore di corrente: convertitore corrente-tensione invertente\n"
               "* Vo = R*(I - Vref/R1); correnti in mA (suffisso m), resistenze in kohm (k)\n" +
               param("imin", in.imin, "m") + param("imax", in.imax, "m") + param("vref", in.vref) +
               "\n* sensore: assorbe la corrente I dal nodo invertente (da inv verso massa)\n"
               "Bsens inv 0 I = {imin} + ({imax} - {imin})*V(k)\n"
               "* riferimento: la corrente Vref/R1 entra nel nodo invertente\n"
               "Vref ref 0 DC {vref}\n"
               "* operazionale ideale: ingresso + a massa\n"
               "Eop out 0 0 inv 1e6\n";
    };
    return stage;
}

Stage tensioneStage(const TensioneInput& in, double r1, double r2, double e)
{
    Stage stage;
    stage.sensor = {"V", "V", in.vmin, in.vmax, "Vmin", "Vmax", "con V = Vmin", "con V = Vmax"};
    addSingles(stage, {{{"R1", "inv", "ref"}, r1}, {{"R2", "out", "inv"}, r2}});
    stage.signals = {{"Vo", "V", "uscita dello stadio", "v(out)"}};
    stage.outputs = {{"Vo(Vmin)", 0, SensorEnd::Min, 1, "V"}, {"Vo(Vmax)", 0, SensorEnd::Max, 1, "V"}};
    stage.transfer = {"Vo", 0, SensorEnd::Max, 1, "V"};
    // The inverting input follows V; R2 carries the current (V - E)/R1.
    stage.relation = [e](std::span<const double> p, double v, std::span<double> out) {
        // p[0] is R1 and p[1] is R2. For example, V = 1, E = 0.5, R1 = 10 and R2 = 20 give 1 +
        // 0.5*2 = 2 V.
        out[0] = v + (v - e) * p[1] / p[0];
    };
    stage.spiceCircuit = [in, e] {
        return "* Velandra - sensore di tensione: amplificatore non invertente con riferimento E\n"
               "* Vo = V*(1 + R2/R1) - E*R2/R1; resistenze in kohm (k)\n" +
               param("vmin", in.vmin) + param("vmax", in.vmax) + param("eref", e) +
               "\n* sensore: tensione V sull'ingresso +\n"
               "Bsens in 0 V = {vmin} + ({vmax} - {vmin})*V(k)\n"
               "* riferimento E ai piedi di R1\n"
               "Veref ref 0 DC {eref}\n"
               "* operazionale ideale\n"
               "Eop out 0 in inv 1e6\n";
    };
    return stage;
}

Stage ponteStage(const PonteInput& in, const InAmpResistors& r, double commonMode)
{
    Stage stage;
    // The differential voltage runs from 0, so the bridge has only a maximum-end output.
    stage.sensor = {"Vd", "V", 0, in.vdmax, "Vdmin", "Vdmax", "con Vd = 0", "con Vd = Vdmax"};
    // This order makes p[0..6] the R1, R2a, R2b, Ra, Rb, Rc and Rd read in the relation.
    addSingles(stage, {{{"R1", "n1", "n2"}, r.r1},
                       {{"R2a", "o1", "n1"}, r.r2a},
                       {{"R2b", "o2", "n2"}, r.r2b},
                       {{"Ra", "o1", "p3"}, r.ra},
                       {{"Rb", "p3", "0"}, r.rb},
                       {{"Rc", "o2", "m3"}, r.rc},
                       {{"Rd", "m3", "out"}, r.rd}});
    // V1 and V2 are signals but not outputs. They keep the default opAmpOutput = true, so they are
    // still checked against the supply.
    stage.signals = {{"Vo", "V", "uscita dello stadio differenza", "v(out)"},
                     {"V1", "V", "uscita del primo amplificatore d'ingresso", "v(o1)"},
                     {"V2", "V", "uscita del secondo amplificatore d'ingresso", "v(o2)"}};
    stage.outputs = {{"Vo(Vdmax)", 0, SensorEnd::Max, 1, "V"}};
    stage.transfer = {"Vo", 0, SensorEnd::Max, 1, "V"};
    stage.relation = [commonMode](std::span<const double> p, double vd, std::span<double> out) {
        const double r1 = p[0], r2a = p[1], r2b = p[2], ra = p[3], rb = p[4], rc = p[5], rd = p[6];
        // Each inverting input follows its bridge side, so Vd/R1 flows through R1, R2a and R2b.
        const double current = vd / r1;
        // For example, Vcm = 2.5, Vd = 0.01, R1 = 10, R2a = R2b = 45 and Ra..Rd = 10 give a
        // current of 0.001, V1 = 2.55 and V2 = 2.45. Then plus = 1.275 and Vo = 1.275 - 1.175 =
        // 0.1 V, which is a gain of 10.
        const double v1 = commonMode + vd / 2 + r2a * current;
        const double v2 = commonMode - vd / 2 - r2b * current;
        // Ra and Rb divide V1 onto A3's + input, and Rd/Rc sets the gain applied to the difference
        // with V2.
        const double plus = v1 * rb / (ra + rb);
        out[0] = plus + (plus - v2) * rd / rc;
        out[1] = v1;
        out[2] = v2;
    };
    stage.spiceCircuit = [in, commonMode] {
        return "* Velandra - sensore a ponte: amplificatore da strumentazione a tre operazionali\n"
               "* V1 = Vcm + Vd/2 + R2a*Vd/R1, V2 = Vcm - Vd/2 - R2b*Vd/R1,\n"
               "* Vo = V1*Rb/(Ra + Rb)*(1 + Rd/Rc) - V2*Rd/Rc; resistenze in kohm (k)\n" +
               param("vdmax", in.vdmax) + param("vcm", commonMode) +
               "\n* ponte: punto medio al modo comune Vcm, i due lati a Vcm + Vd/2 e Vcm - Vd/2,\n"
               "* Vd da 0 a Vdmax\n"
               "Vcm cm 0 DC {vcm}\n"
               "Bp inp cm V = {vdmax}/2*V(k)\n"
               "Bn cm inn V = {vdmax}/2*V(k)\n"
               "* stadio d'ingresso: R2a e R2b in retroazione, R1 in comune\n"
               "E1 o1 0 inp n1 1e6\n"
               "E2 o2 0 inn n2 1e6\n"
               "* stadio differenza: Ra e Rb sull'ingresso +, Rc e Rd sull'ingresso -\n"
               "E3 out 0 p3 m3 1e6\n";
    };
    return stage;
}

Stage linearizzatoStage(const LinearizzatoInput& in, double r1a, double r1b)
{
    Stage stage;
    // The sensor quantity is the change ΔR in ohm, from 0 to DR, on top of Ro.
    stage.sensor = {"ΔR", "ohm", 0, in.dr, "Ro", "DR", "con il sensore a Ro", "con il sensore a Ro + DR"};
    addSingles(stage, {{{"R1a", "ea", "inv"}, r1a}, {{"R1b", "e", "pl"}, r1b}});
    stage.signals = {{"Vo", "V", "uscita del ponte linearizzato", "v(out)"},
                     {"I", "mA", "corrente nel sensore", "i(vis)", 1000, false}};
    stage.outputs = {{"Vo(DR)", 0, SensorEnd::Max, 1000, "mV"}, {"I", 1, SensorEnd::Max, 1, "mA"}};
    stage.transfer = {"Vo", 0, SensorEnd::Max, 1000, "mV"};
    // Ohm throughout: the + input sits at E*Ro/(R1b + Ro), the inverting input
    // follows it, and the current through R1a flows on through the sensor.
    stage.relation = [ro = in.ro, e = in.e](std::span<const double> p, double dr, std::span<double> out) {
        // R1a and R1b are in kohm, and the factor 1000 brings them to ohm to match Ro and DR.
        const double plus = e * ro / (p[1] * 1000 + ro);
        const double amperes = (e - plus) / (p[0] * 1000);
        // With E = 5, Ro = 100 and R1a = R1b = 10 kohm: plus = 0.049505 V and the current is
        // 0.000495 A. So Vo = 0 at ΔR = 0, and about -0.495 mV at ΔR = 1 ohm.
        out[0] = plus - amperes * (ro + dr);
        out[1] = amperes * 1000;
    };
    stage.spiceCircuit = [in] {
        return "* Velandra - ponte linearizzato: sensore resistivo in retroazione\n"
               "* Vp = E*Ro/(R1b + Ro), I = (E - Vp)/R1a, Vo = Vp - I*(Ro + dR);\n"
               "* Ro e DR in ohm, R1a e R1b in kohm (k)\n" +
               param("eb", in.e) + param("ro", in.ro) + param("dr", in.dr) +
               "\n* alimentazione del ponte; Vis misura la corrente I di R1a e del sensore\n"
               "Veb e 0 DC {eb}\n"
               "Vis e ea DC 0\n"
               "Ro pl 0 {ro}\n"
               "* sensore in retroazione: Ro + DR*k ohm (resistenza comportamentale)\n"
               "Rs out inv r = '{ro} + {dr}*V(k)'\n"
               "* operazionale ideale\n"
               "Eop out 0 pl inv 1e6\n";
    };
    return stage;
}

Stage exactStage(const CorrenteInput& in, const CorrenteExact& exact)
{
    return correnteStage(in, exact.r, exact.r1);
}

Stage exactStage(const TensioneInput& in, const TensioneExact& exact)
{
    return tensioneStage(in, kExactR1, kExactR1 * exact.x, exact.e);
}

Stage exactStage(const PonteInput& in, const PonteExact& exact, double commonMode)
{
    // All four difference-stage resistors take the default r of a default-constructed PonteParts.
    const double r = PonteParts{}.r;
    const double r2 = kExactR1 * exact.x;
    // Both feedback resistors get the same exact value, 10*X kohm, so the input stage is
    // symmetric.
    return ponteStage(in, {kExactR1, r2, r2, r, r, r, r}, commonMode);
}

Stage exactStage(const LinearizzatoInput& in, const LinearizzatoExact& exact)
{
    // Both arms take the same exact R1.
    return linearizzatoStage(in, exact.r1, exact.r1);
}

std::optional<Stage> standardStage(const CorrenteInput& in, const CorrenteExact&, const Design& design)
{
    // An ill-conditioned design yields no stage, just like a design that lacks a part.
    if (design.illConditioned)
        return std::nullopt;
    const Part* r = designPart(design, "R");
    const Part* r1 = designPart(design, "R1");
    if (!r || !r1)
        return std::nullopt;
    // The stage is built from each part's single value first; fillCombination then swaps in the
    // two-resistor pairs where the design has them.
    Stage stage = correnteStage(in, r->value, r1->value);
    fillCombination(stage, *r, {"R"});
    fillCombination(stage, *r1, {"R1"});
    return stage;
}

std::optional<Stage> standardStage(const TensioneInput& in, const TensioneExact& exact, const Design& design)
{
    if (design.illConditioned)
        return std::nullopt;
    const Part* r1 = designPart(design, "R1");
    const Part* r2 = designPart(design, "R2");
    if (!r1 || !r2)
        return std::nullopt;
    Stage stage = tensioneStage(in, r1->value, r2->value, exact.e);
    fillCombination(stage, *r1, {"R1"});
    fillCombination(stage, *r2, {"R2"});
    return stage;
}

std::optional<Stage> standardStage(const PonteInput& in, const PonteExact&, const Design& design, double commonMode)
{
    if (design.illConditioned)
        return std::nullopt;
    const Part* r1 = designPart(design, "R1");
    const Part* r2 = designPart(design, "R2");
    if (!r1 || !r2)
        return std::nullopt;
    const double r = PonteParts{}.r;
    Stage stage = ponteStage(in, {r1->value, r2->value, r2->value, r, r, r, r}, commonMode);
    fillCombination(stage, *r1, {"R1"});
    // A single R2 part fills both feedback positions. With every part a pair, the seven resistors
    // grow to ten: one more for R1, for R2a and for R2b.
    fillCombination(stage, *r2, {"R2a", "R2b"});
    return stage;
}

std::optional<Stage> standardStage(const LinearizzatoInput& in, const LinearizzatoExact&, const Design& design)
{
    if (design.illConditioned)
        return std::nullopt;
    const Part* r1 = designPart(design, "R1");
    if (!r1)
        return std::nullopt;
    Stage stage = linearizzatoStage(in, r1->value, r1->value);
    // Both arms receive their own copy of the R1 pair.
    fillCombination(stage, *r1, {"R1a", "R1b"});
    return stage;
}

void fillWithPair(Stage& stage, std::string_view position, double first, double second, Join join)
{
    const auto found = std::ranges::find(stage.positions, position, &Position::name);
    if (found == stage.positions.end())
        throw std::invalid_argument("posizione sconosciuta: " + std::string(position));
    const auto index = static_cast<std::size_t>(found - stage.positions.begin());
    // Existing resistors of the position are removed first, so filling a position twice replaces
    // its pair instead of adding to it.
    std::erase_if(stage.resistors, [&](const Resistor& r) { return r.position == index; });
    // The limit is checked after the removal, so a replacement is counted at its final size.
    if (stage.resistors.size() + 2 > kMaxResistors)
        throw std::invalid_argument("troppe resistenze nello stadio");
    // The join lives on the position; evaluate and the netlist both read it to combine the pair.
    found->join = join;
    const std::string name(position);
    // Pairs are appended at the end of `resistors`, so resistor order need not follow position
    // order. Code that needs a position's resistors must group them by `position`.
    stage.resistors.push_back({name + "_1", first, index});
    stage.resistors.push_back({name + "_2", second, index});
}

} // namespace velandra::standard

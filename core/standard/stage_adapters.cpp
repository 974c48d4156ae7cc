/*
 * Connects each of the four calculators to a StageAdapter, a table of plain function pointers that
 * all take a PressOutcome. Each calculator's namespace has an `input` helper that builds that
 * calculator's input struct from the outcome, so its design, netlist, exact and standard functions
 * all start from the same values. `netlist` uses the parts of a Design when a pointer is given,
 * and otherwise the exact results, with ratio stages drawn with R1 = 10 kohm. The two flags of
 * each adapter tell callers whether the bridge's common mode counts and whether an inverting stage
 * follows.
 */
#include "core/standard/stage_adapters.h"

#include "core/calculators/corrente.h"
#include "core/calculators/linearizzato.h"
#include "core/calculators/ponte.h"
#include "core/calculators/tensione.h"
#include "core/standard/netlist.h"

#include <stdexcept>

namespace velandra::standard {

namespace {

// Value of the named part in a standard design; it throws instead of returning a default, so a
// netlist is never built with a missing part.
double part(const Design& design, std::string_view name)
{
    if (const auto value = design.value(name))
        return *value;
    // The message is in Italian and says the part has no standard value.
    throw std::invalid_argument(std::string(name) + " non ha un valore standard");
}

// Exact ratios are drawn with R1 = 10 kohm.
constexpr double kExactR1 = 10.0;

namespace corrente_stage {
using namespace velandra::corrente;
CorrenteInput input(const PressOutcome& v)
{
    // The braced values must follow the field order of CorrenteInput; here Vomax comes before
    // Vomin.
    return {v[Imin], v[Imax], v[Vomax], v[Vomin], v[Vref]};
}
Design design(const PressOutcome& v, Series series, std::optional<double> maxError)
{
    // The second argument is the exact results (R, Ioff, R1) that the standard parts approximate.
    return designCorrente(input(v), {v[R], v[Ioff], v[R1]}, series, maxError);
}
std::string netlist(const PressOutcome& v, const Design* design)
{
    // With a design, both resistors come from its parts, and a missing one throws; without one,
    // the exact R and R1 are used as they are.
    const CorrenteParts parts =
        design ? CorrenteParts{part(*design, "R"), part(*design, "R1")} : CorrenteParts{v[R], v[R1]};
    return netlistCorrente(input(v), parts);
}
// The common mode is ignored; the unnamed parameter only makes the signature match
// StageAdapter::exactStage.
Stage exact(const PressOutcome& v, double)
{
    return exactStage(input(v), CorrenteExact{v[R], v[Ioff], v[R1]});
}
std::optional<Stage> standard(const PressOutcome& v, const Design& d, double)
{
    return standardStage(input(v), CorrenteExact{v[R], v[Ioff], v[R1]}, d);
}
} // namespace corrente_stage

namespace tensione_stage {
using namespace velandra::tensione;
TensioneInput input(const PressOutcome& v)
{
    return {v[Vmin], v[Vmax], v[Vomax], v[Vomin]};
}
Design design(const PressOutcome& v, Series series, std::optional<double> maxError)
{
    return designTensione(input(v), {v[X], v[E]}, series, maxError);
}
std::string netlist(const PressOutcome& v, const Design* design)
{
    // Without a design, the exact ratio X is drawn as R1 = 10 kohm and R2 = 10*X kohm; for
    // example, X = 2.5 gives 10 and 25 kohm. E always comes from the outcome, even with a design.
    const TensioneParts parts = design ? TensioneParts{part(*design, "R1"), part(*design, "R2"), v[E]}
                                       : TensioneParts{kExactR1, kExactR1 * v[X], v[E]};
    return netlistTensione(input(v), parts);
}
Stage exact(const PressOutcome& v, double)
{
    return exactStage(input(v), TensioneExact{v[X], v[E]});
}
std::optional<Stage> standard(const PressOutcome& v, const Design& d, double)
{
    return standardStage(input(v), TensioneExact{v[X], v[E]}, d);
}
} // namespace tensione_stage

namespace ponte_stage {
using namespace velandra::ponte;
PonteInput input(const PressOutcome& v)
{
    return {v[Vdmax], v[Vomax]};
}
Design design(const PressOutcome& v, Series series, std::optional<double> maxError)
{
    return designPonte(input(v), {v[X]}, series, maxError);
}
std::string netlist(const PressOutcome& v, const Design* design)
{
    const PonteParts parts =
        design ? PonteParts{part(*design, "R1"), part(*design, "R2")} : PonteParts{kExactR1, kExactR1 * v[X]};
    return netlistPonte(input(v), parts);
}
// Only the bridge passes the common mode on, because its input amplifiers' outputs depend on it.
Stage exact(const PressOutcome& v, double commonMode)
{
    return exactStage(input(v), PonteExact{v[X]}, commonMode);
}
std::optional<Stage> standard(const PressOutcome& v, const Design& d, double commonMode)
{
    return standardStage(input(v), PonteExact{v[X]}, d, commonMode);
}
} // namespace ponte_stage

namespace linearizzato_stage {
using namespace velandra::linearizzato;
LinearizzatoInput input(const PressOutcome& v)
{
    return {v[Ro], v[DR], v[I], v[E]};
}
Design design(const PressOutcome& v, Series series, std::optional<double> maxError)
{
    return designLinearizzato(input(v), {v[R1], v[Vo]}, series, maxError);
}
std::string netlist(const PressOutcome& v, const Design* design)
{
    // One R1 value serves both arms of the linearized bridge, from the design or from the exact
    // result.
    return netlistLinearizzato(input(v), LinearizzatoParts{design ? part(*design, "R1") : v[R1]});
}
Stage exact(const PressOutcome& v, double)
{
    return exactStage(input(v), LinearizzatoExact{v[R1], v[Vo]});
}
std::optional<Stage> standard(const PressOutcome& v, const Design& d, double)
{
    return standardStage(input(v), LinearizzatoExact{v[R1], v[Vo]}, d);
}
} // namespace linearizzato_stage

} // namespace

// Aggregate order: commonModeMatters, hasInvertingStage, then design, netlist, exactStage and
// standardStage. Only ponteAdapter sets the first flag, and only linearizzatoAdapter sets the
// second.
const StageAdapter correnteAdapter{
    false, false, corrente_stage::design, corrente_stage::netlist, corrente_stage::exact, corrente_stage::standard};
const StageAdapter tensioneAdapter{
    false, false, tensione_stage::design, tensione_stage::netlist, tensione_stage::exact, tensione_stage::standard};
const StageAdapter ponteAdapter{
    true, false, ponte_stage::design, ponte_stage::netlist, ponte_stage::exact, ponte_stage::standard};
const StageAdapter linearizzatoAdapter{false,
                                       true,
                                       linearizzato_stage::design,
                                       linearizzato_stage::netlist,
                                       linearizzato_stage::exact,
                                       linearizzato_stage::standard};

} // namespace velandra::standard

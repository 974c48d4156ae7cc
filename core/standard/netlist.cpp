#include "core/standard/netlist.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace velandra::standard {
namespace {

struct Param {
    std::string_view name;
    double value;
    std::string_view suffix; // SPICE scale: "k" for kohm, "m" for mA
};

// Ten digits keep the simulation well inside 0.1 % of the calculator; to_chars
// always writes '.', whatever the locale.
std::string number(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    return std::string(buffer, result.ptr);
}

void requireResistor(std::string_view name, double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(name) + " non è un numero finito");
    if (value <= 0)
        throw std::invalid_argument(std::string(name) + " deve essere positivo");
}

// Sweep shared by every stage: steps of 1/8 are exact in binary, so the
// measures AT=0 and AT=1 fall on the first and last point.
constexpr std::string_view kSweep = R"(
* k: variabile di scansione, 0 = sensore al minimo, 1 = sensore al massimo;
* passi di 1/8, esatti in binario, cosi' AT=0 e AT=1 cadono sugli estremi
Vk k 0 DC 0
)";

std::string assemble(std::string_view head, std::initializer_list<Param> params, std::string_view body)
{
    std::string text(head);
    for (const Param& p : params)
        text += ".param " + std::string(p.name) + "=" + number(p.value) + std::string(p.suffix) + "\n";
    text += kSweep;
    text += body;
    return text;
}

constexpr std::string_view kCorrenteHead =
    R"(* Velandra - sensore di corrente: convertitore corrente-tensione invertente
* Vo = R*(I - Vref/R1); correnti in mA (suffisso m), resistenze in kohm (k)
)";
constexpr std::string_view kCorrenteBody = R"(
* sensore: assorbe la corrente I dal nodo invertente (da inv verso massa)
Bsens inv 0 I = {imin} + ({imax} - {imin})*V(k)
* riferimento e resistenza di offset: Ioff = Vref/R1 entra nel nodo
Vref ref 0 DC {vref}
R1 ref inv {r1}
* retroazione
R out inv {r}
* operazionale ideale: ingresso + a massa
Eop out 0 0 inv 1e6

.dc Vk 0 1 0.125
.meas dc vo_imin find v(out) at=0
.meas dc vo_imax find v(out) at=1
.end
)";

constexpr std::string_view kTensioneHead =
    R"(* Velandra - sensore di tensione: amplificatore non invertente con riferimento E
* Vo = V*(1 + R2/R1) - E*R2/R1; resistenze in kohm (k)
)";
constexpr std::string_view kTensioneBody = R"(
* sensore: tensione V sull'ingresso +
Bsens in 0 V = {vmin} + ({vmax} - {vmin})*V(k)
* riferimento E ai piedi di R1
Veref ref 0 DC {eref}
R1 inv ref {r1}
R2 out inv {r2}
* operazionale ideale
Eop out 0 in inv 1e6

.dc Vk 0 1 0.125
.meas dc vo_vmin find v(out) at=0
.meas dc vo_vmax find v(out) at=1
.end
)";

constexpr std::string_view kPonteHead =
    R"(* Velandra - sensore a ponte: amplificatore da strumentazione a tre operazionali
* Vo = Vd*(1 + 2*R2/R1); resistenze in kohm (k)
)";
constexpr std::string_view kPonteBody = R"(
* ponte: modo comune di 2.5 V, che lo stadio deve respingere, e tensione
* differenziale Vd da 0 a Vdmax
Vcm inn 0 DC 2.5
Bd inp inn V = {vdmax}*V(k)
* stadio d'ingresso: R2 in retroazione su ciascun operazionale, R1 in comune
E1 o1 0 inp n1 1e6
R2a o1 n1 {r2}
E2 o2 0 inn n2 1e6
R2b o2 n2 {r2}
R1 n1 n2 {r1}
* stadio differenza con quattro resistenze uguali: Vo = V(o1) - V(o2)
Ra o1 p3 {r}
Rb p3 0 {r}
Rc o2 m3 {r}
Rd m3 out {r}
E3 out 0 p3 m3 1e6

.dc Vk 0 1 0.125
.meas dc vo_0 find v(out) at=0
.meas dc vo_vdmax find v(out) at=1
.end
)";

constexpr std::string_view kLinearizzatoHead =
    R"(* Velandra - ponte linearizzato: sensore resistivo in retroazione
* I = E/(R1 + Ro) in entrambi i rami, Vo = -I*DR; Ro e DR in ohm, R1 in kohm (k)
)";
constexpr std::string_view kLinearizzatoBody = R"(
* alimentazione del ponte e i due rami R1
Veb e 0 DC {eb}
R1a e inv {r1}
R1b e pl {r1}
Ro pl 0 {ro}
* sensore in retroazione: Ro + DR*k ohm (resistenza comportamentale)
Rs out inv r = 'ro + dr*V(k)'
* operazionale ideale
Eop out 0 pl inv 1e6

.dc Vk 0 1 0.125
.meas dc vo_ro find v(out) at=0
.meas dc vo_dr find v(out) at=1
.meas dc vo_dr_mv param='vo_dr*1000'
.end
)";

} // namespace

std::string netlistCorrente(const CorrenteInput& in, const CorrenteParts& parts)
{
    requireResistor("R", parts.r);
    requireResistor("R1", parts.r1);
    return assemble(kCorrenteHead,
                    {{"imin", in.imin, "m"},
                     {"imax", in.imax, "m"},
                     {"vref", in.vref, ""},
                     {"r", parts.r, "k"},
                     {"r1", parts.r1, "k"}},
                    kCorrenteBody);
}

std::string netlistTensione(const TensioneInput& in, const TensioneParts& parts)
{
    requireResistor("R1", parts.r1);
    requireResistor("R2", parts.r2);
    return assemble(kTensioneHead,
                    {{"vmin", in.vmin, ""},
                     {"vmax", in.vmax, ""},
                     {"eref", parts.e, ""},
                     {"r1", parts.r1, "k"},
                     {"r2", parts.r2, "k"}},
                    kTensioneBody);
}

std::string netlistPonte(const PonteInput& in, const PonteParts& parts)
{
    requireResistor("R1", parts.r1);
    requireResistor("R2", parts.r2);
    requireResistor("R", parts.r);
    return assemble(kPonteHead,
                    {{"vdmax", in.vdmax, ""}, {"r1", parts.r1, "k"}, {"r2", parts.r2, "k"}, {"r", parts.r, "k"}},
                    kPonteBody);
}

std::string netlistLinearizzato(const LinearizzatoInput& in, const LinearizzatoParts& parts)
{
    requireResistor("R1", parts.r1);
    requireResistor("Ro", in.ro);
    return assemble(kLinearizzatoHead, {{"eb", in.e, ""}, {"ro", in.ro, ""}, {"dr", in.dr, ""}, {"r1", parts.r1, "k"}},
                    kLinearizzatoBody);
}

} // namespace velandra::standard

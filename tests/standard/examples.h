#pragma once

// The worked examples of the four stages, with the calculator's exact results
// written out from its formulas.

#include "standard/stages.h"

namespace examples {

using namespace velandra::standard;

inline const CorrenteInput corrente{.imin = 0.293, .imax = 0.333, .vomax = 4.63, .vomin = 1.6,
                                    .vref = 5};
inline const CorrenteExact correnteExact = [] {
    const double r = (corrente.vomax - corrente.vomin) / (corrente.imax - corrente.imin);
    const double ioff = (r * corrente.imax - corrente.vomax) / r;
    return CorrenteExact{.r = r, .ioff = ioff, .r1 = corrente.vref / ioff};  // 75.75, 18.3906
}();

inline const TensioneInput tensione{.vmin = 0.273, .vmax = 0.373, .vomax = 5, .vomin = 1};
inline const TensioneExact tensioneExact = [] {
    const double x = (tensione.vomax - tensione.vomin) / (tensione.vmax - tensione.vmin) - 1;
    return TensioneExact{.x = x, .e = ((x + 1) * tensione.vmax - tensione.vomax) / x};  // 39, 0.2544
}();

inline const PonteInput ponte{.vdmax = 0.36, .vomax = 5};
inline const PonteExact ponteExact{.x = (ponte.vomax / ponte.vdmax - 1) / 2};  // 6.4444

inline const LinearizzatoInput linearizzato{.ro = 1000, .dr = 385, .i = 0.2, .e = 5};
inline const LinearizzatoExact linearizzatoExact = [] {
    const double r1 = (linearizzato.e / linearizzato.i * 1000 - linearizzato.ro) * 0.001;
    return LinearizzatoExact{
        .r1 = r1,  // 24
        .vo = -(linearizzato.e * linearizzato.dr / (r1 * 1000 + linearizzato.ro)) * 1000};  // -77
}();

}  // namespace examples

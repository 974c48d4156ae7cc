#pragma once

// The worked examples of the four stages with the results the calculators give for them,
// as literal values, so a wrong formula anywhere shows up as a difference.

#include "core/standard/stages.h"

namespace examples {

using namespace velandra::standard;

inline const CorrenteInput corrente{.imin = 0.293, .imax = 0.333, .vomax = 4.63, .vomin = 1.6, .vref = 5};
inline const CorrenteExact correnteExact{.r = 75.74999999999993, .ioff = 0.27187788778877886, .r1 = 18.39060925721361};

inline const TensioneInput tensione{.vmin = 0.273, .vmax = 0.373, .vomax = 5, .vomin = 1};
inline const TensioneExact tensioneExact{.x = 39.00000000000001, .e = 0.25435897435897437};

inline const PonteInput ponte{.vdmax = 0.36, .vomax = 5};
inline const PonteExact ponteExact{.x = 6.444444444444445};

inline const LinearizzatoInput linearizzato{.ro = 1000, .dr = 385, .i = 0.2, .e = 5};
inline const LinearizzatoExact linearizzatoExact{.r1 = 24.0, .vo = -77.0};

} // namespace examples

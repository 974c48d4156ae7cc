#pragma once

#include <string>

#include "core/standard/stages.h"

// ngspice netlists of the four stages, runnable with `ngspice -b FILE`.
// Op-amps are ideal VCVS with gain 1e6; a control voltage k swept 0..1 moves
// the sensor from its minimum to its maximum, and .meas lines print the output
// at both ends (vo_<point> = value). Resistances in kohm, except Ro and DR in
// ohm as in the windows. Throw std::invalid_argument for a resistance that is
// not finite and > 0.

namespace velandra::standard {

struct CorrenteParts {
    double r = 0, r1 = 0;
};
struct TensioneParts {
    double r1 = 0, r2 = 0, e = 0; // kohm, kohm, V
};
struct PonteParts {
    double r1 = 0, r2 = 0;
    double r = 10; // the four resistors of the difference stage
};
struct LinearizzatoParts {
    double r1 = 0;
};

// .meas vo_imin, vo_imax
std::string netlistCorrente(const CorrenteInput& in, const CorrenteParts& parts);
// .meas vo_vmin, vo_vmax
std::string netlistTensione(const TensioneInput& in, const TensioneParts& parts);
// .meas vo_0 (Vd = 0), vo_vdmax
std::string netlistPonte(const PonteInput& in, const PonteParts& parts);
// .meas vo_ro (sensor = Ro), vo_dr (sensor = Ro + DR), both in V; vo_dr_mv in mV
std::string netlistLinearizzato(const LinearizzatoInput& in, const LinearizzatoParts& parts);

} // namespace velandra::standard

#pragma once

// Inputs and calculator results of the four sensor stages, in the order the
// windows list them. Units: currents mA, voltages V, resistances kohm unless
// noted.

namespace velandra::standard {

// Inverting current-to-voltage stage: Vo = R*(I - Vref/R1).
struct CorrenteInput {
    double imin = 0, imax = 0, vomax = 0, vomin = 0, vref = 0;
};
struct CorrenteExact {
    double r = 0, ioff = 0, r1 = 0; // kohm, mA, kohm
};

// Non-inverting stage with reference E: Vo = V*(1 + X) - E*X, X = R2/R1.
struct TensioneInput {
    double vmin = 0, vmax = 0, vomax = 0, vomin = 0;
};
struct TensioneExact {
    double x = 0, e = 0; // R2/R1, V
};

// Three-op-amp instrumentation amplifier: Vo = Vd*(1 + 2*X), X = R2/R1.
struct PonteInput {
    double vdmax = 0, vomax = 0;
};
struct PonteExact {
    double x = 0;
};

// Linearized bridge: I = E/(R1 + Ro), Vo = -I*DR.
struct LinearizzatoInput {
    double ro = 0, dr = 0, i = 0, e = 0; // ohm, ohm, mA, V
};
struct LinearizzatoExact {
    double r1 = 0, vo = 0; // kohm, mV
};

} // namespace velandra::standard

#pragma once
// The four stages built as circuits, each with the closed forms of its figures.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/circuit/circuit.h"
#include "core/circuit/netlist.h"

namespace velandra::circuit::testing {

// A node voltage (V) or the current of a source or op-amp (mA), as a function of the sensor quantity.
struct Figure {
    std::string name; // node, or element whose current it is
    bool current = false;
    std::function<double(double x)> closedForm;
};

struct StageCircuit {
    std::string label;
    Circuit circuit;
    SensorRange range;
    std::vector<Figure> figures;
};

inline void PrintTo(const StageCircuit& stage, std::ostream* os)
{
    *os << stage.label;
}

// Inverting current-to-voltage converter: the sensor sinks I from the inverting node,
// R1 brings Vref/R1 into it. Vo = R*(I - Vref/R1).
inline StageCircuit corrente(double r, double r1, double vref, SensorRange range)
{
    StageCircuit s{"corrente", {}, range, {}};
    s.circuit.resistor("R", "out", "inv", r);
    s.circuit.resistor("R1", "ref", "inv", r1);
    s.circuit.voltageSource("Vref", "ref", "0", vref);
    s.circuit.currentSource("Isens", "inv", "0", sensor());
    s.circuit.opAmp("A1", "0", "inv", "out");
    s.figures = {{"out", false, [=](double i) { return r * (i - vref / r1); }},
                 // The output carries R's current, from the output to the inverting node.
                 {"A1", true, [=](double i) { return i - vref / r1; }},
                 // The reference delivers Vref/R1, so SPICE's sign makes it negative.
                 {"Vref", true, [=](double) { return -vref / r1; }}};
    return s;
}

// Non-inverting amplifier with the reference E at the foot of R1.
// Vo = V*(1 + R2/R1) - E*R2/R1.
inline StageCircuit tensione(double r1, double r2, double e, SensorRange range)
{
    StageCircuit s{"tensione", {}, range, {}};
    s.circuit.voltageSource("Vsens", "in", "0", sensor());
    s.circuit.resistor("R1", "inv", "ref", r1);
    s.circuit.resistor("R2", "out", "inv", r2);
    s.circuit.voltageSource("Veref", "ref", "0", e);
    s.circuit.opAmp("A1", "in", "inv", "out");
    s.figures = {{"out", false, [=](double v) { return v * (1 + r2 / r1) - e * r2 / r1; }},
                 {"inv", false, [=](double v) { return v; }},
                 {"Vsens", true, [](double) { return 0.0; }}, // no input current
                 {"A1", true, [=](double v) { return (v - e) / r1; }}};
    return s;
}

struct InAmp {
    double r1, r2a, r2b, ra, rb, rc, rd;
};

// Three-op-amp in-amp on a bridge whose sides sit at Vcm + Vd/2 and Vcm - Vd/2.
// V1 = Vcm + Vd/2 + R2a*Vd/R1, V2 = Vcm - Vd/2 - R2b*Vd/R1,
// Vo = V1*Rb/(Ra + Rb)*(1 + Rd/Rc) - V2*Rd/Rc.
inline StageCircuit ponte(const InAmp& r, double vcm, SensorRange range)
{
    StageCircuit s{"ponte", {}, range, {}};
    Circuit& c = s.circuit;
    c.voltageSource("Vp", "inp", "0", Value(vcm, 0.5));
    c.voltageSource("Vn", "inn", "0", Value(vcm, -0.5));
    c.opAmp("A1", "inp", "n1", "o1");
    c.opAmp("A2", "inn", "n2", "o2");
    c.resistor("R1", "n1", "n2", r.r1);
    c.resistor("R2a", "o1", "n1", r.r2a);
    c.resistor("R2b", "o2", "n2", r.r2b);
    c.resistor("Ra", "o1", "p3", r.ra);
    c.resistor("Rb", "p3", "0", r.rb);
    c.resistor("Rc", "o2", "m3", r.rc);
    c.resistor("Rd", "m3", "out", r.rd);
    c.opAmp("A3", "p3", "m3", "out");
    const auto v1 = [=](double vd) { return vcm + vd / 2 + r.r2a * vd / r.r1; };
    const auto v2 = [=](double vd) { return vcm - vd / 2 - r.r2b * vd / r.r1; };
    s.figures = {
        {"out", false,
         [=](double vd) { return v1(vd) * r.rb / (r.ra + r.rb) * (1 + r.rd / r.rc) - v2(vd) * r.rd / r.rc; }},
        {"o1", false, v1},
        {"o2", false, v2},
        // A1 drives R2a and the Ra-Rb divider.
        {"A1", true, [=](double vd) { return vd / r.r1 + v1(vd) / (r.ra + r.rb); }},
    };
    return s;
}

// Linearized bridge: E feeds R1a into the inverting node and R1b into the + input held by Ro;
// the sensor Ro + dR (ohm) is the feedback. Vp = E*Ro/(R1b + Ro), I = (E - Vp)/R1a, Vo = Vp - I*(Ro + dR).
inline StageCircuit linearizzato(double r1a, double r1b, double e, double roOhm, SensorRange range)
{
    const double ro = roOhm / 1000;
    StageCircuit s{"linearizzato", {}, range, {}};
    s.circuit.voltageSource("Veb", "e", "0", e);
    s.circuit.voltageSource("Vis", "e", "ea", 0); // reads I
    s.circuit.resistor("R1a", "ea", "inv", r1a);
    s.circuit.resistor("R1b", "e", "pl", r1b);
    s.circuit.resistor("Ro", "pl", "0", ro);
    s.circuit.resistor("Rs", "out", "inv", Value(ro, 1.0 / 1000));
    s.circuit.opAmp("A1", "pl", "inv", "out");
    const double plus = e * ro / (r1b + ro);
    const double i = (e - plus) / r1a;
    s.figures = {{"out", false, [=](double dr) { return plus - i * (ro + dr / 1000); }},
                 {"Vis", true, [=](double) { return i; }},
                 {"A1", true, [=](double) { return -i; }}};
    return s;
}

// Each stage with every resistor at its own value, from a typical design to odd ratios.
inline std::vector<StageCircuit> stageTable()
{
    return {
        corrente(75.75, 18.3906093, 5, {0.293, 0.333}),
        corrente(4.99, 1.21, -2.5, {-1, 4}),
        tensione(10, 47.3, 1.2, {0.1, 0.6}),
        tensione(2.2, 0.47, -0.8, {-3, 2}),
        ponte({2.15, 9.76, 10.2, 10, 10.5, 9.53, 11}, 2.5, {0, 0.36}),
        ponte({0.33, 49.9, 47.5, 1.1, 12.1, 2.49, 23.7}, 1.1, {-0.05, 0.02}),
        linearizzato(4.99, 5.11, 5, 100, {0, 38.5}),
        linearizzato(1.5, 0.82, -2, 1000, {-200, 385}),
    };
}

} // namespace velandra::circuit::testing

#!/usr/bin/python3
"""Draws the four calculator schematics as SVG.

usage: schematics.py OUTDIR   -> OUTDIR/<name>.svg for every picture

Each picture is as large as the JPEG that is shipped; the diagram box of its
window shows it unscaled and cuts a strip off at the right and the bottom, so
all drawing stays inside the part that the box shows (see VISIBLE).
"""

import os
import sys

from schematic import Drawing, OA_IN

# name: (image size, frame right column, frame bottom row, visible size)
# The visible size is the diagram box minus its 2 px sunken frame on each
# side; nothing that matters may reach beyond it.
PICTURES = {
    "current_sensor": ((569, 396), (565, 391), (565, 389)),
    "voltage_sensor": ((485, 387), (483, 385), (477, 381)),
    "bridge_transducer": ((763, 267), (757, 264), (749, 261)),
    "linearized_bridge": ((633, 422), (630, 418), (629, 413)),
}


def new(name):
    (w, h), (fr, fb), _ = PICTURES[name]
    d = Drawing(w, h)
    d.frame(fr, fb)
    return d


def current_sensor():
    """Current-output sensor into an inverting transimpedance stage with
    an offset current Imin fed from +Vref through R1."""
    d = new("current_sensor")
    d.shift = (0, 10)
    J = (250, 176)                       # summing junction, inverting input
    top = 52                             # feedback row
    r1y = 100                            # R1 row

    # +Vref through R1, then a slanted run down to the junction
    d.terminal(48, r1y)
    d.label(48, r1y - 18, "+Vref")
    d.resistor_h(52, 160, r1y, "R1")
    d.wire((160, r1y), (204, r1y), J)
    d.arrow(168, r1y + 10, 196, r1y + 10)
    d.label(182, r1y + 22, "Imin")

    # sensor: current source from the junction to ground
    sx, scy = 116, 244
    d.wire(J, (sx, J[1]), (sx, scy - 16))
    d.isource(sx, scy)
    d.label(sx - 26, scy, "I", anchor="end")
    d.label(sx + 24, scy, "Sensore", anchor="start")
    d.wire((sx, scy + 16), (sx, scy + 34))
    d.ground(sx, scy + 34)
    d.arrow(200, J[1] - 10, 166, J[1] - 10)
    d.label(183, J[1] - 22, "I")

    # amplifier: inverting input on the junction row
    ax = 340
    p = d.opamp(ax, J[1] + OA_IN, inv_top=True, v_minus_top=True)
    d.wire(J, p["inv"])
    gx = p["non"][0] - 20
    d.wire(p["non"], (gx, p["non"][1]), (gx, p["non"][1] + 18))
    d.ground(gx, p["non"][1] + 18)

    # output and feedback resistor R
    O = (480, p["out"][1])
    d.wire(p["out"], O, (540, O[1]))
    d.terminal(540, O[1])
    d.wire(J, (J[0], top), (O[0], top), O)
    d.resistor_h(J[0], O[0], top, "R", cx=390)
    d.arrow(320, top - 10, 282, top - 10)
    d.label(301, top - 22, "I - Imin")
    d.dot(*J)
    d.dot(*O)

    # output voltage, measured against ground below the output junction
    gy = O[1] + 96
    d.ground(O[0], gy)
    d.arrow(O[0], gy - 2, O[0], O[1] + 8)
    d.label(O[0] + 8, (gy + O[1]) / 2, "Vo", anchor="start")

    d.text(O[0], gy + 56, "Vo = R ( I - Imin )", anchor="middle", size=13)
    return d


def voltage_sensor():
    """Voltage-output sensor into a non-inverting stage whose gain
    resistor R1 returns to a reference battery E instead of ground."""
    d = new("voltage_sensor")
    d.shift = (6, -24)
    ax, acy = 220, 130
    p = d.opamp(ax, acy, inv_top=False, v_minus_top=False)

    # sensor: voltage source, + side into pin 3
    sx, scy = 62, 176
    d.vsource(sx, scy)
    d.wire((sx, scy - 16), (sx, p["non"][1]), p["non"])
    d.arrow(sx - 28, scy + 14, sx - 28, scy - 14)
    d.label(sx - 34, scy, "V", anchor="end")
    d.label(sx + 24, scy, "sensore", anchor="start")
    d.wire((sx, scy + 16), (sx, scy + 36))
    d.ground(sx, scy + 36)

    # output, output junction and terminal
    O = (370, acy)
    d.wire(p["out"], O, (440, acy))
    d.terminal(440, acy)
    gy = acy + 92
    d.ground(440, gy)
    d.arrow(440, gy - 2, 440, acy + 9)
    d.label(447, (gy + acy) / 2, "Vo", anchor="start")

    # R2 from the output junction back under the amplifier to the
    # junction on the pin-2 wire
    jx, jy = 180, 240
    d.wire(p["inv"], (jx, p["inv"][1]), (jx, jy))
    d.wire(O, (O[0], jy), (jx, jy))
    d.resistor_h(jx, O[0], jy, "R2", cx=280)
    d.dot(jx, jy)
    d.dot(*O)

    # R1 down to the reference battery E
    by = 318
    d.resistor_v(jx, jy, by - 4, "R1", left=True)
    d.battery(jx, by)
    d.arrow(jx - 34, by + 12, jx - 34, by - 12)
    d.label(jx - 40, by, "E", anchor="end")
    d.wire((jx, by + 4), (jx, by + 20))
    d.ground(jx, by + 20)

    d.text(jx + 30, (jy + by) / 2 + 5, "Vo=V*(1+R2/R1) - E*R2/R1", size=13)
    return d


def bridge_transducer():
    """Bridge transducer read by a three-amplifier instrumentation
    stage: two non-inverting input amplifiers sharing R1, then a
    difference amplifier with four equal resistors R."""
    d = new("bridge_transducer")

    # supply battery and the bridge
    bx, bcy = 30, 165
    d.battery(bx, bcy)
    d.label(bx - 16, bcy, "E", anchor="end")
    d.wire((bx, bcy + 4), (bx, bcy + 16))
    d.ground(bx, bcy + 16)
    L, R, T, B = (66, 130), (186, 130), (126, 75), (126, 185)
    d.wire((bx, bcy - 4), (bx, L[1]), L)
    d.wire(L, T, R, B, L)
    d.text(126, 127, "Trasduttore", anchor="middle", size=11)
    d.text(126, 142, "a ponte", anchor="middle", size=11)
    d.wire(R, (198, R[1]), (198, R[1] + 10))
    d.ground(198, R[1] + 10)

    # input amplifiers; the lower one drawn mirrored
    ax = 340
    up = d.opamp(ax, 50, inv_top=False, v_minus_top=False)
    lo = d.opamp(ax, 212, inv_top=True, v_minus_top=True)
    d.wire(T, (T[0], up["non"][1]), up["non"])
    d.wire(B, (B[0], lo["non"][1]), lo["non"])
    d.arrow(230, lo["non"][1] - 6, 230, up["non"][1] + 6)
    d.label(236, 80, "Vd", anchor="start")

    # gain network: R2 - R1 - R2 between the two outputs
    jx, j1, j2, ox = 300, 100, 164, 440
    d.wire(up["inv"], (jx, up["inv"][1]), (jx, j1))
    d.wire(lo["inv"], (jx, lo["inv"][1]), (jx, j2))
    O1, O2 = (ox, up["out"][1]), (ox, lo["out"][1])
    d.wire(up["out"], O1)
    d.wire(lo["out"], O2)
    d.wire(O1, (ox, j1), (jx, j1))
    d.wire(O2, (ox, j2), (jx, j2))
    d.resistor_h(jx, ox, j1, "R2", above=False, cx=345)
    d.resistor_h(jx, ox, j2, "R2", above=True, cx=345)
    d.resistor_v(jx, j1, j2, "R1", left=False)
    # current arrows on the outer side of each R2, clear of the R1 labels
    d.arrow(430, j1 - 10, 392, j1 - 10)
    d.label(411, j1 - 22, "Vd/R1")
    d.arrow(392, j2 + 10, 430, j2 + 10)
    d.label(411, j2 + 22, "Vd/R1")
    d.arrow(288, (j1 + j2) / 2 - 14, 288, (j1 + j2) / 2 + 14)
    d.label(282, (j1 + j2) / 2, "Vd/R1", anchor="end")
    for pt in ((jx, j1), (jx, j2), O1, O2):
        d.dot(*pt)
    d.arrow(462, O2[1] - 6, 462, O1[1] + 6)
    d.label(468, (O1[1] + O2[1]) / 2, "V1", anchor="start")

    # difference stage
    oa = d.opamp(598, 131, inv_top=False, v_minus_top=False)
    D = (548, oa["non"][1])
    d.wire(O1, (D[0], O1[1]), D, oa["non"])
    d.resistor_h(O1[0], D[0], O1[1], "R", cx=500)
    d.resistor_v(D[0], D[1], D[1] + 60, "R", left=True)
    d.ground(D[0], D[1] + 60, left=True)
    F = (574, 185)
    d.wire(O2, (F[0], O2[1]), F, (F[0], oa["inv"][1]), oa["inv"])
    d.resistor_h(O2[0], F[0], O2[1], "R", cx=500)
    O3 = (694, oa["out"][1])
    d.wire(F, (O3[0], F[1]), O3)
    d.resistor_h(F[0], O3[0], F[1], "R", above=False, cx=636)
    d.wire(oa["out"], O3, (722, O3[1]))
    d.terminal(722, O3[1])
    for pt in (D, F, O3):
        d.dot(*pt)
    gy = O3[1] + 80
    d.ground(722, gy, left=True)
    d.arrow(722, gy - 2, 722, O3[1] + 9)
    d.label(728, (gy + O3[1]) / 2, "Vo", anchor="start")
    return d


def linearized_bridge():
    """Linearized bridge: the sensor is the feedback resistor of one
    amplifier, both inputs fed from E through equal resistors R1."""
    d = new("linearized_bridge")
    d.shift = (10, 36)
    ax, acy = 330, 180
    p = d.opamp(ax, acy, inv_top=True, v_minus_top=True)

    # battery and the two branches from its junction
    bx, by = 50, 290
    d.battery(bx, by)
    d.label(bx - 16, by, "E", anchor="end")
    d.wire((bx, by + 4), (bx, by + 20))
    d.ground(bx, by + 20)
    yu, yl = p["inv"][1], p["non"][1]
    A = (bx, yl)
    P, Q = (270, yu), (270, yl)
    d.wire((bx, by - 4), A, Q, p["non"])
    d.wire(A, (bx, yu), P, p["inv"])
    d.resistor_h(bx, P[0], yu, "R1", cx=170)
    d.resistor_h(bx, Q[0], yl, "R1", above=False, cx=170)
    d.arrow(80, yu - 10, 114, yu - 10)
    d.label(97, yu - 22, "I1")
    d.arrow(80, yl + 10, 114, yl + 10)
    d.label(97, yl + 22, "I")

    # Ro from the pin-3 junction to ground
    d.resistor_v(Q[0], Q[1], Q[1] + 80, "Ro", left=False)
    d.ground(Q[0], Q[1] + 80)

    # the sensor as feedback resistor, output and Vo
    top = 80
    O = (480, acy)
    d.wire(P, (P[0], top), (O[0], top), O)
    d.resistor_h(P[0], O[0], top, "Rsensore", cx=390)
    d.arrow(300, top + 10, 336, top + 10)
    d.label(318, top + 22, "I")
    d.wire(p["out"], O, (560, acy))
    d.terminal(560, acy)
    gy = acy + 92
    d.ground(560, gy)
    d.arrow(560, gy - 2, 560, acy + 9)
    d.label(567, (gy + acy) / 2, "Vo", anchor="start")
    for pt in (A, P, Q, O):
        d.dot(*pt)
    return d


DRAWINGS = {
    "current_sensor": current_sensor,
    "voltage_sensor": voltage_sensor,
    "bridge_transducer": bridge_transducer,
    "linearized_bridge": linearized_bridge,
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in DRAWINGS.items():
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(make().svg())


if __name__ == "__main__":
    main()

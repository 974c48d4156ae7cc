"""Small SVG drawing kit for the calculator schematics.

Every picture is drawn on a pixel grid: coordinates are image pixels, wires
are 2 px wide on integer coordinates so that horizontal and vertical runs stay
crisp after rasterising, and the frame is a 1 px line on the half pixel.

Colours follow the house style of the calculator windows: green for wires and
component bodies, blue for everything that is annotation (labels, pin numbers,
arrows, junction dots, ground symbols), black for the frame.
"""

from xml.sax.saxutils import escape

GREEN = "#008000"
BLUE = "#0000ff"
BLACK = "#000000"
FONT = "DejaVu Sans"

WIRE = 2            # stroke width of wires and symbols
LABEL_PX = 12       # component and signal labels
PIN_PX = 11         # pin numbers
MARK_PX = 10        # V+ / V- marks inside an amplifier

# Resistor: zig-zag (US style), six half waves over 36 px, +-6 px swing.
RES_LEN = 36
RES_AMP = 6

# Operational amplifier triangle.
OA_W = 70           # from the input side to the tip
OA_H = 80           # height of the input side
OA_IN = 20          # inputs sit this far above and below the centre line
OA_LEAD = 10        # length of the input, output and supply leads
OA_SUP = 30         # supply leads stand this far right of the input side

ARROW_HEAD = 7      # length of an arrow head
DOT_R = 3           # junction dot radius


def _f(v):
    """Format a coordinate without a trailing .0."""
    return ("%.2f" % v).rstrip("0").rstrip(".")


class Drawing:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.items = []
        self.shift = (0, 0)     # whole-pixel offset of the circuit

    # ----------------------------------------------------------- basics
    def _add(self, s):
        self.items.append(s)

    def line(self, x1, y1, x2, y2, colour=GREEN, width=WIRE):
        self._add('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" '
                  'stroke-width="%s" stroke-linecap="square"/>'
                  % (_f(x1), _f(y1), _f(x2), _f(y2), colour, width))

    def wire(self, *pts, colour=GREEN, width=WIRE):
        """A polyline through the given (x, y) points."""
        p = " ".join("%s,%s" % (_f(x), _f(y)) for x, y in pts)
        self._add('<polyline points="%s" fill="none" stroke="%s" '
                  'stroke-width="%s" stroke-linejoin="miter" '
                  'stroke-linecap="square"/>' % (p, colour, width))

    def text(self, x, y, s, anchor="start", size=LABEL_PX, colour=BLUE,
             weight="normal"):
        """Text with its baseline at y."""
        self._add('<text x="%s" y="%s" font-family="%s" font-size="%s" '
                  'font-weight="%s" fill="%s" text-anchor="%s">%s</text>'
                  % (_f(x), _f(y), FONT, size, weight, colour, anchor,
                     escape(s)))

    def label(self, x, y, s, anchor="middle", size=LABEL_PX):
        """Text centred vertically on y (digits and capitals)."""
        self.text(x, y + round(size * 0.36), s, anchor=anchor, size=size)

    def frame(self, right, bottom):
        """1 px black frame through pixel columns 0 and right, rows 0 and
        bottom."""
        self._add('<rect x="0.5" y="0.5" width="%d" height="%d" fill="none" '
                  'stroke="%s" stroke-width="1"/>' % (right, bottom, BLACK))

    def dot(self, x, y):
        self._add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
                  % (_f(x), _f(y), DOT_R, BLUE))

    def terminal(self, x, y):
        """Open terminal circle; the wire ends at its centre's edge."""
        self._add('<circle cx="%s" cy="%s" r="3.5" fill="white" stroke="%s" '
                  'stroke-width="%s"/>' % (_f(x), _f(y), GREEN, WIRE))

    def arrow(self, x1, y1, x2, y2, colour=BLUE, width=1.5):
        """Straight arrow from (x1, y1) with its filled head at (x2, y2)."""
        dx, dy = x2 - x1, y2 - y1
        n = (dx * dx + dy * dy) ** 0.5
        ux, uy = dx / n, dy / n
        bx, by = x2 - ux * ARROW_HEAD, y2 - uy * ARROW_HEAD
        px, py = -uy * 3.5, ux * 3.5
        self.line(x1, y1, bx, by, colour, width)
        self._add('<polygon points="%s,%s %s,%s %s,%s" fill="%s"/>'
                  % (_f(x2), _f(y2), _f(bx + px), _f(by + py),
                     _f(bx - px), _f(by - py), colour))

    # ------------------------------------------------------- components
    def resistor_h(self, x1, x2, y, label=None, above=True, cx=None):
        """Horizontal resistor between x1 and x2 on row y; the zig-zag is
        centred at cx (middle of the span unless given)."""
        if cx is None:
            cx = (x1 + x2) / 2
        a, b = cx - RES_LEN / 2, cx + RES_LEN / 2
        pts = [(x1, y), (a, y)]
        steps = 6
        for i in range(steps):
            sx = a + RES_LEN * (i + 0.5) / steps
            pts.append((sx, y - RES_AMP if i % 2 == 0 else y + RES_AMP))
        pts += [(b, y), (x2, y)]
        self._zigzag(pts)
        if label:
            ly = y - RES_AMP - 9 if above else y + RES_AMP + 10
            self.label(cx, ly, label)

    def resistor_v(self, x, y1, y2, label=None, left=True, cy=None):
        if cy is None:
            cy = (y1 + y2) / 2
        a, b = cy - RES_LEN / 2, cy + RES_LEN / 2
        pts = [(x, y1), (x, a)]
        steps = 6
        for i in range(steps):
            sy = a + RES_LEN * (i + 0.5) / steps
            pts.append((x + RES_AMP if i % 2 == 0 else x - RES_AMP, sy))
        pts += [(x, b), (x, y2)]
        self._zigzag(pts)
        if label:
            if left:
                self.label(x - RES_AMP - 5, cy, label, anchor="end")
            else:
                self.label(x + RES_AMP + 5, cy, label, anchor="start")

    def _zigzag(self, pts):
        p = " ".join("%s,%s" % (_f(x), _f(y)) for x, y in pts)
        self._add('<polyline points="%s" fill="none" stroke="%s" '
                  'stroke-width="%s" stroke-linejoin="miter" '
                  'stroke-miterlimit="10" stroke-linecap="butt"/>'
                  % (p, GREEN, WIRE))

    def ground(self, x, y, label="0", left=False):
        """Ground symbol hanging from (x, y): a short lead and three bars;
        the node name sits beside the widest bar, right unless left."""
        self.line(x, y, x, y + 8, BLUE)
        for i, half in enumerate((10, 6, 2)):
            yy = y + 8 + 4 * i
            self.line(x - half, yy, x + half, yy, BLUE)
        if label:
            if left:
                self.text(x - 14, y + 13, label, anchor="end", size=PIN_PX + 1)
            else:
                self.text(x + 14, y + 13, label, size=PIN_PX + 1)

    def isource(self, cx, cy, r=16):
        """Current source: circle with an arrow inside pointing down."""
        self._add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" '
                  'stroke-width="%s"/>' % (_f(cx), _f(cy), r, GREEN, WIRE))
        self.arrow(cx, cy - r + 5, cx, cy + r - 4, GREEN, WIRE)

    def vsource(self, cx, cy, r=16):
        """Voltage source: circle with + in the upper and - in the lower
        half."""
        self._add('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" '
                  'stroke-width="%s"/>' % (_f(cx), _f(cy), r, GREEN, WIRE))
        self._plus(cx, cy - 7, 4, GREEN)
        self._minus(cx, cy + 7, 4, GREEN)

    def battery(self, x, cy, marks_right=True):
        """Single cell, vertical: long plate (+) above, short plate (-)
        below; its leads end at cy - 4 and cy + 4."""
        self.line(x - 12, cy - 4, x + 12, cy - 4)
        self._add('<rect x="%s" y="%s" width="12" height="4" fill="%s"/>'
                  % (_f(x - 6), _f(cy + 2), GREEN))
        mx = x + 17 if marks_right else x - 17
        self._plus(mx, cy - 9, 3, BLUE)
        self._minus(mx, cy + 9, 3, BLUE)

    def _plus(self, x, y, half, colour):
        self.line(x - half, y, x + half, y, colour, 1.5)
        self.line(x, y - half, x, y + half, colour, 1.5)

    def _minus(self, x, y, half, colour):
        self.line(x - half, y, x + half, y, colour, 1.5)

    def opamp(self, x, cy, inv_top=True, v_minus_top=True, pins=True):
        """Operational amplifier with its input side at column x and its
        centre line at cy, pointing right.

        inv_top puts the inverting input (pin 2) above the centre line;
        v_minus_top puts supply pin 4 (V-) at the top and pin 8 (V+) at the
        bottom.  Returns the lead end points: dict with 'inv', 'non',
        'out', 'top', 'bottom'.
        """
        h = OA_H / 2
        tip = x + OA_W
        self._add('<polygon points="%s,%s %s,%s %s,%s" fill="white" '
                  'stroke="%s" stroke-width="%s" stroke-linejoin="miter"/>'
                  % (x, _f(cy - h), x, _f(cy + h), tip, cy, GREEN, WIRE))
        yi = cy - OA_IN if inv_top else cy + OA_IN
        yn = cy + OA_IN if inv_top else cy - OA_IN
        # input leads and marks
        self.line(x - OA_LEAD, yi, x, yi)
        self.line(x - OA_LEAD, yn, x, yn)
        self._minus(x + 9, yi, 4, GREEN)
        self._plus(x + 9, yn, 4, GREEN)
        # output lead
        self.line(tip, cy, tip + OA_LEAD, cy)
        # supply leads: from the sloping edges outwards
        sx = x + OA_SUP
        edge = h * (1 - OA_SUP / OA_W)
        ytop, ybot = cy - edge, cy + edge
        self.line(sx, ytop, sx, ytop - OA_LEAD)
        self.line(sx, ybot, sx, ybot + OA_LEAD)
        top_mark, bot_mark = ("V\u2212", "V+") if v_minus_top else ("V+", "V\u2212")
        top_pin, bot_pin = ("4", "8") if v_minus_top else ("8", "4")
        # the marks sit a little left of the lead, where the triangle is
        # still roomy
        self.text(sx - 3, ytop + 13, top_mark, anchor="middle", size=MARK_PX)
        self.text(sx - 3, ybot - 5, bot_mark, anchor="middle", size=MARK_PX)
        if pins:
            self.text(x - 3, yi - 3, "2", anchor="end", size=PIN_PX)
            self.text(x - 3, yn - 3, "3", anchor="end", size=PIN_PX)
            self.text(tip + 3, cy - 4, "1", anchor="start", size=PIN_PX)
            self.text(sx + 4, ytop - 3, top_pin, anchor="start", size=PIN_PX)
            self.text(sx + 4, ybot + 11, bot_pin, anchor="start", size=PIN_PX)
        return {
            "inv": (x - OA_LEAD, yi),
            "non": (x - OA_LEAD, yn),
            "out": (tip + OA_LEAD, cy),
            "top": (sx, ytop - OA_LEAD),
            "bottom": (sx, ybot + OA_LEAD),
        }

    # ------------------------------------------------------------ output
    def svg(self):
        head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" '
                'height="%d" viewBox="0 0 %d %d">\n'
                '<rect width="%d" height="%d" fill="white"/>\n'
                % (self.w, self.h, self.w, self.h, self.w, self.h))
        body = self.items
        if self.shift != (0, 0):
            # the frame stays put, the circuit moves as one piece
            body = ([body[0], '<g transform="translate(%d,%d)">' % self.shift]
                    + body[1:] + ["</g>"])
        return head + "\n".join(body) + "\n</svg>\n"

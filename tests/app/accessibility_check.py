#!/usr/bin/python3
"""Reads every window of velandra the way a screen reader does, and drives it with real mouse clicks.

The program runs in a private Xvfb with its AT-SPI bridge on; input goes through XTEST (xdotool), and
everything checked is read back from the accessibility tree, with no hook in the program. The session
is atspi_session.py, beside this file.

Run by hand, from the repository:

    /usr/bin/python3 tests/app/accessibility_check.py build/release/app/velandra
    /usr/bin/python3 tests/app/accessibility_check.py --dump build/release/app/velandra   # whole trees too

    --dump       print every window's whole tree as well as the summary
    --logs DIR   where Xvfb, D-Bus and the program write their logs (default /tmp/velandra-a11y-logs)

It must be Debian's /usr/bin/python3: python3-pyatspi is a Debian package. Exit status: 0 every window
read as expected, 1 something read wrong (each fault is listed), 77 a tool is missing (CTest skips).
With CI set in the environment a missing tool is a fault (1): CI has to run this check, not skip it.
"""
import argparse
import os
import sys
import traceback

import atspi_session as a11y
from atspi_session import click, find, find_all, is_checked, set_text, text_of, wait_for

SKIP = 77

OPTIONS = ["Sensore di corrente", "Sensore di tensione ", "Sensore a ponte", "Sensore a ponte  linearizzato"]
TITLE = "Velandra segnale proveniente dal sensore"
MESSAGE_TITLE = "Dolvara1"

# One row per option, in the main window's order: the window it opens, the input boxes with their
# example texts, the result boxes (description, text after a press of the worked example), and one
# box emptied to provoke its message.
CALCULATORS = [
    dict(title="Sensore di corrente", button="Calcola R e R1",
         inputs={"Imin": "0.293", "Imax": "0.333", "Vo max": "4.63", "Vo min": "1.6", "Vref": "5"},
         units={"Imin": "[mA]", "Imax": "[mA]", "Vo max": "[V]", "Vo min": "[V]", "Vref": "[V]"},
         results={"R [kohm]": "75.7500", "R1 [kohm]": "18.3906"},
         emptied="Imin", message="Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin"),
    dict(title="Sensore di tensione", button="Calcola R2/R1 e E",
         inputs={"Vmin": "0.273", "Vmax": "0.373", "Vo max": "5", "Vo min": "1"},
         units={"Vmin": "[V]", "Vmax": "[V]", "Vo max": "[V]", "Vo min": "[V]"},
         results={"R2/R1": "39.0000", "E [V]": "0.2544"},
         emptied="Vo max", message="Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max "),
    dict(title="Trasduttore a ponte", button="Calcola R2/R1",
         inputs={"Vd max": "0.36", "Vo max": "5"},
         units={"Vd max": "[V]", "Vo max": "[V]"},
         results={"R2/R1": "6.4444"},
         emptied="Vd max",
         message="Hai dimenticato di scrivere la tensione differenziale massima fornita dal sensore Vd max"),
    dict(title="Ponte linearizzato", button="Calcola Vo e R1",
         inputs={"Ro": "1000", "ΔR": "385", "I": "0.2", "E": "5"},
         units={"Ro": "[ohm]", "ΔR": "[ohm]", "I": "[mA]", "E": "[V]"},
         results={"Vo [mV]": "-77.0000", "R1 [kohm]": "24.0000"},
         emptied="E", message="Hai dimenticato di scrivere la tensione di riferimento E "),
]

faults = []


def expect(ok, what):
    if not ok:
        faults.append(what)
        print("  FAULT:", what)
    return ok


def summary(window):
    """One line per node: what a screen reader announces (role, name, description, text)."""
    lines = []
    for node in find_all(window):
        role = node.getRoleName()
        line = "  %-12s %r" % (role, node.name)
        if node.description:
            line += "  desc=%r" % node.description
        if "Text" in node.get_interfaces() or role == "label":
            line += "  text=%r" % text_of(node)
        lines.append(line)
    return "\n".join(lines)


def show(window, heading, dump):
    print(heading)
    print(summary(window))
    if dump:
        a11y.dump(window)


def check_main_window(session, dump):
    form1 = session.window("Velandra")
    show(form1, "== Velandra (main window, %s)" % form1.getRoleName(), dump)
    expect(form1.getRoleName() == "frame", "main window has role %r, expected 'frame'" % form1.getRoleName())
    radios = [r.name for r in find_all(form1, role="radio button")]
    expect(radios == OPTIONS, "options read %r, expected radio buttons %r" % (radios, OPTIONS))
    expect(len(find_all(form1, role="label", name=TITLE)) == 1, "title label %r not read" % TITLE)
    return form1


def check_calculator(session, form1, slot, calc, dump):
    title = calc["title"]
    # Without a window manager every window opens at (0,0); the main window comes back on top the
    # way a click on it would bring it, so its options can be clicked again.
    session.raise_window("Velandra")
    option = find(form1, role="radio button", name=OPTIONS[slot])
    click(option)
    window = session.window(title)
    show(window, "== %s (%s, after a release on %r)" % (title, window.getRoleName(), OPTIONS[slot]), dump)
    expect(window.getRoleName() == "frame", "%s: role %r, expected 'frame'" % (title, window.getRoleName()))
    wait_for(lambda: is_checked(option), 5, what="option %r checked" % OPTIONS[slot])
    showing = sorted(w.name for w in session.windows())
    expect(showing == sorted(["Velandra", title]), "%s: windows showing %r" % (title, showing))

    boxes = {b.name: text_of(b) for b in find_all(window, role="text")}
    expect(boxes == calc["inputs"], "%s: input boxes read %r, expected %r" % (title, boxes, calc["inputs"]))
    units = {b.name: b.description for b in find_all(window, role="text")}
    expect(units == calc["units"], "%s: input boxes described %r, expected %r" % (title, units, calc["units"]))

    results = {}
    for desc in calc["results"]:
        found = find_all(window, desc=desc)
        if expect(len(found) == 1, "%s: %d nodes described %r, expected one result box" % (title, len(found), desc)):
            results[desc] = found[0]
            expect(found[0].getRoleName() == "label", "%s: result %r has role %r" % (title, desc, found[0].getRoleName()))
            expect(text_of(found[0]) == "", "%s: result %r reads %r before a press"
                   % (title, desc, text_of(found[0])))
    described = sorted(n.description for n in find_all(window, role="label") if n.description)
    expect(described == sorted(calc["results"]), "%s: descriptions %r" % (title, described))

    schema = find_all(window, name="Schema")
    expect(len(schema) == 1, "%s: %d nodes named 'Schema'" % (title, len(schema)))

    buttons = [b.name for b in find_all(window, role="push button")]
    if not expect(buttons == [calc["button"]], "%s: buttons read %r" % (title, buttons)):
        return
    button = find(window, role="push button", name=calc["button"])

    # The worked example, read back through the tree.
    click(button)
    for desc, want in calc["results"].items():
        if desc in results:
            node = results[desc]
            try:
                wait_for(lambda: text_of(node) == want, 5, what="%r to read %r" % (desc, want))
            except a11y.SessionError:
                expect(False, "%s: after a press %r reads %r, expected %r" % (title, desc, text_of(node), want))
            else:
                print("  press: %s = %s" % (desc, want))

    # An emptied box: the message box, then the example text back.
    box = find(window, role="text", name=calc["emptied"])
    set_text(box, "")
    click(button)
    box_read = session.message_box(timeout=5)
    print("  message box: %r" % (box_read,))
    expect(box_read == (MESSAGE_TITLE, calc["message"]),
           "%s: emptied %r gave message box %r, expected %r" % (title, calc["emptied"], box_read,
                                                                (MESSAGE_TITLE, calc["message"])))
    if box_read is not None:
        session.close_message_box("OK")
    set_text(box, calc["inputs"][calc["emptied"]])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="the velandra executable")
    parser.add_argument("--dump", action="store_true")
    parser.add_argument("--logs", default="/tmp/velandra-a11y-logs")
    args = parser.parse_args()

    missing = a11y.missing_tools()
    if missing:
        if os.environ.get("CI"):
            print("accessibility check FAILED: CI is set and the machine lacks", ", ".join(missing))
            return 1
        print("accessibility check skipped: missing", ", ".join(missing))
        return SKIP
    if not os.access(args.program, os.X_OK):
        print("not an executable:", args.program)
        return 1

    try:
        with a11y.Session(args.logs) as session:
            # "." as the decimal symbol, whatever the machine's locale.
            session.launch([os.path.abspath(args.program)], env={"LC_ALL": "C.UTF-8", "LANGUAGE": ""})
            form1 = check_main_window(session, args.dump)
            for slot, calc in enumerate(CALCULATORS):
                check_calculator(session, form1, slot, calc, args.dump)
    except Exception:
        traceback.print_exc()
        faults.append("stopped early (see the traceback; logs in %s)" % args.logs)

    if faults:
        print("\n%d fault(s):" % len(faults))
        for f in faults:
            print(" -", f)
        return 1
    print("\nevery window read as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())

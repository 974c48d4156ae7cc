"""A private desktop for reading and driving velandra the way a screen reader and a user do.

Session starts a private Xvfb, a private D-Bus session bus and the AT-SPI bus, then the program with
Qt's AT-SPI bridge on. What the windows show is read from the accessibility tree (pyatspi); input is
real X events through XTEST (xdotool) at a node's screen extents, so the program sees exactly what a
mouse and a keyboard produce.

    with Session(logdir) as s:
        s.launch(["build/release/app/velandra"])
        main = s.window("Velandra")
        click(find(main, role="radio button", name="Sensore di corrente"))
        print(s.message_box(timeout=5))        # (title, text) or None

libatspi keeps its bus connection for the life of the process: one Session per process.
Every process a Session starts runs in its own process group and gets SIGTERM if this process dies,
and stop() (also on SIGTERM/SIGINT/SIGHUP) ends those groups, by pid.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "dbus-daemon": "dbus-daemon", "dbus-send": "dbus-bin",
         "setpriv": "util-linux"}    # command: its Debian package


class SessionError(Exception):
    pass


def missing_tools():
    """Names of what a Session needs and this machine lacks (with the Debian package to install)."""
    absent = ["%s (apt-get install %s)" % (tool, pkg) for tool, pkg in TOOLS.items() if not shutil.which(tool)]
    if not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
        absent.append("at-spi-bus-launcher (apt-get install at-spi2-core)")
    import importlib.util
    if importlib.util.find_spec("pyatspi") is None:
        absent.append("pyatspi for /usr/bin/python3 (apt-get install python3-pyatspi)")
    return absent


def wait_for(pred, timeout=5.0, what="condition"):
    """pred()'s first truthy value, polled; SessionError after timeout. Other exceptions from pred
    count as 'not yet': nodes go stale while windows open and close."""
    end = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = pred()
            if value:
                return value
        except SessionError:
            raise
        except Exception as e:
            last = e
        if time.monotonic() >= end:
            raise SessionError("no %s within %.0f s%s" % (what, timeout, " (last error: %r)" % last if last else ""))
        time.sleep(0.05)


class Session:
    def __init__(self, logdir):
        self.logdir = logdir
        self.procs = []          # Popen of every process started, each the leader of its own group
        self.app = None          # Popen of the program
        self.app_node = None     # its application node on the AT-SPI bus
        self.runtime_dir = None

    def __enter__(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, _exit_on_signal)
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, label, argv, env=None, stdout=None, pass_fds=()):
        os.makedirs(self.logdir, exist_ok=True)
        with open(os.path.join(self.logdir, label + ".log"), "wb") as log:
            # setpriv: the process gets SIGTERM when this one dies, even by SIGKILL (a CTest timeout).
            proc = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", "--"] + argv, env=env,
                                    stdout=stdout or log, stderr=log, stdin=subprocess.DEVNULL,
                                    start_new_session=True, pass_fds=pass_fds)
        self.procs.append(proc)
        return proc

    def start(self):
        """Xvfb, the session bus and the AT-SPI bus; their addresses go into os.environ, where the
        program and pyatspi find them."""
        self.runtime_dir = tempfile.mkdtemp(prefix="velandra-xdg-")
        os.environ["XDG_RUNTIME_DIR"] = self.runtime_dir
        for var in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            os.environ.pop(var, None)

        # -noreset: the server outlives its last client instead of resetting under the next one.
        read_end, write_end = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_end])
        os.close(write_end)
        with os.fdopen(read_end, "rb") as displayfd:
            number = displayfd.readline().strip()    # Xvfb writes its display number once it listens
        if not number:
            raise SessionError("Xvfb did not start (see %s/xvfb.log)" % self.logdir)
        os.environ["DISPLAY"] = ":" + number.decode()

        bus = self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                          stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not address:
            raise SessionError("dbus-daemon did not start (see %s/dbus.log)" % self.logdir)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

        self._spawn("atspi", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"])
        wait_for(lambda: "boolean true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True, timeout=10).stdout, 10, what="org.a11y.Bus on the session bus")

    def launch(self, argv, env=None, timeout=20):
        """Start the program and wait until it shows a window on the AT-SPI bus."""
        app_env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
        app_env.update(env or {})
        self.app = self._spawn("app", argv, env=app_env)
        import pyatspi        # late: libatspi reads the bus addresses set by start()
        from gi.repository import Atspi

        def registered():
            if self.app.poll() is not None:
                raise SessionError("the program exited with %s (see %s/app.log)" % (self.app.returncode, self.logdir))
            desktop = pyatspi.Registry.getDesktop(0)
            for node in children(desktop):
                if node.get_process_id() == self.app.pid and any(is_showing(w) for w in children(node)):
                    return node
            return None
        self.app_node = wait_for(registered, timeout, what="window of the program on the AT-SPI bus")
        self.app_node.set_cache_mask(Atspi.Cache.NONE)    # texts change under us: always ask the program

    def stop(self):
        """End the program and every process start() made, each by its own process group."""
        while self.procs:
            _end_group(self.procs.pop())
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None

    # -- the program's windows

    def windows(self):
        """The program's top-level windows that are showing."""
        return [w for w in children(self.app_node) if is_showing(w)]

    def window(self, title, timeout=10):
        """The showing top-level window whose accessible name is title (Qt exports the window title)."""
        return wait_for(lambda: next((w for w in self.windows() if w.name == title), None), timeout,
                        what="window %r" % title)

    def raise_window(self, title):
        """Bring the program's mapped X window titled exactly title on top, as a click on it would
        with a window manager (without one, every window opens at (0,0) over the others)."""
        try:
            mapped = xdotool("search", "--all", "--onlyvisible", "--pid", self.app.pid, "--name", ".").split()
        except SessionError:    # xdotool search fails when nothing matches
            mapped = []
        found = [wid for wid in mapped if xdotool("getwindowname", wid).rstrip("\n") == title]
        if not found:
            raise SessionError("no mapped X window titled %r" % title)
        for wid in found:
            xdotool("windowraise", wid)

    def message_box(self, timeout=0):
        """(title, text) of the program's showing message box, or None; text joins its labels'
        captions with newlines."""
        try:
            box = wait_for(self._box, timeout, what="message box") if timeout else self._box()
        except SessionError:
            return None
        if box is None:
            return None
        return box.name, "\n".join(n.name for n in find_all(box, role="label") if n.name)

    def close_message_box(self, button, timeout=5):
        """Click the message box's button captioned button (mnemonic '&' ignored); wait until it is gone."""
        box = self._box()
        if box is None:
            raise SessionError("no message box showing")
        buttons = [b for b in find_all(box, role="push button") if b.name.replace("&", "") == button]
        if not buttons:
            raise SessionError("the message box has no button %r" % button)
        click(buttons[0])
        wait_for(lambda: self._box() is None, timeout, what="message box to close")

    def _box(self):
        return next((w for w in self.windows() if w.getRoleName() in ("alert", "dialog")), None)


def _end_group(proc):
    """SIGTERM to the process group proc leads, SIGKILL if it is still there after 3 s; then SIGTERM
    to what it started that still sits in its group."""
    def signal_group(sig):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
    signal_group(signal.SIGTERM)
    try:
        proc.wait(3)
    except subprocess.TimeoutExpired:
        signal_group(signal.SIGKILL)
        proc.wait()
    signal_group(signal.SIGTERM)


def _exit_on_signal(signum, frame):
    raise SystemExit(128 + signum)      # unwinds through Session.__exit__


# -- nodes

def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def states(node):
    import pyatspi
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def is_showing(node):
    try:
        return "showing" in states(node)
    except Exception:
        return False


def is_checked(node):
    return "checked" in states(node)


def find_all(root, role=None, name=None, desc=None):
    """Showing descendants of root, in tree order, matching every criterion given (exact strings;
    role is the AT-SPI role name: 'push button', 'radio button', 'text', 'label', ...)."""
    found = []
    stack = list(reversed(children(root)))
    while stack:
        node = stack.pop()
        try:
            if ((role is None or node.getRoleName() == role) and (name is None or node.name == name)
                    and (desc is None or node.description == desc) and is_showing(node)):
                found.append(node)
            stack.extend(reversed(children(node)))
        except Exception:
            continue    # a node that went away while we walked
    return found


def find(root, role=None, name=None, desc=None, timeout=5):
    """The first match of find_all, waited for."""
    return wait_for(lambda: next(iter(find_all(root, role, name, desc)), None), timeout,
                    what="node role=%r name=%r desc=%r" % (role, name, desc))


def text_of(node):
    """What the node shows: the content of a text box, else its name (a label's caption)."""
    if "Text" in node.get_interfaces():
        return node.queryText().getText(0, -1)
    return node.name


class Heard:
    """Events of one kind the program sends, as a screen reader hears them:
        with Heard("object:property-change:accessible-description") as heard:
            ...
            heard.wait_for(lambda events: len(events) >= 2, 5, what="two changes")
    Each event is kept as (source name, source description, event type), read when it arrives."""

    def __init__(self, kind):
        self.kind = kind
        self.events = []

    def _hear(self, event):
        try:
            self.events.append((event.source.name, event.source.description, event.type))
        except Exception:
            self.events.append((None, None, event.type))    # a source gone before it was read

    def __enter__(self):
        import pyatspi
        pyatspi.Registry.registerEventListener(self._hear, self.kind)
        # The program learns of a new listener through the registry: give it a moment to subscribe.
        self.pump(0.5)
        return self

    def __exit__(self, *exc):
        import pyatspi
        pyatspi.Registry.deregisterEventListener(self._hear, self.kind)

    def pump(self, seconds=0.0):
        """Deliver what has arrived, for at least `seconds`."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def wait_for(self, pred, timeout=5.0, what="events"):
        def heard():
            self.pump()
            return pred(self.events)
        return wait_for(heard, timeout, what=what)


def extents(node):
    import pyatspi
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def dump(node, depth=0):
    """Print the tree under node: role, name, description, text, extents, states."""
    try:
        text = " text=%r" % text_of(node) if "Text" in node.get_interfaces() else ""
        print("%s%s name=%r desc=%r%s %s %s" % ("  " * depth, node.getRoleName(), node.name, node.description,
              text, extents(node), ",".join(sorted(states(node) & {"showing", "checked", "focused", "modal"}))))
    except Exception as e:
        print("%s<gone: %r>" % ("  " * depth, e))
        return
    for child in children(node):
        dump(child, depth + 1)


# -- input: real X events through XTEST

def xdotool(*args):
    run = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=20)
    if run.returncode != 0:
        raise SessionError("xdotool %s: %s" % (" ".join(map(str, args)), run.stderr.strip()))
    return run.stdout


def click(node, button=1):
    """A mouse press and release at the centre of the node's extents."""
    x, y, width, height = extents(node)
    if width <= 0 or height <= 0:
        raise SessionError("%r has no extents on screen" % node.name)
    # One call: the server gets the motion, the press and the release in this order.
    xdotool("mousemove", x + width // 2, y + height // 2, "mousedown", button, "sleep", "0.05", "mouseup", button)


def key(*names):
    """Key presses by X keysym name, e.g. key("ctrl+a"), key("Return")."""
    xdotool("key", "--clearmodifiers", *names)


def set_text(box, text, timeout=5):
    """Replace a text box's content as a user does: click into it, select all, type."""
    click(box)
    wait_for(lambda: "focused" in states(box), timeout, what="focus in %r" % box.name)
    key("ctrl+a")
    if text:
        xdotool("type", "--clearmodifiers", "--delay", 8, "--", text)
    else:
        key("BackSpace")
    wait_for(lambda: text_of(box) == text, timeout, what="%r to read %r" % (box.name, text))

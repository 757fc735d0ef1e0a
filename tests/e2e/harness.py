"""Drives the built programs under a private Xvfb, as a person would.

Every scenario runs three times: with no window manager, under openbox and
under metacity (GNOME's classic one), because users always run one and each
frames, places, stacks and focuses windows in its own way. The window
scenarios also run under two Wayland compositors, Weston and sway, each
nested in the Xvfb, with the programs as Xwayland clients. A window's outer
position is read as the window system has it: the client origin less the
frame the window manager reports (_NET_FRAME_EXTENTS); compositors report no
frame, so theirs is measured once on the screen. Input goes through xdotool
(into the outer Xvfb under a compositor, which reacts only to its own seat's
input), the clipboard through xclip, window facts through xwininfo and xprop,
the screen's pixels through Xlib.

Waiting is done by polling with a deadline, never by fixed sleeps: the
deadline only bounds how long a broken program can hang a test.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

# Long enough for a loaded CI machine; a healthy run never gets near it.
DEADLINE = float(os.environ.get("E2E_DEADLINE", "20"))
POLL = 0.02
TEXT_MARKER = "#"


class E2EError(AssertionError):
    pass


def wait_until(probe, what, deadline=DEADLINE):
    """Calls probe() until it returns something truthy; returns that value."""
    end = time.monotonic() + deadline
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > end:
            raise E2EError(f"timed out waiting for {what}")
        time.sleep(POLL)


def _run(args, env, timeout=DEADLINE, check=True, input=None):
    try:
        r = subprocess.run(args, env=env, input=input, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise E2EError(f"{args[0]} did not finish: {' '.join(args)}") from None
    if check and r.returncode != 0:
        raise E2EError(f"{' '.join(args)} failed ({r.returncode}): {r.stderr.decode(errors='replace').strip()}")
    return r


def centre(left, top, width, height):
    """The middle point of a rectangle."""
    return left + width // 2, top + height // 2


class Window:
    def __init__(self, display, wid):
        self.display = display
        self.id = wid

    def _info(self):
        r = _run(["xwininfo", "-id", self.id], self.display.env, check=False)
        return r.stdout.decode() if r.returncode == 0 else ""

    def geometry(self):
        """(x, y, width, height) of the client area on the screen."""
        info = self._info()
        def field(name):
            m = re.search(rf"^\s*{name}:\s*(-?\d+)", info, re.M)
            if not m:
                raise E2EError(f"window {self.id} is gone")
            return int(m.group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def ancestors(self):
        """This window and the frame windows round it, up to the root."""
        chain, wid = [], int(self.id, 0)
        while wid:
            chain.append(wid)
            out = _run(["xwininfo", "-tree", "-id", str(wid)], self.display.env, check=False).stdout.decode()
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
            root = re.search(r"Root window id: (0x[0-9a-f]+)", out)
            if not parent or not root or parent.group(1) == root.group(1):
                break
            wid = int(parent.group(1), 16)
        return chain

    def extents(self):
        """(left, right, top, bottom) of the window manager's frame; zeros
        when nobody frames the window."""
        values = self.cardinals("_NET_FRAME_EXTENTS")
        if len(values) == 4:
            return tuple(values)
        if self.display.compositor and self._decorated():
            return self.display.decoration(self)
        return (0, 0, 0, 0)

    def _decorated(self):
        if "Override Redirect State: yes" in self._info():
            return False
        motif = self.cardinals("_MOTIF_WM_HINTS")
        title = 0x8
        return len(motif) < 3 or not motif[0] & 0x2 or bool(motif[2] & title)

    def frame(self):
        """(x, y, width, height) of the outer frame on the screen."""
        x, y, w, h = self.geometry()
        left, right, top, bottom = self.extents()
        return x - left, y - top, w + left + right, h + top + bottom

    def prop(self, name):
        """The property as xprop prints it after the '=' (or ':'), or None."""
        which = ["-root"] if self.id == "root" else ["-id", self.id]
        r = _run(["xprop", *which, name], self.display.env, check=False)
        out = r.stdout.decode().strip()
        if r.returncode != 0 or "not found" in out or "no such atom" in out:
            return None
        return re.split(r"[=:]", out, maxsplit=1)[1].strip() if re.search(r"[=:]", out) else out

    def cardinals(self, name):
        value = self.prop(name)
        return [int(v, 0) for v in re.findall(r"0x[0-9a-fA-F]+|\d+", value)] if value else []

    def atoms(self, name):
        value = self.prop(name)
        return [a.strip() for a in value.split(",")] if value else []

    def name(self):
        return self.display.xdotool("getwindowname", self.id).stdout.decode().rstrip("\n")

    def request_close(self):
        """What a frame's close button does: a WM_DELETE_WINDOW message to the
        window (sent straight, so that it works without a window manager)."""
        _xlib().send_delete(self.display.name, int(self.id, 0))

    def drag_by(self, dx, dy):
        """Moves the window as a person would: by its title bar. With no window
        manager there is no title bar, and the move is the one a window manager
        makes on a drag."""
        x, y, w, _ = self.geometry()
        if not self.display.wm:
            self.display.xdotool("windowmove", self.id, str(x + dx), str(y + dy))
            return
        _, _, top, _ = self.extents()
        # Left of the centred title, clear of the buttons at either end.
        sx, sy = x + w // 4, y - top // 2
        d = self.display
        d.pointer_to(sx, sy)
        d.input("mousedown", "1")
        for step in range(1, 9):
            d.pointer_to(sx + dx * step // 8, sy + dy * step // 8)
        # A person holds the button until the window follows. A compositor
        # hears of the press on its title bar through its window manager a
        # moment later, and moves the window only with the moves after that:
        # the hand moves on the spot until it does.
        ex, ey = sx + dx, sy + dy
        nudge = [0]

        def following():
            if self.geometry()[:2] != (x, y):
                return True
            nudge[0] = 1 - nudge[0]
            d.pointer_to(ex + nudge[0], ey)
            return False
        wait_until(following, f"window {self.id} to follow the drag")
        d.pointer_to(ex, ey)
        d.input("mouseup", "1")

    def is_viewable(self):
        return "IsViewable" in self._info()

    def screen_point(self, x, y):
        wx, wy, _, _ = self.geometry()
        return wx + x, wy + y

    def move_to(self, x, y):
        """Moves the pointer onto client point (x, y) of this window, and
        again until the pointer is over the window: a window manager may still
        be bringing the window back (openbox animates it), and a person aims
        again at a window that was not where it is now."""
        mine = self.ancestors()
        tries = [0]

        def aimed():
            sx, sy = self.screen_point(x, y)
            tries[0] += 1
            if tries[0] > 1 and self.display.compositor:
                # A pointer put where it already is moves nothing, and a
                # compositor picks the window under it again only when it
                # moves: a person's hand moves.
                self.display.pointer_to(sx + 1, sy)
            self.display.pointer_to(sx, sy)
            out = self.display.xdotool("getmouselocation", "--shell").stdout.decode()
            under = re.search(r"^WINDOW=(\d+)", out, re.M)
            at = re.search(r"^X=(-?\d+)\s+Y=(-?\d+)", out, re.M)
            if self.display.compositor:
                # Xwayland's stacking is not what the compositor shows; the
                # pointer has arrived once Xwayland has it where it was put.
                return at and (int(at.group(1)), int(at.group(2))) == (sx, sy)
            return under and int(under.group(1)) in mine
        wait_until(aimed, f"the pointer over window {self.id} at {x},{y}")

    def click(self, x, y, button=1):
        self.move_to(x, y)
        self.display.click(button)

    def move_onto_centre(self, left, top, width, height):
        self.move_to(*centre(left, top, width, height))

    def click_centre(self, left, top, width, height, button=1):
        self.click(*centre(left, top, width, height), button=button)

    def press_face(self, left, top, width, height):
        """Clicks a picture button as a person does: the pointer onto its base
        brings up the highlighted twin, which takes the click."""
        self.move_onto_centre(left, top, width, height)
        self.display.click()

    def text_at(self, x, y):
        """The whole text of the text box at client point (x, y), read the way a
        person would: click into it, select all, copy, read the clipboard.

        An empty box copies nothing, which looks the same as a copy not yet
        done; so a marker is typed at the end first and taken off again."""
        d = self.display
        d._sentinel += 1
        sentinel = f"e2e-nothing-copied-{d._sentinel}"
        d.set_clipboard(sentinel)
        self.click(x, y)
        # Under a window manager the click hands the keyboard over a moment later.
        wait_focus(self, "the window clicked to take the keyboard")
        d.key("ctrl+End")
        d.type(TEXT_MARKER)
        d.key("ctrl+a", "ctrl+c", "ctrl+End", "BackSpace")
        got = wait_until(lambda: (lambda c: c not in (None, sentinel) and c)(d.clipboard()),
                         "the copied text on the clipboard")
        if not got.endswith(TEXT_MARKER):
            raise E2EError(f"the copy did not end with the marker: {got!r}")
        return got[:-len(TEXT_MARKER)]


WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "metacity": ["metacity", "--sm-disable", "--replace"],
}


# Wayland compositors, nested in the Xvfb through their X11 back ends; the
# programs run as their Xwayland clients. sway will not run as root, so it
# runs as this unprivileged user (scripts/setup makes it).
COMPOSITORS = ("weston", "sway")
SWAY_USER = os.environ.get("E2E_SWAY_USER", "zelmora-e2e")
# The desktop's colour under a compositor: a green no frame or window has,
# so that the frames can be measured on the screen.
DESKTOP = (0x20, 0xa0, 0x20)
# Under a compositor the Xvfb reaches this far beyond its output, right and
# below: room for the pointer to wait outside the output (see
# Display._start_compositor).
PARKING = 16


def window_managers(default=None):
    """None for the bare display, then the managers (or the names in default);
    E2E_WM picks some (comma-separated, "bare" for none) when hunting a
    failure; a compositor is run only where default names it."""
    chosen = os.environ.get("E2E_WM")
    names = default or ["bare", *WINDOW_MANAGERS]
    if chosen:
        names = [n for n in chosen.split(",") if n in names or n not in COMPOSITORS]
    return [None if n == "bare" else n for n in names]


class Display:
    """A private Xvfb, with the window manager `wm` running on it (None for
    none); every process started through it ends with it."""

    def __init__(self, width=1280, height=1024, artifacts=None, wm=None):
        self.size = (width, height)
        self.wm = wm
        self.compositor = wm if wm in COMPOSITORS else None
        self.origin = (0, 0)
        self._decoration = None
        self._private_dirs = []
        self.artifacts = artifacts or os.environ.get("E2E_ARTIFACTS") or tempfile.gettempdir()
        self._procs = []
        self._xclip = None
        self._sentinel = 0
        self._tmp = tempfile.TemporaryDirectory(prefix="e2e-")
        for tool in ("Xvfb", "setxkbmap", "xdotool", "xclip", "xwininfo"):
            if not shutil.which(tool):
                raise E2EError(f"{tool} is not installed (scripts/test installs it)")
        rfd, wfd = os.pipe()
        margin = PARKING if self.compositor else 0
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{width + margin}x{height + margin}x24",
             "-dpi", "96", "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(wfd)
        number = b""
        with os.fdopen(rfd, "rb") as r:
            # Xvfb writes the display number once it accepts clients.
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise E2EError(f"Xvfb exited with {self._xvfb.wait()} before it was ready")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.outer_name = self.name
        self.env = dict(os.environ)
        for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                  "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "XAUTHORITY"):
            self.env.pop(k, None)
        self.env.update({
            "DISPLAY": self.name,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": self._tmp.name,
            "LC_ALL": "C.UTF-8",
            "LANG": "C.UTF-8",
        })
        # With Cyrillic in the keymap xdotool types it with real keys. Without
        # it, xdotool rebinds a spare keycode for each letter and changes the
        # keymap back before the program has read the key, so letters get lost.
        _run(["setxkbmap", "-layout", "us,ru"], self.env)
        self.input_env = self.env
        if self.compositor:
            self._start_compositor(wm)
        elif wm:
            self._start_window_manager(wm)

    def _start_compositor(self, name):
        """Starts the compositor in the Xvfb; from then on the programs and
        every window query use its Xwayland, input goes into the Xvfb."""
        if not shutil.which(name) or not shutil.which("Xwayland"):
            raise E2EError(f"{name} or Xwayland is not installed (scripts/test installs them)")
        width, height = self.size
        outer = dict(self.env)
        self.input_env = outer
        # Weston's X11 back end follows the pointer by its moves from where
        # it last entered the output window, and works out that place through
        # the output's transformation, which it sets up only when it first
        # draws. A pointer already inside the window when Weston maps it
        # enters at once, maybe before that, at no valid place: Weston puts
        # its pointer into the top-left corner and from then on lags the real
        # one by wherever the first move went, so that Xwayland sees none of
        # the moves onto its windows. The pointer waits outside the output
        # while the compositor starts and enters with the first move onto a
        # window, after the compositor has drawn its desktop.
        _run(["xdotool", "mousemove", str(width + PARKING // 2), str(height + PARKING // 2)], outer)
        rgb = "%02x%02x%02x" % DESKTOP
        if name == "weston":
            runtime = self._tmp.name
            ini = os.path.join(runtime, "weston.ini")
            with open(ini, "w") as f:
                f.write(f"[shell]\nbackground-color=0xff{rgb}\npanel-position=none\n"
                        "[keyboard]\nkeymap_layout=us,ru\n")
            args = ["weston", "--backend=x11-backend.so", "--xwayland", f"--width={width}", f"--height={height}",
                    "--socket=wayland-e2e", f"--config={ini}"]
            env = outer
        else:
            runtime = tempfile.mkdtemp(prefix="e2e-sway-")
            self._private_dirs.append(runtime)
            config = os.path.join(runtime, "config")
            with open(config, "w") as f:
                f.write(f"output * mode {width}x{height} position 0 0 bg #{rgb} solid_color\n"
                        "input * xkb_layout us,ru\n"
                        "xwayland enable\n"
                        # Root runs the tests; Xwayland lets in only sway's user.
                        f"exec sh -c 'xhost +si:localuser:{_user_name()} >/dev/null;"
                        f" echo \"$DISPLAY\" > {runtime}/xwayland.tmp && mv {runtime}/xwayland.tmp {runtime}/xwayland'\n")
            env = {"DISPLAY": self.outer_name, "XDG_RUNTIME_DIR": runtime, "HOME": runtime,
                   "PATH": "/usr/bin:/bin", "WLR_BACKENDS": "x11", "WLR_RENDERER": "pixman",
                   "WLR_LIBINPUT_NO_DEVICES": "1"}
            args = ["sway", "-c", config]
            if not shutil.which("xhost"):
                raise E2EError("xhost is not installed (scripts/test installs it)")
            if os.getuid() == 0:
                try:
                    import pwd
                    user = pwd.getpwnam(SWAY_USER)
                except KeyError:
                    raise E2EError(f"no user {SWAY_USER} to run sway as (scripts/setup makes it)") from None
                os.chown(runtime, user.pw_uid, user.pw_gid)
                os.chmod(config, 0o644)
                runuser = shutil.which("runuser", path="/usr/sbin:/sbin:/usr/bin:/bin")
                if not runuser:
                    raise E2EError("runuser is not installed")
                args = [runuser, "-u", SWAY_USER, "--", "env", "-i", *[f"{k}={v}" for k, v in env.items()], *args]
        log_path = os.path.join(self._tmp.name, f"{name}.log")
        log = open(log_path, "wb")
        self._procs.append(subprocess.Popen(args, env=env, cwd=self._tmp.name, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, start_new_session=True))
        log.close()
        compositor = self._procs[-1]

        def xwayland():
            if compositor.poll() is not None:
                with open(log_path, errors="replace") as f:
                    raise E2EError(f"{name} exited with {compositor.returncode}: {f.read()[-2000:]}")
            if name == "weston":
                with open(log_path, errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
                return m and m.group(1)
            path = os.path.join(runtime, "xwayland")
            return os.path.exists(path) and open(path).read().strip()
        self.name = wait_until(xwayland, f"{name} to start Xwayland")
        self.env = dict(outer, DISPLAY=self.name)
        if name == "sway":
            # The programs find sway's IPC socket, as in a sway session.
            sockets = wait_until(lambda: [f for f in os.listdir(runtime) if f.startswith("sway-ipc.")],
                                 "sway's IPC socket")
            self.env["SWAYSOCK"] = os.path.join(runtime, sockets[0])
        root = Window(self, "root")
        # Weston starts Xwayland, and its window manager, at the first client.
        wait_until(lambda: root.prop("_NET_SUPPORTED") and self._outer_window(), f"{name} to manage Xwayland")
        ox, oy, _, _ = self._outer_window()
        self.origin = (ox, oy)
        wait_until(lambda: _xlib().grab(self.outer_name, ox + width - 1, oy, 1, 1).pixel(0, 0) == DESKTOP,
                   f"{name} to draw its desktop")

    def _outer_window(self):
        """The compositor's window on the Xvfb: (x, y, width, height)."""
        r = _run(["xwininfo", "-root", "-children"], self.input_env, check=False)
        m = re.search(r"^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", r.stdout.decode(), re.M)
        return m and (int(m.group(3)), int(m.group(4)), int(m.group(1)), int(m.group(2)))

    # input ----------------------------------------------------------------

    def input(self, *args):
        """xdotool input: into the Xvfb, where a compositor takes it as its
        seat's input."""
        return _run(["xdotool", *args], self.input_env)

    def click(self, button=1):
        """Clicks where the pointer is. sway may leave the pointer's window
        again a moment after the pointer came onto it, when nothing moves (a
        person's hand always moves a little): the click comes with a last
        small motion, as a person's does."""
        if self.compositor != "sway":
            self.input("click", str(button))
            return
        out = self.input("getmouselocation", "--shell").stdout.decode()
        x, y = (int(re.search(rf"^{k}=(-?\d+)", out, re.M).group(1)) for k in ("X", "Y"))
        self.input("mousemove", str(x + 1), str(y), "mousemove", str(x), str(y), "click", str(button))

    def pointer_to(self, x, y):
        """Moves the pointer onto screen point (x, y) of the programs' display."""
        self.input("mousemove", str(x + self.origin[0]), str(y + self.origin[1]))

    def decoration(self, window):
        """(left, right, top, bottom) of the frame a compositor draws round a
        window, which it does not report: measured on the screen once, on the
        first framed window asked about, as far as its frame reaches from the
        client area out to the desktop's colour."""
        if self._decoration:
            return self._decoration
        reach = 80

        def desktop(p):
            r, g, b = p
            return g > 2 * max(r, b) + 8

        def measure(x0, y0, dx, dy):
            """Pixels from (x0, y0) in direction (dx, dy) up to the desktop."""
            xs, ys = sorted((x0, x0 + dx * (reach - 1))), sorted((y0, y0 + dy * (reach - 1)))
            xs = max(0, xs[0]), min(self.size[0] - 1, xs[1])
            ys = max(0, ys[0]), min(self.size[1] - 1, ys[1])
            image = self.grab(xs[0], ys[0], xs[1] - xs[0] + 1, ys[1] - ys[0] + 1)
            for n in range(reach):
                px, py = x0 + dx * n - xs[0], y0 + dy * n - ys[0]
                if not (0 <= px < image.width and 0 <= py < image.height):
                    return None
                if desktop(image.pixel(px, py)):
                    return n
            return None

        def side(starts, dx, dy):
            # Other windows may lie over some of the lines out from the edge.
            for x0, y0 in starts:
                n = measure(x0, y0, dx, dy)
                if n is not None:
                    return n
            return None

        def measured():
            x, y, w, h = window.geometry()
            rows, columns = (y + 4, y + h // 2, y + h - 4), (x + 4, x + w // 2, x + w - 4)
            sides = (side([(x - 1, r) for r in rows], -1, 0), side([(x + w, r) for r in rows], 1, 0),
                     side([(c, y - 1) for c in columns], 0, -1), side([(c, y + h) for c in columns], 0, 1))
            # Until the compositor has drawn the frame there is none to see.
            return None not in sides and min(sides) > 0 and sides
        self._decoration = wait_until(measured, f"{self.compositor}'s frame round window {window.id} on the screen")
        return self._decoration

    def _start_window_manager(self, wm):
        if not shutil.which(WINDOW_MANAGERS[wm][0]):
            raise E2EError(f"{wm} is not installed (scripts/test installs it)")
        log = open(os.path.join(self._tmp.name, f"{wm}.log"), "wb")
        self._procs.append(subprocess.Popen(WINDOW_MANAGERS[wm], env=self.env, cwd=self._tmp.name,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True))
        log.close()
        root = Window(self, "root")

        def ready():
            # A manager names its check window on the root once it manages the screen.
            check_window = root.cardinals("_NET_SUPPORTING_WM_CHECK")
            return check_window and root.prop("_NET_SUPPORTED")
        wait_until(ready, f"{wm} to manage the screen")

    # context management -------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for p in reversed(self._procs + ([self._xclip] if self._xclip else [])):
            _stop(p)
        self._procs.clear()
        self._xclip = None
        _stop(self._xvfb)
        self._tmp.cleanup()
        for d in self._private_dirs:
            shutil.rmtree(d, ignore_errors=True)

    # programs -----------------------------------------------------------

    def start(self, program, *args):
        if not program or not os.access(program, os.X_OK):
            raise E2EError(f"not an executable: {program!r}")
        # A path is the caller's, not the program's folder's.
        if os.sep in program:
            program = os.path.abspath(program)
        p = subprocess.Popen([program, *args], env=self.env, cwd=self._tmp.name,
                             stdin=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(p)
        return p

    def wait_exit(self, proc, deadline=DEADLINE):
        """The exit code of proc; fails if it does not end in time."""
        try:
            return proc.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            raise E2EError(f"{proc.args[0]} is still running after {deadline:g} s") from None

    # windows ------------------------------------------------------------

    def managed_windows(self):
        """Ids (ints) of the windows a window manager lists for taskbars and
        pagers; empty without one. sway's Xwayland lists every window it
        knows in _NET_CLIENT_LIST, also those it does not manage; its
        taskbars list the windows in its tree."""
        if self.compositor == "sway":
            import json
            tree = json.loads(_run(["swaymsg", "-r", "-t", "get_tree"], self.env).stdout)
            ids, nodes = [], [tree]
            while nodes:
                n = nodes.pop()
                if n.get("window"):
                    ids.append(n["window"])
                nodes += n.get("nodes", []) + n.get("floating_nodes", [])
            return ids
        return Window(self, "root").cardinals("_NET_CLIENT_LIST")

    def root_windows(self):
        """The managed windows, bottom to top (the bare X stacking order
        without a window manager)."""
        root = Window(self, "root")
        if self.wm:
            return [hex(w) for w in root.cardinals("_NET_CLIENT_LIST_STACKING")]
        r = _run(["xwininfo", "-root", "-children"], self.env)
        ids = re.findall(r"^\s+(0x[0-9a-f]+)", r.stdout.decode(), re.M)
        return list(reversed(ids))

    def xdotool(self, *args, timeout=DEADLINE):
        return _run(["xdotool", *args], self.env, timeout=timeout)

    def find_window(self, title, deadline=DEADLINE):
        """The mapped top-level window whose title is exactly `title`. A search
        that trips over a window a window manager is reparenting just then
        (BadWindow) is made again."""
        pattern = "^" + re.escape(title) + "$"
        end = time.monotonic() + deadline
        while True:
            left = max(0.1, end - time.monotonic())
            try:
                r = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", pattern],
                                   env=self.env, capture_output=True, timeout=left)
            except subprocess.TimeoutExpired:
                raise E2EError(f"no window titled {title!r} appeared") from None
            ids = r.stdout.decode().split()
            if ids:
                return Window(self, ids[0])
            if time.monotonic() > end:
                raise E2EError(f"no window titled {title!r}: {r.stderr.decode(errors='replace').strip()}")
            time.sleep(POLL)

    def program_state(self, proc, title):
        """For a failure message when a program's window does not come: whether
        the program still runs, and where windows titled `title` are if it
        made any (unmapped ones too) and what is on screen."""
        code = proc.poll()
        if code is not None:
            return f"{os.path.basename(proc.args[0])} ended with exit code {code}"
        states = []
        tree = _run(["xwininfo", "-root", "-tree"], self.env, check=False).stdout.decode(errors="replace")
        for line in tree.splitlines():
            m = re.match(r'\s*(0x[0-9a-f]+) "([^"]*)"', line)
            if not m or m.group(2) != title:
                continue
            info = _run(["xwininfo", "-id", m.group(1)], self.env, check=False).stdout.decode(errors="replace")
            state = re.search(r"Map State: (\w+)", info)
            states.append(f"{m.group(1)} {state.group(1) if state else '?'}")
        made = f"its windows titled {title!r}: {', '.join(states)}" if states else f"no window titled {title!r} exists"
        return f"{os.path.basename(proc.args[0])} still runs; {made}; windows on screen: {self.window_titles()}"

    def window_titles(self):
        """Titles of all mapped windows, for failure messages."""
        r = _run(["xdotool", "search", "--onlyvisible", "--name", ""], self.env, check=False)
        titles = []
        for wid in r.stdout.decode().split():
            n = _run(["xdotool", "getwindowname", wid], self.env, check=False)
            titles.append(n.stdout.decode().strip())
        return titles

    # keyboard -----------------------------------------------------------

    def key(self, *keys):
        self.input("key", "--clearmodifiers", *keys)

    def type(self, text):
        """Types text key by key. Characters missing from the keymap (Cyrillic
        under Xvfb's US layout) are bound to a spare keycode by xdotool."""
        self.input("type", "--clearmodifiers", "--delay", "15", "--", text)

    def paste(self, text):
        """Puts text on the clipboard and pastes it with ctrl+v."""
        self.set_clipboard(text)
        self.key("ctrl+v")

    # clipboard ----------------------------------------------------------

    def set_clipboard(self, text):
        if self._xclip:
            _stop(self._xclip)
        # -quiet keeps xclip in the foreground, so it is ours to end.
        self._xclip = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.env,
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self._xclip.stdin.write(text.encode())
        self._xclip.stdin.close()
        wait_until(lambda: self.clipboard() == text, "the clipboard to take the text")

    def clipboard(self):
        """The clipboard's text, or None when nobody holds it."""
        r = _run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], self.env,
                 timeout=5, check=False)
        return r.stdout.decode() if r.returncode == 0 else None

    # screenshots --------------------------------------------------------

    def grab(self, x=0, y=0, width=None, height=None):
        """What the screen shows in the rectangle, as the X server has it.
        Read with one GetImage on the root window: xwd reads each window on
        its own and pieces them together, which under overlapping windows
        with colormaps of their own gives pixels nobody sees."""
        width = self.size[0] - x if width is None else width
        height = self.size[1] - y if height is None else height
        if x < 0 or y < 0 or width <= 0 or height <= 0 or x + width > self.size[0] or y + height > self.size[1]:
            raise E2EError(f"{width}x{height} at {x},{y} is not all on the screen")
        # Under a compositor the screen is its output, in the Xvfb.
        return _xlib().grab(self.outer_name, x + self.origin[0], y + self.origin[1], width, height)

    def keep_logs(self, name):
        """Copies the window manager's or compositor's log into the artifacts
        folder; returns the paths."""
        kept = []
        for log in sorted(os.listdir(self._tmp.name)):
            if log.endswith(".log"):
                os.makedirs(self.artifacts, exist_ok=True)
                path = os.path.join(self.artifacts, re.sub(r"[^\w.-]", "_", name) + "-" + log)
                shutil.copyfile(os.path.join(self._tmp.name, log), path)
                kept.append(path)
        return kept

    def screenshot(self, name):
        """Saves the whole screen as PNG into the artifacts folder; returns the
        path."""
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, re.sub(r"[^\w.-]", "_", name) + ".png")
        with open(path, "wb") as f:
            f.write(self.grab().png())
        return path


class Image:
    """Pixels as rows of (r, g, b), read from the screen."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self._rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._rgb[i:i + 3])

    def png(self):
        rows = b"".join(b"\0" + bytes(self._rgb[y * self.width * 3:(y + 1) * self.width * 3])
                        for y in range(self.height))
        return _png(self.width, self.height, rows)


class _Xlib:
    def __init__(self):
        import ctypes
        import ctypes.util
        self.ctypes = ctypes
        lib = ctypes.util.find_library("X11")
        if not lib:
            raise E2EError("libX11 is not installed")
        x = ctypes.CDLL(lib)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x

        class XImage(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                        ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                        ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]
        self.XImage = XImage

    def send_delete(self, display_name, window):
        ctypes = self.ctypes

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        x = self.x
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        dpy = x.XOpenDisplay(display_name.encode())
        if not dpy:
            raise E2EError(f"cannot open display {display_name}")
        try:
            ev = Event()
            ev.xclient.type = 33  # ClientMessage
            ev.xclient.window = window
            ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            ev.xclient.format = 32
            ev.xclient.l[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            ev.xclient.l[1] = 0  # CurrentTime
            if not x.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev)):
                raise E2EError("XSendEvent failed")
            x.XFlush(dpy)
        finally:
            x.XCloseDisplay(dpy)

    def grab(self, display_name, x, y, width, height):
        ctypes = self.ctypes
        dpy = self.x.XOpenDisplay(display_name.encode())
        if not dpy:
            raise E2EError(f"cannot open display {display_name}")
        try:
            all_planes, z_pixmap = 0xFFFFFFFF, 2
            ptr = self.x.XGetImage(dpy, self.x.XDefaultRootWindow(dpy), x, y, width, height, all_planes, z_pixmap)
            if not ptr:
                raise E2EError("XGetImage failed")
            try:
                img = self.XImage.from_address(ptr)
                if img.bits_per_pixel != 32:
                    raise E2EError(f"unsupported screen: {img.bits_per_pixel} bits per pixel")
                raw = ctypes.string_at(img.data, img.bytes_per_line * height)
                masks = (img.red_mask, img.green_mask, img.blue_mask)
                order = "little" if img.byte_order == 0 else "big"
                shifts = [(m & -m).bit_length() - 1 for m in masks]
                rgb = bytearray()
                for row in range(height):
                    line = raw[row * img.bytes_per_line:row * img.bytes_per_line + width * 4]
                    for v in struct.unpack(("<" if order == "little" else ">") + f"{width}I", line):
                        rgb += bytes(((v & m) >> s) for m, s in zip(masks, shifts))
                return Image(width, height, rgb)
            finally:
                self.x.XDestroyImage(ptr)
        finally:
            self.x.XCloseDisplay(dpy)


_xlib_instance = None


def _xlib():
    global _xlib_instance
    if _xlib_instance is None:
        _xlib_instance = _Xlib()
    return _xlib_instance


def _png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6))
            + chunk(b"IEND", b""))


def program_windows(display, wm_class):
    """Ids of the program's mapped top-level windows, by their WM_CLASS."""
    r = _run(["xdotool", "search", "--onlyvisible", "--class", f"^{wm_class}$"], display.env, check=False)
    return r.stdout.decode().split()


def new_window(display, wm_class, known, what):
    """The program's one mapped window that is not among `known`."""
    def probe():
        fresh = [w for w in program_windows(display, wm_class) if w not in known]
        return fresh[0] if len(fresh) == 1 else None
    return Window(display, wait_until(probe, what))


def start_program(display, var, title):
    """Starts the built program named by the environment variable `var` and
    returns its window titled `title` once that holds the keyboard."""
    display.start(binary(var))
    try:
        window = display.find_window(title)
    except E2EError as e:
        raise E2EError(f"{e}; windows on screen: {display.window_titles()}") from None
    wait_focus(window, f"{title} to take the keyboard")
    return window


def wait_focus(window, what, deadline=DEADLINE):
    """Keys go to the X input focus; there is no window manager to move it, the
    program does it when it activates a window."""
    last = [None]

    def focused():
        r = _run(["xdotool", "getwindowfocus"], window.display.env, check=False)
        last[0] = r.stdout.decode().strip()
        return last[0] == window.id
    try:
        wait_until(focused, what, deadline)
    except E2EError:
        holder = last[0]
        name = _run(["xdotool", "getwindowname", holder], window.display.env, check=False).stdout.decode().strip() \
            if holder and holder.isdigit() else ""
        raise E2EError(f"timed out waiting for {what}; the keyboard is with {holder} {name!r}, "
                       f"not {window.id}") from None


def wait_focus_titled(display, title, what):
    """Waits for a window titled `title` to hold the keyboard and returns it.
    Under a compositor a window may be made anew to be raised or given the
    keyboard, so it is known by its title, not by an earlier id."""
    def focused():
        r = _run(["xdotool", "getwindowfocus"], display.env, check=False)
        wid = r.stdout.decode().strip()
        if not wid.isdigit():
            return None
        name = _run(["xdotool", "getwindowname", wid], display.env, check=False).stdout.decode().rstrip("\n")
        return Window(display, wid) if name == title else None
    try:
        return wait_until(focused, what)
    except E2EError:
        raise E2EError(f"timed out waiting for {what}; windows on screen: {display.window_titles()}") from None


def wait_hidden(window, what, deadline=DEADLINE):
    wait_until(lambda: not window.is_viewable(), what, deadline)


def _user_name():
    import pwd
    return pwd.getpwuid(os.getuid()).pw_name


def _stop(proc):
    if proc.poll() is not None:
        return
    for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


class ClipboardOwner:
    """A clipboard owner that misbehaves on purpose (clipboard_owner.cpp):
    'slow' answers late, 'handover' and 'refuse' give the clipboard to a new
    owner while a paste waits for the old one."""

    def __init__(self, display, text, mode, delay_ms):
        self.proc = subprocess.Popen(
            [binary("CLIPBOARD_OWNER"), text, mode, str(delay_ms)], env=display.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        display._procs.append(self.proc)
        line = self.proc.stdout.readline()
        if line.strip() != b"ready":
            raise E2EError(f"the clipboard owner did not take the clipboard ({self.proc.poll()})")


def paste_stress(display, window, box_point, rounds, seed, alive):
    """Pastes into the text box at box_point while the clipboard changes
    hands: slow owners, owners replaced mid-transfer, the program's own copy
    taken over by another owner just before the paste, pastes that overlap.
    Nothing is waited for between the moves but the owner's readiness; after
    each round the program must still be there (alive() is true)."""
    import random
    rng = random.Random(seed)
    texts = ["чужой текст", "中文 😀👍🏽", "a\u00a0b\nc", "x" * 3000, ""]
    window.click(*box_point)
    wait_focus(window, "the box clicked to take the keyboard")
    owners = []
    for r in range(rounds):
        text = rng.choice(texts)
        move = rng.choice(["slow", "handover", "refuse", "own copy", "overlap"])
        if move == "own copy":
            display.key("ctrl+a", "ctrl+c")
            owners.append(ClipboardOwner(display, text, "slow", rng.randint(0, 50)))
            display.key("ctrl+v")
        elif move == "overlap":
            owners.append(ClipboardOwner(display, text, "slow", rng.randint(50, 200)))
            display.key("ctrl+v")
            owners.append(ClipboardOwner(display, text[::-1], rng.choice(["handover", "refuse"]), rng.randint(0, 100)))
            display.key("ctrl+v", "shift+Insert")
        else:
            owners.append(ClipboardOwner(display, text, move, rng.randint(0, 300)))
            display.key("ctrl+v")
        if not alive():
            raise E2EError(f"the program died in paste round {r} ({move})")
        if rng.random() < 0.3:
            display.key("ctrl+a", "Delete")
    # An owner still answering a request from before may take the clipboard
    # back from whoever holds it now: none is left for the barrier below.
    for owner in owners:
        _stop(owner.proc)
    # A program waiting for a slow owner takes no keys meanwhile: the pastes
    # still queued would take whatever is on the clipboard when their turn
    # comes. A copy of the box is a barrier: once it is on the clipboard,
    # every key before it has been handled.
    display._sentinel += 1
    sentinel = f"e2e-barrier-{display._sentinel}"
    display.set_clipboard(sentinel)
    window.click(*box_point)
    # Under a window manager the program takes the keyboard itself, once it
    # is through with what it is busy with.
    wait_focus(window, "the box clicked to take the keyboard", deadline=max(DEADLINE, 60))
    display.key("ctrl+End")
    display.type(TEXT_MARKER)
    display.key("ctrl+a", "ctrl+c", "ctrl+a", "Delete")
    # A paste whose owner never answers holds the program for the toolkit's
    # clipboard timeout (5 s); a read meanwhile is simply tried again.
    def copied():
        try:
            return display.clipboard() not in (None, sentinel)
        except E2EError:
            return False
    wait_until(copied, "the program to handle the keys sent", deadline=max(DEADLINE, 60))


def binary(var):
    """Path of a built program, handed in by CTest through the environment."""
    path = os.environ.get(var)
    if not path:
        raise E2EError(f"{var} is not set: run through ctest, or set it to the built program")
    return path


def run_scenarios(*scenarios, managers=None):
    """Runs each scenario(display) on a fresh display once bare and once under
    each window manager (or under `managers`, names as E2E_WM takes them),
    reports each run, ends with a plain summary line and exits non-zero if any
    failed. A scenario with a `screen` attribute, (width, height), gets a
    screen of that size."""
    run_each((f"{s.__name__}[{wm or 'bare'}]", s, lambda w, h, wm=wm: Display(width=w, height=h, wm=wm))
             for s in scenarios for wm in window_managers(managers))


def run_each(runs):
    """Runs each (name, scenario, make_display) of `runs`: the scenario on the
    display make_display(width, height) makes, kept with a screenshot and
    the logs when it fails; then as run_scenarios."""
    passed = failed = 0
    for name, scenario, make_display in runs:
        try:
            width, height = getattr(scenario, "screen", (1280, 1024))
            with make_display(width, height) as display:
                try:
                    scenario(display)
                except BaseException:
                    shot = None
                    try:
                        shot = display.screenshot(f"{os.path.basename(sys.argv[0])}-{name}")
                    except Exception:
                        pass
                    if shot:
                        print(f"screenshot: {shot}")
                    for log in display.keep_logs(f"{os.path.basename(sys.argv[0])}-{name}"):
                        print(f"log: {log}")
                    raise
        except Exception:
            failed += 1
            print(f"FAIL {name}")
            traceback.print_exc(file=sys.stdout)
        else:
            passed += 1
            print(f"ok   {name}")
        sys.stdout.flush()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


def check(condition, message):
    if not condition:
        raise E2EError(message)

"""Drives the built programs under a private Xvfb, as a person would.

There is no window manager on the virtual display: windows are unmanaged, so
a window's outer position is its client origin, exactly where the program
puts it. Input goes through xdotool, the clipboard through xclip, window
facts through xdotool and xwininfo, screenshots through xwd.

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


class Window:
    def __init__(self, display, wid):
        self.display = display
        self.id = wid

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        out = self.display.xdotool("getwindowgeometry", "--shell", self.id).stdout.decode()
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def name(self):
        return self.display.xdotool("getwindowname", self.id).stdout.decode().rstrip("\n")

    def is_viewable(self):
        r = _run(["xwininfo", "-id", self.id], self.display.env, check=False)
        return r.returncode == 0 and b"IsViewable" in r.stdout

    def screen_point(self, x, y):
        wx, wy, _, _ = self.geometry()
        return wx + x, wy + y

    def move_to(self, x, y):
        """Moves the pointer onto client point (x, y) of this window."""
        sx, sy = self.screen_point(x, y)
        self.display.xdotool("mousemove", str(sx), str(sy))

    def click(self, x, y, button=1):
        self.move_to(x, y)
        self.display.xdotool("click", str(button))

    def move_onto_centre(self, left, top, width, height):
        self.move_to(left + width // 2, top + height // 2)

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
        d.key("ctrl+End")
        d.type(TEXT_MARKER)
        d.key("ctrl+a", "ctrl+c", "ctrl+End", "BackSpace")
        got = wait_until(lambda: (lambda c: c not in (None, sentinel) and c)(d.clipboard()),
                         "the copied text on the clipboard")
        if not got.endswith(TEXT_MARKER):
            raise E2EError(f"the copy did not end with the marker: {got!r}")
        return got[:-len(TEXT_MARKER)]


class Display:
    """A private Xvfb; every process started through it ends with it."""

    def __init__(self, width=1280, height=1024, artifacts=None):
        self.size = (width, height)
        self.artifacts = artifacts or os.environ.get("E2E_ARTIFACTS") or tempfile.gettempdir()
        self._procs = []
        self._xclip = None
        self._sentinel = 0
        self._tmp = tempfile.TemporaryDirectory(prefix="e2e-")
        for tool in ("Xvfb", "setxkbmap", "xdotool", "xclip", "xwininfo"):
            if not shutil.which(tool):
                raise E2EError(f"{tool} is not installed (scripts/setup installs it)")
        rfd, wfd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{width}x{height}x24",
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

    # programs -----------------------------------------------------------

    def start(self, program, *args):
        if not program or not os.access(program, os.X_OK):
            raise E2EError(f"not an executable: {program!r}")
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

    def xdotool(self, *args, timeout=DEADLINE):
        return _run(["xdotool", *args], self.env, timeout=timeout)

    def find_window(self, title, deadline=DEADLINE):
        """The mapped top-level window whose title is exactly `title`."""
        pattern = "^" + re.escape(title) + "$"
        try:
            r = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", pattern],
                               env=self.env, capture_output=True, timeout=deadline)
        except subprocess.TimeoutExpired:
            raise E2EError(f"no window titled {title!r} appeared") from None
        ids = r.stdout.decode().split()
        if not ids:
            raise E2EError(f"no window titled {title!r}: {r.stderr.decode(errors='replace').strip()}")
        return Window(self, ids[0])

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
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        """Types text key by key. Characters missing from the keymap (Cyrillic
        under Xvfb's US layout) are bound to a spare keycode by xdotool."""
        self.xdotool("type", "--clearmodifiers", "--delay", "15", "--", text)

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

    def screenshot(self, name):
        """Saves the whole screen as PNG into the artifacts folder; returns the
        path, or None when xwd is not installed."""
        if not shutil.which("xwd"):
            return None
        os.makedirs(self.artifacts, exist_ok=True)
        r = _run(["xwd", "-root", "-silent"], self.env)
        path = os.path.join(self.artifacts, re.sub(r"[^\w.-]", "_", name) + ".png")
        with open(path, "wb") as f:
            f.write(xwd_to_png(r.stdout))
        return path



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


def wait_focus(window, what):
    """Keys go to the X input focus; there is no window manager to move it, the
    program does it when it activates a window."""
    def focused():
        r = _run(["xdotool", "getwindowfocus"], window.display.env, check=False)
        return r.stdout.decode().strip() == window.id
    wait_until(focused, what)


def wait_hidden(window, what):
    wait_until(lambda: not window.is_viewable(), what)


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


def xwd_to_png(data):
    """Converts a TrueColor ZPixmap XWD dump (what `xwd` writes for a 24-bit
    screen) into PNG bytes."""
    (header_size, _version, fmt, _depth, width, height, _xoff, byte_order, _unit, _bit_order,
     _pad, bpp, bytes_per_line, _vclass, rmask, gmask, bmask, _bits_rgb, _cmap_entries,
     ncolors) = struct.unpack(">20I", data[:80])
    if fmt != 2 or bpp not in (24, 32):
        raise E2EError(f"unsupported xwd image: format {fmt}, {bpp} bits per pixel")
    pixels = data[header_size + 12 * ncolors:]
    step = bpp // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(rmask), shift(gmask), shift(bmask)
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        for x in range(0, width * step, step):
            v = int.from_bytes(line[x:x + step], order)
            rows += bytes(((v & rmask) >> rs, (v & gmask) >> gs, (v & bmask) >> bs))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6))
            + chunk(b"IEND", b""))


def binary(var):
    """Path of a built program, handed in by CTest through the environment."""
    path = os.environ.get(var)
    if not path:
        raise E2EError(f"{var} is not set: run through ctest, or set it to the built program")
    return path


def run_scenarios(*scenarios):
    """Runs each scenario(display) on a fresh display, reports each one, ends
    with a plain summary line and exits non-zero if any failed."""
    passed = failed = 0
    for scenario in scenarios:
        name = scenario.__name__
        try:
            with Display() as display:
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

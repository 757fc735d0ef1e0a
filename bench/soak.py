#!/usr/bin/env python3
"""Random-input soak of zelmora and help, meant for the sanitizer build.

Each program runs on a private Xvfb of its own (no window manager) with
accessibility on, in one private D-Bus session. Steps are drawn at random,
from one seed, among actions whose effect on the cells is known, and go in as
a person or a screen reader gives them: pointer moves and clicks on the faces,
blank buttons and bare window surface, typed text, Ctrl+V pastes of any
script (also while the clipboard changes owners), keys, AT-SPI presses and
text edits, the settings window's commands, the task book (also with text
that does not convert, whose message box is closed again) and the
confirmation dialog. A model of the cell store follows every step.

After each step both the X input and the accessibility calls are waited
through (a _NET_WM_PING round trip, then an AT-SPI read), and then the
program must be alive, the editor must hold the model's text and the number
box the model's cell (help: its box must hold the legend again). Every
--audit steps all six cells are read by stepping through them with
"быстрое чтение" alone on.

Playback stays out of the model: the sliders are never moved, so Start and
Stop (which are driven) never step.

At the end both programs are closed as a user closes them, so that the leak
checker runs. It prints events per program, crashes, sanitizer reports and
resident memory after the warm-up against the end, both read with the
program at rest (no modal window, zelmora's cells and editor emptied through
its own buttons), and exits non-zero on a
crash, a sanitizer report, a model mismatch or a growth beyond --max-growth.

    soak.py --zelmora PATH --help-program PATH [--duration S | --events N]
            [--seed N] [--program zelmora|help|both]
"""

import argparse
import collections
import ctypes
import ctypes.util
import glob
import os
import random
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left behind in tests/e2e
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import atspi  # noqa: E402
import harness  # noqa: E402
import test_main_window  # noqa: E402

MAIN_TITLE = "Zelmora"
SETTINGS_TITLE = "настрой-й-й-ики"
BOOK_TITLE = "Задачник"
DIALOG_TITLE = "Подтверждение"
HELP_TITLE = "К Задачнику."

# Main window, client rectangles (left, top, width, height): the faces but
# "Выход", which would end the run.
FACE = {name: rect for name, rect in test_main_window.FACE.items() if name != "Выход"}
GROUP = (384, 3)
BLANK = {
    "Задачник": (GROUP[0] + 14, GROUP[1] + 16, 64, 25),
    "Стереть всё": (GROUP[0] + 14, GROUP[1] + 43, 64, 25),
    "Пуск": (GROUP[0] + 14, GROUP[1] + 70, 30, 25),
    "Стоп": (GROUP[0] + 48, GROUP[1] + 70, 30, 25),
    "Без действия": (GROUP[0] + 14, GROUP[1] + 96, 64, 25),
}
NUMBER_BOX = (452, 151, 25, 19)
# Where the editor is clicked: its left part, which the settings window never covers.
EDITOR_AREA = (14, 14, 240, 118)
# Bare surface of the main window: the left margin, the strip under the
# editor, the gaps between the faces, the bottom margin.
MAIN_BARE = [(1, 10, 5, 190), (20, 139, 230, 3), (90, 146, 1, 58), (174, 146, 1, 58), (10, 208, 240, 3)]
# Settings window: "Да!!!" and the "Выход" face.
SETTINGS_YES = (8, 140, 81, 30)
SETTINGS_EXIT = (96, 140, 81, 30)
SETTINGS_BARE = [(200, 145, 90, 20)]
# Task book and dialog.
BOOK_BOX = (8, 17, 121, 21)
BOOK_RUN = (152, 16, 38, 30)
BOOK_EXIT = (8, 72, 81, 30)
BOOK_BARE = [(140, 60, 55, 40), (2, 2, 120, 10)]
DIALOG_OK = (8, 112, 81, 30)
DIALOG_CANCEL = (96, 112, 81, 30)
DIALOG_BARE = [(190, 112, 50, 30), (2, 2, 40, 40)]
# help's box.
HELP_BOX = (8, 8, 401, 89)
HELP_BARE = [(1, 1, 430, 5), (412, 10, 25, 90), (8, 100, 400, 9)]

NAV_KEYS = ["Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next", "Escape", "shift+Left",
            "shift+Right", "shift+Up", "ctrl+Left", "ctrl+Right", "shift+End", "shift+Home"]
TYPED = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;-+=()!?"
VALID_NUMBERS = ["10", "20", "30", "40", "15", "44", "351", "352", "21", "0", "7", "12345", " 10", "+20", "1e1"]
NUMBER_VALUE = {"1e1": 10.0}
BAD_NUMBERS = ["a", "ж", "x1", "-", "e", "?", "10,5", "1 0", "--1"]

POLL = 0.01
# Events of a program started again after a finding before its memory is first taken.
RESTART_WARM_UP = 200


# ---------------------------------------------------------------------------
# Random texts of any script.

WORDS = [
    "привет", "Съешь же ещё этих мягких французских булок", "hello", "Zelmora", "中文字符", "日本語のテキスト",
    "한국어", "مرحبا بالعالم", "שלום עולם", "Ελληνικά", "ქართული", "हिन्दी", "ไทย", "😀", "👩‍👩‍👧‍👦",
    "🇷🇺", "e\u0301", "a\u0308\u0304", "\u00a0", "\u202f", "\u200b", "\u200d", "Ω", "𝔘𝔫𝔦𝔠𝔬𝔡𝔢", "🎉🎊",
    "tab\there", "x", "1234567890", "«ёлочки»", "—", "€", "ÿ", "\u061c", "\u202e", "\u2066",
]


def random_text(rng, long_ok=True):
    kind = rng.random()
    if long_ok and kind < 0.03:
        # Large: 20 KB to 400 KB, lines of mixed scripts.
        line = " ".join(rng.choice(WORDS) for _ in range(8))
        return "\n".join(line for _ in range(rng.randint(200, 4000)))
    parts = [rng.choice(WORDS) for _ in range(rng.randint(1, 6))]
    sep = rng.choice([" ", "\n", "", "  "])
    return sep.join(parts)


def bmp_prefix(text, k):
    """Whether the first k characters count the same in UTF-16 as here."""
    return all(ord(c) < 0x10000 for c in text[:k])


# ---------------------------------------------------------------------------
# X: the _NET_WM_PING round trip that tells when a program has read all the
# input sent before it, and the window under the pointer.

class X:
    def __init__(self, name):
        lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        self.lib = lib
        self.dpy = lib.XOpenDisplay(name.encode())
        if not self.dpy:
            raise harness.E2EError(f"cannot open display {name}")
        self.root = lib.XDefaultRootWindow(self.dpy)
        self.protocols = lib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping_atom = lib.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        structure_notify, substructure_notify = 1 << 17, 1 << 19
        lib.XSelectInput(self.dpy, self.root, structure_notify | substructure_notify)
        # Xvfb repeats a key held past its repeat delay (660 ms). On a loaded
        # machine xdotool can be kept that long between a press and its
        # release, and one Enter arrives as two.
        lib.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        lib.XAutoRepeatOff(self.dpy)
        lib.XFlush(self.dpy)
        self.serial = 1000

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        pass

    Event._fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    def close(self):
        if self.dpy:
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None

    # input through XTEST on this connection: a round trip less than xdotool,
    # which also sleeps 100 ms after each command ----------------------------

    def _xtest(self):
        if getattr(self, "xtst", None):
            return self.xtst
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        lib = self.lib
        lib.XStringToKeysym.restype = ctypes.c_ulong
        lib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        lib.XKeysymToKeycode.restype = ctypes.c_ubyte
        lib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        lib.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        lib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 \
            + [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(ctypes.c_uint)]
        self.xtst = xtst
        return xtst

    def move(self, x, y):
        self._xtest().XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.lib.XFlush(self.dpy)

    def under_pointer(self):
        """The top-level window under the pointer (no window manager: the
        root's child)."""
        self._xtest()
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        i = [ctypes.c_int() for _ in range(4)]
        mask = ctypes.c_uint()
        self.lib.XQueryPointer(self.dpy, self.root, ctypes.byref(root), ctypes.byref(child),
                               *[ctypes.byref(v) for v in i], ctypes.byref(mask))
        return child.value

    def button(self, button, down):
        self._xtest().XTestFakeButtonEvent(self.dpy, button, 1 if down else 0, 0)
        self.lib.XFlush(self.dpy)

    def click(self, button=1):
        self.button(button, True)
        self.button(button, False)

    def _keycode(self, keysym):
        """(keycode, shifted) that gives keysym in the first group."""
        code = self.lib.XKeysymToKeycode(self.dpy, keysym)
        if not code:
            raise harness.E2EError(f"no key gives keysym {keysym:#x}")
        return code, self.lib.XkbKeycodeToKeysym(self.dpy, code, 0, 0) != keysym

    MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}

    def key(self, *combos):
        """Keys as xdotool names them: "ctrl+shift+End", "x", "Return"."""
        xtst = self._xtest()
        for combo in combos:
            *mods, name = combo.split("+")
            keysym = self.lib.XStringToKeysym(name.encode())
            if not keysym:
                raise harness.E2EError(f"unknown key {name!r}")
            code, shifted = self._keycode(keysym)
            held = [self._keycode(self.lib.XStringToKeysym(self.MODIFIERS[m].encode()))[0] for m in mods]
            if shifted and "shift" not in mods:
                held.append(self._keycode(self.lib.XStringToKeysym(b"Shift_L"))[0])
            for m in held:
                xtst.XTestFakeKeyEvent(self.dpy, m, 1, 0)
            xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
            for m in reversed(held):
                xtst.XTestFakeKeyEvent(self.dpy, m, 0, 0)
        self.lib.XFlush(self.dpy)

    def type(self, text):
        """Printable ASCII, key by key (its keysyms are its code points)."""
        xtst = self._xtest()
        shift = self._keycode(self.lib.XStringToKeysym(b"Shift_L"))[0]
        for c in text:
            code, shifted = self._keycode(ord(c))
            if shifted:
                xtst.XTestFakeKeyEvent(self.dpy, shift, 1, 0)
            xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
            if shifted:
                xtst.XTestFakeKeyEvent(self.dpy, shift, 0, 0)
        self.lib.XFlush(self.dpy)

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.lib.XGetInputFocus(self.dpy, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def ping(self, window, alive, deadline=harness.DEADLINE):
        """Returns once the program owning `window` has handled every X event
        sent to it before; the toolkit answers the ping in order with them."""
        self.serial += 1
        ev = X.Event()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.protocols
        ev.xclient.format = 32
        ev.xclient.l[0] = self.ping_atom
        ev.xclient.l[1] = self.serial
        ev.xclient.l[2] = window
        self.lib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        self.lib.XFlush(self.dpy)
        end = time.monotonic() + deadline
        fd = self.lib.XConnectionNumber(self.dpy)
        got = X.Event()
        while True:
            while self.lib.XPending(self.dpy):
                self.lib.XNextEvent(self.dpy, ctypes.byref(got))
                c = got.xclient
                if c.type == 33 and c.message_type == self.protocols and c.l[0] == self.ping_atom \
                        and c.l[1] == self.serial:
                    return
            alive()
            left = end - time.monotonic()
            if left <= 0:
                raise harness.E2EError("the program did not answer a ping: it handles no input")
            select.select([fd], [], [], min(left, 0.5))


# ---------------------------------------------------------------------------

def serve_clipboard_slowly(display_name, text, delay):
    """A clipboard owner that answers every request `delay` seconds late, and
    ends when it loses the clipboard: the slow owner of a paste race (xclip
    answers at once). Runs as its own process (soak.py --slow-owner)."""
    lib = ctypes.CDLL(ctypes.util.find_library("X11"))
    vp, ul = ctypes.c_void_p, ctypes.c_ulong
    lib.XOpenDisplay.restype = vp
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ul
    lib.XDefaultRootWindow.argtypes = [vp]
    lib.XCreateSimpleWindow.restype = ul
    lib.XCreateSimpleWindow.argtypes = [vp, ul, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ul, ul]
    lib.XInternAtom.restype = ul
    lib.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    lib.XSetSelectionOwner.argtypes = [vp, ul, ul, ul]
    lib.XGetSelectionOwner.restype = ul
    lib.XGetSelectionOwner.argtypes = [vp, ul]
    lib.XNextEvent.argtypes = [vp, vp]
    lib.XChangeProperty.argtypes = [vp, ul, ul, ul, ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [vp, ul, ctypes.c_int, ctypes.c_long, vp]
    lib.XFlush.argtypes = [vp]

    class Request(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ul), ("send_event", ctypes.c_int), ("display", vp),
                    ("owner", ul), ("requestor", ul), ("selection", ul), ("target", ul), ("property", ul),
                    ("time", ul)]

    class Notify(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ul), ("send_event", ctypes.c_int), ("display", vp),
                    ("requestor", ul), ("selection", ul), ("target", ul), ("property", ul), ("time", ul)]

    class Event(ctypes.Union):
        _fields_ = [("type", ctypes.c_int), ("request", Request), ("notify", Notify), ("pad", ctypes.c_long * 24)]

    dpy = lib.XOpenDisplay(display_name.encode())
    if not dpy:
        sys.exit(1)
    win = lib.XCreateSimpleWindow(dpy, lib.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
    atom = lambda name: lib.XInternAtom(dpy, name, 0)  # noqa: E731
    clipboard, targets, utf8, xa_atom = atom(b"CLIPBOARD"), atom(b"TARGETS"), atom(b"UTF8_STRING"), 4
    data = text.encode()
    lib.XSetSelectionOwner(dpy, clipboard, win, 0)
    if lib.XGetSelectionOwner(dpy, clipboard) != win:
        sys.exit(1)
    lib.XFlush(dpy)
    print("owner", flush=True)
    ev = Event()
    while True:
        lib.XNextEvent(dpy, ctypes.byref(ev))
        if ev.type == 29:  # SelectionClear
            return
        if ev.type != 30:  # SelectionRequest
            continue
        r = ev.request
        time.sleep(delay)
        prop = r.property or r.target
        if r.target == targets:
            atoms = (ctypes.c_ulong * 2)(targets, utf8)
            lib.XChangeProperty(dpy, r.requestor, prop, xa_atom, 32, 0, atoms, 2)
        elif r.target in (utf8, 31, atom(b"TEXT"), atom(b"text/plain;charset=utf-8")):  # 31: STRING
            lib.XChangeProperty(dpy, r.requestor, prop, r.target, 8, 0, data, len(data))
        else:
            prop = 0
        answer = Event()
        answer.notify.type = 31  # SelectionNotify
        answer.notify.requestor, answer.notify.selection = r.requestor, r.selection
        answer.notify.target, answer.notify.property, answer.notify.time = r.target, prop, r.time
        lib.XSendEvent(dpy, r.requestor, 0, 0, ctypes.byref(answer))
        lib.XFlush(dpy)


class Memory(collections.namedtuple("Memory", "resident anon")):
    def __str__(self):
        return f"RSS {self.resident} KiB (anonymous {self.anon})"


class Mismatch(harness.E2EError):
    pass


class Driver:
    """What both programs share: the display, the process, the clipboard races,
    the checks' bookkeeping."""

    # Whether a paste race may kill the clipboard's owner mid-transfer.
    owner_kill = True

    def __init__(self, name, program, app_name, title, rng, env_extra):
        self.name = name
        self.rng = rng
        self.display = harness.Display(width=1280, height=1024)
        self.display.env.update(env_extra)
        self.proc, self.app = atspi.start(self.display, program, app_name)
        self.window = self.display.find_window(title)
        self.x = X(self.display.name)
        self.events = 0
        self.last = "start"
        self.rss_start = None
        self.restarted = False
        self.owners = []
        self.origins = {}
        # The last steps, for a finding's report.
        self.history = collections.deque(maxlen=12)

    # Seconds spent per action (and in the checks), across all drivers.
    timings = {}

    def timed(self, what, start):
        now = time.monotonic()
        key = f"{self.name} {what}"
        n, total = Driver.timings.get(key, (0, 0.0))
        Driver.timings[key] = (n + 1, total + now - start)
        return now

    def close_display(self):
        for p in self.owners:
            harness._stop(p)
        self.x.close()
        self.display.close()

    def alive(self):
        if self.proc.poll() is not None:
            raise harness.E2EError(f"{self.name} ended with {self.proc.returncode} after {self.last}")

    def rest(self):
        """Brings the program to the state every reading of memory is taken
        in; nothing to do by default."""

    def rss_at_rest(self):
        self.rest()
        return self.rss()

    def rss(self):
        """(resident, resident anonymous) KiB. The anonymous part is the
        program's own memory; the rest are pages of its libraries and fonts,
        mapped in as they are first used."""
        got = {}
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                key = line.split(":")[0]
                if key in ("VmRSS", "RssAnon"):
                    got[key] = int(line.split()[1])
        return Memory(got.get("VmRSS", 0), got.get("RssAnon", 0))

    def sync(self, acc):
        """Everything sent so far has been handled: the X input (ping), the
        accessibility calls and the presses they queued (a read)."""
        self.alive()
        self.x.ping(int(self.window.id, 0), self.alive)
        atspi.text(acc)
        self.alive()

    # pointer -------------------------------------------------------------

    def point_in(self, rect):
        left, top, width, height = rect
        return left + self.rng.randrange(max(1, width)), top + self.rng.randrange(max(1, height))

    def over(self, window, x, y):
        """Moves the pointer onto client point x, y of window; True when the
        window (and not another in front of it) is under it."""
        ox, oy = self.origin(window)
        sx, sy = ox + x, oy + y
        self.x.move(sx, sy)
        return self.x.under_pointer() == int(window.id, 0)

    def click(self, window, rect, button=1):
        x, y = self.point_in(rect)
        if not self.over(window, x, y):
            return False
        self.x.click(int(button))
        return True

    def press_face(self, window, rect):
        """A face as a person presses it: onto the base (the twin comes up)
        and click."""
        left, top, width, height = rect
        return self.click(window, (left + 3, top + 3, width - 6, height - 6))

    def focus(self, window, rect):
        """Clicks into a box and waits for its window to take the keyboard."""
        if not self.click(window, rect):
            return False
        self.wait_focus(window)
        return True

    def wait_focus(self, window):
        wid = int(window.id, 0)
        try:
            harness.wait_until(lambda: self.x.focus() == wid, "the keyboard")
        except harness.E2EError:
            raise harness.E2EError(f"after {self.last}: the keyboard went to {self.x.focus():#x}, "
                                   f"not to the clicked window {wid:#x}") from None

    def origin(self, window):
        """The client area's top left on the screen; windows stay where they
        are put, with no window manager to move them."""
        if window.id not in self.origins:
            self.origins[window.id] = window.geometry()[:2]
        return self.origins[window.id]

    # clipboard -----------------------------------------------------------

    def own(self, text, wait=True):
        """A new clipboard owner holding text; the old one goes on its own
        (replaced, it stops serving)."""
        p = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.display.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        p.stdin.write(text.encode())
        p.stdin.close()
        self.owners.append(p)
        if wait:
            seen = [None]

            def taken():
                seen[0] = self.display.clipboard()
                return seen[0] == text
            try:
                harness.wait_until(taken, "the clipboard to take the text")
            except harness.E2EError:
                raise harness.E2EError(f"the clipboard holds {short(seen[0])}, not {short(text)}") from None
        self.reap()
        return p

    def slow_owner(self, text, delay):
        p = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--slow-owner", str(delay)],
                             env=self.display.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        p.stdin.write(text.encode())
        p.stdin.close()
        if p.stdout.readline() != b"owner\n":
            raise harness.E2EError("the slow clipboard owner did not take the clipboard")
        self.owners.append(p)
        return p

    def reap(self):
        keep = []
        for p in self.owners:
            if p.poll() is None:
                keep.append(p)
        # A replaced xclip ends by itself; at most the newest few stay.
        for p in keep[:-3]:
            harness._stop(p)
        self.owners = [p for p in keep[-3:]]

    def paste_race(self):
        """Ctrl+V while the clipboard changes hands: the owner is replaced
        or killed right after the key. Returns the texts the paste may have
        taken (any one of them, or none)."""
        ends = ["replace", "kill"] if self.owner_kill else ["replace"]
        mode = self.rng.choice(ends + ["replace-twice", "slow"])
        if mode == "slow":
            # Short: the slow owner hands its text over in one piece.
            a = random_text(self.rng, long_ok=False)
            delay = self.rng.choice([0.05, 0.2, 0.5, 1.0])
            old = self.slow_owner(a, delay)
            mode = self.rng.choice(ends)
            self.race = f"owner answering {delay:g} s late, then {mode}"
        else:
            self.race = mode
            a = random_text(self.rng)
            old = self.own(a)
        # Named before the paste: a crash is found after it.
        self.last = f"paste_race ({self.race})"
        self.x.key("ctrl+v")
        took, racers = [a], [old]
        if mode == "kill":
            harness._stop(old)
        else:
            for _ in range(1 if mode == "replace" else 2):
                t = random_text(self.rng, long_ok=False)
                racers.append(self.own(t, wait=False))
                took.append(t)
            # The race is over when one owner is left (a replaced xclip ends):
            # one still starting up would otherwise take the clipboard from
            # the next owner.
            harness.wait_until(lambda: sum(p.poll() is None for p in racers) <= 1,
                               "one clipboard owner left")
        return took


# ---------------------------------------------------------------------------

class Store:
    """The cell store and what the windows around it hold, as the program
    should have them."""

    def __init__(self):
        self.cells = [""] * 7
        self.cur = 1
        self.auto_accept = 0
        self.auto_view = 1
        self.fast_copy = 0
        self.editor = ""
        self.mode_choice = "отменить всё"
        self.clear_choice = "все яйчейки"
        self.mark = None
        self.modal = None  # None, "book", "dialog", "error"
        self.settings_shown = False
        self.book_text = ""
        self.action_number = 0.0
        self.pending = None

    def edited(self, text):
        """The user changed the editor's text to text in one change."""
        if self.fast_copy == 1 and text != "":
            self.cells[self.cur] = text
            self.cur = self.cur % 6 + 1
            self.editor = ""
        else:
            self.editor = text

    def typed(self, chars):
        for c in chars:
            self.edited(self.editor + c)

    def accept(self):
        self.cells[self.cur] = self.editor
        self.editor = ""

    def view(self):
        self.editor = self.cells[self.cur]

    def step(self, by):
        if self.auto_accept == 1:
            self.accept()
        self.cur = (self.cur - 1 + by) % 6 + 1
        if self.auto_view == 1:
            self.view()

    def apply(self):
        c = self.mode_choice
        if c == "быстрое занесение":
            self.auto_accept = 1
        elif c == "быстрое чтение":
            self.auto_view = 1
        elif c == "быстрое закопирование":
            self.fast_copy, self.auto_accept = 1, 0
        else:
            self.auto_accept = self.auto_view = self.fast_copy = 0

    def clear(self):
        if self.clear_choice == "все яйчейки":
            for k in range(1, 7):
                self.cells[k] = ""
        elif self.clear_choice == "выбрать":
            if self.mark:
                self.cells[self.mark] = ""
        else:
            self.cells[self.cur] = ""

    def run_action(self):
        n = self.action_number
        if n == 21:
            self.modal = None
        elif n == 44:
            self.auto_accept = self.auto_view = self.fast_copy = 0
        elif n == 30:
            self.view()
        elif n == 10:
            self.step(1)
        elif n == 20:
            self.step(-1)
        elif n == 40:
            self.accept()
        elif n == 15:
            self.auto_view = 1
            self.fast_copy, self.auto_accept = 1, 0
        self.book_text = "0"
        self.action_number = 0.0


def number(text):
    try:
        return NUMBER_VALUE.get(text, float(text))
    except ValueError:
        return None


class Zelmora(Driver):
    def __init__(self, program, rng, env_extra, audit_every, blocked_edits):
        super().__init__("zelmora", program, "zelmora", MAIN_TITLE, rng, env_extra)
        self.m = Store()
        self.audit_every = audit_every
        self.blocked_edits = blocked_edits
        self.main = atspi.window(self.app, "frame", MAIN_TITLE)
        self.editor = atspi.find(self.main, "text", "Текст ячейки")
        self.number = atspi.find(self.main, "text", "Номер ячейки")
        self.buttons = {a.name: a for a in atspi.descendants(self.main) if atspi.role(a) == "push button"}
        self.settings_window = None
        self.settings = None
        self.book = self.dialog = None
        self.audits = 0
        self.check()

    # observing -------------------------------------------------------------

    def check(self, what=None):
        self.sync(self.number)
        want_editor, want_number = as_read(self.m.editor), str(self.m.cur)
        seen = [None, None]

        def matches():
            # The number box follows one tick of its timer later.
            seen[0], seen[1] = atspi.text(self.editor), atspi.text(self.number)
            return seen[0] == want_editor and seen[1] == want_number
        try:
            harness.wait_until(matches, "the model", deadline=harness.DEADLINE)
        except harness.E2EError:
            raise Mismatch(f"after {what or self.last}: the editor holds {short(seen[0])}, the model "
                           f"{short(want_editor)}; the number box {seen[1]!r}, the model {want_number!r}") from None
        self.check_windows()

    def check_windows(self):
        want = {("frame", MAIN_TITLE)}
        if self.m.settings_shown:
            want.add(("frame", SETTINGS_TITLE))
        if self.m.modal == "book":
            want.add(("dialog", BOOK_TITLE))
        if self.m.modal == "dialog":
            want.add(("dialog", DIALOG_TITLE))
        last = [None]

        def probe():
            last[0] = {w for w in atspi.windows(self.app) if w[1] != "zelmora" and w[1] != "Form4"}
            return last[0] == want
        try:
            harness.wait_until(probe, "the windows")
        except harness.E2EError:
            raise Mismatch(f"after {self.last}: windows offered {sorted(last[0])}, the model {sorted(want)}") from None

    # opening and closing the other windows -----------------------------------

    def find_settings(self):
        self.settings = atspi.window(self.app, "frame", SETTINGS_TITLE)
        self.settings_window = self.display.find_window(SETTINGS_TITLE)
        # Put next to the main window at every opening.
        self.origins.pop(self.settings_window.id, None)
        self.settings_controls = {}

    def in_settings(self, kind, name):
        # Found once per opening: a walk of the window costs a round trip a node.
        key = (kind, name)
        if key not in self.settings_controls:
            self.settings_controls[key] = atspi.find(self.settings, kind, name)
        return self.settings_controls[key]

    def settings_page(self, tab):
        atspi.press(self.in_settings("page tab", tab))
        harness.wait_until(lambda: tab in atspi.names(self.settings, "panel"), f"the page {tab}")

    # the actions -------------------------------------------------------------

    def actions(self):
        m = self.m
        if m.modal == "book":
            return [(self.book_number, 8), (self.book_bad_number, 2), (self.book_run, 5), (self.book_exit, 2),
                    (self.book_noise, 3), (self.blocked_main, 3)]
        if m.modal == "dialog":
            return [(self.dialog_answer, 6), (self.dialog_noise, 2), (self.blocked_main, 2)]
        acts = [(self.type_text, 8), (self.paste, 8), (self.paste_race, 3), (self.keys, 5), (self.tab_away, 1),
                (self.face_click, 12), (self.face_press, 8), (self.a11y_edit, 8), (self.number_box, 2),
                (self.main_noise, 6), (self.blank, 4), (self.nothing_button, 1)]
        if m.settings_shown:
            acts += [(self.settings_mode, 5), (self.settings_clear, 4), (self.settings_play, 2),
                     (self.settings_help_box, 2), (self.settings_exit, 1), (self.settings_noise, 2)]
        else:
            acts += [(self.open_settings, 3)]
        return acts

    def step(self):
        acts = self.actions()
        action = self.rng.choices([a for a, _ in acts], weights=[w for _, w in acts])[0]
        self.last = action.__name__
        t = time.monotonic()
        detail = action()
        if detail:
            self.last = f"{action.__name__} ({detail})"
        self.events += 1
        m = self.m
        self.history.append(f"{self.last}; model: cell {m.cur}, modes {m.auto_accept}{m.auto_view}{m.fast_copy}, "
                            f"modal {m.modal}, settings {'shown' if m.settings_shown else 'hidden'}")
        t = self.timed(action.__name__, t)
        self.check()
        t = self.timed("check", t)
        if self.audit_every and self.events % self.audit_every == 0:
            self.audit()
            self.timed("audit", t)

    def type_text(self):
        if not self.focus(self.window, EDITOR_AREA):
            return "not reached"
        self.x.key("ctrl+End")
        text = "".join(self.rng.choice(TYPED) for _ in range(self.rng.randint(1, 8)))
        self.x.type(text)
        self.m.typed(text)
        return repr(text)

    def paste(self):
        text = random_text(self.rng)
        self.own(text)
        if not self.focus(self.window, EDITOR_AREA):
            return "not reached"
        self.x.key("ctrl+End", "ctrl+v")
        self.m.edited(self.m.editor + text)
        return short(text)

    def paste_race(self):
        if self.m.fast_copy == 1:
            return self.paste()
        if not self.focus(self.window, EDITOR_AREA):
            return "not reached"
        self.x.key("ctrl+End")
        before = self.m.editor
        took = Driver.paste_race(self)
        detail = self.race
        self.sync(self.number)
        seen = atspi.text(self.editor)
        outcomes = [before] + [before + t for t in took]
        read = [as_read(o) for o in outcomes]
        if seen not in read:
            raise Mismatch(f"a paste while the clipboard changed hands left {short(seen)} in the editor, "
                           f"not one of {[short(o) for o in outcomes]}")
        self.m.editor = outcomes[read.index(seen)]
        return f"{detail}, took {read.index(seen)} of {len(outcomes) - 1}"

    def keys(self):
        if not self.focus(self.window, EDITOR_AREA):
            return "not reached"
        nav = [self.rng.choice(NAV_KEYS) for _ in range(self.rng.randint(0, 4))]
        typed = [self.rng.choice(["Return", "space"]) for _ in range(self.rng.randint(0, 3))]
        self.x.key("ctrl+End", *nav, "ctrl+End", *typed)
        self.m.typed("".join("\n" if k == "Return" else " " for k in typed))
        return " ".join(nav + typed)

    def tab_away(self):
        if not self.focus(self.window, EDITOR_AREA):
            return "not reached"
        self.x.key(*["Tab"] * self.rng.randint(1, 3))

    def face_click(self):
        name = self.rng.choice(list(FACE))
        if not self.press_face(self.window, FACE[name]):
            return f"{name} not reached"
        self.face(name)
        return name

    def face_press(self):
        name = self.rng.choice(list(FACE))
        atspi.press(self.buttons[name])
        self.face(name)
        return name

    def face(self, name):
        m = self.m
        if name == "Следующий":
            m.step(1)
        elif name == "Предыдущий":
            m.step(-1)
        elif name == "просмотр":
            m.view()
        elif name == "Принять":
            m.accept()
        elif name == "Опции":
            m.settings_shown = True
            self.sync(self.number)
            self.find_settings()

    def a11y_edit(self):
        e = self.editor.queryEditableText()
        kind = self.rng.choice(["insert", "replace", "delete"])
        m = self.m
        if kind == "insert":
            text = random_text(self.rng)
            e.insertText(0, text, len(text.encode("utf-16-le")) // 2)
            m.edited(text + m.editor)
        elif kind == "replace":
            text = random_text(self.rng)
            while text == m.editor:
                text = random_text(self.rng)
            e.setTextContents(text)
            m.edited(text)
        else:
            k = self.rng.randint(1, 5)
            if len(m.editor) < k or not bmp_prefix(m.editor, k + 1):
                return "nothing to delete"
            e.deleteText(0, k)
            m.edited(m.editor[k:])
        return kind

    def number_box(self):
        if not self.focus(self.window, NUMBER_BOX):
            return "not reached"
        self.x.key("End", *self.rng.choice(["1", "9", "BackSpace", "x"]))

    def main_noise(self):
        x, y = self.point_in(self.rng.choice(MAIN_BARE))
        if self.over(self.window, x, y) and self.rng.random() < 0.5:
            self.x.click(int(self.rng.choice(["1", "1", "3"])))

    def nothing_button(self):
        if self.rng.random() < 0.5:
            atspi.press(self.buttons["Без действия"])
        else:
            self.click(self.window, BLANK["Без действия"])

    def blank(self):
        name = self.rng.choice(["Задачник", "Стереть всё", "Пуск", "Стоп"])
        known = set(harness.program_windows(self.display, "zelmora"))
        if self.rng.random() < 0.5:
            atspi.press(self.buttons[name])
        elif not self.click(self.window, BLANK[name]):
            return f"{name} not reached"
        if name == "Задачник":
            self.m.modal = "book"
            self.book = atspi.window(self.app, "dialog", BOOK_TITLE)
            self.book_window = self.modal_window(known, "the task book")
            self.book_box = atspi.find(self.book, "text", "Номер действия")
        else:
            self.m.modal = "dialog"
            self.m.pending = name
            self.dialog = atspi.window(self.app, "dialog", DIALOG_TITLE)
            self.dialog_window = self.modal_window(known, "the confirmation dialog")
        return name

    def modal_window(self, known, what):
        """The window a modal opener has just shown (found by what is new: the
        dialog's title is the program's)."""
        return harness.new_window(self.display, "zelmora", known, what)

    def blocked_main(self):
        """Input to the main window while a modal window is in front: nothing
        happens."""
        r = self.rng.random()
        if r < 0.4:
            name = self.rng.choice(list(FACE) + ["Задачник", "Стереть всё", "Пуск", "Стоп"])
            atspi.press(self.buttons[name])
            return f"press {name}"
        if r < 0.8 or not self.blocked_edits:
            x, y = self.point_in(self.rng.choice([FACE[n] for n in FACE] + [EDITOR_AREA]))
            if self.over(self.window, x, y):
                self.x.click(1)
            return "click"
        self.editor.queryEditableText().insertText(0, "blocked", 7)
        return "accessibility edit"

    # settings window ---------------------------------------------------------

    def open_settings(self):
        if self.rng.random() < 0.5:
            atspi.press(self.buttons["Опции"])
        elif not self.press_face(self.window, FACE["Опции"]):
            return "not reached"
        self.face("Опции")

    def settings_mode(self):
        self.settings_page("Режимы")
        choice = self.rng.choice(["быстрое занесение", "быстрое чтение", "быстрое закопирование", "отменить всё"])
        atspi.press(self.in_settings("radio button", choice))
        self.m.mode_choice = choice
        self.sync(self.number)
        self.yes()
        return choice

    def yes(self):
        if self.rng.random() < 0.5 or not self.click(self.settings_window, SETTINGS_YES):
            atspi.press(self.in_settings("push button", "Да!!!"))
        self.m.apply()

    def settings_clear(self):
        self.settings_page("Очистка")
        choice = self.rng.choice(["все яйчейки", "выбрать", "данную"])
        atspi.press(self.in_settings("radio button", choice))
        self.m.clear_choice = choice
        if choice == "выбрать" and self.rng.random() < 0.7:
            harness.wait_until(lambda: "Номер ячейки" in atspi.names(self.settings, "panel"), "the cell numbers")
            mark = self.rng.randint(1, 6)
            atspi.press(self.in_settings("radio button", str(mark)))
            self.m.mark = mark
        self.sync(self.number)
        atspi.press(self.in_settings("push button", "очистить"))
        self.m.clear()
        return f"{choice} {self.m.mark if choice == 'выбрать' else ''}"

    def settings_play(self):
        # The sliders stay equal: Start and Stop never step.
        self.settings_page("Play")
        name = self.rng.choice(["Start", "Stop"])
        atspi.press(self.in_settings("push button", name))
        return name

    def settings_help_box(self):
        self.settings_page("Управление")
        box = self.in_settings("text", "Справка")
        want = atspi.text(box)
        text = random_text(self.rng, long_ok=False)
        box.queryEditableText().insertText(0, text, len(text.encode("utf-16-le")) // 2)
        atspi.wait_text(box, want, "the help text back")

    def settings_exit(self):
        if self.rng.random() < 0.5 or not self.press_face(self.settings_window, SETTINGS_EXIT):
            atspi.press(self.in_settings("push button", "Выход"))
        self.m.settings_shown = False

    def settings_noise(self):
        x, y = self.point_in(self.rng.choice(SETTINGS_BARE))
        if self.over(self.settings_window, x, y) and self.rng.random() < 0.5:
            self.x.click(1)

    # task book ---------------------------------------------------------------

    def book_number(self):
        text = self.rng.choice(VALID_NUMBERS)
        how = self.rng.choice(["accessibility", "typed", "pasted"])
        if how == "typed" and not text.isdigit():
            # Each keystroke is a change, and "+" or "1e" alone does not convert.
            how = "pasted"
        if how == "accessibility":
            self.book_box.queryEditableText().setTextContents(text)
        else:
            if how == "pasted":
                self.own(text)
            if not self.focus(self.book_window, BOOK_BOX):
                return "not reached"
            self.x.key("ctrl+a")
            if how == "pasted":
                self.x.key("ctrl+v")
            else:
                self.x.type(text)
        self.m.book_text = text
        self.m.action_number = number(text)
        return repr(text)

    def book_bad_number(self):
        """Text that does not convert: the message box comes up, and goes with Enter."""
        if not self.focus(self.book_window, BOOK_BOX):
            return "not reached"
        text = self.rng.choice(BAD_NUMBERS)
        known = set(harness.program_windows(self.display, "zelmora"))
        self.x.key("ctrl+a")
        if len(text) == 1 and text.isascii():
            self.x.type(text)
        elif len(text) == 1:
            # Out of the first group's keys: xdotool switches the group.
            self.display.xdotool("type", "--", text)
        else:
            # In one change: a second key would go to the message box.
            self.own(text)
            self.x.key("ctrl+v")
        error = harness.new_window(self.display, "zelmora", known, "the message box of the failed conversion")
        self.wait_focus(error)
        self.x.key("Return")
        harness.wait_hidden(error, "Enter to close the message box")
        self.m.book_text = text
        return repr(text)

    def book_run(self):
        if self.rng.random() < 0.5 or not self.press_face(self.book_window, BOOK_RUN):
            atspi.press(atspi.find(self.book, "push button", "Выполнить"))
        if self.m.action_number == 60:
            raise harness.E2EError("the soak would end the program")
        n = self.m.action_number
        self.m.run_action()
        self.sync(self.number)
        if self.m.modal == "book":
            atspi.wait_text(self.book_box, "0", "the task book's box reset")
        return f"{n:g}"

    def book_exit(self):
        if self.rng.random() < 0.5 or not self.press_face(self.book_window, BOOK_EXIT):
            atspi.press(atspi.find(self.book, "push button", "Выход"))
        self.m.modal = None

    def book_noise(self):
        x, y = self.point_in(self.rng.choice(BOOK_BARE))
        if self.over(self.book_window, x, y) and self.rng.random() < 0.5:
            self.x.click(1)

    # dialog ------------------------------------------------------------------

    def dialog_answer(self):
        how = self.rng.choice(["press OK", "press Cancel", "click OK", "click Cancel", "Escape"])
        ok = how.endswith("OK")
        if how.startswith("press"):
            atspi.press(atspi.find(self.dialog, "push button", "OK" if ok else "Cancel"))
        elif how.startswith("click"):
            if not self.click(self.dialog_window, DIALOG_OK if ok else DIALOG_CANCEL):
                return "not reached"
        else:
            if not self.focus(self.dialog_window, DIALOG_BARE[0]):
                return "not reached"
            self.x.key("Escape")
        if ok and self.m.pending == "Стереть всё":
            for k in range(1, 7):
                self.m.cells[k] = ""
        self.m.modal = None
        return f"{how} ({self.m.pending})"

    def dialog_noise(self):
        x, y = self.point_in(self.rng.choice(DIALOG_BARE))
        if self.over(self.dialog_window, x, y) and self.rng.random() < 0.5:
            self.x.click(1)

    # the full check ----------------------------------------------------------

    def close_modal(self):
        if self.m.modal == "book":
            atspi.press(atspi.find(self.book, "push button", "Выход"))
        elif self.m.modal == "dialog":
            atspi.press(atspi.find(self.dialog, "push button", "Cancel"))
        self.m.modal = None
        self.check("closing the modal window")

    def audit(self):
        """Reads all six cells: "быстрое чтение" alone, then six steps forwards."""
        self.close_modal()
        if self.m.auto_accept == 1 or self.m.auto_view == 0:
            if not self.m.settings_shown:
                atspi.press(self.buttons["Опции"])
                self.face("Опции")
            self.settings_page("Режимы")
            for choice in (["отменить всё"] if self.m.auto_accept == 1 else []) + ["быстрое чтение"]:
                atspi.press(self.in_settings("radio button", choice))
                self.m.mode_choice = choice
                self.sync(self.number)
                atspi.press(self.in_settings("push button", "Да!!!"))
                self.m.apply()
                self.check(f"audit: {choice}")
        for _ in range(6):
            atspi.press(self.buttons["Следующий"])
            self.m.step(1)
            self.check(f"audit: reading cell {self.m.cur}")
        self.audits += 1

    def rest(self):
        """Memory is read with the same data in the program each time: no
        modal window, every cell empty ("Стереть всё", OK) and the editor
        emptied by "просмотр" of an empty cell, a write of the program's own
        that also ends the editor's undo history (so the editor is given a
        letter first if it is empty). Growth between two such readings is
        then none of the texts the user stored."""
        self.close_modal()
        if self.m.editor == "":
            self.editor.queryEditableText().setTextContents("x")
            self.m.edited("x")
            self.check("at rest: a letter in the editor")
        atspi.press(self.buttons["Стереть всё"])
        self.m.modal, self.m.pending = "dialog", "Стереть всё"
        self.dialog = atspi.window(self.app, "dialog", DIALOG_TITLE)
        atspi.press(atspi.find(self.dialog, "push button", "OK"))
        for k in range(1, 7):
            self.m.cells[k] = ""
        self.m.modal = None
        self.check("at rest: every cell cleared")
        atspi.press(self.buttons["просмотр"])
        self.m.view()
        self.check("at rest: the editor empty")

    def finish(self):
        """Closes the program as a user does; returns its exit code. Also
        after a run stopped halfway through a step: what is open is closed."""
        def modal():
            return [w for w in atspi.children(self.app) if atspi.role(w) in ("dialog", "alert")]

        def close_one():
            try:
                return close_shown()
            except Exception:  # noqa: BLE001 - a window that went while it was read
                return False

        def close_shown():
            shown = modal()
            if not shown:
                return True
            # The conversion error's box first: it is in front of the task book.
            w = sorted(shown, key=lambda w: w.name in (BOOK_TITLE, DIALOG_TITLE))[0]
            button = {BOOK_TITLE: "Выход", DIALOG_TITLE: "Cancel"}.get(w.name)
            buttons = [a for a in atspi.descendants(w) if atspi.role(a) == "push button"
                       and (button is None or a.name == button)]
            if buttons:
                atspi.press(buttons[0])
            return False
        harness.wait_until(close_one, f"no modal window; offered {atspi._safe(lambda: atspi.windows(self.app))}")
        try:
            atspi.press(self.buttons["Выход"])
        except Exception:  # noqa: BLE001
            # The program may end before its answer to the press has left;
            # its exit code tells.
            pass
        return self.display.wait_exit(self.proc)


class Help(Driver):
    def __init__(self, program, rng, env_extra):
        super().__init__("help", program, "help", HELP_TITLE, rng, env_extra)
        frame = atspi.window(self.app, "frame", HELP_TITLE)
        self.box = next(a for a in atspi.descendants(frame) if atspi.role(a) == "text")
        self.legend = harness.wait_until(lambda: (lambda t: t if t and t != "RichEdit1" else None)(atspi.text(self.box)),
                                         "the legend")
        self.audits = 0

    def check(self):
        self.sync(self.box)
        seen = [None]

        def matches():
            seen[0] = atspi.text(self.box)
            return seen[0] == self.legend
        try:
            harness.wait_until(matches, "the legend")
        except harness.E2EError:
            raise Mismatch(f"after {self.last}: help's box holds {short(seen[0])}, not the legend") from None

    def step(self):
        acts = [(self.type_text, 6), (self.paste, 6), (self.paste_race, 4), (self.select, 6), (self.copy, 2),
                (self.delete, 3), (self.a11y_edit, 6), (self.noise, 4)]
        action = self.rng.choices([a for a, _ in acts], weights=[w for _, w in acts])[0]
        self.last = action.__name__
        t = time.monotonic()
        detail = action()
        if detail:
            self.last = f"{action.__name__} ({detail})"
        self.events += 1
        self.history.append(self.last)
        t = self.timed(action.__name__, t)
        self.check()
        self.timed("check", t)

    def into_box(self):
        return self.focus(self.window, HELP_BOX)

    def type_text(self):
        if not self.into_box():
            return "not reached"
        text = "".join(self.rng.choice(TYPED) for _ in range(self.rng.randint(1, 8)))
        self.x.type(text)
        return repr(text)

    def paste(self):
        text = random_text(self.rng)
        self.own(text)
        if not self.into_box():
            return "not reached"
        self.x.key(*self.rng.choice([[], ["ctrl+a"], ["shift+Right", "shift+Right"]]), "ctrl+v")
        return short(text)

    def paste_race(self):
        if not self.into_box():
            return "not reached"
        Driver.paste_race(self)
        return self.race

    def select(self):
        if not self.into_box():
            return "not reached"
        keys = [self.rng.choice(NAV_KEYS + ["ctrl+a", "shift+Down", "ctrl+shift+End"]) for _ in range(self.rng.randint(1, 5))]
        self.x.key(*keys)
        if self.rng.random() < 0.3:
            # A drag across the text.
            x0, y0 = self.point_in(HELP_BOX)
            x1, y1 = self.point_in(HELP_BOX)
            ox, oy = self.origin(self.window)
            sx, sy, ex, ey = ox + x0, oy + y0, ox + x1, oy + y1
            self.x.move(sx, sy)
            self.x.button(1, True)
            self.x.move(ex, ey)
            self.x.button(1, False)
        return " ".join(keys)

    def copy(self):
        if not self.into_box():
            return "not reached"
        self.x.key("ctrl+a", "ctrl+c")

    def delete(self):
        if not self.into_box():
            return "not reached"
        self.x.key(*self.rng.choice([["ctrl+a", "Delete"], ["BackSpace"], ["Delete"], ["ctrl+x"],
                                           ["ctrl+z"], ["ctrl+a", "BackSpace", "ctrl+z"]]))

    def a11y_edit(self):
        e = self.box.queryEditableText()
        kind = self.rng.choice(["insert", "replace", "delete", "select"])
        text = random_text(self.rng, long_ok=False)
        if kind == "insert":
            e.insertText(self.rng.randint(0, len(self.legend)), text, len(text.encode("utf-16-le")) // 2)
        elif kind == "replace":
            e.setTextContents(text)
        elif kind == "delete":
            a = self.rng.randint(0, len(self.legend))
            e.deleteText(a, a + self.rng.randint(0, 20))
        else:
            a = self.rng.randint(0, len(self.legend))
            self.box.queryText().setSelection(0, a, min(len(self.legend), a + 30))
        return kind

    def noise(self):
        x, y = self.point_in(self.rng.choice(HELP_BARE))
        if self.over(self.window, x, y) and self.rng.random() < 0.5:
            self.x.click(int(self.rng.choice(["1", "3"])))

    def finish(self):
        self.window.request_close()
        return self.display.wait_exit(self.proc)


def as_read(text):
    """The text as the accessible interface reads it: every character as the
    box holds it."""
    return text


def short(text):
    if text is None:
        return "nothing"
    return repr(text) if len(text) <= 60 else f"{text[:40]!r}…({len(text)} characters)"


# ---------------------------------------------------------------------------

def sanitizer_reports(folder):
    """Files the sanitizers wrote (one per report and process) and their first
    lines that say what happened."""
    found = []
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        if os.path.getsize(path) == 0:
            continue
        with open(path, errors="replace") as f:
            text = f.read()
        head = next((line for line in text.splitlines() if "ERROR" in line or "runtime error" in line),
                    text.splitlines()[0] if text else "")
        found.append((path, head.strip()))
    return found


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--zelmora", help="the zelmora program (sanitizer build)")
    ap.add_argument("--help-program", help="the help program (sanitizer build)")
    ap.add_argument("--program", choices=["zelmora", "help", "both"], default="both")
    ap.add_argument("--duration", type=float, help="seconds to run")
    ap.add_argument("--events", type=int, help="random events to run, all programs together")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--audit", type=int, default=40, help="steps between reads of all six cells")
    ap.add_argument("--timings", action="store_true",
                    help="print the time spent per action and in the checks")
    ap.add_argument("--warm-up", type=float, default=0.1,
                    help="share of the run before resident memory is first taken")
    ap.add_argument("--max-growth", type=float, default=5.0, help="percent of anonymous resident memory growth allowed")
    ap.add_argument("--blocked-edits", action=argparse.BooleanOptionalAction, default=True,
                    help="also edit the main window's editor through AT-SPI while a modal window is open "
                         "(refused, as the user's own input is)")
    ap.add_argument("--races", choices=["all", "no-kill"], default="all",
                    help="no-kill: no paste waits on a clipboard owner that is killed, for runs "
                         "that measure past that crash")
    ap.add_argument("--keep-going", action="store_true",
                    help="after a crash or mismatch, report it, start the program again and go on")
    ap.add_argument("--logs", help="folder in which each run puts a folder of the sanitizers' reports "
                                   "(default: the temporary folder)")
    a = ap.parse_args()
    if not a.duration and not a.events:
        a.duration = 60
    if a.program in ("zelmora", "both") and not a.zelmora:
        ap.error("--zelmora is needed")
    if a.program in ("help", "both") and not a.help_program:
        ap.error("--help-program is needed")
    if a.seed is None:
        a.seed = random.SystemRandom().randrange(1 << 30)
    return a


class Stopped(Exception):
    pass


def stop(signum, frame):
    raise Stopped(f"stopped by signal {signum}")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--slow-owner":
        serve_clipboard_slowly(os.environ["DISPLAY"], sys.stdin.read(), float(sys.argv[2]))
        return
    args = parse_args()
    atspi.private_session()
    # Ended from outside, it still closes its displays and reports.
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    rng = random.Random(args.seed)
    Driver.owner_kill = args.races == "all"
    if args.logs:
        os.makedirs(args.logs, exist_ok=True)
    # A folder of this run's own: reports of earlier runs are not counted.
    logs = tempfile.mkdtemp(prefix="soak-sanitizer-", dir=args.logs)
    supp = os.path.join(HERE, "..", "tests", "lsan.supp")
    # A small quarantine fills early in the warm-up, so that resident memory
    # then shows growth of the program's own, not the sanitizer's bookkeeping.
    env = {
        "ASAN_OPTIONS": f"log_path={logs}/asan:quarantine_size_mb=16:detect_leaks=1",
        "UBSAN_OPTIONS": f"print_stacktrace=1:log_path={logs}/ubsan",
        "LSAN_OPTIONS": f"suppressions={os.path.abspath(supp)}:print_suppressions=0",
    }
    print(f"soak: seed {args.seed}, programs {args.program}, "
          f"{f'{args.duration:g} s' if args.duration else f'{args.events} events'}, sanitizer logs in {logs}",
          flush=True)

    drivers = []
    retired = []  # instances ended by a finding, with --keep-going
    findings = []
    seen_reports = set()
    failure = None
    stopped = False
    where = None
    t0 = time.monotonic()
    try:
        def make(name):
            if name == "zelmora":
                return Zelmora(args.zelmora, rng, env, args.audit, args.blocked_edits)
            return Help(args.help_program, rng, env)
        for name in ("zelmora", "help"):
            if args.program in (name, "both"):
                drivers.append(make(name))
        t0 = time.monotonic()
        total = 0
        warm = False
        next_report = t0 + 60
        while True:
            elapsed = time.monotonic() - t0
            done = elapsed >= args.duration if args.duration else total >= args.events
            if done:
                break
            share = elapsed / args.duration if args.duration else total / args.events
            if not warm and share >= args.warm_up:
                for d in drivers:
                    d.rss_start = d.rss_at_rest()
                warm = True
            i = rng.randrange(len(drivers))
            d = drivers[i]
            where = f"event {total + 1} ({d.name}'s {d.events + 1}), seed {args.seed}"
            if d.rss_start is None and d.events == RESTART_WARM_UP and d.restarted:
                d.rss_start = d.rss_at_rest()
            try:
                d.step()
            except Stopped:
                raise
            except Exception as e:  # noqa: BLE001
                if not args.keep_going:
                    raise
                # A finding; the program starts again and the run goes on.
                findings.append(f"at {where}: {e}")
                print(f"soak: FINDING at {where}: {e}", flush=True)
                for line in d.history:
                    print(f"soak:   before: {line}", flush=True)
                for path, head in sanitizer_reports(logs):
                    if path not in seen_reports:
                        seen_reports.add(path)
                        print(f"soak:   {path}: {head}", flush=True)
                retired.append(d)
                d.rss_end = None
                d.close_display()
                drivers[i] = make(d.name)
                drivers[i].restarted = True
            total += 1
            if time.monotonic() > next_report:
                next_report += 60
                print(f"soak: {total} events in {time.monotonic() - t0:.0f} s; "
                      + ", ".join(f"{d.name} {d.events} events, {d.rss()}" for d in drivers), flush=True)
        for d in drivers:
            d.audit() if isinstance(d, Zelmora) else None
            if d.rss_start is None:
                d.rss_start = d.rss_at_rest()
            d.rss_end = d.rss_at_rest()
    except Stopped as e:
        # Not a failure of the programs: the figures so far are reported.
        print(f"soak: {e} at {where}")
        stopped = True
    except Exception as e:  # noqa: BLE001 - a failure of any kind is reported with the step
        failure = f"at {where}: {e}" if where else str(e)
        import traceback
        traceback.print_exc(file=sys.stdout)
    elapsed = time.monotonic() - t0

    codes = {}
    closing_failed = False
    for d in drivers:
        if not hasattr(d, "rss_end"):
            try:
                d.rss_end = d.rss()
            except OSError:
                d.rss_end = None
        if d.proc.poll() is None and (failure is None or closing_failed):
            try:
                codes[d.name] = d.finish()
            except Exception as e:  # noqa: BLE001
                failure = failure or f"closing {d.name}: {e}"
                closing_failed = True
                codes[d.name] = None
        else:
            codes[d.name] = d.proc.poll()
        d.close_display()
    time.sleep(0)
    reports = sanitizer_reports(logs)

    print()
    print(f"{'program':<10}{'events':>9}{'findings':>10}{'audits':>8}{'exit':>6}{'RSS warm KiB':>14}"
          f"{'RSS end KiB':>13}{'growth':>9}{'anon warm':>11}{'anon end':>10}{'growth':>9}")
    bad_growth = False
    total = 0

    def percent(g):
        return f"{g:+.1f} %" if g is not None else "-"
    for d in drivers:
        earlier = [r for r in retired if r.name == d.name]
        events = d.events + sum(r.events for r in earlier)
        total += events
        growth = anon_growth = None
        start, end = d.rss_start, d.rss_end
        if start and end:
            growth = 100.0 * (end.resident - start.resident) / start.resident
            anon_growth = 100.0 * (end.anon - start.anon) / start.anon
            # The goal holds the program's own memory: library and font pages
            # come in as first used, whatever the program keeps.
            bad_growth |= anon_growth > args.max_growth
        # Memory is that of the last start of the program.
        print(f"{d.name:<10}{events:>9}{len(earlier):>10}{getattr(d, 'audits', 0):>8}{str(codes.get(d.name)):>6}"
              f"{str(start and start.resident):>14}{str(end and end.resident):>13}{percent(growth):>9}"
              f"{str(start and start.anon):>11}{str(end and end.anon):>10}{percent(anon_growth):>9}")
    print(f"{total} events in {elapsed:.0f} s ({total / elapsed if elapsed else 0:.2f} a second), seed {args.seed}")
    print(f"sanitizer reports: {len(reports)}")
    for path, head in reports:
        print(f"  {path}: {head}")
    if args.timings:
        print("where the time went (count, seconds, mean):")
        for key, (n, secs) in sorted(Driver.timings.items(), key=lambda kv: -kv[1][1]):
            print(f"  {key:<34}{n:>7}{secs:>10.1f}{secs / n:>9.3f}")
    for f in findings:
        print(f"FINDING {f}")
    # None: still running after a failure of another kind, and stopped.
    crashed = [n for n, c in codes.items() if c not in (0, None)]
    if failure:
        print(f"FAILED: {failure}")
    if crashed:
        print(f"FAILED: {', '.join(crashed)} did not end cleanly (exit {', '.join(str(codes[n]) for n in crashed)})")
    if bad_growth:
        print(f"FAILED: anonymous resident memory grew by more than {args.max_growth:g} %")
    sys.exit(1 if failure or findings or crashed or reports or bad_growth or stopped else 0)


if __name__ == "__main__":
    main()

"""The Windows programs under Wine on a private Xvfb, driven as on Linux.

The Linux harness's Display and Window do the driving (xdotool, xclip, the
screen's pixels); here a display starts programs through scripts/wine-run in
the build's own Wine prefix, with the Russian locale (so "MS Sans Serif" is
Wine's Cyrillic font and the code page 1251), and a window's outer frame and
client area come from the Windows side (wininfo.exe), which knows them
exactly: Wine draws the frame itself, inside the X window.
"""

import json
import os
import re
import select
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import harness  # noqa: E402
from harness import E2EError, check, wait_until  # noqa: E402,F401

DEADLINE = max(harness.DEADLINE, 40)


def _env(name):
    value = os.environ.get(name)
    if not value:
        raise E2EError(f"{name} is not set: run through ctest")
    return value


def locale_dir():
    """A private locale folder with ru_RU.UTF-8, made once per build: the
    machine need not have the locale generated."""
    path = _env("E2E_WINE_LOCALES")
    if not os.path.isdir(os.path.join(path, "ru_RU.UTF-8")):
        os.makedirs(path, exist_ok=True)
        r = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(path, "ru_RU.UTF-8")],
                           capture_output=True)
        if not os.path.isdir(os.path.join(path, "ru_RU.UTF-8")):
            raise E2EError(f"localedef could not make ru_RU.UTF-8: {r.stderr.decode(errors='replace')}")
    return path


class WineWindow(harness.Window):
    """An X window of a Windows program, with its Windows geometry: the
    client area's place inside the X window (the outer frame) is read once,
    then follows the X window."""

    def __init__(self, display, wid, title, info):
        super().__init__(display, wid)
        self.title = title
        self.hwnd = info["hwnd"]
        ox, oy, ow, oh = info["outer"]
        cx, cy, cw, ch = info["client"]
        self._offset = (cx - ox, cy - oy)
        self._client = (cw, ch)
        self._outer_size = (ow, oh)

    def frame(self):
        x, y, _, _ = super().geometry()
        return (x, y, *self._outer_size)

    def geometry(self):
        x, y, _, _ = super().geometry()
        return (x + self._offset[0], y + self._offset[1], *self._client)

    def info(self):
        """The window as the Windows side has it now."""
        for w in self.display.wininfo("window", self.title):
            if w["hwnd"] == self.hwnd:
                return w
        raise E2EError(f"window {self.title!r} is gone")

    def children(self):
        return self.display.wininfo("children", self.title)

    def is_viewable(self):
        """Shown, as Windows has it, and mapped on X; a window wholly off the
        screen has no mapped X window under Wine, only the Windows side's
        word."""
        try:
            info = self.info()
        except E2EError:
            return False
        if not info["visible"]:
            return False
        return self.display.off_screen(info["outer"]) or super().is_viewable()


class WineDisplay(harness.Display):
    def __init__(self, **kw):
        super().__init__(**kw)
        self.prefix = _env("E2E_WINEPREFIX")
        self.wine_run = _env("E2E_WINE_RUN")
        self.wininfo_exe = _env("E2E_WININFO")
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LOCPATH": locale_dir(),
            "LC_ALL": "ru_RU.UTF-8",
            "LANG": "ru_RU.UTF-8",
        })
        self.input_env = self.env
        self._wininfo = None
        self._wininfo_out = b""

    def start(self, program, *args):
        if not os.path.isfile(program):
            raise E2EError(f"no program at {program!r}")
        p = subprocess.Popen([self.wine_run, os.path.abspath(program), *args], env=self.env, cwd=self._tmp.name,
                             stdin=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(p)
        return p

    def start_windows(self, path, *args):
        """Starts a program by its Windows path (an installed one, a link)."""
        p = subprocess.Popen([self.wine_run, path, *args], env=self.env, cwd=self._tmp.name,
                             stdin=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(p)
        return p

    def close(self):
        super().close()
        # The prefix's server and its desktop process go with the display
        # they drew on; the next display starts them afresh.
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=DEADLINE)

    def wininfo(self, *args):
        """wininfo's answer to one request, as a list of its JSON lines.
        One wininfo process answers them all: starting one per request
        takes Wine longer than some scenarios' steps last. An answer is read
        up to its end line, never to the end of the output: Wine's server and
        desktop process, when wininfo starts them, keep the pipe open."""
        if self._wininfo is None or self._wininfo.poll() is not None:
            self._wininfo = subprocess.Popen([self.wine_run, self.wininfo_exe, "serve"], env=self.env,
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=subprocess.DEVNULL, start_new_session=True)
            self._procs.append(self._wininfo)
            self._wininfo_out = b""
        # Each argument as the hex digits of its UTF-8: any text fits on the line.
        request = " ".join(a.encode().hex() or "-" for a in args) + "\n"
        self._wininfo.stdin.write(request.encode())
        self._wininfo.stdin.flush()
        end = time.monotonic() + DEADLINE
        while b"\n.\n" not in self._wininfo_out.replace(b"\r\n", b"\n"):
            left = end - time.monotonic()
            if left <= 0 or not select.select([self._wininfo.stdout], [], [], left)[0]:
                raise E2EError(f"wininfo did not answer {' '.join(args)}")
            chunk = os.read(self._wininfo.stdout.fileno(), 65536)
            if not chunk:
                raise E2EError(f"wininfo ended on {' '.join(args)}")
            self._wininfo_out += chunk
        text = self._wininfo_out.replace(b"\r\n", b"\n").decode()
        answer, _, rest = text.partition("\n.\n")
        self._wininfo_out = rest.encode()
        lines = [json.loads(line) for line in answer.splitlines() if line.startswith("{")]
        status = lines.pop()["status"]
        if status not in (0, 1):
            raise E2EError(f"wininfo {' '.join(args)} failed ({status})")
        return lines

    def find_window(self, title, deadline=DEADLINE):
        """The shown window titled `title`."""
        def shown():
            return next((w for w in self.wininfo("window", title) if w["visible"]), None)
        return self.window_of(wait_until(shown, f"a window titled {title!r}", deadline), deadline)

    def window_of(self, info, deadline=DEADLINE):
        """The X window of a window wininfo told of, found by its place:
        Wine's X title is in the locale's encoding, which xdotool does not
        read. Wine maps no X window for a window wholly off the screen, so
        that one is looked for among the unmapped ones too."""
        search = ["xdotool", "search", "--name", "."]
        if not self.off_screen(info["outer"]):
            search.insert(2, "--onlyvisible")

        def x_window():
            # The program may move the window just after showing it (the
            # settings window is shown, then placed beside the main window):
            # its place is read again on every try.
            now = next((w for w in self.wininfo("window", info["title"]) if w["hwnd"] == info["hwnd"]), None)
            if now is None:
                return None
            r = subprocess.run(search, env=self.env, capture_output=True)
            for wid in r.stdout.decode().split():
                w = harness.Window(self, wid)
                try:
                    if w.geometry() == tuple(now["outer"]):
                        return wid, now
                except E2EError:
                    continue
            return None
        wid, now = wait_until(x_window, f"the X window of {info['title']!r} at {info['outer']}", deadline)
        return WineWindow(self, wid, now["title"], now)

    def off_screen(self, rect):
        """Whether the rectangle (x, y, width, height) lies wholly off the
        screen."""
        x, y, w, h = rect
        return x >= self.size[0] or y >= self.size[1] or x + max(w, 1) <= 0 or y + max(h, 1) <= 0

    def window_titles(self):
        return [w["title"] for w in self.wininfo("list")]

    def set_clipboard(self, text):
        """Puts text on the clipboard from the Windows side, as another
        Windows program would, where clipboard() reads it. Put there by an X
        program, Wine takes it in a moment later and owns it for the Windows
        programs, and then at times misses that one of them took the
        clipboard after it: X goes on with the X program's text for good."""
        wait_until(lambda: self.wininfo("setclipboard", text), "the clipboard to take the text")

    def clipboard(self):
        """The clipboard's text as the Windows programs see it, or None while
        another program holds it open. Read on the Windows side: Wine's
        bridge to the X clipboard hands a rich-text box's copy on with a NUL
        and a stray character after the text (Wine's own WordPad's too), and
        right after a copy it at times fails the UTF-8 form, so that xclip
        falls back to Latin-1 and reads question marks for Cyrillic."""
        answer = self.wininfo("clipboard")
        return answer[0]["text"] if answer else None

    def type(self, text):
        """Types ASCII with keys; anything else is pasted: xdotool's rebound
        keys for letters outside the keymap reach Wine too late."""
        if text.isascii():
            super().type(text)
        else:
            self.paste(text)


_x_wait_focus = harness.wait_focus


def wait_focus(window, what, deadline=DEADLINE):
    """Wine gives the X input focus to nobody without a window manager (keys
    go to the window under the pointer), so the window holds the keyboard
    when Windows says it is the active one."""
    if not isinstance(window, WineWindow):
        return _x_wait_focus(window, what, deadline)
    wait_until(lambda: window.info()["active"], what, deadline)


def wait_focus_titled(display, title, what):
    """The window titled `title` once Windows says it is the active one."""
    def active():
        return next((w for w in display.wininfo("window", title) if w["visible"] and w["active"]), None)
    return display.window_of(wait_until(active, what, DEADLINE))


_x_new_window = harness.new_window


def new_window(display, wm_class, known, what):
    """The program's one new shown window, as on Linux, with its Windows
    geometry. Wine names a program's X windows' class after its file
    (zelmora.exe), and keys go to the window Windows has active, so the
    window is known on both sides."""
    if not isinstance(display, WineDisplay):
        return _x_new_window(display, wm_class, known, what)

    def probe():
        fresh = [w for w in harness.program_windows(display, re.escape(wm_class + ".exe")) if w not in known]
        if len(fresh) != 1:
            return None
        try:
            where = harness.Window(display, fresh[0]).geometry()
        except E2EError:
            return None
        # Shown windows, the untitled ones (the dialog) too.
        shown = display.wininfo("list") + [w for w in display.wininfo("window", "") if w["visible"]]
        info = next((w for w in shown if tuple(w["outer"]) == where), None)
        return info and WineWindow(display, fresh[0], info["title"], info)
    return wait_until(probe, what)


# The Linux scenarios, imported after this module, wait and find windows
# this way.
harness.wait_focus = wait_focus
harness.wait_focus_titled = wait_focus_titled
harness.new_window = new_window


def prepare_prefix():
    """Makes the prefix, once, before any display: a new one takes Wine a
    minute or more on a loaded machine."""
    env = dict(os.environ, WINEPREFIX=_env("E2E_WINEPREFIX"))
    env.pop("DISPLAY", None)
    subprocess.run([_env("E2E_WINE_RUN"), "--prepare"], env=env, check=True, timeout=900)


def run_scenarios(*scenarios):
    """As harness.run_scenarios, on Wine displays with no window manager."""
    prepare_prefix()
    harness.run_each((f"{s.__name__}[wine]", s, lambda w, h: WineDisplay(width=w, height=h)) for s in scenarios)

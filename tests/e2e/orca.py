"""Orca, the screen reader, listening to the programs under the harness: in
the test's private D-Bus session (atspi.private_session), on the test's Xvfb,
with user settings of its own. What it would say is read from its speech log
(the log Orca keeps for its own regression tests), one utterance a line, so
no sound device and no speech server is needed: the speech server is never
started, and Orca logs every utterance all the same.
"""

import os
import re
import shutil
import subprocess
import sys

import harness

# Orca refuses to start beside another Orca of the same user, and would be
# told to kill it to get going. A test's Orca lives in a session of its own,
# so it is started past that check, and is the test's alone to end. Its
# speech log is written as it speaks.
_LAUNCHER = r"""
import logging, sys, types
log_path = sys.argv.pop(1)
launcher = types.ModuleType("orca_launcher")
launcher.__file__ = "/usr/bin/orca"
with open(launcher.__file__, encoding="utf-8") as f:
    exec(compile(f.read(), launcher.__file__, "exec"), launcher.__dict__)
launcher.otherOrcas = lambda: []
handler = logging.FileHandler(log_path, encoding="utf-8")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)
sys.argv[0] = "orca"
sys.exit(launcher.main())
"""

_SPOKEN = re.compile(r"^SPEECH OUTPUT: '(.*)'(?: voice=\S+)?$")
_KEY_ECHO = re.compile(r"^SPEECH OUTPUT: '(.*?)' ")


class Orca:
    """Orca on the display; ends with it."""

    def __init__(self, display):
        if not os.path.exists("/usr/bin/orca"):
            raise harness.E2EError("orca is not installed (scripts/setup installs it)")
        self.display = display
        home = os.path.join(display.env["XDG_RUNTIME_DIR"], "orca")
        os.makedirs(home, exist_ok=True)
        self.log = os.path.join(home, "speech.log")
        open(self.log, "w").close()
        env = dict(display.env)
        # No speech server: the client library would start speech-dispatcher,
        # which wants a sound device; this one refuses to start, and Orca goes
        # on without speech, logging what it would have said.
        env.update({"SPEECHD_CMD": "/bin/false",
                    "SPEECHD_ADDRESS": "unix_socket:" + os.path.join(home, "no-speechd.sock"),
                    "HOME": home, "XDG_CONFIG_HOME": home, "XDG_DATA_HOME": home,
                    "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
        self._out = open(os.path.join(home, "orca.out"), "wb")
        self.proc = subprocess.Popen(
            [sys.executable, "-c", _LAUNCHER, self.log, "-u", os.path.join(home, "prefs")],
            env=env, cwd=home, stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._out,
            start_new_session=True)
        display._procs.append(self.proc)
        self._read = 0
        harness.wait_until(lambda: self._ready(), "Orca to start speaking")

    def _ready(self):
        if self.proc.poll() is not None:
            raise harness.E2EError(f"orca ended with {self.proc.returncode}: {self.output()}")
        return bool(self.all_spoken())

    def output(self):
        self._out.flush()
        with open(self._out.name, "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def all_spoken(self):
        """Every utterance so far."""
        with open(self.log, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        spoken = []
        for line in lines:
            m = _SPOKEN.match(line) or _KEY_ECHO.match(line)
            if m:
                spoken.append(m.group(1))
        return spoken

    def mark(self):
        """From here on: what follows is what the next calls look at."""
        self._read = len(self.all_spoken())

    def spoken(self):
        """Utterances since the last mark."""
        return self.all_spoken()[self._read:]

    def wait_said(self, pattern, what):
        """Waits until an utterance since the mark matches the regular
        expression; returns it."""
        rx = re.compile(pattern)
        try:
            return harness.wait_until(lambda: next((s for s in self.spoken() if rx.search(s)), None), what)
        except harness.E2EError:
            raise harness.E2EError(f"Orca never said {what} ({pattern!r}); it said {self.spoken()!r}") from None

    def said(self, pattern):
        rx = re.compile(pattern)
        return [s for s in self.spoken() if rx.search(s)]


def available():
    return os.path.exists("/usr/bin/orca") and shutil.which("dbus-run-session") is not None

"""Reading and working the programs as a screen reader does: through AT-SPI,
in a D-Bus session of the test's own, whose accessibility bus and registry
start on demand and end with it.

Qt speaks AT-SPI only when told that a screen reader may listen; the
programs are started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as a desktop
with its screen reader on would tell them through org.a11y.Status.
"""

import atexit
import os
import re
import shutil
import sys
import tempfile

import harness

PRIVATE_SESSION = "E2E_PRIVATE_SESSION"


def private_session():
    """Runs this script again inside dbus-run-session, once. The session gets
    a runtime folder of its own: the accessibility bus puts its socket there,
    at a fixed name that runs side by side would otherwise share."""
    if os.environ.get(PRIVATE_SESSION):
        atexit.register(shutil.rmtree, os.environ["XDG_RUNTIME_DIR"], ignore_errors=True)
        return
    if not shutil.which("dbus-run-session"):
        raise harness.E2EError("dbus-run-session is not installed (scripts/test installs it)")
    runtime = tempfile.mkdtemp(prefix="e2e-a11y-")
    env = dict(os.environ, **{PRIVATE_SESSION: "1", "XDG_RUNTIME_DIR": runtime})
    sys.stdout.flush()
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)


def _pyatspi():
    try:
        import pyatspi
    except ImportError:
        raise harness.E2EError("pyatspi is not installed (scripts/test installs python3-pyatspi)") from None
    return pyatspi


def start(display, program, app_name):
    """Starts the program with accessibility on; returns the process and its
    application object, once it has registered."""
    pyatspi = _pyatspi()
    display.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    proc = display.start(program)

    def registered():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == app_name and app.get_process_id() == proc.pid:
                return app
        return None
    return proc, harness.wait_until(registered, f"{app_name} on the accessibility bus")


def role(acc):
    return acc.getRoleName()


def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def descendants(acc):
    """Everything offered below acc, in order."""
    found = []
    for child in children(acc):
        found.append(child)
        found.extend(descendants(child))
    return found


def showing(acc):
    return acc.getState().contains(_pyatspi().STATE_SHOWING)


def windows(app):
    return [(role(w), w.name) for w in children(app)]


def window(app, kind, name):
    """Waits for the application to offer the window."""
    return harness.wait_until(
        lambda: next((w for w in children(app) if role(w) == kind and w.name == name), None),
        f"a {kind} named {name!r}; offered: {_safe(lambda: windows(app))}")


def find(root, kind, name):
    found = [a for a in descendants(root) if role(a) == kind and a.name == name]
    harness.check(len(found) == 1, f"{len(found)} {kind}s named {name!r} under {root.name!r}")
    return found[0]


def names(root, kind):
    return sorted(a.name for a in descendants(root) if role(a) == kind)


def press(acc):
    """Does the control's press (or click) action, as a screen reader does."""
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click"):
            action.doAction(i)
            return
    raise harness.E2EError(f"{role(acc)} {acc.name!r} has no press action: "
                           f"{[action.getName(i) for i in range(action.nActions)]}")


def text(acc):
    return acc.queryText().getText(0, -1)


def wait_text(acc, want, what):
    last = [None]

    def probe():
        last[0] = text(acc)
        return last[0] == want
    try:
        harness.wait_until(probe, what)
    except harness.E2EError:
        raise harness.E2EError(f"timed out waiting for {what}: {acc.name!r} reads {last[0]!r}, "
                               f"not {want!r}") from None


def cyrillic(name):
    return re.search("[\u0400-\u04ff]", name) is not None


def _safe(f):
    try:
        return f()
    except Exception as e:  # the tree may change while it is read
        return f"<{e}>"

"""Both programs without a display to show their window on, and when the
display goes away under them: one line on standard error that says so, exit
code 1, never an abort or a core dump."""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

PROGRAMS = {"zelmora": ("ZELMORA_BIN", "Zelmora"), "help": ("HELP_BIN", "К Задачнику.")}


def environment(**changes):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
    env.update({"LC_ALL": "C.UTF-8"}, **changes)
    return env


def one_line_and_1(name, proc_result, what):
    code, err = proc_result
    lines = err.decode(errors="replace").splitlines()
    check(code == 1, f"{name} {what}: exit code {code}, stderr {lines}")
    check(len(lines) == 1 and lines[0].strip(), f"{name} {what}: stderr {lines}")
    check("Reinstalling" not in lines[0] and "core dumped" not in lines[0], f"{name} {what}: {lines[0]}")


def run(program, env):
    try:
        r = subprocess.run([program], env=env, capture_output=True, timeout=harness.DEADLINE)
    except subprocess.TimeoutExpired:
        raise harness.E2EError(f"{program} kept running without a display") from None
    return r.returncode, r.stderr


def unused_display():
    """A display number no X server listens on."""
    n = 90
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def without_a_display(name, program, _title):
    one_line_and_1(name, run(program, environment()), "with neither DISPLAY nor WAYLAND_DISPLAY")
    one_line_and_1(name, run(program, environment(DISPLAY=unused_display())), "with a display nobody serves")
    one_line_and_1(name, run(program, environment(QT_QPA_PLATFORM="xcb")), "on X11 with DISPLAY unset")


def when_the_display_goes_away(name, program, title):
    display = harness.Display()
    try:
        env = dict(display.env)
        # Ending this way leaves everything allocated on purpose.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        proc = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True)
        try:
            display.find_window(title)
            os.killpg(display._xvfb.pid, signal.SIGKILL)
            display._xvfb.wait()
            _, err = proc.communicate(timeout=harness.DEADLINE)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        one_line_and_1(name, (proc.returncode, err), "when the display went away")
    finally:
        display.close()


if __name__ == "__main__":
    failed = 0
    for name, (var, title) in PROGRAMS.items():
        program = harness.binary(var)
        for case in (without_a_display, when_the_display_goes_away):
            try:
                case(name, program, title)
                print(f"ok   {case.__name__}[{name}]")
            except Exception as e:  # noqa: BLE001
                failed += 1
                print(f"FAIL {case.__name__}[{name}]: {e}")
    sys.exit(1 if failed else 0)

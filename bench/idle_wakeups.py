#!/usr/bin/env python3
"""Wake-ups per second and CPU share of idle zelmora and help on a private
Xvfb, each held to the floor measured in the same run: a bare Qt window of the
same size at the same place with no timer at all (floor_window).

The cases, each a process of its own, left alone over one stretch together:

  floor 490x213            the floor for zelmora's main window
  zelmora                  as started: an empty cell current
  zelmora, filled cell     "text" typed and accepted into the current cell
  zelmora, settings open   its settings window opened through "Опции"
  zelmora, task book open  the task book open (a modal window)
  zelmora, playing d = 1   lower slider one position right, Start: a step every 20 ms
  zelmora, focused         as started, with the keyboard focus: its editor's caret blinks
  floor 441x111            the floor for help's window
  help
  floor 490x213, 10/s      the zelmora floor with a do-nothing 100 ms timer:
                           what the toolkit alone charges for the filled
                           cell's ten wake-ups a second

Wake-ups are the voluntary context switches of all the process's threads
(/proc/PID/task/*/status): a thread that blocks was awake before, so each
one is a wake-up it went back to sleep from. CPU share is the threads'
scheduler run time (/proc/PID/task/*/schedstat) over the stretch, to the ns.
During the stretch the keyboard focus is on the screen's root window, as
when the user works in another program, except for the one "focused" case:
a focused text box's blinking caret is the toolkit's cost (two blinks a
second, each a paint: about 6 wake-ups/s of the threads, counted this way).

It prints the median of each over the runs, the excess over the floor of the
same geometry, and the goal beside it. Figures only; nothing passes or fails.

    idle_wakeups.py --zelmora PATH --help-program PATH --floor PATH [--runs N] [--idle S]
"""

import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing left behind in bench/ or tests/e2e
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_idle as si  # noqa: E402
from startup_idle import harness  # noqa: E402

SETTLE = 1.5
POINTER_HOME = ("0", "0")  # outside every window: no moves reach them while idle

# Main window client-area points.
EDITOR_POINT = (100, 40)
ACCEPT_FACE = (92, 176, 81, 30)
TASK_BOOK_OPENER = (384 + 14, 3 + 16, 64, 25)  # Button6, inside the group box
TASK_BOOK_TITLE = "Задачник"
# Settings window: the "Play" page (shown first) begins at notebook (4, 24),
# the notebook at (2, 2).
PAGE = (2 + 4, 2 + 24)
START = (8, 8, 73, 25)
LOWER_SLIDER = (96, 48, 153, 25)

# Goals over the floor, measured not asserted: wake-ups/s, CPU percentage points.
GOAL_EMPTY = 2
GOAL_FILLED = 11
GOAL_CPU_PP = 0.05
# Playing at d = 1: a step every 20 ms, and nothing else of the timers' beyond two a second.
GOAL_PLAYING = 50 + 2


def home(display):
    display.xdotool("mousemove", *POINTER_HOME)


def fill_cell(display, proc, wid):
    main = harness.Window(display, wid)
    main.click(*EDITOR_POINT)
    display.type("text")
    main.press_face(*ACCEPT_FACE)
    home(display)


def open_settings(display, proc, wid):
    si.open_settings(display, proc, wid)
    home(display)


def open_task_book(display, proc, wid):
    main = harness.Window(display, wid)
    main.click_centre(*TASK_BOOK_OPENER)
    si.wait_mapped(display, proc, TASK_BOOK_TITLE)
    home(display)


def play(display, proc, wid):
    si.open_settings(display, proc, wid)
    settings = harness.Window(display, si.wait_mapped(display, proc, si.SETTINGS_TITLE))
    left, top, width, height = LOWER_SLIDER
    # A click on the groove right of the handle moves it one position: d = 1.
    settings.click(PAGE[0] + left + width - 6, PAGE[1] + top + height // 2)
    settings.click_centre(PAGE[0] + START[0], PAGE[1] + START[1], *START[2:])
    home(display)


class Case:
    def __init__(self, label, floor, argv, title, setup=None, goal=None, focused=False):
        self.label = label
        self.focused = focused
        self.floor = floor  # label of the floor it is held to; None for a floor
        self.argv = argv
        self.title = title
        self.setup = setup
        self.goal = goal  # wake-ups/s over the floor, or None
        self.wakeups = []
        self.cpu = []


def root_window(display):
    out = subprocess.run(["xwininfo", "-root"], env=display.env, capture_output=True, check=True).stdout.decode()
    return out.split("Window id:", 1)[1].split()[0]


def voluntary_switches(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total


def one_run(display, cases, idle):
    running = []
    try:
        focus = None
        for c in cases:
            proc = display.start(*c.argv)
            wid = si.wait_mapped(display, proc, c.title)
            running.append(proc)
            if c.setup:
                c.setup(display, proc, wid)
            if c.focused:
                focus = wid
        display.xdotool("windowfocus", "--sync", root_window(display))
        if focus:
            display.xdotool("windowfocus", "--sync", focus)
        time.sleep(SETTLE)
        before = [(voluntary_switches(p.pid), si.run_ns(p.pid)) for p in running]
        t0 = time.monotonic()
        time.sleep(idle)
        after = [(voluntary_switches(p.pid), si.run_ns(p.pid)) for p in running]
        elapsed = time.monotonic() - t0
        for c, p, a, b in zip(cases, running, before, after):
            if p.poll() is not None:
                raise harness.E2EError(f"{c.label} exited with {p.returncode} while idle")
            c.wakeups.append((b[0] - a[0]) / elapsed)
            c.cpu.append((b[1] - a[1]) / 1e9 / elapsed * 100)
    finally:
        for p in reversed(running):
            si.stop(p)


def main():
    args = si.parse_args(__doc__, 3, 10.0, "seconds measured per run")

    def floor(label, geometry, held_to=None, timer_ms=None):
        _, (w, h), (x, y) = geometry
        argv = [args.floor, label, str(w), str(h), str(x), str(y)] + ([str(timer_ms)] if timer_ms else [])
        return Case(label, held_to, argv, label)

    z, zf = [args.zelmora], "floor 490x213"
    title = si.ZELMORA[0]
    cases = [
        floor(zf, si.ZELMORA),
        Case("zelmora", zf, z, title, goal=GOAL_EMPTY),
        Case("zelmora, filled cell", zf, z, title, fill_cell, goal=GOAL_FILLED),
        Case("zelmora, settings open", zf, z, title, open_settings, goal=GOAL_EMPTY),
        Case("zelmora, task book open", zf, z, title, open_task_book, goal=GOAL_EMPTY),
        Case("zelmora, playing d = 1", zf, z, title, play, goal=GOAL_PLAYING),
        Case("zelmora, focused", zf, z, title, focused=True),
        floor("floor 441x111", si.HELP),
        Case("help", "floor 441x111", [args.help_program], si.HELP[0], goal=GOAL_EMPTY),
        floor("floor 490x213, 10/s", si.ZELMORA, held_to=zf, timer_ms=100),
    ]
    started = time.monotonic()
    si.turning_runs(cases, args.runs, lambda display, order: one_run(display, order, args.idle))

    by_label = {c.label: c for c in cases}
    print(f"idle wake-ups and CPU under Xvfb: medians of {args.runs} runs ({args.idle:g} s each), "
          f"against a bare Qt window with no timer of the same geometry")
    print(f"{'case':25} {'wake-ups/s':>10} {'over floor':>10} {'goal':>6} {'CPU %':>8} {'over floor':>11} {'goal':>6}")
    for c in cases:
        f = by_label[c.floor] if c.floor else None
        w, cpu = statistics.median(c.wakeups), statistics.median(c.cpu)
        if f is None:
            print(f"{c.label:25} {w:10.1f} {'':>10} {'':>6} {cpu:8.3f} {'':>11} {'':>6}")
            continue
        dw = w - statistics.median(f.wakeups)
        dc = cpu - statistics.median(f.cpu)
        goal_w = f"<={c.goal}" if c.goal is not None else "-"
        goal_c = f"<={GOAL_CPU_PP}" if c.goal is not None and c.goal != GOAL_PLAYING else "-"
        print(f"{c.label:25} {w:10.1f} {dw:+10.1f} {goal_w:>6} {cpu:8.3f} {dc:+11.3f} {goal_c:>6}")
    print("wake-ups: voluntary context switches of all threads; CPU: the threads' scheduler run time "
          f"(took {time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Start-up time, memory and idle CPU of zelmora and help on a private Xvfb,
each held to the floor: a bare Qt window of the same size at the same place
and nothing else (floor_window). Wake-ups per case: idle_wakeups.py.

Per run every program is started alone, in an order that turns round from
run to run, and left idle for 1 s before the next one starts:

  start-up  from the exec to the window being mapped (polled)
  memory    VmRSS once the window has been up for 1 s
  idle CPU  utime+stime, and the finer scheduler run time of all threads,
            over the same fixed stretch for all programs at once,
            so whatever else the machine does falls on each of them alike

It prints the median of each over the runs and its ratio to the floor of the
same geometry. "zelmora, settings open" is zelmora with its settings window
opened through "Опции", as a user who plays has it. Figures only; nothing
here passes or fails.

    startup_idle.py --zelmora PATH --help-program PATH --floor PATH [--runs N] [--idle S]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing left behind in tests/e2e
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

POLL = 0.005
SETTLE = 1.0
CLK_TCK = os.sysconf("SC_CLK_TCK")

ZELMORA = ("Zelmora", (490, 213), (397, 309))
HELP = ("К Задачнику.", (441, 111), (497, 251))
SETTINGS_TITLE = "настрой-й-й-ики"
# The "Опции" face base in the main window's client area; hovering it shows
# the twin that takes the click.
OPTIONS_FACE = (176, 144, 81, 30)


class Program:
    def __init__(self, label, floor, argv, title, opens_settings=False):
        self.label = label
        self.floor = floor  # label of the floor it is held to; None for a floor
        self.argv = argv
        self.title = title
        self.opens_settings = opens_settings
        self.startup = []
        self.rss = []
        self.cpu = []
        self.oncpu = []


def visible_window(display, pid, title):
    # By process too: two zelmoras open windows of the same title in one place.
    r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^" + _regex(title) + "$"],
                       env=display.env, capture_output=True)
    ids = r.stdout.decode().split()
    return ids[0] if ids else None


def _regex(text):
    # xdotool takes a POSIX extended regex.
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in text)


def wait_mapped(display, proc, title):
    end = time.monotonic() + harness.DEADLINE
    while True:
        wid = visible_window(display, proc.pid, title)
        if wid:
            return wid
        if proc.poll() is not None:
            raise harness.E2EError(f"{proc.args[0]} exited with {proc.returncode} before its window appeared")
        if time.monotonic() > end:
            raise harness.E2EError(f"no window titled {title!r} within {harness.DEADLINE:g} s")
        time.sleep(POLL)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise harness.E2EError(f"no VmRSS for process {pid}")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold spaces: fields are counted after its ")".
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def run_ns(pid):
    """Time on the CPU summed over the process's threads, in ns: the same
    thing as utime+stime without their 10 ms granularity, which is coarse
    next to an idle program's few ticks."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total


def open_settings(display, proc, wid):
    harness.Window(display, wid).move_onto_centre(*OPTIONS_FACE)
    # The twin shows on the pointer's move; the click goes to it.
    time.sleep(0.2)
    display.xdotool("click", "1")
    wait_mapped(display, proc, SETTINGS_TITLE)
    # Out of the way of windows mapped later.
    display.xdotool("mousemove", "0", "0")


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def one_run(display, programs, idle):
    running = []
    try:
        for p in programs:
            t0 = time.monotonic()
            proc = display.start(*p.argv)
            wid = wait_mapped(display, proc, p.title)
            p.startup.append(time.monotonic() - t0)
            running.append(proc)
            if p.opens_settings:
                open_settings(display, proc, wid)
            time.sleep(SETTLE)
            p.rss.append(rss_kib(proc.pid))
        before = [(cpu_ticks(proc.pid), run_ns(proc.pid)) for proc in running]
        t0 = time.monotonic()
        time.sleep(idle)
        after = [(cpu_ticks(proc.pid), run_ns(proc.pid)) for proc in running]
        elapsed = time.monotonic() - t0
        for p, proc, a, b in zip(programs, running, before, after):
            if proc.poll() is not None:
                raise harness.E2EError(f"{p.label} exited with {proc.returncode} while idle")
            p.cpu.append((b[0] - a[0]) / CLK_TCK / elapsed)
            p.oncpu.append((b[1] - a[1]) / 1e9 / elapsed)
    finally:
        for proc in reversed(running):
            stop(proc)


def turning_runs(programs, runs, run_once):
    """Calls run_once(display, order) per run on one private Xvfb, the order
    turned round by one from run to run: whatever the earlier programs cost
    the later ones (start-up, the active window) falls on all of them alike."""
    with harness.Display() as display:
        for run in range(runs):
            k = run % len(programs)
            run_once(display, programs[k:] + programs[:k])


def ratio(value, floor):
    return f"{value / floor:7.2f}" if floor > 0 else "    n/a"


def parse_args(doc, runs, idle, idle_help):
    """The programs to measure (made absolute: they start in a folder of the
    display's own), the number of runs and the seconds measured per run."""
    ap = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    ap.add_argument("--zelmora", required=True)
    ap.add_argument("--help-program", required=True, help="the help program")
    ap.add_argument("--floor", required=True, help="floor_window")
    ap.add_argument("--runs", type=int, default=runs)
    ap.add_argument("--idle", type=float, default=idle, help=idle_help)
    args = ap.parse_args()
    for name in ("zelmora", "help_program", "floor"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    return args


def main():
    args = parse_args(__doc__, 5, 5.0, "seconds of idle CPU measured per run")

    def floor(label, geometry):
        title, (w, h), (x, y) = geometry
        return Program(label, None, [args.floor, f"floor {w}x{h}", str(w), str(h), str(x), str(y)],
                       f"floor {w}x{h}")

    programs = [
        floor("floor 490x213", ZELMORA),
        Program("zelmora", "floor 490x213", [args.zelmora], ZELMORA[0]),
        Program("zelmora, settings open", "floor 490x213", [args.zelmora], ZELMORA[0], opens_settings=True),
        floor("floor 441x111", HELP),
        Program("help", "floor 441x111", [args.help_program], HELP[0]),
    ]
    started = time.monotonic()
    turning_runs(programs, args.runs, lambda display, order: one_run(display, order, args.idle))

    by_label = {p.label: p for p in programs}
    print(f"start-up, memory and idle CPU under Xvfb: medians of {args.runs} runs "
          f"({args.idle:g} s idle each), ratios to the floor of the same geometry")
    print(f"{'program':24} {'start ms':>9} {'ratio':>7} {'RSS MiB':>9} {'ratio':>7} {'idle CPU %':>11} {'ratio':>7}"
          f" {'on-CPU %':>9} {'ratio':>7}")
    for p in programs:
        f = by_label[p.floor] if p.floor else p
        s, fs = statistics.median(p.startup), statistics.median(f.startup)
        m, fm = statistics.median(p.rss), statistics.median(f.rss)
        c, fc = statistics.median(p.cpu), statistics.median(f.cpu)
        o, fo = statistics.median(p.oncpu), statistics.median(f.oncpu)
        print(f"{p.label:24} {s * 1000:9.1f} {ratio(s, fs)} {m / 1024:9.1f} {ratio(m, fm)} "
              f"{c * 100:11.2f} {ratio(c, fc)} {o * 100:9.3f} {ratio(o, fo)}")
    print(f"idle CPU is utime+stime, good to {100 / CLK_TCK / args.idle:.2f} %; on-CPU % is the threads' "
          f"scheduler run time, to the ns (took {time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()

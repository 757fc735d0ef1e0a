"""help's legend with DejaVu Sans alone, as on a fresh system without
Liberation Sans: it wraps into the same rows as with the designed font's
metrics, each row about as wide, and none runs out of the box."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontsonly  # noqa: E402
import harness  # noqa: E402
from harness import check  # noqa: E402

TITLE = "К Задачнику."
BOX = (8, 8, 401, 89)
# Inside the box's sunken frame.
FRAME = 2


def legend_rows(display):
    proc = display.start(harness.binary("HELP_BIN"))
    window = display.find_window(TITLE)
    # The box shows "RichEdit1" until the first tick: wait for the legend.
    rows = fontsonly.settled(
        lambda: (lambda r: r if len(r) >= 3 else None)(
            fontsonly.rows(fontsonly.ink(window, BOX, FRAME))),
        "the legend drawn in its rows")
    proc.send_signal(signal.SIGTERM)
    display.wait_exit(proc)
    return rows


def legend_rows_as_designed_with_dejavu_alone(display):
    designed = legend_rows(display)
    fontsonly.dejavu_only(display)
    dejavu = legend_rows(display)
    inner = BOX[2] - 2 * FRAME
    check(len(dejavu) == len(designed),
          f"{len(dejavu)} rows with DejaVu Sans alone, {len(designed)} with the system's fonts")
    # Another face is never exactly as wide; a word wrapped into another
    # row would change a row's width by a fifth or more.
    for n, ((_, _, want), (_, _, got)) in enumerate(zip(designed, dejavu), 1):
        check(abs(got - want) <= want * 0.1,
              f"row {n} is {got + 1} pixels wide with DejaVu Sans alone, {want + 1} as designed")
        check(got < inner - 1, f"row {n} runs to the box's edge ({got + 1} of {inner} pixels)")


if __name__ == "__main__":
    harness.run_scenarios(legend_rows_as_designed_with_dejavu_alone, managers=["bare"])

"""zelmora's main window with DejaVu Sans alone, as on a fresh system
without Liberation Sans: the fixed label "Яйчейка номер" shows whole, about
as wide as with the designed font's metrics."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontsonly  # noqa: E402
import harness  # noqa: E402
from harness import check  # noqa: E402

TITLE = "Zelmora"
LABEL = (304, 144, 130, 20)


def label_ink(display):
    proc = display.start(harness.binary("ZELMORA_BIN"))
    window = display.find_window(TITLE)
    columns = fontsonly.settled(
        lambda: fontsonly.runs(x for x, _ in fontsonly.ink(window, LABEL)), "the label drawn")
    proc.send_signal(signal.SIGTERM)
    display.wait_exit(proc)
    return columns[0][0], columns[-1][1]


def label_whole_with_dejavu_alone(display):
    designed = label_ink(display)
    fontsonly.dejavu_only(display)
    left, right = label_ink(display)
    # A cut text is drawn up to the label's last column.
    check(right < LABEL[2] - 2, f"the label's text runs to its edge (ink up to column {right} of {LABEL[2]})")
    want, got = designed[1] - designed[0], right - left
    check(abs(got - want) <= want * 0.08,
          f"the label's text is {got + 1} pixels wide with DejaVu Sans alone, {want + 1} as designed")


if __name__ == "__main__":
    harness.run_scenarios(label_whole_with_dejavu_alone, managers=["bare"])

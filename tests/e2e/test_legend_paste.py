"""help's box under pastes while the clipboard changes hands (a slow owner,
an owner replaced in the middle of a transfer, the program's own copy taken
over just before the paste): it never goes down, and the legend is back once
the pastes are over."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402
from test_legend import BOX_POINT, LEGEND, copy_all, legend_comes_back, open_legend  # noqa: E402

ROUNDS = int(os.environ.get("E2E_PASTE_ROUNDS", "25"))


def survives_pastes_while_the_clipboard_changes_hands(display):
    proc, window = open_legend(display)
    harness.paste_stress(display, window, BOX_POINT, ROUNDS, seed=15, alive=lambda: proc.poll() is None)
    legend_comes_back(window, "the pastes")
    check(copy_all(window) == LEGEND, "the legend after the pastes")
    window.request_close()
    code = display.wait_exit(proc)
    check(code == 0, f"help exited with {code}")


if __name__ == "__main__":
    harness.run_scenarios(survives_pastes_while_the_clipboard_changes_hands)

"""zelmora's editor under pastes while the clipboard changes hands (a slow
owner, an owner replaced in the middle of a transfer, the program's own copy
taken over just before the paste): it never goes down, and what a clean paste
then puts in is what the editor holds and what "Принять" stores."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402
from test_main_window import EDITOR_POINT, FACE, open_main_window  # noqa: E402

ROUNDS = int(os.environ.get("E2E_PASTE_ROUNDS", "25"))
TEXT = "Яйчейка 中文 😀 no\u00a0break"


def survives_pastes_while_the_clipboard_changes_hands(display):
    proc, window = open_main_window(display)
    harness.paste_stress(display, window, EDITOR_POINT, ROUNDS, seed=16, alive=lambda: proc.poll() is None)

    window.click(*EDITOR_POINT)
    display.key("ctrl+a", "Delete")
    display.paste(TEXT)
    held = window.text_at(*EDITOR_POINT)
    check(held == TEXT, f"pasted {TEXT!r}, the editor holds {held!r}")
    window.press_face(*FACE["Принять"])
    window.press_face(*FACE["просмотр"])
    shown = window.text_at(*EDITOR_POINT)
    check(shown == TEXT, f"the cell gave back {shown!r}")
    window.press_face(*FACE["Выход"])
    code = display.wait_exit(proc)
    check(code == 0, f"zelmora exited with {code}")


if __name__ == "__main__":
    harness.run_scenarios(survives_pastes_while_the_clipboard_changes_hands)

"""zelmora's main window on a real X server: where it opens, and a text
stored into a cell, stepped away from and called back, then "Выход"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

TITLE = "Zelmora"
DESIGNED_LEFT_TOP = (397, 309)
CLIENT_SIZE = (490, 213)

# Client-area rectangles (left, top, width, height) of the picture buttons' bases.
FACE = {
    "Следующий": (8, 144, 81, 30),
    "просмотр": (92, 144, 81, 30),
    "Опции": (176, 144, 81, 30),
    "Предыдущий": (8, 176, 81, 30),
    "Принять": (92, 176, 81, 30),
    "Выход": (176, 176, 81, 30),
}
EDITOR = (8, 8, 361, 129)
EDITOR_POINT = (EDITOR[0] + EDITOR[2] // 2, EDITOR[1] + EDITOR[3] // 2)

TEXT = "Привет, мир"


def open_main_window(display):
    proc = display.start(harness.binary("ZELMORA_BIN"))
    try:
        return proc, display.find_window(TITLE)
    except harness.E2EError as e:
        raise harness.E2EError(f"{e}; {display.program_state(proc, TITLE)}") from None


def opens_at_its_designed_place(display):
    _, window = open_main_window(display)
    x, y, _, _ = window.frame()
    _, _, w, h = window.geometry()
    check((x, y) == DESIGNED_LEFT_TOP, f"window's frame at {x},{y}, designed at {DESIGNED_LEFT_TOP[0]},{DESIGNED_LEFT_TOP[1]}")
    check((w, h) == CLIENT_SIZE, f"client area {w}x{h}, designed {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")


def stores_steps_and_recalls_a_cyrillic_text_then_exits(display):
    proc, window = open_main_window(display)

    window.click(*EDITOR_POINT)
    display.type(TEXT)
    typed = window.text_at(*EDITOR_POINT)
    check(typed == TEXT, f"typed {TEXT!r}, the editor holds {typed!r}")

    window.press_face(*FACE["Принять"])
    left = window.text_at(*EDITOR_POINT)
    check(left == "", f"after Принять the editor still holds {left!r}")

    # AutoView is on from the start, so stepping shows the new cell: cell 2, empty.
    window.press_face(*FACE["Следующий"])
    shown = window.text_at(*EDITOR_POINT)
    check(shown == "", f"after Следующий the editor shows {shown!r}, cell 2 is empty")

    window.press_face(*FACE["Предыдущий"])
    shown = window.text_at(*EDITOR_POINT)
    check(shown == TEXT, f"after Предыдущий the editor shows {shown!r}, cell 1 holds {TEXT!r}")

    window.press_face(*FACE["Выход"])
    code = display.wait_exit(proc)
    check(code == 0, f"zelmora exited with {code} after Выход")


if __name__ == "__main__":
    harness.run_scenarios(
        opens_at_its_designed_place,
        stores_steps_and_recalls_a_cyrillic_text_then_exits,
    )

"""zelmora's confirmation dialog on a real X server, in front of erasing all
cells: where it opens, Esc leaving the cells alone, OK and Enter emptying them."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

MAIN_TITLE = "Zelmora"
APP_CLASS = "zelmora"
OFFSET_FROM_MAIN = (370, 0)
CLIENT_SIZE = (247, 146)

# Main window client-area rectangles (left, top, width, height).
FACE = {
    "просмотр": (92, 144, 81, 30),
    "Принять": (92, 176, 81, 30),
}
EDITOR = (8, 8, 361, 129)
EDITOR_POINT = (EDITOR[0] + EDITOR[2] // 2, EDITOR[1] + EDITOR[3] // 2)
GROUP = (384, 3)
ERASE_ALL = (GROUP[0] + 14, GROUP[1] + 43, 64, 25)  # Button7, inside the group box

# Dialog client-area rectangles.
OK = (8, 112, 81, 30)

TEXT = "Съешь же ещё этих мягких французских булок"


def editor_text(main):
    # Once a modal window has closed, a click gives the keyboard back first.
    main.click(*EDITOR_POINT)
    harness.wait_focus(main, "the main window to take the keyboard")
    return main.text_at(*EDITOR_POINT)


def start_with_a_stored_text(display):
    display.start(harness.binary("ZELMORA_BIN"))
    try:
        main = display.find_window(MAIN_TITLE)
    except harness.E2EError as e:
        raise harness.E2EError(f"{e}; windows on screen: {display.window_titles()}") from None
    harness.wait_focus(main, "the main window to take the keyboard")
    main.click(*EDITOR_POINT)
    display.type(TEXT)
    typed = main.text_at(*EDITOR_POINT)
    check(typed == TEXT, f"typed {TEXT!r}, the editor holds {typed!r}")
    main.press_face(*FACE["Принять"])
    return main


def ask_to_erase_all(main):
    main.click_centre(*ERASE_ALL)
    dialog = harness.new_window(main.display, APP_CLASS, {main.id}, "the confirmation dialog")
    harness.wait_focus(dialog, "the dialog to take the keyboard")
    return dialog


def esc_keeps_the_cells_and_ok_empties_them(display):
    main = start_with_a_stored_text(display)

    dialog = ask_to_erase_all(main)
    mx, my, _, _ = main.frame()
    x, y, _, _ = dialog.frame()
    _, _, w, h = dialog.geometry()
    check((x, y) == (mx + OFFSET_FROM_MAIN[0], my + OFFSET_FROM_MAIN[1]),
          f"dialog's frame at {x},{y}, the main window's at {mx},{my}")
    check((w, h) == CLIENT_SIZE, f"client area {w}x{h}, designed {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")

    display.key("Escape")
    harness.wait_hidden(dialog, "Esc to close the dialog")
    main.press_face(*FACE["просмотр"])
    shown = editor_text(main)
    check(shown == TEXT, f"after Esc, просмотр shows {shown!r}; cell 1 held {TEXT!r}")

    dialog = ask_to_erase_all(main)
    dialog.click_centre(*OK)
    harness.wait_hidden(dialog, "OK to close the dialog")
    # Erasing the cells leaves the editor as it was.
    shown = editor_text(main)
    check(shown == TEXT, f"after OK the editor holds {shown!r}, it held {TEXT!r}")
    main.press_face(*FACE["просмотр"])
    shown = editor_text(main)
    check(shown == "", f"after OK, просмотр shows {shown!r}; cell 1 should be empty")


def enter_at_the_first_showing_answers_ok(display):
    main = start_with_a_stored_text(display)
    # The editor holds the text, so an empty one afterwards is the erased cell.
    main.press_face(*FACE["просмотр"])
    shown = editor_text(main)
    check(shown == TEXT, f"просмотр shows {shown!r}; cell 1 holds {TEXT!r}")

    dialog = ask_to_erase_all(main)
    display.key("Return")
    harness.wait_hidden(dialog, "Enter to close the dialog")
    main.press_face(*FACE["просмотр"])
    shown = editor_text(main)
    check(shown == "", f"after Enter, просмотр shows {shown!r}; cell 1 should be empty")


if __name__ == "__main__":
    harness.run_scenarios(
        esc_keeps_the_cells_and_ok_empties_them,
        enter_at_the_first_showing_answers_ok,
    )

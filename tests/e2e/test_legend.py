"""help on a real X server: where its window opens, the legend read off the
screen through the clipboard and put back after the user's edits, and the
window's close request ending the program with exit code 0."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

TITLE = "К Задачнику."
DESIGNED_LEFT_TOP = (497, 251)
CLIENT_SIZE = (441, 111)
BOX = (8, 8, 401, 89)
BOX_POINT = (BOX[0] + BOX[2] // 2, BOX[1] + BOX[3] // 2)

ENTRIES = [
    ("21)закр.задачник.", 4), ("60)закр.всё.", 4), ("44)отменить всё.", 4), ("351)Start.", 13),
    ("352)Stop.", 20), ("30)просмотр.", 16), ("10)Next.", 26), ("20)Back.", 20),
    ("40)принять.", 25), ("15)Б.чтение и б.запись.", 0),
]
# Motif's functions and decorations.
MOVE, CLOSE = 0x4, 0x20
BORDER, TITLE_BAR, MENU = 0x2, 0x8, 0x10

LEGEND = "".join(text + " " * spaces for text, spaces in ENTRIES)


def open_legend(display):
    proc = display.start(harness.binary("HELP_BIN"))
    try:
        return proc, display.find_window(TITLE)
    except harness.E2EError as e:
        raise harness.E2EError(f"{e}; windows on screen: {display.window_titles()}") from None


def copy_all(window):
    """The box's whole text as select all and copy put it on the clipboard.
    No marker is typed, unlike Window.text_at: the timer would take it out."""
    d = window.display
    d._sentinel += 1
    sentinel = f"e2e-nothing-copied-{d._sentinel}"
    d.set_clipboard(sentinel)
    window.click(*BOX_POINT)
    d.key("ctrl+a", "ctrl+c")
    return harness.wait_until(lambda: (lambda c: c not in (None, sentinel) and c)(d.clipboard()),
                              "the copied text on the clipboard")


def legend_comes_back(window, after):
    """Copies until the box holds the legend again; the next tick must put it
    back, and the deadline only bounds a program that never does."""
    last = []

    def restored():
        last[:] = [copy_all(window)]
        return last[0] == LEGEND

    try:
        harness.wait_until(restored, f"the legend back after {after}")
    except harness.E2EError:
        raise harness.E2EError(f"after {after} the box holds {last[0]!r}") from None


def opens_at_its_designed_place_named_after_its_file(display):
    _, window = open_legend(display)
    x, y, _, _ = window.frame()
    _, _, w, h = window.geometry()
    check((x, y) == DESIGNED_LEFT_TOP, f"window's frame at {x},{y}, designed at {DESIGNED_LEFT_TOP[0]},{DESIGNED_LEFT_TOP[1]}")
    check((w, h) == CLIENT_SIZE, f"client area {w}x{h}, designed {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")
    # The application's name, which its title also comes from, is the file's.
    r = subprocess.run(["xprop", "-id", window.id, "WM_CLASS"], env=display.env, capture_output=True,
                       timeout=harness.DEADLINE)
    check(r.stdout.decode().strip() == 'WM_CLASS(STRING) = "help", "help"', f"xprop says {r.stdout!r}")
    # A main window of its own with a close button and a window menu only.
    check(window.atoms("_NET_WM_WINDOW_TYPE") == ["_NET_WM_WINDOW_TYPE_NORMAL"],
          f"window type {window.atoms('_NET_WM_WINDOW_TYPE')}")
    check(window.cardinals("_MOTIF_WM_HINTS")[:3] == [3, MOVE | CLOSE, BORDER | TITLE_BAR | MENU],
          f"Motif hints {window.prop('_MOTIF_WM_HINTS')}")


def shows_the_legend_and_puts_it_back_after_edits(display):
    _, window = open_legend(display)
    shown = copy_all(window)
    check(shown == LEGEND, f"the box holds {shown!r}")

    window.click(*BOX_POINT)
    display.key("ctrl+End")
    # A letter of the keymap: a Cyrillic one would need xdotool to remap a key
    # first, and the program may read the key before it hears of the new map.
    display.type("x")
    legend_comes_back(window, "a typed letter")

    display.set_clipboard("чужой текст")
    window.click(*BOX_POINT)
    display.key("ctrl+a", "ctrl+v")
    legend_comes_back(window, "select all and paste")

    window.click(*BOX_POINT)
    display.key("ctrl+a", "Delete")
    legend_comes_back(window, "select all and delete")


def a_close_request_ends_the_program_with_0(display):
    proc, window = open_legend(display)
    window.request_close()
    code = display.wait_exit(proc)
    check(code == 0, f"help exited with {code} after the close request")


if __name__ == "__main__":
    harness.run_scenarios(
        opens_at_its_designed_place_named_after_its_file,
        shows_the_legend_and_puts_it_back_after_edits,
        a_close_request_ends_the_program_with_0,
    )

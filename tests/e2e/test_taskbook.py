"""zelmora's task book on a real X server: where it opens, an action run by its
number with the box reset afterwards, a letter that does not convert and the
message box it brings up, and the action that ends the program."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

MAIN_TITLE = "Zelmora"
TITLE = "Задачник"
# The application title, which the message box of a failed conversion carries.
APP_TITLE = "zelmora"
OFFSET_FROM_MAIN = (340, 60)
CLIENT_SIZE = (203, 107)

GROUP = (384, 3)
OPENER = (GROUP[0] + 14, GROUP[1] + 16, 64, 25)  # Button6, inside the group box
NUMBER_BOX = (452, 151, 25, 19)

# Task book client-area rectangles (left, top, width, height).
BOX = (8, 17, 121, 21)
RUN_BASE = (152, 16, 38, 30)
EXIT_BASE = (8, 72, 81, 30)


def wm_property(window, name):
    r = subprocess.run(["xprop", "-id", window.id, name], env=window.display.env, capture_output=True,
                       timeout=harness.DEADLINE)
    return r.stdout.decode().strip()


def copy_all(window, box):
    """The box's whole text as select all and copy put it on the clipboard. No
    marker is typed as Window.text_at does: every change of the task book's box
    is converted, and a marker would bring up the error."""
    d = window.display
    d._sentinel += 1
    sentinel = f"e2e-nothing-copied-{d._sentinel}"
    d.set_clipboard(sentinel)
    window.click_centre(*box)
    # A click activates a window that lost the focus to one that closed.
    harness.wait_focus(window, "the window clicked to take the keyboard")
    d.key("ctrl+a", "ctrl+c")
    return harness.wait_until(lambda: (lambda c: c not in (None, sentinel) and c)(d.clipboard()),
                              "the copied text on the clipboard")


def red_pixels(window):
    """How many strongly red pixels the window shows on the screen."""
    x, y, width, height = window.geometry()
    image = window.display.grab(x, y, width, height)
    return sum(1 for py in range(height) for px in range(width)
               if (lambda r, g, b: r > 180 and g < 90 and b < 90)(*image.pixel(px, py)))


def open_task_book(display):
    proc = display.start(harness.binary("ZELMORA_BIN"))
    try:
        main = display.find_window(MAIN_TITLE)
    except harness.E2EError as e:
        raise harness.E2EError(f"{e}; windows on screen: {display.window_titles()}") from None
    main.click_centre(*OPENER)
    book = display.find_window(TITLE)
    harness.wait_focus(book, "the task book to take the keyboard")
    return proc, main, book


def type_number(book, text):
    """Types over whatever the box holds. Select all first, so that the text is
    replaced in one change and never passes through the empty text, which
    does not convert either."""
    book.click_centre(*BOX)
    book.display.key("ctrl+a")
    book.display.type(text)


def action_10_steps_to_the_next_cell_and_the_box_goes_back_to_0(display):
    _, main, book = open_task_book(display)
    mx, my, _, _ = main.frame()
    x, y, _, _ = book.frame()
    _, _, w, h = book.geometry()
    check((x, y) == (mx + OFFSET_FROM_MAIN[0], my + OFFSET_FROM_MAIN[1]),
          f"task book at {x},{y}, the main window at {mx},{my}")
    check((w, h) == CLIENT_SIZE, f"client area {w}x{h}, designed {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")

    type_number(book, "10")
    book.press_face(*RUN_BASE)
    box = copy_all(book, BOX)
    check(box == "0", f"after the run the task book's box holds {box!r}")
    check(book.is_viewable(), "action 10 closed the task book")

    # The main window takes no input while the task book is shown.
    book.press_face(*EXIT_BASE)
    harness.wait_hidden(book, "the exit face to close the task book")
    number = copy_all(main, NUMBER_BOX)
    check(number == "2", f"after action 10 the main window's number box shows {number!r}")


def a_letter_brings_up_the_conversion_error_and_stays_in_the_box(display):
    _, main, book = open_task_book(display)
    book.click_centre(*BOX)
    display.type("a")

    error = harness.new_window(display, APP_TITLE, {main.id, book.id}, "the message box of the failed conversion")
    title = wm_property(error, "WM_NAME")
    check(title == f'WM_NAME(STRING) = "{APP_TITLE}"', f"the message box's title: {title}")
    kind = wm_property(error, "_NET_WM_WINDOW_TYPE")
    check("_NET_WM_WINDOW_TYPE_DIALOG" in kind, f"the message box is not a dialog: {kind}")
    # The error icon is the one red thing on it.
    red = red_pixels(error)
    check(red >= 50, f"no error icon on the message box ({red} red pixels)")

    harness.wait_focus(error, "the message box to take the keyboard")
    display.key("Return")
    harness.wait_hidden(error, "Enter to close the message box")
    check(book.is_viewable(), "the task book closed with the message box")
    box = copy_all(book, BOX)
    check(box == "a", f"after the message box the task book's box holds {box!r}")

    # Nothing converted since the start, so the run acts on 0: it runs nothing
    # and resets the box.
    book.press_face(*RUN_BASE)
    box = copy_all(book, BOX)
    check(box == "0", f"after the run the task book's box holds {box!r}")
    check(book.is_viewable(), "a run of 0 closed the task book")


def action_60_ends_the_program_with_0(display):
    proc, _, book = open_task_book(display)
    type_number(book, "60")
    book.press_face(*RUN_BASE)
    code = display.wait_exit(proc)
    check(code == 0, f"zelmora exited with {code} after action 60")


if __name__ == "__main__":
    harness.run_scenarios(
        action_10_steps_to_the_next_cell_and_the_box_goes_back_to_0,
        a_letter_brings_up_the_conversion_error_and_stays_in_the_box,
        action_60_ends_the_program_with_0,
    )

"""zelmora's controls on a real X server, as the platform they were designed on
draws and treats them: the editor's tile bevel inside its sunken border, the
cell number clear of its box's border, a face text inside its twin's frame,
a captionless group box framed half a text line down, the heavy frame of the
button that Enter clicks, no menu on the editor but the edit menu on the
task book's box, and text copied out of the editor exactly as it went in."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

MAIN_TITLE = "Zelmora"
SETTINGS_TITLE = "настрой-й-й-ики"
APP_CLASS = "zelmora"

# The Windows style's standard palette, which the programs use everywhere.
FACE = (0xD4, 0xD0, 0xC8)
LIGHT = (0xFF, 0xFF, 0xFF)
DARK = (0x6A, 0x68, 0x64)
SHADOW = (0x00, 0x00, 0x00)

# Main window, client coordinates (left, top, width, height).
EDITOR = (8, 8, 361, 129)
NUMBER_BOX = (452, 151, 25, 19)
GROUP = (384, 3, 92, 131)
PREVIOUS_BASE = (8, 176, 81, 30)
PREVIOUS_TWIN = (9, 177, 81, 30)
OPTIONS_FACE = (176, 144, 81, 30)
TASK_BOOK_OPENER = (GROUP[0] + 14, GROUP[1] + 16, 64, 25)  # Button6
ERASE_ALL = (GROUP[0] + 14, GROUP[1] + 43, 64, 25)  # Button7
# The twins' frames and texts.
DARK_TEAL = (0, 96, 96)
RED = (255, 0, 0)
# Settings window: "Да!!!" and the plain "Выход" face beside it.
YES = (8, 140, 81, 30)
EXIT_FACE = (96, 140, 81, 30)
# Confirmation dialog.
OK = (8, 112, 81, 30)
CANCEL = (96, 112, 81, 30)
# Task book: the number box.
TASK_BOX = (8, 17, 121, 21)

# The editor's edges from the outside in, top-left and bottom-right colour of
# each: the sunken border's two, then the bevel's raised outer and lowered
# inner edge. The light 3-D colour is the button face.
EDITOR_EDGES = [(DARK, LIGHT), (SHADOW, FACE), (FACE, SHADOW), (SHADOW, FACE)]

TEXT = "no\u00a0break, narrow\u202fno-break, figure\u2007space: Яйчейка 中文 😀"


def client_shot(window):
    x, y, w, h = window.geometry()
    return window.display.grab(x, y, w, h)


def until_drawn(window, look, what):
    """Polls the window's pixels until look(image) returns None (as drawn) or
    the deadline passes; the last complaint of look says what was wrong."""
    last = [None]

    def probe():
        last[0] = look(client_shot(window))
        return last[0] is None
    try:
        harness.wait_until(probe, what)
    except harness.E2EError:
        raise harness.E2EError(f"{what}: {last[0]}") from None


def edge_colours(img, left, top, width, height, depth):
    """(top-left, bottom-right) colours of the first `depth` edges of a
    rectangle, read at the middle of its left and right sides."""
    y = top + height // 2
    return [(img.pixel(left + i, y), img.pixel(left + width - 1 - i, y)) for i in range(depth)]


def bounds(img, rect, colour):
    """Left, top, right, bottom of the pixels of `colour` in rect, or None."""
    left, top, width, height = rect
    xs, ys = [], []
    for y in range(top, top + height):
        for x in range(left, left + width):
            if img.pixel(x, y) == colour:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def main_window_looks(display):
    main = harness.start_program(display, "ZELMORA_BIN", MAIN_TITLE)

    def editor(img):
        seen = edge_colours(img, *EDITOR, 4)
        x = EDITOR[0] + EDITOR[2] // 2
        seen_v = [(img.pixel(x, EDITOR[1] + i), img.pixel(x, EDITOR[1] + EDITOR[3] - 1 - i)) for i in range(4)]
        if seen != EDITOR_EDGES or seen_v != EDITOR_EDGES:
            return f"edges left/right {seen}, top/bottom {seen_v}, designed {EDITOR_EDGES}"
        return None
    until_drawn(main, editor, "the editor's sunken border and tile bevel")

    def number(img):
        # The navy digit, found by its blue, keeps clear of the two-pixel border.
        left, top, width, height = NUMBER_BOX
        rows = [y for y in range(top, top + height)
                if any((lambda p: p[2] - p[0] > 40)(img.pixel(x, y)) for x in range(left + 2, left + width - 2))]
        if not rows:
            return "no digit in the cell-number box"
        if rows[0] < top + 3 or rows[-1] > top + height - 5:
            return f"the digit spans rows {rows[0] - top}..{rows[-1] - top} of the {height}-pixel box"
        return None
    until_drawn(main, number, "the cell number clear of its box's border")

    def group(img):
        # Down the middle of the captionless group box: button face first,
        # then the etched line, dark over light, half a text line down.
        x = GROUP[0] + GROUP[2] // 2
        column = [img.pixel(x, GROUP[1] + i) for i in range(12)]
        first = next((i for i, p in enumerate(column) if p != FACE), None)
        if first is None or first < 4 or column[first:first + 2] != [DARK, LIGHT]:
            return f"rows from the group box's top edge: {column}"
        return None
    until_drawn(main, group, "the group box's frame half a text line down")

    # The highlighted "Предыдущий": the pointer onto its base, then on to the
    # editor, which leaves the twin up and the pointer out of the picture.
    main.move_onto_centre(*PREVIOUS_BASE)
    main.move_onto_centre(*EDITOR)

    def twin(img):
        frame = bounds(img, PREVIOUS_TWIN, DARK_TEAL)
        text = bounds(img, PREVIOUS_TWIN, RED)
        if not frame or not text:
            return f"frame at {frame}, text at {text}"
        # Two pixels of frame, then at least one of face before the text.
        inside = (frame[0] + 3, frame[1] + 3, frame[2] - 3, frame[3] - 3)
        if not (text[0] >= inside[0] and text[1] >= inside[1] and text[2] <= inside[2] and text[3] <= inside[3]):
            return f"text at {text}, room inside the frame {inside}"
        return None
    until_drawn(main, twin, "\"Предыдущий\" inside its twin's frame")


def heavy_frame(img, rect):
    left, top, _, _ = rect
    return img.pixel(left, top) == SHADOW and img.pixel(left + 1, top + 1) == LIGHT


def plain_face(img, rect):
    left, top, _, _ = rect
    return img.pixel(left, top) == LIGHT


def default_buttons_wear_the_heavy_frame(display):
    main = harness.start_program(display, "ZELMORA_BIN", MAIN_TITLE)

    main.click_centre(*ERASE_ALL)
    dialog = harness.new_window(display, APP_CLASS, {main.id}, "the confirmation dialog")
    harness.wait_focus(dialog, "the dialog to take the keyboard")

    def answers(img):
        if heavy_frame(img, OK) and plain_face(img, CANCEL):
            return None
        return f"OK's corner {img.pixel(OK[0], OK[1])}, Cancel's {img.pixel(CANCEL[0], CANCEL[1])}"
    until_drawn(dialog, answers, "OK framed as the default button, Cancel plain")
    display.key("Escape")
    harness.wait_hidden(dialog, "Esc to close the dialog")

    main.click_centre(*OPTIONS_FACE)
    settings = display.find_window(SETTINGS_TITLE)
    harness.wait_focus(settings, "the settings window to take the keyboard")

    def apply(img):
        if heavy_frame(img, YES) and plain_face(img, EXIT_FACE):
            return None
        return f"Да!!!'s corner {img.pixel(YES[0], YES[1])}, Выход's {img.pixel(EXIT_FACE[0], EXIT_FACE[1])}"
    until_drawn(settings, apply, "Да!!! framed as the default button, Выход plain")


def menus_and_the_clipboard(display):
    main = harness.start_program(display, "ZELMORA_BIN", MAIN_TITLE)

    # The editor has no menu: after a right click the keys still reach it.
    main.click_centre(*EDITOR)
    harness.wait_focus(main, "the main window to take the keyboard")
    display.paste(TEXT)
    main.click_centre(*EDITOR, button=3)
    display.type("x")
    got = main.text_at(*harness.centre(*EDITOR))
    check(got == TEXT + "x", f"after a right click and x the editor holds {got!r}")

    # (text_at copies the editor's text out: the no-break spaces stayed.)

    # The task book's box has the edit menu.
    main.click_centre(*TASK_BOOK_OPENER)
    book = harness.new_window(display, APP_CLASS, {main.id}, "the task book")
    harness.wait_focus(book, "the task book to take the keyboard")
    book.click_centre(*TASK_BOX, button=3)
    menu = harness.new_window(display, APP_CLASS, {main.id, book.id}, "the number box's edit menu")
    display.key("Escape")
    harness.wait_hidden(menu, "Esc to close the menu")


if __name__ == "__main__":
    harness.run_scenarios(
        main_window_looks,
        default_buttons_wear_the_heavy_frame,
        menus_and_the_clipboard,
    )

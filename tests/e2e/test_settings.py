"""zelmora's settings window on a real X server: opened through "Опции" next
to the main window, and playback driven from its "Play" page with the
pointer: the sliders set the direction, "Start" makes the cells step by
themselves (seen in the main window's editor and cell-number box, also with
the settings window hidden), "Stop" holds them still."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

MAIN_TITLE = "Zelmora"
SETTINGS_TITLE = "настрой-й-й-ики"
SETTINGS_OFFSET = (265, 60)
SETTINGS_CLIENT_SIZE = (301, 173)

# Main window, client coordinates (left, top, width, height).
MAIN_FACE = {
    "Следующий": (8, 144, 81, 30),
    "Опции": (176, 144, 81, 30),
    "Принять": (92, 176, 81, 30),
}
# The settings window covers the editor's right part and the number box, so
# the editor is read at a point left of it and the number box only while
# the settings window is hidden.
EDITOR_POINT = (100, 40)
NUMBER_BOX_POINT = (452 + 12, 151 + 9)

# Settings window: the "Play" page begins at notebook (4, 24), the notebook at (2, 2).
PAGE = (2 + 4, 2 + 24)
START = (8, 8, 73, 25)
STOP = (8, 40, 73, 25)
SLIDER = {"upper": (96, 10, 153, 25), "lower": (96, 48, 153, 25)}
# Where the pointer aims on a slider, in pixels in from its ends: Qt's slider
# has its groove this far in from the right end, and its handle at position
# 1 this far in from the left end.
GROOVE_END_AIM = 6
HANDLE_START_AIM = 6
EXIT_FACE = (96, 140, 81, 30)
# Bare window surface right of "Выход", beyond the main window's right edge,
# so that it stays in view whichever window is in front.
SETTINGS_BARE = (250, 155)

CELLS = 6
TEXTS = [f"ячейка {n}: {word}" for n, word in
         zip(range(1, CELLS + 1), ("один", "два", "три", "четыре", "пять", "шесть"))]
# Steps seen one at a time before a direction counts as shown.
STEPS_TO_SEE = 3
# How long a still display is watched; a stepping one changes well within it.
STILL_FOR = 1.0
# The scenarios step every 240 ms, the dragged slider within a position or
# two of that, so never faster than this (seconds).
FASTEST_STEP = 0.2
# The first wait for a copy, in seconds.
COPY_WAIT = 0.25


def on_page(x, y):
    return PAGE[0] + x, PAGE[1] + y


def find(display, title):
    try:
        return display.find_window(title)
    except harness.E2EError as e:
        raise harness.E2EError(f"{e}; windows on screen: {display.window_titles()}") from None


def copy_whole(window, point):
    """The whole text of the box at `point` as a click into it, select all and
    copy give it. No marker is typed (unlike Window.text_at): the boxes read
    here are rewritten by the program while stepping and are never empty
    then. The keys go in one quick burst, so that reads keep up with the
    stepping; a step landing between select all and copy still leaves
    nothing copied (so, at times, does a rich-text box under Wine given keys
    that fast), and that read is simply done again. A copy comes within a
    few tens of milliseconds, so the first wait for it is short: a long one
    would let the cells step on unseen. The wait doubles on each try, for a
    busy machine."""
    d = window.display
    end = time.monotonic() + harness.DEADLINE
    wait = COPY_WAIT
    while True:
        d._sentinel += 1
        sentinel = f"e2e-nothing-copied-{d._sentinel}"
        d.set_clipboard(sentinel)
        x, y = window.screen_point(*point)
        d.xdotool("mousemove", str(x), str(y), "mousedown", "1", "mouseup", "1")
        # A window manager hands the keyboard to a clicked window a moment later.
        harness.wait_focus(window, "the window clicked to take the keyboard")
        d.xdotool("key", "--delay", "0", "ctrl+a", "ctrl+c")
        try:
            got = harness.wait_until(lambda: (lambda c: c not in (None, sentinel) and c)(d.clipboard()),
                                     "the copied text", deadline=wait)
            return got.strip("\n\u2029")
        except harness.E2EError:
            if time.monotonic() > end:
                raise harness.E2EError(f"nothing could be copied from {point}") from None
            wait = min(2 * wait, 2.0)


def cell_number(main):
    text = copy_whole(main, NUMBER_BOX_POINT)
    check(text in [str(n) for n in range(1, CELLS + 1)], f"the number box shows {text!r}")
    return int(text)


def shown_cell(main):
    """The number of the cell whose text the editor shows."""
    text = copy_whole(main, EDITOR_POINT)
    check(text in TEXTS, f"the editor shows {text!r}, which is no cell's text")
    return TEXTS.index(text) + 1


def sees_steps(read, direction, what):
    """Reads until STEPS_TO_SEE single steps in `direction` (+1 forwards, -1
    backwards) have been seen. With six cells, one cell ahead is also five
    behind: a change counts only between two reads done within three steps'
    time (from the first one's start to the second one's end), in which at
    most three steps can come, never the five that look like one the other
    way: a slow read (a busy machine, a copy done again) cannot fake a
    direction. Reads slower than the pace skip
    cells; those changes count neither way."""
    start = time.monotonic()
    last = read()
    seen = [last]
    ahead = behind = 0
    end = time.monotonic() + harness.DEADLINE
    while ahead < STEPS_TO_SEE and behind < STEPS_TO_SEE:
        if time.monotonic() > end:
            break
        began = time.monotonic()
        now = read()
        quick = time.monotonic() - start < 3 * FASTEST_STEP
        start = began
        if now != last:
            moved = (now - last) % CELLS
            ahead += quick and moved == direction % CELLS
            behind += quick and moved == -direction % CELLS
            seen.append(now if quick else f"{now} (late)")
            last = now
    way = "forwards" if direction > 0 else "backwards"
    check(ahead >= STEPS_TO_SEE, f"{what}: expected stepping {way}, saw cells {seen}")


def stays_still(read, what):
    """The value read stays the same for STILL_FOR seconds; returns it."""
    first = read()
    reads = 1
    end = time.monotonic() + STILL_FOR
    while time.monotonic() < end or reads < 3:
        now = read()
        reads += 1
        check(now == first, f"{what}: cell {first} changed to cell {now}")
    return first


def fill_cells(main):
    """Stores TEXTS into cells 1 to 6 and comes round to cell 1 again;
    AutoView (on from the start) then shows cell 1's text."""
    for text in TEXTS:
        main.click(*EDITOR_POINT)
        main.display.type(text)
        main.press_face(*MAIN_FACE["Принять"])
        main.press_face(*MAIN_FACE["Следующий"])
    check(shown_cell(main) == 1, "after six steps the editor does not show cell 1 again")
    check(cell_number(main) == 1, "after six steps the number box does not show 1")


def open_settings(main):
    main.press_face(*MAIN_FACE["Опции"])
    settings = find(main.display, SETTINGS_TITLE)
    mx, my, _, _ = main.frame()
    want = (mx + SETTINGS_OFFSET[0], my + SETTINGS_OFFSET[1])
    # It is shown first and then moved: wait for the move, report where it stays.
    try:
        harness.wait_until(lambda: settings.frame()[:2] == want, "the move", deadline=5)
    except harness.E2EError:
        pass
    x, y, _, _ = settings.frame()
    _, _, w, h = settings.geometry()
    check((x, y) == want, f"settings window's frame at {x},{y}; the main window's is at {mx},{my}, "
                          f"so it belongs at {want[0]},{want[1]}")
    check((w, h) == SETTINGS_CLIENT_SIZE, f"settings window client area {w}x{h}")
    return settings


def bring_forward(settings):
    """Clicks the settings window's bare surface: reading the main window's
    boxes brought that one in front, over the buttons and sliders."""
    settings.click(*SETTINGS_BARE)
    harness.wait_focus(settings, "the settings window to come forward")


def close_settings(settings):
    bring_forward(settings)
    settings.press_face(*EXIT_FACE)
    harness.wait_until(lambda: not settings.is_viewable(), "the settings window to hide")


def click_button(settings, rect):
    bring_forward(settings)
    settings.click(*on_page(*harness.centre(*rect)))


def nudge_right(settings, slider, positions):
    """Clicks the groove right of the handle; each click moves it one position."""
    left, top, width, height = SLIDER[slider]
    bring_forward(settings)
    for _ in range(positions):
        settings.click(*on_page(left + width - GROOVE_END_AIM, top + height // 2))


def drag_right(settings, slider, pixels):
    """Takes the handle, still at its start position 1 (the left end), and drags it."""
    left, top, _, height = SLIDER[slider]
    bring_forward(settings)
    x, y = settings.screen_point(*on_page(left + HANDLE_START_AIM, top + height // 2))
    d = settings.display
    d.xdotool("mousemove", str(x), str(y))
    d.xdotool("mousedown", "1")
    for step in range(1, 5):
        d.xdotool("mousemove", str(x + pixels * step // 4), str(y))
    d.xdotool("mouseup", "1")


def lower_slider_ahead_steps_forwards_until_stop(display):
    display.start(harness.binary("ZELMORA_BIN"))
    main = find(display, MAIN_TITLE)
    fill_cells(main)
    settings = open_settings(main)

    # Lower slider twelve positions right of the upper: forwards, a step every
    # 240 ms, slow enough for the reads to catch single steps.
    nudge_right(settings, "lower", 12)
    stays_still(lambda: shown_cell(main), "sliders moved before Start")

    click_button(settings, START)
    sees_steps(lambda: shown_cell(main), +1, "editor after Start")

    # Hiding the settings window uncovers the number box; playback goes on.
    close_settings(settings)
    sees_steps(lambda: cell_number(main), +1, "number box with the settings window hidden")

    settings = open_settings(main)
    click_button(settings, STOP)
    close_settings(settings)
    number = stays_still(lambda: cell_number(main), "number box after Stop")
    shown = stays_still(lambda: shown_cell(main), "editor after Stop")
    check(shown == number, f"after Stop the number box shows {number}, the editor cell {shown}'s text")


def upper_slider_dragged_ahead_steps_backwards_until_stop(display):
    display.start(harness.binary("ZELMORA_BIN"))
    main = find(display, MAIN_TITLE)
    fill_cells(main)
    settings = open_settings(main)

    click_button(settings, START)
    stays_still(lambda: shown_cell(main), "Start with both sliders at 1")

    # Two thirds of the way, about position 13: backwards, a step about every
    # 240 ms.
    drag_right(settings, "upper", SLIDER["upper"][2] * 2 // 3)
    sees_steps(lambda: shown_cell(main), -1, "editor after dragging the upper slider")

    click_button(settings, STOP)
    stays_still(lambda: shown_cell(main), "editor after Stop")


if __name__ == "__main__":
    harness.run_scenarios(
        lower_slider_ahead_steps_forwards_until_stop,
        upper_slider_dragged_ahead_steps_backwards_until_stop,
    )

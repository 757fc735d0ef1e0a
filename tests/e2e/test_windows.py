"""zelmora's windows as a window manager sees them (and with none): each
secondary window opens where it belongs next to the main window's outer frame,
also after the main window was dragged; the off-screen window stays off the
screen, out of taskbars, and still takes the keyboard; a click brings the main
window in front of the settings window; each window asks for the caption
buttons its border has, and the ones a window manager adds anyway do no harm;
a minimised window always comes back. All of it also under the Wayland
compositors Weston and sway, where the programs run on Xwayland."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import check  # noqa: E402

APP_CLASS = "zelmora"
MAIN_TITLE = "Zelmora"
SETTINGS_TITLE = "настрой-й-й-ики"
BOOK_TITLE = "Задачник"
OFFSCREEN_TITLE = "Form4"

# Outer-frame offsets from the main window's outer frame.
OFFSET = {"settings": (265, 60), "book": (340, 60), "dialog": (370, 0)}
CLIENT_SIZE = {"settings": (301, 173), "book": (203, 107), "dialog": (247, 146)}

# Main window, client coordinates (left, top, width, height).
OPTIONS_FACE = (176, 144, 81, 30)
GROUP = (384, 3)
BOOK_OPENER = (GROUP[0] + 14, GROUP[1] + 16, 64, 25)
ERASE_OPENER = (GROUP[0] + 14, GROUP[1] + 43, 64, 25)
# In the editor, left of where the settings window lies over the main window.
EDITOR_POINT = (100, 40)
# In the black editor, under the settings window while that is in front.
UNDER_SETTINGS = (330, 120)

# Settings window: "Да!!!" and "Выход" below the notebook, the "Play" page's
# buttons inside it (page area at 2 + 4, 2 + 24), and bare surface beyond the
# main window's right edge.
APPLY = (8, 140, 81, 30)
EXIT_FACE = (96, 140, 81, 30)
START = (6 + 8, 26 + 8, 73, 25)
STOP = (6 + 8, 26 + 40, 73, 25)
SETTINGS_BARE = (250, 155)

# Task book: the exit face.
BOOK_EXIT = (8, 72, 81, 30)

# Motif's functions and decorations, as each border has them.
MOVE, MINIMIZE, CLOSE = 0x4, 0x8, 0x20
BORDER, TITLE, MENU, MINIMIZE_BUTTON = 0x2, 0x8, 0x10, 0x20
MAIN_MOTIF = [3, MOVE | MINIMIZE | CLOSE, BORDER | TITLE | MENU | MINIMIZE_BUTTON]
TOOL_MOTIF = [3, MOVE, BORDER | TITLE]
BLACK = (0, 0, 0)


def lit(window, rect):
    """True while the face at rect shows its highlighted twin: a dark red
    frame, which the base does not have."""
    x, y, _, _ = window.geometry()
    try:
        image = window.display.grab(x + rect[0], y + rect[1], rect[2], rect[3])
    except harness.E2EError:
        return False  # still on its way back onto the screen
    return sum(1 for py in range(rect[3]) for px in range(rect[2])
               if (lambda r, g, b: r > 100 and g < 60 and b < 60)(*image.pixel(px, py))) > 100


def press_when_lit(window, rect):
    """As a person does with a window that has just come back (a window
    manager may still be animating it): moves onto the face until its twin
    lights up, then clicks."""
    cx, cy = harness.centre(*rect)
    nudge = 0

    def hovered():
        nonlocal nudge
        nudge = 1 - nudge
        window.move_to(cx + nudge, cy)
        return lit(window, rect)
    harness.wait_until(hovered, "the face under the pointer to light up")
    window.display.click()


def start(display):
    display.start(harness.binary("ZELMORA_BIN"))
    main = display.find_window(MAIN_TITLE)
    harness.wait_focus(main, "the main window to take the keyboard")
    return main


def frame_at(window, origin, offset, what):
    """Waits for the window's outer frame to come to origin + offset (a window
    may be shown first and moved next) and fails with where it stays."""
    want = (origin[0] + offset[0], origin[1] + offset[1])
    try:
        harness.wait_until(lambda: window.frame()[:2] == want, f"{what} at {want}", deadline=5)
    except harness.E2EError:
        x, y, _, _ = window.frame()
        raise harness.E2EError(f"{what}: frame at {x},{y}, belongs at {want[0]},{want[1]} "
                               f"(the main window's frame is at {origin[0]},{origin[1]})") from None


def bring_forward(settings):
    settings.click(*SETTINGS_BARE)
    harness.wait_focus(settings, "the settings window to come forward")


def open_settings(main):
    main.press_face(*OPTIONS_FACE)
    settings = main.display.find_window(SETTINGS_TITLE)
    harness.wait_focus(settings, "the settings window to take the keyboard")
    frame_at(settings, main.frame(), OFFSET["settings"], "the settings window")
    check(settings.geometry()[2:] == CLIENT_SIZE["settings"], f"settings client area {settings.geometry()[2:]}")
    return settings


def close_settings(settings):
    bring_forward(settings)
    settings.press_face(*EXIT_FACE)
    harness.wait_hidden(settings, "the exit face to hide the settings window")


def open_book(main):
    # The settings window may lie over the group box's upper buttons: a click
    # on the main window first brings it in front.
    main.click(*EDITOR_POINT)
    main.click_centre(*BOOK_OPENER)
    book = main.display.find_window(BOOK_TITLE)
    harness.wait_focus(book, "the task book to take the keyboard")
    return book


def open_dialog(main, known):
    main.click(*EDITOR_POINT)
    main.click_centre(*ERASE_OPENER)
    dialog = harness.new_window(main.display, APP_CLASS, known, "the confirmation dialog")
    harness.wait_focus(dialog, "the dialog to take the keyboard")
    return dialog


def unblocked(main):
    """The main window takes the keyboard again once its modal window is gone."""
    main.click(*EDITOR_POINT)
    harness.wait_focus(main, "the main window to take the keyboard again")


def drag_main(main, dx, dy):
    before = main.frame()[:2]
    main.drag_by(dx, dy)
    harness.wait_until(lambda: main.frame()[:2] != before, "the main window to move")
    # The frame settles where the drag ended.
    last = [None]

    def settled():
        now = main.frame()[:2]
        done = now == last[0]
        last[0] = now
        return done
    harness.wait_until(settled, "the main window to settle")


def secondary_windows_open_by_the_main_frame_also_after_a_drag(display):
    main = start(display)
    for when in ("at the first opening", "after the main window was dragged"):
        origin = main.frame()[:2]

        settings = open_settings(main)
        close_settings(settings)

        book = open_book(main)
        frame_at(book, origin, OFFSET["book"], f"the task book {when}")
        check(book.geometry()[2:] == CLIENT_SIZE["book"], f"task book client area {book.geometry()[2:]}")
        book.press_face(*BOOK_EXIT)
        harness.wait_hidden(book, "the exit face to close the task book")
        unblocked(main)

        dialog = open_dialog(main, {main.id})
        frame_at(dialog, origin, OFFSET["dialog"], f"the dialog {when}")
        check(dialog.geometry()[2:] == CLIENT_SIZE["dialog"], f"dialog client area {dialog.geometry()[2:]}")
        display.key("Escape")
        harness.wait_hidden(dialog, "Esc to close the dialog")
        unblocked(main)

        drag_main(main, 103, 57)


def the_off_screen_window_stays_off_the_screen_and_takes_the_keyboard(display):
    main = start(display)
    settings = open_settings(main)
    width, height = display.size
    commands = [("Да!!!", lambda: settings.press_face(*APPLY)),
                ("Start", lambda: settings.click_centre(*START)),
                ("Stop", lambda: settings.click_centre(*STOP))]
    for name, command in commands:
        bring_forward(settings)
        command()
        offscreen = harness.wait_focus_titled(display, OFFSCREEN_TITLE,
                                              f"the off-screen window to take the keyboard after {name}")
        x, y, w, h = offscreen.frame()
        check((x, y, w, h) == (2000, 2000, 118, 69), f"after {name} the off-screen window's frame is {x},{y} {w}x{h}")
        check(x >= width or y >= height, f"after {name} the off-screen window reaches onto the screen")
        check(int(offscreen.id) not in display.managed_windows(),
              f"after {name} the off-screen window is listed for taskbars")
        check(settings.is_viewable(), f"after {name} the settings window is gone")
    # Enter goes to its button, which does nothing.
    display.key("Return")
    check(settings.is_viewable() and offscreen.is_viewable(), "Enter in the off-screen window closed a window")
    harness.wait_focus(offscreen, "the off-screen window to keep the keyboard")


def a_click_brings_the_main_window_in_front_of_the_settings_window(display):
    main = start(display)
    settings = open_settings(main)
    x, y, _, _ = main.geometry()

    def editor_in_view():
        return display.grab(x + UNDER_SETTINGS[0], y + UNDER_SETTINGS[1], 1, 1).pixel(0, 0) == BLACK

    harness.wait_until(lambda: not editor_in_view(), "the settings window in front of the editor")
    main.click(*EDITOR_POINT)
    harness.wait_until(editor_in_view, "a click on the main window to bring it in front of the settings window")
    settings.click(*SETTINGS_BARE)
    harness.wait_until(lambda: not editor_in_view(), "a click on the settings window to bring it in front again")
    main.click(*EDITOR_POINT)
    harness.wait_until(editor_in_view, "a second click on the main window to bring it in front")
    # "Опции" brings the open settings window back in front, where it was.
    origin = main.frame()[:2]
    main.press_face(*OPTIONS_FACE)
    harness.wait_until(lambda: not editor_in_view(), "\"Опции\" to bring the settings window in front again")
    settings = display.find_window(SETTINGS_TITLE)
    harness.wait_focus(settings, "the settings window to take the keyboard again")
    frame_at(settings, origin, OFFSET["settings"], "the settings window brought back")
    # A click on "Да!!!" where it is seen reaches it: the off-screen window
    # takes the keyboard, and the main window's cell stays as it was.
    settings.press_face(*APPLY)
    harness.wait_focus_titled(display, OFFSCREEN_TITLE, "the off-screen window to take the keyboard")


def a_modal_window_stays_in_front_of_the_windows_it_blocks(display):
    main = start(display)
    settings = open_settings(main)
    book = open_book(main)
    check(settings.is_viewable(), "the settings window went with the task book's opening")
    for blocked, point in ((main, EDITOR_POINT), (settings, SETTINGS_BARE)):
        blocked.move_to(*point)
        display.click()
        book = harness.wait_focus_titled(display, BOOK_TITLE,
                                         f"the task book to keep the keyboard after a click on window {blocked.id}")
        harness.wait_until(lambda: book_in_view(book), "the task book in front of the window clicked")
    book.press_face(*BOOK_EXIT)
    harness.wait_hidden(book, "the exit face to close the task book")
    unblocked(main)


def book_in_view(book):
    """The task book's exit face is painted where the task book is (its dark
    frame or face colours, not another window's)."""
    x, y, _, _ = book.geometry()
    try:
        image = book.display.grab(x + BOOK_EXIT[0], y + BOOK_EXIT[1], BOOK_EXIT[2], BOOK_EXIT[3])
    except harness.E2EError:
        return False
    return image.pixel(BOOK_EXIT[2] // 2, 1) != BLACK and len({image.pixel(px, BOOK_EXIT[3] // 2)
                                                              for px in range(BOOK_EXIT[2])}) > 2


def each_window_asks_for_the_buttons_of_its_border(display):
    main = start(display)
    settings = open_settings(main)
    book = open_book(main)
    windows = {"main": main, "settings": settings, "book": book}
    for name, window in windows.items():
        types = window.atoms("_NET_WM_WINDOW_TYPE")
        motif = window.cardinals("_MOTIF_WM_HINTS")[:3]
        # A window manager that frames windows without saying how is a
        # compositor that never activates tool windows or places transient
        # ones where they were made.
        compositor = display.compositor is not None
        if name in ("main", "settings") or compositor:
            check(types == ["_NET_WM_WINDOW_TYPE_NORMAL"], f"{name} window type {types}")
        else:
            check(types[:1] == ["_NET_WM_WINDOW_TYPE_UTILITY"], f"{name} window type {types}")
        if name == "main":
            check(motif == MAIN_MOTIF, f"main window Motif hints {motif}")
        else:
            check(motif == TOOL_MOTIF, f"{name} Motif hints {motif}")
            # The compositors keep no taskbar lists here and write the
            # states their own way.
            if not display.compositor:
                check({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= set(window.atoms("_NET_WM_STATE")),
                      f"{name} is listed for taskbars: {window.atoms('_NET_WM_STATE')}")
    if not display.compositor:
        check(book.prop("WM_TRANSIENT_FOR") == f"window id # {hex(int(main.id))}",
              f"the task book belongs to {book.prop('WM_TRANSIENT_FOR')}")
    check(settings.prop("WM_TRANSIENT_FOR") is None, "the settings window is bound to another window")
    if display.wm == "metacity":
        # A manager that reads the hints offers no more than they ask.
        for name, window in windows.items():
            actions = set(window.atoms("_NET_WM_ALLOWED_ACTIONS"))
            extra = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_RESIZE"}
            if name != "main":
                extra |= {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE"}
            check(not actions & extra, f"{name} may {sorted(actions & extra)}")


def wait_together(main, window, what):
    """A modal window is never gone while the window it blocks is up: it is in
    view, or minimised together with the main window."""
    harness.wait_until(lambda: window.is_viewable() or not main.is_viewable(), what)
    end = time.monotonic() + 1.0
    while time.monotonic() < end:
        check(window.is_viewable() or not main.is_viewable(), f"{what}: the main window is left alone")


def way_back(main, window, what):
    """Brings the main window back as a taskbar would, if it went; the modal
    window comes with it and holds the keyboard."""
    if not main.is_viewable():
        main.display.xdotool("windowactivate", main.id)
    harness.wait_until(lambda: main.is_viewable() and window.is_viewable(), f"{what}: both windows back")
    harness.wait_focus(window, f"{what}: the modal window to hold the keyboard")


def buttons_a_window_manager_adds_do_no_harm(display):
    main = start(display)

    # The settings window has no close or minimise button; a close request
    # hides it and a minimised one comes back with "Опции".
    settings = open_settings(main)
    settings.request_close()
    harness.wait_hidden(settings, "a close request to hide the settings window")
    settings = open_settings(main)
    display.xdotool("windowminimize", settings.id)
    try:
        harness.wait_hidden(settings, "the window manager to minimise the settings window", deadline=1)
    except harness.E2EError:
        pass  # this one does not let it be minimised
    settings = open_settings(main)
    close_settings(settings)

    # A modal window: closed by a close request, minimised alone, or with the
    # main window; the main window is never left blocked with nothing to see.
    book = open_book(main)
    book.request_close()
    harness.wait_hidden(book, "a close request to close the task book")
    unblocked(main)

    book = open_book(main)
    display.xdotool("windowminimize", book.id)
    wait_together(main, book, "the task book minimised")
    way_back(main, book, "the task book minimised")
    display.xdotool("windowminimize", main.id)
    wait_together(main, book, "the main window minimised under the task book")
    way_back(main, book, "the main window minimised under the task book")
    press_when_lit(book, BOOK_EXIT)
    harness.wait_hidden(book, "the exit face to close the task book")
    unblocked(main)

    dialog = open_dialog(main, {main.id})
    display.xdotool("windowminimize", dialog.id)
    wait_together(main, dialog, "the dialog minimised")
    way_back(main, dialog, "the dialog minimised")
    display.key("Escape")
    harness.wait_hidden(dialog, "Esc to close the dialog")
    unblocked(main)


def windows_and_faces_scale_with_the_desktop(display):
    """At a desktop scale factor of 2 every designed length doubles: places,
    sizes and offsets; the picture faces are drawn at that size, not blown up."""
    scale = 2
    display.env["QT_SCALE_FACTOR"] = str(scale)
    main = start(display)

    def scaled(rect):
        return tuple(v * scale for v in rect)
    x, y, _, _ = main.frame()
    check((x, y) == (397 * scale, 309 * scale), f"the main window's frame at {x},{y}")
    check(main.geometry()[2:] == (490 * scale, 213 * scale), f"main client area {main.geometry()[2:]}")

    face = scaled((8, 144, 81, 30))  # "Следующий"
    mx, my, _, _ = main.geometry()
    finer = [0]

    def detailed():
        image = display.grab(mx + face[0], my + face[1], face[2], face[3])
        finer[0] = sum(1 for py in range(0, face[3] - 1, 2) for px in range(0, face[2] - 1, 2)
                       if len({image.pixel(px + dx, py + dy) for dx in (0, 1) for dy in (0, 1)}) > 1)
        return finer[0] > 20
    # A compositor shows the window once the program has drawn it; until
    # then the face shows nothing at all.
    try:
        harness.wait_until(detailed, "the face drawn")
    except harness.E2EError:
        raise harness.E2EError(f"the face is a bitmap blown up: {finer[0]} 2x2 blocks with finer detail") from None

    main.press_face(*scaled(OPTIONS_FACE))
    settings = display.find_window(SETTINGS_TITLE)
    origin = main.frame()[:2]
    frame_at(settings, origin, tuple(v * scale for v in OFFSET["settings"]), "the settings window at scale 2")
    check(settings.geometry()[2:] == tuple(v * scale for v in CLIENT_SIZE["settings"]),
          f"settings client area {settings.geometry()[2:]}")


# Room for the main window and the settings window twice their designed size.
windows_and_faces_scale_with_the_desktop.screen = (2560, 2048)


if __name__ == "__main__":
    harness.run_scenarios(
        secondary_windows_open_by_the_main_frame_also_after_a_drag,
        the_off_screen_window_stays_off_the_screen_and_takes_the_keyboard,
        a_click_brings_the_main_window_in_front_of_the_settings_window,
        a_modal_window_stays_in_front_of_the_windows_it_blocks,
        each_window_asks_for_the_buttons_of_its_border,
        buttons_a_window_manager_adds_do_no_harm,
        windows_and_faces_scale_with_the_desktop,
        managers=["bare", *harness.WINDOW_MANAGERS, "sway", "weston"],
    )

"""zelmora with the keyboard alone, as a blind user works it: Orca listens
(started headless in the test's own D-Bus session, its speech read from its
speech log), keys go in through xdotool, and each step checks what Orca said
and what the program did (read back through AT-SPI).

Window managers change nothing that Orca hears, so this runs bare only
(E2E_WM still picks others when hunting a failure)."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
import harness  # noqa: E402
import orca  # noqa: E402
from harness import check  # noqa: E402

atspi.private_session()

# The programs run in the C locale: Orca names the roles in English.
STATUS = r"^notification Яйчейка номер (\d) (пуста|заполнена)"


def focused(app):
    """The object that holds the keyboard focus, or None."""
    state = atspi._pyatspi().STATE_FOCUSED
    for window in atspi.children(app):
        for acc in [window, *atspi.descendants(window)]:
            if acc.getState().contains(state):
                return acc
    return None


def focus_name(app):
    acc = atspi._safe(lambda: focused(app))
    return acc.name if acc is not None and not isinstance(acc, str) else None


def tab_to(display, reader, app, name, key="Tab", most=20, heard=True):
    """Presses the key until the focus is on the control named `name`, and
    Orca has said so (when `heard`)."""
    for _ in range(most):
        before = focus_name(app)
        reader.mark()
        display.key(key)
        now = harness.wait_until(lambda: (lambda n: n if n and n != before else None)(focus_name(app)),
                                 f"the focus to move on from {before!r} with {key}")
        if now == name:
            if heard:
                reader.wait_said(rf"^{re.escape(name)} ", f"the name of the focused {name!r}")
            return
    raise harness.E2EError(f"{key} never reached {name!r}")


def start(display):
    _, app = atspi.start(display, harness.binary("ZELMORA_BIN"), "zelmora")
    main = atspi.window(app, "frame", "Zelmora")
    reader = orca.Orca(display)
    reader.wait_said(r"^Текст ячейки text", "the editor, which holds the focus at the start")
    window = display.find_window("Zelmora")
    harness.wait_focus(window, "the main window to take the keyboard")
    return app, main, reader


def announced(utterances):
    return [m.groups() for m in (re.match(STATUS, s) for s in utterances) if m]


def cells_by_keys(display):
    app, main, reader = start(display)
    editor = atspi.find(main, "text", "Текст ячейки")
    number = atspi.find(main, "text", "Номер ячейки")

    # Store a text: type it, then Space on "Принять", reached by Tab after
    # the designed tab stops.
    display.type("привет")
    atspi.wait_text(editor, "привет", "the typed text")
    tab_to(display, reader, app, "Принять")
    reader.mark()
    display.key("space")
    atspi.wait_text(editor, "", "the editor emptied by Принять")
    reader.wait_said(r"^notification Яйчейка номер 1 заполнена", "the cell filled")

    # View it again: Shift+Tab back to "просмотр", Enter.
    tab_to(display, reader, app, "просмотр", key="shift+Tab")
    display.key("Return")
    atspi.wait_text(editor, "привет", "the stored text viewed")

    # Step on and back: each step heard once.
    tab_to(display, reader, app, "Следующий", key="shift+Tab")
    steps = len(reader.all_spoken())
    reader.mark()
    display.key("space")
    atspi.wait_text(number, "2", "the next cell")
    reader.wait_said(r"^notification Яйчейка номер 2 пуста", "the new cell number and its status")
    tab_to(display, reader, app, "Предыдущий")
    display.key("space")
    atspi.wait_text(number, "1", "the first cell again")
    atspi.wait_text(editor, "привет", "the stored text shown by the step back")
    reader.wait_said(r"^notification Яйчейка номер 1 заполнена", "the step back")
    said = reader.all_spoken()[steps:]
    check(announced(said) == [("2", "пуста"), ("1", "заполнена")], f"each step is heard once, as it ends: {said!r}")

    # Erase all: the question is heard with the dialog, Enter answers it.
    tab_to(display, reader, app, "Стереть всё", key="shift+Tab")
    reader.mark()
    display.key("Return")
    reader.wait_said(r"^Подтверждение dialog стереть всё\?", "the dialog with its question")
    atspi.window(app, "dialog", "Подтверждение")
    reader.mark()
    display.key("Return")
    harness.wait_until(lambda: atspi.windows(app) == [("frame", "Zelmora")], "the dialog to go")
    reader.wait_said(r"^notification Яйчейка номер 1 пуста", "the first cell erased")
    # The keyboard is back on the command that asked.
    harness.wait_until(lambda: focus_name(app) == "Стереть всё", "the focus back on Стереть всё")

    # A task-book action: open it, type 10 into its box, run it.
    tab_to(display, reader, app, "Задачник", key="shift+Tab")
    reader.mark()
    display.key("space")
    book = atspi.window(app, "dialog", "Задачник")
    reader.wait_said(r"^Задачник dialog Номер действия", "the task book with what it asks")
    tab_to(display, reader, app, "Номер действия")
    display.type("10")
    box = atspi.find(book, "text", "Номер действия")
    atspi.wait_text(box, "10", "the action number typed")
    tab_to(display, reader, app, "Выполнить", key="shift+Tab")
    reader.mark()
    display.key("space")
    atspi.wait_text(number, "2", "the next cell after action 10")
    atspi.wait_text(box, "0", "the task book's box reset")
    reader.wait_said(r"^notification Яйчейка номер 2 пуста", "the step of action 10")
    tab_to(display, reader, app, "Выход")
    display.key("space")
    harness.wait_until(lambda: atspi.windows(app) == [("frame", "Zelmora")], "the task book to go")
    harness.wait_until(lambda: focus_name(app) == "Задачник", "the focus back on Задачник")


def playback_by_keys(display):
    app, main, reader = start(display)
    number = atspi.find(main, "text", "Номер ячейки")
    tab_to(display, reader, app, "Опции")
    display.key("Return")
    settings = atspi.window(app, "frame", "настрой-й-й-ики")
    reader.wait_said(r"^настрой-й-й-ики frame", "the settings window")

    # The lower slider to its far end: a step every 380 ms, forwards.
    tab_to(display, reader, app, "Вперёд")
    display.key("End")
    slider = atspi.find(settings, "slider", "Вперёд")
    harness.wait_until(lambda: slider.queryValue().currentValue == 20, "the lower slider at 20")
    tab_to(display, reader, app, "Start", key="shift+Tab")
    playing = len(reader.all_spoken())
    reader.mark()
    display.key("space")
    # Start hands the keyboard to the off-screen window, and Esc brings it back.
    reader.wait_said(r"^Button1 push button", "the off-screen window's button")
    display.key("Escape")
    harness.wait_until(lambda: focus_name(app) == "Start", "the focus back on Start")
    seen = ["1"]

    def stepped(times):
        now = atspi.text(number)
        if now != seen[-1]:
            seen.append(now)
        return len(seen) > times
    harness.wait_until(lambda: stepped(3), "three steps of playback")
    tab_to(display, reader, app, "Stop")
    display.key("space")
    reader.wait_said(r"^Button1 push button", "the off-screen window after Stop")
    said = reader.all_spoken()[playing:]
    heard = [n for n, _ in announced(said)]
    check(all(a != b for a, b in zip(heard, heard[1:])), f"one announcement per step at most: {heard!r} in {said!r}")
    check(len(heard) >= 2, f"the steps are heard: {said!r}")

    # The help box, read line by line as it shows: Down reads the next line
    # of the box, not the whole paragraph again.
    reader.mark()
    display.key("Escape")
    harness.wait_until(lambda: focus_name(app) == "Stop", "the focus back on Stop")
    reader.wait_said(r"^настрой-й-й-ики frame", "the settings window again")
    display.key("ctrl+Tab")
    display.key("ctrl+Tab")
    slot = atspi.find(settings, "page tab", "Управление")
    harness.wait_until(lambda: slot.getState().contains(atspi._pyatspi().STATE_SELECTED), "the help page")
    tab_to(display, reader, app, "Справка", heard=False)
    help_text = atspi.text(atspi.find(settings, "text", "Справка"))
    reader.mark()
    display.key("Down")
    try:
        line = harness.wait_until(
            lambda: next((u for u in reader.spoken() if len(u.strip()) > 10 and u.strip() in help_text), None),
            "a line of the help read out")
    except harness.E2EError:
        raise harness.E2EError(f"Down read no line of the help: {reader.spoken()!r}") from None
    check(len(line) < 80, f"Down reads one line of the help, not more: {line!r}")


if __name__ == "__main__":
    if not orca.available():
        print("orca is not installed (scripts/setup installs it)")
        sys.exit(1)
    harness.run_scenarios(cells_by_keys, playback_by_keys, managers=["bare"])

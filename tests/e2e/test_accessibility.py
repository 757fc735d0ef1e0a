"""zelmora as a screen reader gets it, through AT-SPI: frames and dialogs,
every offered control showing under a Russian name (captions keep their
words), the faces named by their face texts, no hidden twin or hidden button
offered, and a press on a face doing what a click on its twin does.

Window managers change nothing that AT-SPI reports, so this runs bare only
(E2E_WM still picks others when hunting a failure)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
import harness  # noqa: E402
from harness import check  # noqa: E402

atspi.private_session()

FACES = ["Предыдущий", "Следующий", "просмотр", "Принять", "Выход", "Опции"]
BLANK = ["Задачник", "Стереть всё", "Пуск", "Стоп", "Без действия"]
# Captions the program shows in other words than Russian; they keep them.
CAPTIONS = {"Zelmora", "Play", "Start", "Stop", "OK", "Cancel", "1", "2", "3", "4", "5", "6"}
# Main window, client coordinates: the "Следующий" face.
NEXT_FACE = (8, 144, 81, 30)


def start(display):
    _, app = atspi.start(display, harness.binary("ZELMORA_BIN"), "zelmora")
    main = atspi.window(app, "frame", "Zelmora")
    # The status word comes with the first tick of its timer.
    harness.wait_until(lambda: "пуста" in atspi.names(main, "label"), "the status word")
    return app, main


def twin_shown(window):
    """The highlighted "Следующий" face has a dark teal frame; the base has none."""
    x, y, _, _ = window.geometry()
    left, top, width, height = NEXT_FACE
    image = window.display.grab(x + left, y + top, width, height)
    teal = sum(1 for py in range(height) for px in range(width)
               if (lambda r, g, b: r < 40 and 70 < g < 130 and 70 < b < 130)(*image.pixel(px, py)))
    return teal > 50


def check_offered(window):
    """Every control offered in the window shows and has a name, Russian
    unless it is a caption in other words."""
    for acc in atspi.descendants(window):
        what = f"{atspi.role(acc)} {acc.name!r} in {window.name!r}"
        check(atspi.showing(acc), f"{what} is offered but not showing")
        check(acc.name, f"{atspi.role(acc)} without a name in {window.name!r}")
        check(atspi.cyrillic(acc.name) or acc.name in CAPTIONS, f"{what} is not named in Russian")


def the_main_window_offers_what_shows(display):
    app, main = start(display)
    check(atspi.windows(app) == [("frame", "Zelmora")],
          f"only the main window is shown, yet offered are {atspi.windows(app)}")
    check_offered(main)
    want = sorted(FACES + BLANK)
    check(atspi.names(main, "push button") == want,
          f"buttons offered: {atspi.names(main, 'push button')}, not {want}")
    check(atspi.names(main, "text") == ["Номер ячейки", "Текст ячейки"],
          f"text boxes offered: {atspi.names(main, 'text')}")
    # The pointer on a face brings up its twin, which covers the base; the
    # face is still offered once.
    window = display.find_window("Zelmora")
    window.move_onto_centre(*NEXT_FACE)
    harness.wait_until(lambda: twin_shown(window), "the twin of Следующий under the pointer")
    check(atspi.names(main, "push button") == want,
          f"with a twin shown, buttons offered: {atspi.names(main, 'push button')}")


def pressing_faces_works_the_cells(display):
    app, main = start(display)
    editor = atspi.find(main, "text", "Текст ячейки")
    number = atspi.find(main, "text", "Номер ячейки")
    atspi.wait_text(number, "1", "the cell number")
    # Text typed by a person; the faces pressed by the screen reader.
    window = display.find_window("Zelmora")
    window.click(100, 40)
    harness.wait_focus(window, "the main window to take the keyboard")
    display.type("привет")
    atspi.wait_text(editor, "привет", "the typed text in the editor")
    atspi.press(atspi.find(main, "push button", "Принять"))
    atspi.wait_text(editor, "", "the editor emptied by Принять")
    atspi.press(atspi.find(main, "push button", "Следующий"))
    atspi.wait_text(number, "2", "the next cell after Следующий")
    # With the start's automatic viewing, stepping back shows the stored text.
    atspi.press(atspi.find(main, "push button", "Предыдущий"))
    atspi.wait_text(number, "1", "the first cell after Предыдущий")
    atspi.wait_text(editor, "привет", "the stored text shown again")


def task_book_and_dialog_are_dialogs(display):
    app, main = start(display)
    number = atspi.find(main, "text", "Номер ячейки")
    atspi.press(atspi.find(main, "push button", "Задачник"))
    book = atspi.window(app, "dialog", "Задачник")
    check_offered(book)
    check(atspi.names(book, "push button") == ["Выполнить", "Выход"],
          f"task book buttons offered: {atspi.names(book, 'push button')}")
    box = atspi.find(book, "text", "Номер действия")
    # Action 10 is Next; the box is reset to 0 after the run.
    box.queryEditableText().insertText(0, "10", 2)
    atspi.wait_text(box, "10", "the action number in the box")
    atspi.press(atspi.find(book, "push button", "Выполнить"))
    atspi.wait_text(number, "2", "the next cell after action 10")
    atspi.wait_text(box, "0", "the task book's box reset")
    atspi.press(atspi.find(book, "push button", "Выход"))
    harness.wait_until(lambda: atspi.windows(app) == [("frame", "Zelmora")], "the task book to go")

    atspi.press(atspi.find(main, "push button", "Стереть всё"))
    dialog = atspi.window(app, "dialog", "Подтверждение")
    check_offered(dialog)
    check(atspi.names(dialog, "push button") == ["Cancel", "OK"],
          f"dialog buttons offered: {atspi.names(dialog, 'push button')}")
    check(atspi.names(dialog, "label") == ["стереть всё?"], f"the question: {atspi.names(dialog, 'label')}")
    atspi.press(atspi.find(dialog, "push button", "Cancel"))
    harness.wait_until(lambda: atspi.windows(app) == [("frame", "Zelmora")], "the dialog to go")


def settings_offer_the_shown_page(display):
    app, main = start(display)
    atspi.press(atspi.find(main, "push button", "Опции"))
    settings = atspi.window(app, "frame", "настрой-й-й-ики")
    check_offered(settings)
    check(atspi.names(settings, "page tab") == sorted(["Режимы", "Play", "Очистка", "Управление"]),
          f"tabs: {atspi.names(settings, 'page tab')}")
    check(atspi.names(settings, "panel") == ["Play"], f"pages offered: {atspi.names(settings, 'panel')}")
    check(atspi.names(settings, "slider") == ["Вперёд", "Назад"], f"sliders: {atspi.names(settings, 'slider')}")

    atspi.press(atspi.find(settings, "page tab", "Очистка"))
    harness.wait_until(lambda: atspi.names(settings, "panel") == ["Какие ячейки", "Очистка"],
                       f"the clearing page alone; offered {atspi._safe(lambda: atspi.names(settings, 'panel'))}")
    # The cell numbers show only while "выбрать" is chosen.
    atspi.press(atspi.find(settings, "radio button", "выбрать"))
    harness.wait_until(lambda: "Номер ячейки" in atspi.names(settings, "panel"), "the cell numbers offered")
    check_offered(settings)
    check(atspi.names(settings, "radio button").count("6") == 1, "the cell numbers are offered once")


if __name__ == "__main__":
    harness.run_scenarios(the_main_window_offers_what_shows, pressing_faces_works_the_cells,
                          task_book_and_dialog_are_dialogs, settings_offer_the_shown_page, managers=["bare"])

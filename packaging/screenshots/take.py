#!/usr/bin/env python3
"""Takes the software-centre screenshots the metainfo files point at: each
program's window with its frame, under openbox on a private Xvfb, saved as
zelmora.png and help.png beside this file. Prints each picture's size, which
the metainfo's <image> must give.

    take.py ZELMORA_PROGRAM HELP_PROGRAM
"""

import os
import sys
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "e2e"))
import harness  # noqa: E402

ZELMORA_TITLE = "Zelmora"
HELP_TITLE = "К Задачнику."
EDITOR_POINT = (100, 40)
ACCEPT_FACE = (92, 176, 81, 30)
VIEW_FACE = (92, 144, 81, 30)
TEXT = ("Список покупок:\n"
        "  хлеб, молоко, яблоки\n"
        "Позвонить в 18:00 — уточнить время встречи.\n")


def save(display, window, name):
    x, y, w, h = window.frame()
    path = os.path.join(here, name)
    with open(path, "wb") as f:
        f.write(display.grab(x, y, w, h).png())
    print(f"{name}: {w}x{h}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    zelmora, help_program = map(os.path.abspath, sys.argv[1:])
    with harness.Display(wm="openbox") as display:
        proc = display.start(zelmora)
        main_window = display.find_window(ZELMORA_TITLE)
        harness.wait_focus(main_window, "the main window to take the keyboard")
        main_window.click(*EDITOR_POINT)
        display.paste(TEXT)
        # Stored, then called back: the cell is filled and the editor shows it.
        for face in (ACCEPT_FACE, VIEW_FACE):
            main_window.press_face(*face)
        display.xdotool("mousemove", "0", "0")
        time.sleep(0.5)
        save(display, main_window, "zelmora.png")
        proc.terminate()
        display.wait_exit(proc)

        proc = display.start(help_program)
        help_window = display.find_window(HELP_TITLE)
        time.sleep(0.5)
        save(display, help_window, "help.png")
        proc.terminate()
        display.wait_exit(proc)


if __name__ == "__main__":
    main()

"""zelmora and help as the installer leaves them: installed silently into a
folder named in Cyrillic, zelmora started from its Start menu entry and help
from the installed folder, each at its place and ending as the user ends it;
then the silent uninstall takes the folder and the entries away again."""

import os
import pathlib
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_harness  # noqa: E402  (first: the Linux scenarios wait its way)
from wine_harness import E2EError, check, wait_until  # noqa: E402
import test_legend  # noqa: E402
import test_main_window  # noqa: E402

BUILD = pathlib.Path(wine_harness._env("ZELMORA_BUILD_DIR"))
VERSION = wine_harness._env("ZELMORA_VERSION")
FOLDER = r"C:\Программы\Zelmora e2e"
MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Zelmora"
# Installing and uninstalling on a loaded machine.
SLOW = 300


def unix(display, path):
    return pathlib.Path(display.prefix) / "drive_c" / path[3:].replace("\\", "/")


def make_installer():
    """A fresh installer of this build, as scripts/windows packs it."""
    out = BUILD / "tests" / "e2e" / "wine" / "installer"
    subprocess.run([wine_harness._env("CPACK_COMMAND"), "-G", "NSIS", "--config", str(BUILD / "CPackConfig.cmake"),
                    "-B", str(out)], check=True, capture_output=True, timeout=SLOW)
    setup = out / f"zelmora-{VERSION}-win64-setup.exe"
    if not setup.is_file():
        raise E2EError(f"cpack made no {setup.name}")
    return setup


def installed_programs_start_where_they_were_installed_and_go_again(display):
    setup = make_installer()
    folder = unix(display, FOLDER)
    menu = unix(display, MENU)
    # NSIS reads /D= from the raw command line, unquoted, spaces and all.
    installer = display.start(str(setup), "/S", *f"/D={FOLDER}".split(" "))
    check(display.wait_exit(installer, SLOW) == 0, "the installer failed")
    wait_until(lambda: (folder / "zelmora.exe").is_file() and (folder / "help.exe").is_file(),
               f"the programs in {FOLDER}", SLOW)

    # As the user starts it: the Start menu entry.
    display.start_windows("start", "/wait", "/b", f"{MENU}\\Zelmora.lnk")
    main = display.find_window(test_main_window.TITLE)
    x, y, _, _ = main.frame()
    check((x, y) == test_main_window.DESIGNED_LEFT_TOP, f"the installed zelmora's frame at {x},{y}")
    main.press_face(*test_main_window.FACE["Выход"])
    wait_until(lambda: not any(w["visible"] for w in display.wininfo("window", test_main_window.TITLE)),
               "the installed zelmora to end after Выход")

    # By its path in the installed folder.
    proc = display.start_windows(f"{FOLDER}\\help.exe")
    legend = display.find_window(test_legend.TITLE)
    check(tuple(legend.info()["outer"][:2]) == test_legend.DESIGNED_LEFT_TOP,
          f"the installed help's frame at {legend.info()['outer'][:2]}")
    legend.request_close()
    check(display.wait_exit(proc) == 0, "the installed help did not end with 0 after the close request")

    uninstall = display.start_windows(f"{FOLDER}\\uninstall.exe", "/S")
    display.wait_exit(uninstall, SLOW)
    # The uninstaller goes on in a copy of itself after the one started ends.
    wait_until(lambda: not folder.exists() and not menu.exists(), "the uninstaller to take the folder and menu away",
               SLOW)


if __name__ == "__main__":
    wine_harness.run_scenarios(installed_programs_start_where_they_were_installed_and_go_again)

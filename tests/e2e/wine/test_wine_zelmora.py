"""zelmora.exe under Wine: the main window's place and size, a Cyrillic text
stored, stepped away from and called back, the confirmation dialog, the task
book by action number, the off-screen window at 2000,2000 taking the
keyboard, and playback at the pace the sliders set. Apart from
the place, these are the Linux scenarios; the sliders are aimed at where
Windows draws their handles and grooves."""

import os
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_harness  # noqa: E402  (first: the Linux scenarios wait its way)
from wine_harness import check, wait_until  # noqa: E402
import test_dialog  # noqa: E402
import test_main_window as linux  # noqa: E402
import test_settings  # noqa: E402
import test_taskbook  # noqa: E402
import test_windows  # noqa: E402


def opens_at_its_designed_place(display):
    _, window = linux.open_main_window(display)
    info = window.info()
    check(tuple(info["outer"][:2]) == linux.DESIGNED_LEFT_TOP,
          f"outer frame at {info['outer'][:2]}, designed at {linux.DESIGNED_LEFT_TOP}")
    check(tuple(info["client"][2:]) == linux.CLIENT_SIZE,
          f"client area {info['client'][2:]}, designed {linux.CLIENT_SIZE}")
    check(window.frame() == tuple(info["outer"]), f"X frame {window.frame()}, Windows {info['outer']}")


class PlaceWatch:
    """The places the X server gives the top-level windows, in the order it
    gives them, and when each is mapped (xev on the root window). Under Wine
    with no window manager a window's X window is its outer frame, so this
    is where a person sees it appear."""
    EVENT = re.compile(r"^(CreateNotify|ConfigureNotify|MapNotify) event")
    SUBJECT = re.compile(r"\bwindow (0x[0-9a-f]+)(?:, \((-?\d+),(-?\d+)\))?")

    def __init__(self, display):
        self._xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=display.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        display._procs.append(self._xev)
        self._lines = []
        threading.Thread(target=self._collect, daemon=True).start()
        # xev has selected the events once it reports one: a window of our
        # own, made on the root, is made again until xev tells of its map.
        probes = []

        def listening():
            if any("MapNotify" in line for line in self._lines):
                return True
            probes.append(subprocess.Popen(["xmessage", "-geometry", "+3000+3000", "e2e"], env=display.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            return False
        try:
            wait_until(listening, "xev to watch the root window")
        finally:
            for probe in probes:
                probe.kill()
                probe.wait()

    def _collect(self):
        for line in self._xev.stdout:
            self._lines.append(line)

    def history(self, wid):
        """[(event, x, y)] for the X window `wid`, oldest first; x and y are
        None for a map."""
        wid = int(wid, 0)
        events, current = [], None
        for line in list(self._lines):
            m = self.EVENT.match(line)
            if m:
                current = m.group(1)
                continue
            s = current and self.SUBJECT.search(line)
            if s and int(s.group(1), 16) == wid:
                events.append((current, s.group(2) and int(s.group(2)), s.group(3) and int(s.group(3))))
                current = None
        return events

    def first_shown_at(self, wid):
        """Where the X window `wid` stood when it was first mapped."""
        def mapped():
            at = None
            for event, x, y in self.history(wid):
                if event == "MapNotify":
                    return at
                at = (x, y)
            return None
        return wait_until(mapped, f"the X window {wid} to be mapped")


def the_settings_window_is_shown_where_it_belongs(display):
    """The program shows the settings window and then places it beside the
    main window, in one handler: it appears right there, not for a moment
    at its designed place."""
    watch = PlaceWatch(display)
    _, main = linux.open_main_window(display)
    settings = test_settings.open_settings(main)
    shown = watch.first_shown_at(settings.id)
    check(shown == settings.frame()[:2], f"the settings window appeared at {shown}, then moved to "
                                         f"{settings.frame()[:2]}")


# Windows' track bar insets its groove from both ends of the control, and its
# handle rides in the groove: with the 21-pixel handle a 25-pixel-high bar
# gets, the groove begins and ends 8 pixels in, and the handle is 11 pixels
# wide. Clicks beside the groove do nothing there. The Linux scenario's
# clicks and drag aim where Windows has them.
GROOVE_INSET = 8
HANDLE_WIDTH = 11
test_settings.GROOVE_END_AIM = GROOVE_INSET + 3
test_settings.HANDLE_START_AIM = GROOVE_INSET + HANDLE_WIDTH // 2


if __name__ == "__main__":
    wine_harness.run_scenarios(
        opens_at_its_designed_place,
        the_settings_window_is_shown_where_it_belongs,
        linux.stores_steps_and_recalls_a_cyrillic_text_then_exits,
        test_windows.the_off_screen_window_stays_off_the_screen_and_takes_the_keyboard,
        test_dialog.esc_keeps_the_cells_and_ok_empties_them,
        test_dialog.enter_at_the_first_showing_answers_ok,
        test_taskbook.action_10_steps_to_the_next_cell_and_the_box_goes_back_to_0,
        test_taskbook.a_letter_brings_up_the_conversion_error_and_stays_in_the_box,
        test_taskbook.action_60_ends_the_program_with_0,
        test_settings.lower_slider_ahead_steps_forwards_until_stop,
        test_settings.upper_slider_dragged_ahead_steps_backwards_until_stop,
    )

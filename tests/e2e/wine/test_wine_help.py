"""help.exe under Wine: where its window opens and how big, the legend read
off the box and put back after the user's edits, and the close request
ending the program with exit code 0. The last two are the Linux scenarios."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_harness  # noqa: E402  (first: the Linux scenarios wait its way)
from wine_harness import check  # noqa: E402
import test_legend as linux  # noqa: E402


def opens_at_its_designed_place_titled_after_its_file(display):
    _, window = linux.open_legend(display)
    info = window.info()
    check(tuple(info["outer"][:2]) == linux.DESIGNED_LEFT_TOP,
          f"outer frame at {info['outer'][:2]}, designed at {linux.DESIGNED_LEFT_TOP}")
    check(tuple(info["client"][2:]) == linux.CLIENT_SIZE,
          f"client area {info['client'][2:]}, designed {linux.CLIENT_SIZE}")
    # What X shows is what Windows says: Wine draws the frame in the X window.
    check(window.frame() == tuple(info["outer"]), f"X frame {window.frame()}, Windows {info['outer']}")
    check(info["active"], "the window does not hold the keyboard")


if __name__ == "__main__":
    wine_harness.run_scenarios(
        opens_at_its_designed_place_titled_after_its_file,
        linux.shows_the_legend_and_puts_it_back_after_edits,
        linux.a_close_request_ends_the_program_with_0,
    )

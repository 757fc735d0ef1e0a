"""help as a screen reader gets it, through AT-SPI: one frame under its
caption holding one text box named in Russian, which reads the legend.
Bare only, as test_accessibility.py explains."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
import harness  # noqa: E402
from harness import check  # noqa: E402

atspi.private_session()

TITLE = "К Задачнику."
LEGEND_START = "21)закр.задачник."
LEGEND_END = "15)Б.чтение и б.запись."


def the_legend_is_read_out(display):
    _, app = atspi.start(display, harness.binary("HELP_BIN"), "help")
    window = atspi.window(app, "frame", TITLE)
    check(atspi.windows(app) == [("frame", TITLE)], f"windows offered: {atspi.windows(app)}")
    offered = [(atspi.role(a), a.name) for a in atspi.descendants(window)]
    check(offered == [("text", "Номера действий")], f"offered in the window: {offered}")
    box = atspi.descendants(window)[0]
    check(atspi.showing(box), "the legend box is offered but not showing")
    legend = harness.wait_until(lambda: (lambda t: t.startswith(LEGEND_START) and t)(atspi.text(box)),
                                "the legend in the box")
    check(legend.endswith(LEGEND_END) and len(legend) == 258, f"the box reads {legend!r}")


if __name__ == "__main__":
    harness.run_scenarios(the_legend_is_read_out, managers=["bare"])

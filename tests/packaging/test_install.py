"""`cmake --install` of this build tree into prefixes other than the one it
was configured with: the menu entries and the launcher must start the
installed programs."""

import filecmp
import os
import shutil
import signal
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402
import installed  # noqa: E402
from installed import check  # noqa: E402

BUILD = installed.env("ZELMORA_BUILD_DIR")
VERSION = installed.env("ZELMORA_VERSION")
BUILT = {"io.github.zelmora.zelmora": installed.env("ZELMORA_BIN"),
         "io.github.zelmora.zelmora.legend": installed.env("HELP_BIN")}


def install(prefix, destdir=None):
    env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    if destdir:
        env["DESTDIR"] = destdir
    r = installed.run([installed.env("CMAKE_COMMAND"), "--install", BUILD, "--prefix", prefix], env=env)
    check(r.returncode == 0, f"cmake --install --prefix {prefix} failed:\n{r.stdout}{r.stderr}")


def check_programs(programs):
    for id, program in programs.items():
        check(filecmp.cmp(program, BUILT[id], shallow=False), f"{program} is not the built program")


class InstallElsewhere(unittest.TestCase):
    def test_launcher_starts_help_under_its_own_name(self):
        """zelmora-help from a prefix that the shell must quote: the legend
        opens, of the window class help, and the kill reaches it."""
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "it's $HOME")
            install(prefix)
            with harness.Display() as display:
                proc = display.start(os.path.join(prefix, "bin", "zelmora-help"))
                window = display.find_window("К Задачнику.")
                check(window.id in harness.program_windows(display, "help"),
                      "the legend started by zelmora-help is not of the window class help")
                proc.send_signal(signal.SIGTERM)
                code = display.wait_exit(proc)
                check(code == -signal.SIGTERM, f"zelmora-help ended with {code} when killed")

    def test_prefix_of_a_user(self):
        """Into a home-like folder whose name needs quoting in Exec."""
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "My Apps $HOME")
            install(prefix)
            check_programs(installed.check_installed("", prefix, VERSION))

    def test_staged_with_destdir(self):
        """Staged for a package: the entries name the final place, not the
        stage, and nothing lands outside the stage."""
        prefix = f"/opt/zelmora-install-test-{os.getpid()}"
        try:
            with tempfile.TemporaryDirectory() as stage:
                install(prefix, destdir=stage)
                check(not os.path.exists(prefix), f"the install wrote into {prefix}, outside DESTDIR")
                check_programs(installed.check_installed(stage, prefix, VERSION))
        finally:
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)

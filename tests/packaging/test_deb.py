"""The Debian package built from this build tree by cpack: lintian finds
nothing in it, it holds everything an installation needs with computed
dependencies and stripped programs, and both programs, unpacked into a
scratch root, open their windows under Xvfb."""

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
from installed import APPS, check, run  # noqa: E402

VERSION = installed.env("ZELMORA_VERSION")


def build_package(out):
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    r = run([installed.env("CPACK_COMMAND"), "--config",
             os.path.join(installed.env("ZELMORA_BUILD_DIR"), "CPackConfig.cmake"), "-B", out])
    check(r.returncode == 0, f"cpack failed:\n{r.stdout}{r.stderr}")
    deb = os.path.join(out, f"zelmora_{VERSION}_{arch}.deb")
    check(os.path.isfile(deb), f"cpack made no {os.path.basename(deb)}:\n{r.stdout}")
    return deb


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        cls.deb = build_package(cls.tmp.name)
        cls.root = os.path.join(cls.tmp.name, "root")
        r = run(["dpkg", "-x", cls.deb, cls.root])
        check(r.returncode == 0, f"dpkg -x failed: {r.stderr}")
        cls.programs = {app.id: f"{cls.root}/usr/{app.program}" for app in APPS}

    def test_lintian_finds_nothing(self):
        """Nothing even at lintian's pedantic and informational levels, but
        a note on the project's no-reply maintainer address."""
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed (scripts/test installs it)")
        r = run(["lintian", "--pedantic", "--display-info", "--fail-on", "error", self.deb])
        print(r.stdout, end="")
        tags = [line for line in r.stdout.splitlines()
                if line[:2] in ("E:", "W:", "I:", "P:", "X:") and "maintainer-address" not in line]
        check(r.returncode == 0 and not tags, f"lintian ({r.returncode}):\n{r.stdout}{r.stderr}")

    def test_control_fields(self):
        fields = {name: run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()
                  for name in ("Package", "Version", "Depends", "Recommends")}
        check(fields["Package"] == "zelmora" and fields["Version"] == VERSION, f"control: {fields}")
        # Computed by dpkg-shlibdeps from what the programs link.
        depends = [d.split()[0] for d in fields["Depends"].split(",") if d.strip()]
        for needed in ("libc6", "libqt6widgets6"):
            check(needed in depends, f"Depends lacks {needed}: {fields['Depends']!r}")
        # Liberation Sans, with no alternative that every Qt system meets anyway.
        for relation in fields["Recommends"].split(","):
            if "liberation" in relation:
                check("dejavu" not in relation, f"DejaVu meets the font relation: {relation!r}")
                break
        else:
            raise installed.Failure(f"nothing recommends Liberation Sans: {fields['Recommends']!r}")

    def test_unpacked_files(self):
        installed.check_installed(self.root, "/usr", VERSION)

    def test_programs_are_stripped(self):
        for program in self.programs.values():
            sections = run(["readelf", "--sections", "--wide", program]).stdout
            for kept in (".symtab", ".debug_info", ".comment"):
                check(kept not in sections, f"{program} is not stripped: it has {kept}")

    def test_programs_run_from_the_package(self):
        """Each program from the scratch root maps its window, with the
        window class its menu entry expects, and ends when killed."""
        with harness.Display() as display:
            for app in APPS:
                program = self.programs[app.id]
                proc = display.start(program)
                window = display.find_window(app.title)
                check(window.id in harness.program_windows(display, app.wm_class),
                      f"{app.title!r} is not of the window class {app.wm_class!r}")
                proc.send_signal(signal.SIGTERM)
                code = display.wait_exit(proc)
                check(code == -signal.SIGTERM, f"{program} ended with {code} when killed")


if __name__ == "__main__":
    unittest.main(verbosity=2)

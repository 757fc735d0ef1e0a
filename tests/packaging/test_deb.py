"""The Debian package built from this build tree by cpack: lintian finds no
error in it, it holds everything an installation needs with computed
dependencies and stripped programs, and both programs, unpacked into a
scratch root, open their windows under Xvfb."""

import os
import shutil
import signal
import sys
import tempfile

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


def lintian_finds_no_error(deb):
    if not shutil.which("lintian"):
        print("lintian is not installed (scripts/setup installs it): not run")
        return
    r = run(["lintian", "--fail-on", "error", deb])
    print(r.stdout, end="")
    errors = [line for line in r.stdout.splitlines() if line.startswith("E:")]
    check(r.returncode == 0 and not errors, f"lintian failed ({r.returncode}):\n{r.stdout}{r.stderr}")


def control_fields(deb):
    fields = {}
    for name in ("Package", "Version", "Depends"):
        fields[name] = run(["dpkg-deb", "--field", deb, name]).stdout.strip()
    check(fields["Package"] == "zelmora" and fields["Version"] == VERSION, f"control: {fields}")
    # Computed by dpkg-shlibdeps from what the programs link.
    depends = [d.split()[0] for d in fields["Depends"].split(",") if d.strip()]
    for needed in ("libc6", "libqt6widgets6"):
        check(needed in depends, f"Depends lacks {needed}: {fields['Depends']!r}")


def stripped(programs):
    for program in programs.values():
        sections = run(["readelf", "--sections", "--wide", program]).stdout
        for kept in (".symtab", ".debug_info", ".comment"):
            check(kept not in sections, f"{program} is not stripped: it has {kept}")


def programs_run(programs):
    """Each program from the scratch root maps its window, with the window
    class its menu entry expects, and ends when killed."""
    with harness.Display() as display:
        for app in APPS:
            proc = display.start(programs[app.id])
            window = display.find_window(app.title)
            check(window.id in harness.program_windows(display, app.wm_class),
                  f"{app.title!r} is not of the window class {app.wm_class!r}")
            proc.send_signal(signal.SIGTERM)
            code = display.wait_exit(proc)
            check(code == -signal.SIGTERM, f"{programs[app.id]} ended with {code} when killed")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        deb = build_package(tmp)
        root = os.path.join(tmp, "root")
        r = run(["dpkg", "-x", deb, root])
        check(r.returncode == 0, f"dpkg -x failed: {r.stderr}")
        programs = {app.id: f"{root}/usr/{app.program}" for app in APPS}
        installed.run_checks(
            ("lintian finds no error", lambda: lintian_finds_no_error(deb)),
            ("control fields", lambda: control_fields(deb)),
            ("unpacked files", lambda: installed.check_installed(root, "/usr", VERSION)),
            ("stripped programs", lambda: stripped(programs)),
            ("programs run from the package", lambda: programs_run(programs)))


if __name__ == "__main__":
    main()

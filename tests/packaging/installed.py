"""What an installation of Zelmora must hold, wherever it is: shared by the
tests of `cmake --install` and of the Debian package.

Menu entries are read with GLib, as menus and launchers read them.
"""

import gzip
import os
import shlex
import shutil
import subprocess
import xml.etree.ElementTree as ET

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ENTRY = "Desktop Entry"


class App:
    def __init__(self, id, program, wm_class, title, manpage):
        self.id = id
        self.program = program  # under the install prefix
        self.wm_class = wm_class
        self.title = title
        self.manpage = manpage


APPS = (
    App("io.github.zelmora.zelmora", "bin/zelmora", "zelmora", "Zelmora", "zelmora.1.gz"),
    App("io.github.zelmora.zelmora.legend", "libexec/zelmora/help", "help", "К Задачнику.",
        "zelmora-help.1.gz"),
)


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def tool(name):
    path = shutil.which(name)
    check(path, f"{name} is not installed (scripts/test installs it)")
    return path


def run(args, timeout=600, **kwargs):
    try:
        return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired:
        raise Failure(f"{args[0]} did not finish in {timeout} s") from None


def env(name):
    value = os.environ.get(name)
    check(value, f"{name} is not set: run through ctest")
    return value


def entry_program(path):
    """The one program a menu entry starts (its Exec, unquoted by GLib's
    rules), checked against its TryExec; and the entry's key file."""
    keys = GLib.KeyFile()
    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    _, argv = GLib.shell_parse_argv(keys.get_string(ENTRY, "Exec"))
    check(len(argv) == 1, f"{path}: Exec is not just the program: {argv}")
    program = argv[0].replace("%%", "%")
    try_exec = keys.get_string(ENTRY, "TryExec")
    check(program == try_exec, f"{path}: Exec starts {program!r}, TryExec names {try_exec!r}")
    return program, keys


def launcher_program(path):
    """The program the shell script `path` ends in with exec, as the shell
    reads it."""
    with open(path) as f:
        lines = [line for line in f.read().splitlines() if line.startswith("exec ")]
    check(len(lines) == 1, f"{path} has no single exec line")
    argv = shlex.split(lines[0])
    check(argv[2:] == ['$@'], f"{path} does not pass its arguments on: {lines[0]!r}")
    return argv[1]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def check_metainfo(path, app, version):
    r = run([tool("appstreamcli"), "validate", "--pedantic", "--no-net", path])
    issues = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")]
    check(r.returncode == 0 and not issues, f"appstreamcli on {path}:\n{r.stdout}{r.stderr}")
    root = ET.parse(path).getroot()
    check(root.findtext("id") == app.id, f"{path}: id {root.findtext('id')!r}")
    check(root.findtext("launchable") == app.id + ".desktop", f"{path}: launchable")
    release = root.find("releases/release")
    check(release is not None and release.get("version") == version,
          f"{path}: the newest release is not {version}")


def check_installed(root, prefix, version):
    """Checks what is installed under root + prefix: root is DESTDIR or the
    folder a package was unpacked into, "" for a real install. The menu
    entries must start the programs at their place under prefix. Returns
    each program's file, by component id."""
    where = root + prefix
    programs = {}
    for app in APPS:
        entry = f"{where}/share/applications/{app.id}.desktop"
        check(os.path.isfile(entry), f"no menu entry {entry}")
        r = run([tool("desktop-file-validate"), entry])
        check(r.returncode == 0 and not r.stdout.strip(), f"desktop-file-validate {entry}:\n{r.stdout}")
        program, keys = entry_program(entry)
        check(program == f"{prefix}/{app.program}",
              f"{entry} starts {program!r}, not the installed {prefix}/{app.program}")
        on_disk = root + program
        check(os.path.isfile(on_disk) and os.access(on_disk, os.X_OK), f"{on_disk} is not a program")
        if not root:
            try:
                Gio.DesktopAppInfo.new_from_filename(entry)
            except TypeError:
                raise Failure(f"GLib does not take the menu entry {entry}") from None
        check(keys.get_string(ENTRY, "Icon") == app.id, f"{entry}: Icon")
        check(keys.get_string(ENTRY, "StartupWMClass") == app.wm_class, f"{entry}: StartupWMClass")

        icons = f"{where}/share/icons/hicolor"
        for size in ICON_SIZES:
            png = f"{icons}/{size}x{size}/apps/{app.id}.png"
            check(os.path.isfile(png), f"no icon {png}")
            check(png_size(png) == (size, size), f"{png} is {png_size(png)}")
        svg = f"{icons}/scalable/apps/{app.id}.svg"
        check(os.path.isfile(svg) and ET.parse(svg).getroot().tag == "{http://www.w3.org/2000/svg}svg",
              f"no SVG icon {svg}")

        check_metainfo(f"{where}/share/metainfo/{app.id}.metainfo.xml", app, version)

        manpage = f"{where}/share/man/man1/{app.manpage}"
        check(os.path.isfile(manpage), f"no manual page {manpage}")
        with gzip.open(manpage, "rt") as f:
            check(f.readline().startswith(".TH "), f"{manpage} is not a manual page")
        programs[app.id] = on_disk

    launcher = f"{where}/bin/zelmora-help"
    check(os.path.isfile(launcher) and os.access(launcher, os.X_OK), f"no launcher {launcher}")
    check(launcher_program(launcher) == f"{prefix}/libexec/zelmora/help",
          f"{launcher} starts {launcher_program(launcher)!r}, not {prefix}/libexec/zelmora/help")

    doc = f"{where}/share/doc/zelmora"
    with open(f"{doc}/copyright") as f:
        check("Permission is hereby granted" in f.read(), f"{doc}/copyright lacks the licence text")
    with gzip.open(f"{doc}/changelog.gz", "rt") as f:
        top = f.readline()
    check(top.startswith(f"zelmora ({version})"), f"{doc}/changelog.gz begins {top!r}")
    return programs


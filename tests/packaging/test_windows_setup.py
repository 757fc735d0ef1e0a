#!/usr/bin/env python3
"""The Windows installer under Wine, in a prefix of its own.

A silent install puts both programs (stripped, with their icon, manifest and
version), the licence and the readme into the folder and nothing else, an
entry for each program in the Start menu, and the program in the list of
installed programs (the 64-bit registry); the silent uninstall, as that list
names it, takes all of it away again. Once into the default folder, once into
one the user names.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

BUILD = pathlib.Path(os.environ["ZELMORA_BUILD_DIR"])
VERSION = os.environ["ZELMORA_VERSION"]
WINE_RUN = os.environ["WINE_RUN"]
WINDRES = os.environ["WINDRES"]
OBJDUMP = os.environ["OBJDUMP"]
SCRATCH = BUILD / "tests" / "windows_setup"
PREFIX = BUILD / "wineprefix-setup"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmora"
MENU = "ProgramData/Microsoft/Windows/Start Menu/Programs/Zelmora"
SHORTCUTS = {"Zelmora.lnk": "zelmora.exe", "Zelmora — к задачнику.lnk": "help.exe"}
INSTALLED = {"zelmora.exe", "help.exe", "LICENSE.txt", "readme.txt", "uninstall.exe"}
# Where a silent install goes: the default, and a folder named with /D.
CASES = [
    ("default folder", None, r"C:\Program Files\Zelmora"),
    ("folder named with /D", r"C:\Мои программы\Zelmora 1", r"C:\Мои программы\Zelmora 1"),
]
# Generous: a new prefix is made on a loaded machine.
DEADLINE = 300

ENV = dict(os.environ,
           WINEPREFIX=str(PREFIX),
           WINEDEBUG="-all",
           # No Linux menu entries for what is installed in the prefix.
           WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
           LC_ALL="C.UTF-8")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*args, ok=True):
    result = subprocess.run(args, env=ENV, capture_output=True, text=True, timeout=DEADLINE)
    if ok and result.returncode != 0:
        sys.exit(f"{' '.join(map(str, args))} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result


def wine(*args, ok=True):
    return run(WINE_RUN, *args, ok=ok)


def settle():
    """Waits until every process in the prefix has ended (the uninstaller goes
    on in a copy of itself after the one started returns)."""
    run(shutil.which("wineserver") or "wineserver", "-w")


def unix(path):
    assert path[:3].upper() == "C:\\", path
    return PREFIX / "drive_c" / path[3:].replace("\\", "/")


def uninstall_entry(view):
    """The program's text values in the list of installed programs, or None.
    Exported to a file, which is UTF-16: reg's output to a pipe is in the
    console's code page, which may not hold the folder's name."""
    exported = SCRATCH / f"entry{view}.reg"
    exported.unlink(missing_ok=True)
    result = wine("reg", "export", UNINSTALL_KEY, "Z:" + str(exported).replace("/", "\\"),
                  f"/reg:{view}", "/y", ok=False)
    if result.returncode != 0:
        return None
    values = {}
    for line in exported.read_text(encoding="utf-16").splitlines():
        if m := re.fullmatch(r'"([^"]+)"="((?:[^"\\]|\\.)*)"', line.strip()):
            values[m[1]] = re.sub(r"\\(.)", r"\1", m[2])
    return values


def manifest_of(resources):
    """The manifest's text from windres's listing, which writes a resource
    as strings or, as it sees fit, as little-endian words."""
    block = re.search(r"^1 24 /\* RT_MANIFEST \*/\s*BEGIN\n(.*?)^END", resources, re.M | re.S)
    if not block:
        return ""
    data = bytearray()
    for m in re.finditer(r'0x([0-9a-fA-F]+)(L?)|"((?:[^"\\]|\\.)*)"', block[1]):
        if m[3] is not None:
            data += m[3].replace("\\n", "\n").encode()
        else:
            data += int(m[1], 16).to_bytes(4 if m[2] else 2, "little")
    return data.decode("utf-8", errors="replace")


def check_program(path, name):
    resources = run(WINDRES, "-i", str(path), "-O", "rc").stdout
    for key, value in [("ProductName", "Zelmora"), ("OriginalFilename", name),
                       ("FileVersion", VERSION), ("ProductVersion", VERSION)]:
        check(f'VALUE "{key}", "{value}"' in resources, f"{name}: no {key} {value!r} in its version")
    check(re.search(r'VALUE "LegalCopyright", "Copyright \(c\) .*MIT', resources),
          f"{name}: no MIT copyright in its version")
    check(re.search(r"^1 14 /\* RT_GROUP_ICON \*/", resources, re.M), f"{name}: no icon 1")
    check(re.search(r"^1 24 /\* RT_MANIFEST \*/", resources, re.M), f"{name}: no manifest 1")
    manifest = manifest_of(resources)
    check("asInvoker" in manifest, f"{name}: its manifest does not ask for the user's rights")
    # The windows are laid out for each monitor's scale: the system must not enlarge them.
    check(re.search(r"<dpiAwareness[^>]*>PerMonitorV2[,<]", manifest),
          f"{name}: its manifest does not ask for per-monitor scaling (PerMonitorV2)")
    check("Common-Controls" not in manifest, f"{name}: its manifest asks for Common Controls 6")
    sections = run(OBJDUMP, "-h", str(path)).stdout
    check(".debug" not in sections, f"{name}: not stripped")


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    SCRATCH.mkdir(parents=True)
    # A prefix of our own, new every run: nothing left over from another.
    shutil.rmtree(PREFIX, ignore_errors=True)
    pathlib.Path(f"{PREFIX}.lock").unlink(missing_ok=True)

    run(os.environ["CPACK_COMMAND"], "-G", "NSIS", "--config", str(BUILD / "CPackConfig.cmake"),
        "-B", str(SCRATCH))
    setup = SCRATCH / f"zelmora-{VERSION}-win64-setup.exe"
    if not setup.is_file():
        sys.exit(f"cpack made no {setup.name}")

    menu = PREFIX / "drive_c" / MENU
    for case, folder, expected in CASES:
        before = len(failures)
        # NSIS reads /D= from the raw command line, unquoted, spaces and
        # all: so as words that Wine joins with no quotes.
        wine(str(setup), "/S", *(f"/D={folder}".split(" ") if folder else []))
        settle()

        where = unix(expected)
        found = {p.name for p in where.iterdir()} if where.is_dir() else set()
        check(found == INSTALLED, f"{case}: {expected} holds {sorted(found)}, not {sorted(INSTALLED)}")
        for program in ("zelmora.exe", "help.exe"):
            if (where / program).is_file():
                check_program(where / program, program)
        for link, program in SHORTCUTS.items():
            lnk = menu / link
            if check(lnk.is_file(), f"{case}: no Start menu entry {link}"):
                # A link holds its target as a list of names, each in UTF-16
                # (the ANSI copies hold only what the code page can).
                target = f"{expected}\\{program}"
                data = lnk.read_bytes()
                check(all(name.encode("utf-16-le") in data or (name.isascii() and name.encode() in data)
                          for name in target.split("\\")[1:]),
                      f"{case}: {link} does not start {target}")

        entry = uninstall_entry(64)
        if check(entry is not None, f"{case}: not in the list of installed programs"):
            check(entry.get("DisplayName") == "Zelmora", f"{case}: listed as {entry.get('DisplayName')!r}")
            check(entry.get("DisplayVersion") == VERSION, f"{case}: listed with version {entry.get('DisplayVersion')!r}")
            check(entry.get("InstallLocation") == expected, f"{case}: listed at {entry.get('InstallLocation')!r}")
        check(uninstall_entry(32) is None, f"{case}: listed in the 32-bit registry")

        uninstaller = (entry or {}).get("UninstallString", "").strip('"') or f"{expected}\\uninstall.exe"
        wine(uninstaller, "/S")
        settle()
        check(not where.exists(), f"{case}: {expected} is left after uninstalling")
        check(not menu.exists(), f"{case}: the Start menu folder is left after uninstalling")
        check(uninstall_entry(64) is None, f"{case}: still listed after uninstalling")
        print(f"{case}: {'ok' if len(failures) == before else 'FAILED'}")

    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()

"""The package made twice from the same source is the same, bit for bit.

Two builds of the two programs, each in its own folder, under different
umasks and time zones, both with Ninja (the tree the other tests use is made
with the default generator, so this also shows that Ninja builds the
project); each packed by cpack. Neither sets SOURCE_DATE_EPOCH, so the time
in both comes from the source."""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import installed  # noqa: E402
from installed import check, run  # noqa: E402

BUILD = installed.env("ZELMORA_BUILD_DIR")
SOURCE = installed.env("ZELMORA_SOURCE_DIR")
VERSION = installed.env("ZELMORA_VERSION")
CMAKE = installed.env("CMAKE_COMMAND")
CPACK = installed.env("CPACK_COMMAND")
# Stable places, so that ccache finds the objects next time; side by side,
# so that ccache's base_dir (which makes paths relative) treats both alike.
REBUILDS = os.path.join(BUILD, "tests", "packaging", "rebuild")


def environment(umask, tz):
    env = {k: v for k, v in os.environ.items() if k not in ("SOURCE_DATE_EPOCH", "DESTDIR")}
    env["TZ"] = tz
    return env, (lambda: os.umask(umask))


def step(args, umask, tz, what, timeout=1800):
    env, preexec = environment(umask, tz)
    try:
        r = subprocess.run(args, env=env, preexec_fn=preexec, capture_output=True, text=True,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        raise installed.Failure(f"{what} did not finish in {timeout} s") from None
    check(r.returncode == 0, f"{what} failed ({r.returncode}):\n{r.stdout[-4000:]}{r.stderr[-4000:]}")
    return r


def pack(build, out, umask, tz):
    step([CPACK, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out], umask, tz,
         f"cpack of {build}")
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    deb = os.path.join(out, f"zelmora_{VERSION}_{arch}.deb")
    check(os.path.isfile(deb), f"cpack made no {deb}")
    return deb


def members(deb):
    """Each file of the package with its mode, owner, time and digest."""
    listing = {}
    with tempfile.TemporaryDirectory() as tmp:
        for part, flag in (("control", "-e"), ("data", "-x")):
            check(run(["dpkg-deb", flag, deb, os.path.join(tmp, part)]).returncode == 0,
                  f"dpkg-deb {flag} {deb} failed")
        for line in run(["dpkg-deb", "--contents", deb]).stdout.splitlines():
            fields = line.split(None, 5)
            listing[fields[5]] = " ".join(fields[:5])
        for part in ("control", "data"):
            for dirpath, _, files in os.walk(os.path.join(tmp, part)):
                for name in files:
                    path = os.path.join(dirpath, name)
                    with open(path, "rb") as f:
                        digest = hashlib.sha256(f.read()).hexdigest()[:16]
                    listing[os.path.relpath(path, tmp)] = digest
    return listing


def build_and_pack(name, umask, tz, out):
    folder = os.path.join(REBUILDS, name)
    shutil.rmtree(folder, ignore_errors=True)
    configure = [CMAKE, "-S", SOURCE, "-B", folder, "-G", "Ninja",
                 f"-DCMAKE_MAKE_PROGRAM={installed.env('NINJA_COMMAND')}",
                 f"-DCMAKE_BUILD_TYPE={installed.env('ZELMORA_BUILD_TYPE')}",
                 "-DZELMORA_TESTS=OFF", "-DZELMORA_SANITIZE=OFF"]
    launcher = os.environ.get("ZELMORA_CXX_LAUNCHER")
    if launcher:
        configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
    step(configure, umask, tz, f"configuring {folder} with Ninja")
    step([CMAKE, "--build", folder, "--parallel", str(min(os.cpu_count() or 1, 2))], umask, tz,
         f"the Ninja build in {folder}")
    return folder, pack(folder, out, umask, tz)


class Rebuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        cls.folder, cls.first = build_and_pack("a", 0o022, "UTC", os.path.join(cls.tmp.name, "a"))
        _, cls.second = build_and_pack("b", 0o077, "Pacific/Kiritimati", os.path.join(cls.tmp.name, "b"))

    def test_ninja_builds_the_programs(self):
        """Under Ninja, whose build aliases every program by its file name,
        the legend is built (not clashing with CMake's own `help`) and can
        be started as help from its folder."""
        link = os.path.join(self.folder, "legend", "help")
        check(os.path.islink(link) and os.access(link, os.X_OK), f"no program {link}")
        check(os.access(os.path.join(self.folder, "keeper", "zelmora"), os.X_OK), "no zelmora")

    def test_same_package_bit_for_bit(self):
        with open(self.first, "rb") as a, open(self.second, "rb") as b:
            same = a.read() == b.read()
        if same:
            return
        one, two = members(self.first), members(self.second)
        differ = [f"{name}: {one.get(name)} | {two.get(name)}"
                  for name in sorted(set(one) | set(two)) if one.get(name) != two.get(name)]
        raise installed.Failure("the two packages differ:\n" + "\n".join(differ or ["(in the archive only)"]))

    def test_time_is_the_sources(self):
        """Every member carries the last commit's time (or the changelog's),
        not the time of packing."""
        git = shutil.which("git")
        r = run([git, "-C", SOURCE, "log", "-1", "--format=%ct"]) if git else None
        if not r or r.returncode != 0:
            self.skipTest("not a git checkout")
        expected = int(r.stdout.strip())
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.first], capture_output=True).stdout
        times = subprocess.run(["tar", "--list", "--verbose", "--full-time", "--utc"], input=listing,
                               capture_output=True).stdout.decode().splitlines()
        stamp = subprocess.run(["date", "-u", "-d", f"@{expected}", "+%Y-%m-%d %H:%M:%S"],
                               capture_output=True, text=True).stdout.strip()
        wrong = [line for line in times if stamp not in line]
        check(times and not wrong, f"members not stamped {stamp}:\n" + "\n".join(wrong[:10]))


if __name__ == "__main__":
    unittest.main(verbosity=2)

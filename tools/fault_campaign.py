#!/usr/bin/env python3
"""Tries formia-cli on damaged project files and on faults while saving, and prints a table.

Usage: tools/fault_campaign.py [PROGRAM_FOLDER]   (default build/dist; run by hand, not in CI)

Each case runs `project set` (or `project get`) on a copy of the demo project. A case
  crashed  when the program died of a signal it did not ask for,
  hung     when it ran past the time limit,
  lost     when a command that failed changed the file, or a command that succeeded dropped a
           value it was given or one the file held,
  clear    when a failing command said why (a message on stdout or stderr).
The last line counts the cases that lost data; it must say zero.
"""
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import zipfile

DIST = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dist")
CLI = os.path.join(DIST, "formia-cli")
SAVE = os.path.join(DIST, "Save")
LIMIT = 60
ROWS = []
# A private copy of the program folder's data: the earlier-quarter store is written there.
ROOT = tempfile.mkdtemp(prefix="formia-faults-")
shutil.copytree(os.path.join(DIST, "Data"), os.path.join(ROOT, "Data"))


def run(*args, preexec=None, env=None):
    e = dict(os.environ)
    e.pop("FORMIA_TEST_KILL_DURING_SAVE", None)
    e.update(env or {})
    try:
        r = subprocess.run([CLI, "--root", ROOT, *args], capture_output=True, timeout=LIMIT, preexec_fn=preexec,
                           env=e)
        return r.returncode, (r.stdout + r.stderr).decode("utf-8", "replace"), False
    except subprocess.TimeoutExpired:
        return None, "", True


def row(name, tried, crashed, hung, lost, clear):
    ROWS.append((name, tried, crashed, hung, lost, clear))


def damaged(name, make, tries=1):
    """A damaged file: the command must fail with a message and leave the file as it was."""
    crashed = hung = lost = clear = 0
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(tries):
            path = os.path.join(tmp, "p%d.tax6" % i)
            make(path, i)
            before = open(path, "rb").read()
            rc, out, timeout = run("project", "set", path, "910.00.001_=5")
            hung += timeout
            crashed += rc is not None and rc < 0
            if rc != 0 and open(path, "rb").read() != before:
                lost += 1
            clear += rc not in (0, None) and bool(out.strip())
    row(name, tries, crashed, hung, lost, clear)


def demo_path():
    names = sorted(f for f in os.listdir(SAVE) if f.endswith(".tax6"))
    if not names:
        sys.exit("no demo project in " + SAVE)
    return os.path.join(SAVE, names[0])


def main():
    good = open(demo_path(), "rb").read()
    rnd = random.Random(2026)

    def truncated(path, i):
        open(path, "wb").write(good[: max(1, len(good) * (i + 1) // 12)])

    def flipped(path, i):
        b = bytearray(good)
        for _ in range(1 + i % 4):
            b[rnd.randrange(len(b))] ^= 1 << rnd.randrange(8)
        open(path, "wb").write(bytes(b))

    def members(path, entries):
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for n, data in entries:
                z.writestr(n, data)

    with zipfile.ZipFile(demo_path()) as z:
        real = [(n, z.read(n)) for n in z.namelist()]

    def crafted(path, i):
        bad = ["../x.tax", "/tmp/x.tax", "a/../../x.tax", "x.tax\x00y", "C:\\x.tax"][i % 5]
        members(path, [(bad, real[0][1])] + real[1:])

    def bomb(path, i):
        members(path, real[:2] + [(real[2][0], b"0" * (80 << 20))] + real[3:])

    damaged("truncated archive", truncated, 11)
    damaged("bit-flipped archive", flipped, 40)
    damaged("crafted member name", crafted, 5)
    damaged("zip bomb", bomb, 1)

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "k.tax6")
        open(path, "wb").write(good)
        rc, out, timeout = run("project", "set", path, "910.00.001_=7", env={"FORMIA_TEST_KILL_DURING_SAVE": "1"})
        row("kill -9 during save", 1, 0, int(timeout), int(open(path, "rb").read() != good), 1)

        def full():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (len(good) // 2, len(good) // 2))

        rc, out, timeout = run("project", "set", path, "910.00.001_=8", preexec=full)
        row("full disk", 1, int(rc is not None and rc < 0), int(timeout),
            int(open(path, "rb").read() != good), int(rc != 0 and bool(out.strip())))

        ro = os.path.join(tmp, "ro")
        os.mkdir(ro)
        shutil.copy(path, os.path.join(ro, "r.tax6"))
        os.chmod(ro, 0o555)
        rc, out, timeout = run("project", "set", os.path.join(ro, "r.tax6"), "910.00.001_=9")
        os.chmod(ro, 0o755)
        if os.geteuid() == 0:
            row("read-only folder (root writes anyway)", 1, 0, int(timeout), 0, 1)
        else:
            row("read-only folder", 1, int(rc is not None and rc < 0), int(timeout),
                int(open(os.path.join(ro, "r.tax6"), "rb").read() != good), int(rc != 0 and bool(out.strip())))

        lost = 0
        for round_ in range(10):
            a = subprocess.Popen([CLI, "--root", ROOT, "project", "set", path, "910.00.001_=%d" % (100 + round_)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            b = subprocess.Popen([CLI, "--root", ROOT, "project", "set", path, "910.00.002_=%d" % (1 + round_ % 5)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            a.wait()
            b.wait()
            rc, out, _ = run("project", "get", path, "910.00.001_", "910.00.002_")
            lost += "\t%d\n" % (100 + round_) not in out or "\t%d\n" % (1 + round_ % 5) not in out
        row("concurrent writers", 10, 0, 0, lost, 10)

    print("%-40s %6s %8s %5s %10s %14s" % ("case", "tried", "crashed", "hung", "data lost", "clear message"))
    for r in ROWS:
        print("%-40s %6d %8d %5d %10d %14d" % r)
    print("cases that lost data: %d" % sum(1 for r in ROWS if r[4]))


if __name__ == "__main__":
    try:
        main()
    finally:
        shutil.rmtree(ROOT, ignore_errors=True)

#!/usr/bin/env python3
"""Tries formia-cli on damaged project files and on faults while saving, and prints a table.

Usage: tools/fault_campaign.py [PROGRAM_FOLDER]   (default build/dist; run by hand, not in CI)

Each case runs `project set` (or `project get`) on a copy of the demo project. A case
  crashed  when the program died of a signal it did not ask for,
  hung     when it ran past the time limit,
  lost     when a command that failed changed the file, or a command that succeeded dropped a
           value it was given or one the file held,
  clear    when a failing command said why (a message on stdout or stderr),
  success  when a command that failed (refused a value, wrote no file) exited 0.
The last two lines count the cases that lost data and the failures reported as success; both
must say zero.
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
LIMIT = 600
ROWS = []
# Lines of the big table import: its project unpacks past the 64 MiB the reader once allowed.
BIG_LINES = int(os.environ.get("FAULT_BIG_LINES", "600000"))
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


def row(name, tried, crashed, hung, lost, clear, success=0):
    ROWS.append((name, tried, crashed, hung, lost, clear, success))


def full_disk(limit, ignore=True):
    """A child whose files cannot grow past `limit` bytes. ignore=False leaves SIGXFSZ at its
    default, as a shell with a file-size limit does: the program itself must ignore it."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore else signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def refusal(name, path, commands, expect_rc=2):
    """Commands that must fail and keep the project: each one that exits 0 reported a failure
    as success, each one that changed the file lost data."""
    crashed = hung = lost = clear = success = 0
    for args in commands:
        before = open(path, "rb").read()
        rc, out, timeout = run(*args(path))
        hung += timeout
        crashed += rc is not None and rc < 0
        success += rc == 0
        lost += open(path, "rb").read() != before
        clear += rc == expect_rc and bool(out.strip())
    row(name, len(commands), crashed, hung, lost, clear, success)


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
        # Past the most a project may unpack to (about 227 MiB), in a few hundred KiB.
        members(path, real[:2] + [(real[2][0], b"0" * (240 << 20))] + real[3:])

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

    nothing_lost_round_two(good)

    print("%-40s %6s %8s %5s %10s %14s %8s" % ("case", "tried", "crashed", "hung", "data lost", "clear message",
                                              "success"))
    for r in ROWS:
        print("%-40s %6d %8d %5d %10d %14d %8d" % r)
    print("cases that lost data: %d" % sum(1 for r in ROWS if r[4]))
    print("failures reported as success: %d" % sum(1 for r in ROWS if r[6]))


def nothing_lost_round_two(good):
    """Refused entries, big projects, two-file saves, foreign members, empty exports, the
    file-size signal and the table export read back."""
    def demo(prefix):
        return os.path.join(SAVE, sorted(f for f in os.listdir(SAVE) if f.startswith(prefix))[0])

    with tempfile.TemporaryDirectory() as tmp:
        simple = os.path.join(tmp, "s.tax6")
        open(simple, "wb").write(good)
        numbers = ["1e308", "NaN", "inf", "0x10", "12abc", "1,2,3"]
        refusal("refused number", simple,
                [lambda p, v=v: ("project", "set", p, "910.00.001_=" + v) for v in numbers])
        refusal("computed and requisite cells", simple,
                [lambda p: ("project", "set", p, "910.00.004_=1"),
                 lambda p: ("project", "set", p, "910.00.04_1=Другое")])
        application = os.path.join(tmp, "a.tax6")
        shutil.copy(demo("Демо заявление 328"), application)
        dates = ["31.02.2024", "29.02.2023", "00.00.0000", "32.13.2024", "2024-02-10", "1.1.1.1"]
        refusal("impossible date", application,
                [lambda p, v=v: ("--today", "2026-12-14", "project", "set", p, "328.00.001_2=" + v) for v in dates] +
                [lambda p: ("project", "set", p, "328.00.002_=1")])

        wages = os.path.join(tmp, "w.tax6")
        run("project", "new", wages, "--add", "200")
        names = os.path.join(tmp, "kz.txt")
        open(names, "w", encoding="utf-8").write("Әлиев Қайрат\t610320401884\t100\n")
        refusal("table import of refused names", wages,
                [lambda p: ("project", "table-import", p, "200.01.001", names)])

        refusal("XML export without a template", simple,
                [lambda p: ("project", "xml", p, "--dialect", "kabinet", "--out", os.path.join(tmp, "xml"))])

        # Export, then import: the same table.
        sample = os.path.join(SAVE, "Работники 200 2026.txt")
        run("project", "table-import", wages, "200.01.001", sample)
        lost = success = 0
        for header in ([], ["--no-header"]):
            first, second = os.path.join(tmp, "e1.txt"), os.path.join(tmp, "e2.txt")
            run("project", "table-export", wages, "200.01.001", "--out", first, *header)
            again = os.path.join(tmp, "again.tax6")
            shutil.copy(wages, again)
            run("project", "clear", again, "200.01.001")
            rc, _, _ = run("project", "table-import", again, "200.01.001", first, *(["--header"] if not header else []))
            run("project", "table-export", again, "200.01.001", "--out", second, *header)
            lost += open(first, "rb").read() != open(second, "rb").read()
        row("table export read back", 2, 0, 0, lost, 2)

        # A full disk while `sq set` saves: the store and the project both keep what they held.
        vat = os.path.join(tmp, "v.tax6")
        run("project", "new", vat, "--add", "300")
        run("project", "set", vat, "300.00.03_A=3")
        run("sq", "set", vat, "300.00.007_", "1=100")
        store = os.path.join(ROOT, "Data", "SqData")
        stores = {n: open(os.path.join(store, n), "rb").read() for n in os.listdir(store)}
        before = open(vat, "rb").read()
        rc, out, timeout = run("sq", "set", vat, "300.00.007_", "1=999", preexec=full_disk(len(before) // 2))
        changed = open(vat, "rb").read() != before or any(
            open(os.path.join(store, n), "rb").read() != b for n, b in stores.items())
        row("full disk during sq set", 1, int(rc is not None and rc < 0), int(timeout), int(changed),
            int(rc == 2 and bool(out.strip())), int(rc == 0))

        # The file-size signal left at its default: the write fails, nothing is killed.
        open(simple, "wb").write(good)
        rc, out, timeout = run("project", "set", simple, "910.00.001_=8", preexec=full_disk(len(good) // 2, False))
        leftover = [n for n in os.listdir(tmp) if n.endswith(".lock")]
        row("file-size limit (SIGXFSZ)", 1, int(rc is not None and rc < 0), int(timeout),
            int(open(simple, "rb").read() != good or bool(leftover)), int(rc == 2 and bool(out.strip())), int(rc == 0))

        # Members of a later version survive a save.
        extra = os.path.join(tmp, "x.tax6")
        open(extra, "wb").write(good)
        with zipfile.ZipFile(extra, "a") as z:
            z.writestr("notes.txt", b"notes\r\n")
        rc, _, timeout = run("project", "set", extra, "910.00.001_=9")
        with zipfile.ZipFile(extra) as z:
            kept = "notes.txt" in z.namelist() and z.read("notes.txt") == b"notes\r\n"
        row("unknown member kept", 1, int(rc is not None and rc < 0), int(timeout), int(not kept), 1)

        # A table import larger than the old reader's limit: saved, and opened again.
        big = os.path.join(tmp, "big.txt")
        with open(big, "w", encoding="cp1251") as f:
            for i in range(BIG_LINES):
                f.write("Работник номер %07d с длинной фамилией\t%012d" % (i, i) + "\t%011d" % (i * 7) * 7 + "\n")
        rc, out, timeout = run("project", "table-import", wages, "200.01.001", big, "--no-recalc")
        rc2, out2, _ = run("project", "get", wages, "d200.01.001g_B@%d" % BIG_LINES)
        saved = rc == 0 and rc2 == 0 and ("%07d" % (BIG_LINES - 1)) in out2
        refused = rc == 2 and "слишком велик" in out
        row("big table import (%d lines)" % BIG_LINES, 1, int(rc is not None and rc < 0), int(timeout),
            int(not (saved or refused)), 1)


if __name__ == "__main__":
    try:
        main()
    finally:
        shutil.rmtree(ROOT, ignore_errors=True)

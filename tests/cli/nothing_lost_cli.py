#!/usr/bin/env python3
"""formia-cli loses nothing and never reports a failure as success: refused entries keep the
stored value and exit 2, a save that fails changes neither the project nor the earlier-quarter
store, unknown archive members survive a save, the table export reads back as the same table,
an XML export that wrote nothing fails, and a file-size limit fails a write instead of killing."""
import glob
import os
import shutil
import subprocess
import tempfile
import zipfile

from clitest import CLI, DIST, check, file_size_limit, finish

SAVE = os.path.join(DIST, "Save")


def demo(prefix):
    """The demo project of the program folder whose name starts so."""
    return sorted(glob.glob(os.path.join(SAVE, prefix + "*.tax6")))[0]


def run(root, *args, preexec=None, env=None, cwd=None):
    e = dict(os.environ)
    e.pop("FORMIA_TEST_KILL_DURING_SAVE", None)
    e.update(env or {})
    r = subprocess.run([os.path.abspath(CLI), "--root", root, "--year", "2026", "--today", "2026-12-14", "--seed", "3", *args],
                       capture_output=True, preexec_fn=preexec, env=e, cwd=cwd)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


def read(path):
    with open(path, "rb") as f:
        return f.read()


with tempfile.TemporaryDirectory() as root:
    shutil.copytree(os.path.join(DIST, "Data"), os.path.join(root, "Data"))

    def cli(*args, **kw):
        return run(root, *args, **kw)

    def copy(prefix, name):
        path = os.path.join(root, name)
        shutil.copy(demo(prefix), path)
        return path

    def refused(path, assignment, message, cell):
        before = read(path)
        rc, out, err = cli("project", "set", path, assignment)
        check(rc == 2, "%s: exit %d (%s)" % (assignment, rc, out + err))
        check(("MSG\t" + cell) in out and message in out, "%s: the message names the cell: %r" % (assignment, out))
        check(read(path) == before, "%s: the project is unchanged" % assignment)

    # Refused entries: the stored value stays and the command fails.
    simple = copy("Демо 910", "s.tax6")
    for bad in ("1e308", "NaN", "inf", "0x10", "12abc"):
        refused(simple, "910.00.001_=" + bad, "Число введено не верно", "910.00.001_")
    _, out, _ = cli("project", "get", simple, "910.00.001_")
    check(out == "910.00.001_\t\t48500000\n", "the income stays: " + out)
    refused(simple, "910.00.004_=5", "рассчитывается автоматически", "910.00.004_")
    refused(simple, "910.00.04_1=Другое", "заполняется данными из реквизитов", "910.00.04_1")

    application = copy("Демо заявление 328", "a.tax6")
    for bad in ("31.02.2024", "29.02.2023", "00.00.0000", "32.13.2024", "2024-02-10"):
        refused(application, "328.00.001_2=" + bad, "Дата указана не верно", "328.00.001_2")
    refused(application, "328.00.002_=1", "", "328.00.002_")
    rc, _, _ = cli("project", "set", application, "328.00.001_2=01.02.2024")
    check(rc == 0, "a real date is taken")

    # A value cut to the cell's length is stored, and stderr says so naming the cell.
    rc, out, err = cli("project", "set", application, "328.00.005_=" + "Я" * 60000)
    _, got, _ = cli("project", "get", application, "328.00.005_")
    check(rc == 0 and got == "328.00.005_\t\t" + "Я" * 50 + "\n", "the text is kept cut: %d %r" % (rc, got[:80]))
    check("328.00.005_" in err and "cut" in err, "the cut is reported on stderr: %r" % err)

    # Pasted values are entries too: one refused fails the paste.
    pasted = os.path.join(root, "paste.txt")
    with open(pasted, "w", encoding="utf-8") as f:
        f.write("12abc\n")
    before = read(simple)
    rc, out, _ = cli("--yes", "project", "paste", simple, "910.00.001_", pasted)
    check(rc == 2 and "MSG\t910.00.001_" in out and read(simple) == before, "a refused paste: %d %r" % (rc, out))

    # A refused table import: exit 2 and nothing written, unless the refusals are accepted.
    wages = os.path.join(root, "w.tax6")
    cli("project", "new", wages, "--add", "200")
    refused(wages, "200.00.001_=1", "рассчитывается автоматически", "200.00.001_")
    names = os.path.join(root, "kz.txt")
    with open(names, "w", encoding="utf-8") as f:
        f.write("Әлиев Қайрат\t610320401884\t100\nИванов Иван\t770815331604\t200\n")
    before = read(wages)
    rc, out, _ = cli("project", "table-import", wages, "200.01.001", names)
    check(rc == 2 and "refused\t1" in out and "MSG\td200.01.001g_B@1" in out, "names refused: %d %r" % (rc, out))
    check(read(wages) == before, "a refused import writes nothing")
    rc, out, _ = cli("project", "table-import", wages, "200.01.001", names, "--accept-refused")
    _, got, _ = cli("project", "get", wages, "d200.01.001g_B@2")
    check(rc == 0 and "refused\t1" in out and got.endswith("\tИванов Иван\n"), "accepted: %d %r %r" % (rc, out, got))

    # An XML export that writes no file fails.
    rc, out, _ = cli("project", "xml", simple, "--dialect", "kabinet", "--out", os.path.join(root, "xml"))
    check(rc == 2 and "INFO" in out, "no template, no file: exit %d %r" % (rc, out))

    # A full disk during `sq set`: neither the project nor the earlier-quarter store changes.
    vat = os.path.join(root, "v.tax6")
    cli("project", "new", vat, "--add", "300")
    cli("project", "set", vat, "300.00.03_A=3")
    rc, _, _ = cli("sq", "set", vat, "300.00.007_", "1=100")
    check(rc == 0, "sq set")
    stores = glob.glob(os.path.join(root, "Data", "SqData", "*"))
    check(len(stores) == 1, "one store: %r" % stores)
    project_before, store_before = read(vat), read(stores[0])
    rc, out, err = cli("sq", "set", vat, "300.00.007_", "1=999", preexec=file_size_limit(len(project_before) // 2))
    check(rc == 2 and out + err, "full disk: exit %d" % rc)
    check(read(vat) == project_before and read(stores[0]) == store_before, "a failed save changed neither file")

    # Killed by nothing at a file-size limit: the write fails as on a full disk, no lock is left.
    rc, out, err = cli("project", "set", simple, "910.00.001_=7",
                       preexec=file_size_limit(len(read(simple)) // 2, ignore=False))
    check(rc == 2, "the size limit is a write error, not a signal: exit %d" % rc)
    check(not [f for f in os.listdir(root) if "lock" in f.lower() or f.startswith(".~")], "no lock left")

    # Members this program does not know survive a save, byte for byte.
    extra = os.path.join(root, "x.tax6")
    shutil.copy(simple, extra)
    with zipfile.ZipFile(extra, "a", zipfile.ZIP_DEFLATED) as z:
        z.writestr("notes.txt", b"\x00\xffnotes of a later version\r\n")
        z.writestr("layout.v9", b"x" * 1000)
    rc, _, _ = cli("project", "set", extra, "910.00.001_=12345")
    with zipfile.ZipFile(extra) as z:
        kept = {n: z.read(n) for n in z.namelist()}
    check(rc == 0 and kept.get("notes.txt") == b"\x00\xffnotes of a later version\r\n" and
          kept.get("layout.v9") == b"x" * 1000, "unknown members kept: %r" % sorted(kept))

    # An archive packed with LZMA is not called damaged.
    lzma = os.path.join(root, "l.tax6")
    with zipfile.ZipFile(simple) as src, zipfile.ZipFile(lzma, "w", zipfile.ZIP_LZMA) as dst:
        for n in src.namelist():
            dst.writestr(n, src.read(n))
    rc, out, _ = cli("project", "get", lzma, "910.00.001_")
    check(rc == 2 and "Способ сжатия файла проекта не поддерживается" in out and "повреждён" not in out,
          "LZMA: refused for its method: %d %r" % (rc, out))

    # The command word decides whether pages are drawn: a project named "print" is no print job.
    rc, out, err = cli("project", "get", "print", env={"QT_QPA_PLATFORM": "none-such"}, cwd=root)
    check(rc == 2 and "no such project" in out, "a file named print: %d %r %r" % (rc, out, err[-200:]))

finish()

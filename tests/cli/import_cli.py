#!/usr/bin/env python3
"""formia-cli project import: an accounting-program file received into a project of the demo
forms, a declaration it names added, "0" not received, "@" continuing a record, a wrong file
refused without a change."""
import os
import tempfile

from clitest import check, finish, formia


def cli(*args):
    return formia("--year", "2026", "--today", "2026-12-14", *args)[:2]


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("cp1251"))


with tempfile.TemporaryDirectory() as tmp:
    project = os.path.join(tmp, "p.tax6")
    rc, _ = cli("project", "new", project, "--add", "910")
    check(rc == 0, "project new")
    data = os.path.join(tmp, "F910_2026.txt")
    write(data, ">> FORMIA демонстрация\r\n"
                "910.00.001_=1000000\r\n"
                "910.00.002_=0\r\n"
                "300.00.07_1=25@\r\n"
                "00000\r\n"
                "910.00.999_=1\r\n")
    rc, out = cli("project", "import", project, data)
    check(rc == 0 and out == "received\t3\t1\n", "import: %d %r" % (rc, out))
    rc, out = cli("project", "get", project, "910.00.001_", "910.00.004_", "300.00.07_1")
    check("910.00.001_\t\t1000000\n" in out, "income received: " + out)
    check("910.00.004_\t\t40000\n" in out, "the form recalculated: " + out)
    check("300.00.07_1\t\t2500000\n" in out, "declaration 300 added, the record continued: " + out)

    # Without the import's recalculation a computed cell takes the file's figure, as the
    # global calculation switch has no say in it.
    write(data, ">> FORMIA демонстрация\r\n910.00.004_=777\r\n")
    rc, out = cli("project", "import", project, data, "--no-recalc")
    _, got = cli("project", "get", project, "910.00.004_")
    check(rc == 0 and got == "910.00.004_\t\t777\n", "--no-recalc: the computed cell received: %d %r" % (rc, got))
    write(data, ">> FORMIA демонстрация\r\n910.00.001_=1000000\r\n910.00.004_=777\r\n")
    rc, out = cli("project", "import", project, data)
    _, got = cli("project", "get", project, "910.00.004_")
    check(rc == 0 and got == "910.00.004_\t\t40000\n", "with recalculation it is computed: %d %r" % (rc, got))

    # A file of another kind changes nothing.
    before = open(project, "rb").read()
    bad = os.path.join(tmp, "bad.txt")
    write(bad, "910.00.001_=5\r\n")
    rc, out = cli("project", "import", project, bad)
    check(rc == 2 and "Не правильный формат файла" in out, "wrong file: %d %r" % (rc, out))
    check(open(project, "rb").read() == before, "the project is unchanged")

finish()

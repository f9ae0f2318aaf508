#!/usr/bin/env python3
"""formia-cli deadlines and calc: the shipped demo deadlines, their changes on a copy of the
program folder (a failed command writes nothing), and the calculator's result texts."""
import os
import shutil
import tempfile

from clitest import DIST, check, finish, formia, read


def cli(root, *args):
    return formia("--root", root, "--year", "2026", *args)[:2]


for expr, shown, code in [("1234567", "1 234 567", 0), ("10/4", "2,5", 0), ("0", "", 0), ("2^10", "1 024", 0),
                          ("(2+3)*4", "20", 0), ("9^99999", ">> Ашыпка", 2)]:
    rc, out = cli(DIST, "calc", "--", expr)
    check(rc == code and out == shown + "\n", "calc %s: %d %r" % (expr, rc, out))

with tempfile.TemporaryDirectory() as root:
    shutil.copytree(os.path.join(DIST, "Data"), os.path.join(root, "Data"))
    sroks = os.path.join(root, "Data", "Sroks.dat")

    rc, out = cli(root, "deadlines", "list", "--month", "8")
    lines = out.splitlines()
    check(rc == 0 and lines and lines[0].startswith("8\t1\tФорма 910.00\\r\\nУпрощённая декларация"), "910: " + out)
    first = lines[0].split("\t") if lines else []
    check(first[3:] == ["не позднее 15 августа\\r\\nза первое полугодие", "не позднее 25 августа",
                        "п. 2 ст. 688 (образец)", "п. 1 ст. 687 (образец)"], "910 deadline: %r" % first)
    rc, out = cli(root, "deadlines", "list")
    months = [l.split("\t")[0] for l in out.splitlines()]
    check(rc == 0 and months == sorted(months, key=int) and "8" in months, "every month in order: " + out)

    before = read(sroks)
    for args in [("add", "13", "--forms", "910"), ("edit", "8", "99"), ("delete", "1", "1"), ("add", "8")]:
        rc, _ = cli(root, "deadlines", *args)
        check(rc in (1, 2) and read(sroks) == before, "refused without a change: %r -> %d" % (args, rc))

    rc, _ = cli(root, "deadlines", "add", "12", "--forms", "1", "--submission", "до 31 декабря\nвторая строка")
    rc2, out = cli(root, "deadlines", "list", "--month", "12")
    check(rc == 0 and out == "12\t1\tФорма 001.00\\r\\n\tдо 31 декабря\\r\\nвторая строка\t\t\t\n", "added: " + out)
    rc, _ = cli(root, "deadlines", "edit", "12", "1", "--payment-articles", "ст. 1")
    rc2, out = cli(root, "deadlines", "list", "--month", "12")
    check(rc == 0 and out.endswith("\tст. 1\n") and "до 31 декабря" in out, "edited: " + out)
    rc, _ = cli(root, "deadlines", "delete", "12", "1")
    rc2, out = cli(root, "deadlines", "list", "--month", "12")
    check(rc == 0 and out == "" and read(sroks) == before, "deleted, the file as it was")

finish()

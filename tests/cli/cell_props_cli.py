#!/usr/bin/env python3
"""formia-cli on what a cell leads to, on a copy of the demo program folder: the explanation of
a line and of a column, open-form targets, cell properties with a new formula, print
coordinates, list binding and the sums of earlier quarters."""
import os
import shutil
import tempfile

from clitest import DIST, check, finish, formia


with tempfile.TemporaryDirectory() as root:
    shutil.copytree(os.path.join(DIST, "Data"), os.path.join(root, "Data"))
    shutil.rmtree(os.path.join(root, "Data", "SqData"), ignore_errors=True)

    def cli(*args):
        return formia("--root", root, "--year", "2026", "--today", "2026-10-10", "--seed", "1", *args)[:2]

    def fields_line(n, cell):
        _, out = cli("catalogue", "fields", n)
        return next(l.split("\t") for l in out.splitlines() if l.split("\t")[17] == cell)

    # The explanation: the line in "~" bold, the column mention, the redirection, the hint alone.
    cases = [
        ("910", "910.00.004_", "004\t~Строка 910.00.004~ равна строке 910.00.001, умноженной на ставку 4 %.\n"),
        ("300", "d300.00.006g_A@1", "gA\tНомер строки в пределах листа; значение ~графы A~ проставляется "
                                    "автоматически.\n"),
        ("300", "300.00.013_", "011\tЗаполняется в случае заявления превышения к возврату.\n"),
        ("1001", "1001.00.15_A", "-\t~Открыть справочник (F2, двойной щелчок)~\n"),
    ]
    for n, cell, expected in cases:
        rc, out = cli("catalogue", "explain", n, cell)
        check(rc == 0 and out == expected, "explain %s: %r" % (cell, out))
    _, out = cli("catalogue", "explain", "300", "d300.00.006g_B@1")
    check("~" not in out and "графы A" in out, "column B leaves 'графы A' plain: %r" % out)

    rc, out = cli("catalogue", "from-target", "300", "300.00.006_B", "--shift")
    check(rc == 0 and out == "300.00.006\t2\n", "from-target of an additional form: %r" % out)
    rc, out = cli("catalogue", "from-target", "300", "300.00.001_")
    check(rc == 0, "from-target without a target: %r" % out)

    # List binding: out of range and the same list change nothing; another list is written.
    for ident in ("650", "800"):
        rc, _ = cli("catalogue", "bind-list", "910", "910.00.04_1", ident)
        check(rc == 0 and fields_line("910", "910.00.04_1")[10] == "811", "bind-list %s changes nothing" % ident)
    rc, _ = cli("catalogue", "bind-list", "910", "910.00.002_", "705")
    check(rc == 0 and fields_line("910", "910.00.002_")[10] == "705", "bind-list 705")
    rc, _ = cli("catalogue", "unbind-list", "910", "910.00.002_")
    check(rc == 0 and fields_line("910", "910.00.002_")[10] == "0", "unbind-list")

    # A new formula through the properties: written to the field file, the cell evaluated anew.
    project = os.path.join(root, "p.tax6")
    rc, _ = cli("project", "new", project, "--add", "910")
    rc, _ = cli("project", "set", project, "910.00.001_=1000")
    rc, out = cli("project", "cell-props", project, "910.00.004_")
    check("m_FromStr\t910.00.001*4/100\tenabled\n" in out and "c_Grafa\t0\tdisabled\n" in out,
          "cell-props shows the dialog: %r" % out)
    rc, _ = cli("project", "cell-props", project, "910.00.004_", "--set", "m_FromStr==910.00.001*5/100",
                "--set", "c_Editable=1")
    check(rc == 0 and fields_line("910", "910.00.004_")[11] == "=910.00.001*5/100", "the formula is stored once")
    _, out = cli("project", "get", project, "910.00.004_")
    check(out == "910.00.004_\t\t50\n", "the cell follows its new formula: %r" % out)
    rc, _ = cli("project", "cell-props", project, "910.00.004_", "--set", "c_Grafa=1")
    check(rc == 1, "c_Grafa is shown only")

    rc, out = cli("project", "print-coords", project, "910.00.004_", "--left", "1000", "--top", "abc",
                  "--wrap", "a|b")
    check(rc == 0 and out == "999,00\t0,00\tab\n", "print-coords kept within the paper: %r" % out)

    # Sums of earlier quarters: the period first, then only earlier quarters take values.
    vat = os.path.join(root, "v.tax6")
    cli("project", "new", vat, "--add", "300")
    rc, out = cli("sq", "show", vat, "300.00.007_")
    check(out == "INFO\tИнформация\tНе указан налоговый период (квартал, год).\n", "no period: %r" % out)
    cli("project", "set", vat, "300.00.03_A=3")
    rc, out = cli("sq", "set", vat, "300.00.007_", "1=1 500", "3=7")
    check(rc == 2 and out.startswith("WARN"), "quarter 3 of quarter 3 is refused")
    rc, _ = cli("sq", "set", vat, "300.00.007_", "1=1 500", "2=700")
    check(rc == 0, "sq set")
    _, out = cli("sq", "list")
    check("2026\t1\t300.00.009\t1500\t\n" in out and "2026\t2\t300.00.009\t700\t\n" in out, "sq list: %r" % out)
    _, out = cli("sq", "show", vat, "300.00.007_")
    check(out.startswith("period\t2026\t3\ncurrent\t300.00.007\nsource\t300.00.009\n1\t1500\teditable\n"),
          "sq show: %r" % out)
    _, out = cli("project", "get", vat, "300.00.007_")
    check(out == "300.00.007_\t\t2200\n", "the cell reads the stored quarters: %r" % out)

finish()

#!/usr/bin/env python3
"""formia-cli project table-import, table-export, paste and xml-import on the demo forms: the
employee sample into the table of 200.01.001, the export round trip through a file with a
negative value, the stdout export of the same rows, pasting into plain cells, and the XML of
the demo 910.00 read back into an empty 910.00."""
import os
import tempfile

from clitest import DIST, check, finish, formia


SAVE = os.path.join(DIST, "Save")


def cli(*args, stdin=None):
    return formia("--year", "2026", "--today", "2026-07-15", *args, stdin=stdin)[:2]


def table_lines(out):
    return [l for l in out.splitlines() if l.startswith("d200.01.001")]


with tempfile.TemporaryDirectory() as tmp:
    project = os.path.join(tmp, "p.tax6")
    rc, _ = cli("project", "new", project, "--add", "200")
    check(rc == 0, "project new")

    # The UTF-8 copy has a heading line; the CP1251 copy has none: both give the same table.
    rc, out = cli("project", "table-import", project, "200.01.001",
                  os.path.join(SAVE, "Работники 200 2026 UTF-8.txt"), "--header")
    check(rc == 0 and out == "imported\t4\t300\n", "import: %d %r" % (rc, out))
    rc, first = cli("project", "get", project)
    other = os.path.join(tmp, "q.tax6")
    cli("project", "new", other, "--add", "200")
    rc, out = cli("project", "table-import", other, "200.01.001", os.path.join(SAVE, "Работники 200 2026.txt"))
    check(rc == 0 and out == "imported\t4\t300\n", "CP1251 import: %d %r" % (rc, out))
    rc, second = cli("project", "get", other)
    check(table_lines(first) == table_lines(second), "both sample copies give the same table")
    rc, out = cli("project", "layout", project, "200.01.001", "--sheet", "2")
    check("sheets\t15" in out, "300 lines on 15 sheets: " + out)
    rc, out = cli("project", "get", project, "d200.01.001g_H@21")
    check(out.split("\t")[-1].strip() != "", "sheet 2 calculated: " + out)

    # Round trip: the file export, the form cleared, the file imported back without its totals row.
    cli("project", "set", project, "d200.01.001g_E@3=-40")
    rc, before = cli("project", "get", project)
    exported = os.path.join(tmp, "employees.txt")
    rc, out = cli("project", "table-export", project, "200.01.001", "--out", exported)
    check(rc == 0 and out == exported + "\n", "export: %d %r" % (rc, out))
    raw = open(exported, "rb").read()
    check(raw.count(b"\r\n") == 302 and not raw.startswith(b"\xef\xbb\xbf"), "CP1251 with CR LF, 302 lines")
    rc, _ = cli("project", "clear", project, "200.01.001")
    rc, out = cli("project", "table-import", project, "200.01.001", exported, "--header", "--rows", "2-")
    check(rc == 0 and out == "imported\t9\t300\n", "import back: %d %r" % (rc, out))
    rc, after = cli("project", "get", project)
    check(table_lines(before) == table_lines(after), "the same values and totals after the round trip")
    check("d200.01.001g_E\t3\t-40" in after, "the negative value kept")
    rc, out = cli("project", "table-export", project, "200.01.001")
    check(out == raw.decode("cp1251").replace("\r\n", "\n"), "the stdout export holds the same rows")
    rc, out = cli("project", "table-export", project, "200.01.001", "--range", "5-3")
    check(rc == 0 and out == "", "an empty range exports nothing")

    # Several values at once into sheet fields: the calculated one is passed over, and past the
    # last field of the page the next sheet goes on.
    rc, out = cli("project", "paste", project, "200.02.001_", "-", stdin="123\t5\t1000000\t777\r\n".encode())
    check(rc == 0, "paste: %d %r" % (rc, out))
    rc, out = cli("project", "get", project, "200.02.001_", "200.02.003_", "200.02.004_")
    for line in ("200.02.001_\t1\t123", "200.02.001_\t2\t777", "200.02.003_\t1\t1000000", "200.02.004_\t1\t60000"):
        check(line in out, "paste: %s in %r" % (line, out))

    # The XML of the demo 910.00 into an empty 910.00.
    xml_dir = os.path.join(tmp, "xml")
    demo = os.path.join(SAVE, "Демо 910 2026.tax6")
    rc, out = cli("project", "xml", demo, "--dialect", "sono", "--out", xml_dir)
    check(rc == 0, "xml export")
    fresh = os.path.join(tmp, "f.tax6")
    cli("project", "new", fresh, "--add", "910")
    rc, out = cli("project", "xml-import", fresh, "910.00", os.path.join(xml_dir, "910.00.xml"))
    check(rc == 0 and out.startswith("imported\t"), "xml import: %d %r" % (rc, out))
    rc, a = cli("project", "get", demo)
    rc, b = cli("project", "get", fresh)
    check(a == b, "the same values as the demo: " + "".join(set(a.splitlines(True)) ^ set(b.splitlines(True))))

finish()

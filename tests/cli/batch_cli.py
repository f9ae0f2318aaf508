#!/usr/bin/env python3
"""formia-cli batch on copies of the demo project: rows, summary and exit code, the values that
`project recalc` gives each project alone, the report and --continue, shards, get, xml and pdf."""
import json
import os
import shutil
import tempfile

from clitest import check, dist_copy, expect, finish, formia

INCOME = "910.00.001_"

with tempfile.TemporaryDirectory() as tmp:
    root = dist_copy(tmp)
    cli = os.path.join(root, "formia-cli")
    demo = os.path.join(root, "Save", "Демо 910 2026.tax6")
    base = ["--root", root, "--year", "2026", "--today", "2026-07-20", "--seed", "5"]

    def run(*args):
        return formia(*base, *args, program=cli)

    projects = os.path.join(tmp, "projects")
    alone = os.path.join(tmp, "alone")
    os.makedirs(os.path.join(projects, "b"))
    os.makedirs(alone)
    names = ["a1.tax6", "a2.tax6", "b/b1.tax6", "b/b2.tax6"]
    for k, name in enumerate(names):
        path = os.path.join(projects, name)
        shutil.copy(demo, path)
        expect(root, *base[2:], "project", "set", path, f"{INCOME}={40000000 + 1234567 * k}")
        shutil.copy(path, os.path.join(alone, f"{k}.tax6"))
    with open(os.path.join(projects, "b", "broken.tax6"), "wb") as f:
        f.write(b"PK\x03\x04 not a project")
    broken_before = open(os.path.join(projects, "b", "broken.tax6"), "rb").read()

    # Each copy recalculated alone, one process each.
    expected = {}
    for k, name in enumerate(names):
        path = os.path.join(alone, f"{k}.tax6")
        expect(root, *base[2:], "project", "recalc", path)
        expected[name] = expect(root, *base[2:], "project", "get", path)

    report = os.path.join(tmp, "report.json")
    code, out, err = run("batch", "recalc", projects, "--jobs", "2", "--report", report)
    rows = [l.split("\t") for l in out.splitlines()]
    check(code == 2, f"batch recalc with a damaged project: exit {code} {err}")
    check(rows[-1] == ["4 passed, 1 failed"], f"summary: {rows[-1:]}")
    status = {os.path.relpath(r[0], projects): r[1] for r in rows[:-1]}
    check(status == {"a1.tax6": "ok", "a2.tax6": "ok", "b/b1.tax6": "ok", "b/b2.tax6": "ok",
                     "b/broken.tax6": "damaged"}, f"rows: {rows}")
    check("batch:" not in err, f"no progress line without a terminal: {err!r}")
    check(open(os.path.join(projects, "b", "broken.tax6"), "rb").read() == broken_before, "damaged file untouched")
    for name in names:
        got = expect(root, *base[2:], "project", "get", os.path.join(projects, name))
        check(got == expected[name], f"{name}: batch recalc gives what project recalc gives alone")
    doc = json.load(open(report, encoding="utf-8"))
    check((doc["total"], doc["passed"], doc["failed"]) == (5, 4, 1), f"report counts {doc['total']} {doc['passed']}")
    row = [p for p in doc["projects"] if p["path"].endswith("a1.tax6")][0]
    check(row["written"] == [row["path"]] and row["milliseconds"] >= 0, f"report row {row}")

    # --continue: what passed is carried, not done again.
    os.remove(os.path.join(projects, "b", "broken.tax6"))
    stamp = os.stat(os.path.join(projects, "a1.tax6")).st_mtime_ns
    code, out, err = run("batch", "recalc", projects, "--report", report, "--continue")
    check(code == 0 and out.splitlines()[-1] == "4 passed, 0 failed", f"--continue: {code} {out} {err}")
    check(os.stat(os.path.join(projects, "a1.tax6")).st_mtime_ns == stamp, "--continue left done projects alone")

    # A list naming one project twice; get.
    listing = os.path.join(tmp, "list.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("projects/a1.tax6\n./projects/a1.tax6\nprojects/b/b2.tax6\n")
    out = expect(root, *base[2:], "batch", "get", INCOME, listing)
    lines = out.splitlines()
    check(len(lines) == 3 and lines[0].endswith(f"a1.tax6\tok\t{INCOME}=40000000"), f"batch get: {lines}")

    # Three shards take every project once.
    seen = []
    for i in range(3):
        out = expect(root, *base[2:], "batch", "check", projects, "--shard", f"{i}/3", "--jobs", "1")
        seen += [l.split("\t")[0] for l in out.splitlines()[:-1]]
    check(sorted(seen) == sorted(os.path.join(projects, n) for n in names), f"shards: {seen}")

    # XML into a folder per project; PDF into a file per project.
    xml = os.path.join(tmp, "xml")
    expect(root, *base[2:], "batch", "xml", "--dialect", "sono", "--out", xml, listing)
    check(os.listdir(os.path.join(xml, "projects", "a1")), "xml files of a1")
    pdf = os.path.join(tmp, "pdf")
    out = expect(root, *base[2:], "batch", "pdf", "--out", pdf, listing)
    with open(os.path.join(pdf, "projects", "b", "b2.pdf"), "rb") as f:
        check(f.read(5) == b"%PDF-", "pdf of b2")

    for bad in (["batch", "frob", projects], ["batch", "recalc"], ["batch", "check", projects, "--shard", "3/3"],
                ["batch", "xml", projects, "--dialect", "sono"], ["batch", "check", projects, "--continue"]):
        code, _, _ = run(*bad)
        check(code == 1, f"{bad}: usage error, exit {code}")

finish()

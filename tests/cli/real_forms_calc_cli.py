#!/usr/bin/env python3
"""The calculation scripts of the real 200.00 as formulas, through formia-cli: the import's summary
counts the script language's constructs and lists every CALC script it did not translate (the
leftovers of older form versions apart, after the rest); in a project, the translated totals
follow their inputs on entry and in a whole recalculation.

    python3 tests/cli/real_forms_calc_cli.py build/dist"""
import os
import tempfile

from clitest import check, dist_copy, expect, finish

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGE = os.path.join(REPO, "data", "official-forms", "form_200_00_v33_r142.xml")
VAT = os.path.join(REPO, "data", "official-forms", "form_300_00_v29_r170.xml")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        root = dist_copy(tmp)
        args = ["--root", root, "--year", "2026", "--today", "2026-07-15"]
        summary = expect(root, *args, "catalogue", "import-package", PACKAGE, "--year", "2026", "--dry-run")
        rows = [line.split("\t") for line in summary.splitlines()]
        constructs = {r[1]: int(r[2]) for r in rows if r[0] == "SCRIPT"}
        for name, count in (("CALC script", 126), ("@formula.csum.F", None), ("@page_X.F", None), ("''", None)):
            check(name in constructs and (count is None or constructs[name] == count),
                  f"construct {name}: {constructs.get(name)!r}")
        calc = [r for r in rows if r[0] == "SKIP" and r[2].startswith("CALC script")]
        leftovers = [r for r in calc if "leftover" in r[2]]
        check(all("leftover" in r[2] for r in calc[len(calc) - len(leftovers):]), "leftovers listed after the rest")
        check(all(r[1].startswith("page_") for r in calc), "each listed script names its page.field")
        check(126 - len(calc) >= 90, f"translated {126 - len(calc)} of 126 CALC scripts")

        expect(root, *args, "catalogue", "import-package", PACKAGE, "--year", "2026")
        cells = {}
        for form in ("200.00", "200.05"):
            for line in expect(root, *args, "catalogue", "package-names", form).splitlines():
                cell, name = line.split("\t")
                cells[name] = cell
        project = os.path.join(tmp, "calc 200.tax6")
        expect(root, *args, "project", "new", project, "--add", "200")
        page2 = "page_200_00_02.field_200_00_007_"
        column = cells["page_200_05_05.field_200_05_W"]
        expect(root, *args, "project", "set", project, f"{cells[page2 + '1']}=1000", f"{cells[page2 + '2']}=2000",
               f"{cells[page2 + '3']}=3500", f"{column}@1=700", f"{column}@2=55")

        def get(cell):
            return expect(root, *args, "project", "get", project, cell).rstrip("\n").split("\t")[-1].replace(" ", "")

        # (cell, expected) on entry and again after a whole recalculation
        cases = ((cells[page2 + "4"], "6500"), (cells["page_200_05_05.field_200_05_W_SUM"], "755"))
        for stage in ("entry", "recalc"):
            if stage == "recalc":
                expect(root, *args, "project", "recalc", project)
            for cell, value in cases:
                got = get(cell)
                check(got.replace(" ", "") == value, f"{stage}: {cell} = {got!r}, expected {value}")

        # A guarded division of 300.00 (an ITE): the share of lines 001A-003A in line 006 (which
        # sums them unless typed over).
        expect(root, *args, "catalogue", "import-package", VAT, "--year", "2026")
        vat = {}
        for line in expect(root, *args, "catalogue", "package-names", "300.00").splitlines():
            cell, name = line.split("\t")
            vat[name] = cell
        project = os.path.join(tmp, "calc 300.tax6")
        expect(root, *args, "project", "new", project, "--add", "300")
        p1 = "page_300_00_01.field_300_00_"
        share = vat[p1 + "007"]
        expect(root, *args, "project", "set", project, f"{vat[p1 + '001_A']}=100", f"{vat[p1 + '002']}=50",
               f"{vat[p1 + '003_A']}=50", "--force")  # computed from the appendices: typed over here
        check(float(get(share).replace(",", ".") or "nan") == 100, f"share 200*100/200: {get(share)!r}")
        expect(root, *args, "project", "set", project, f"{vat[p1 + '006']}=400", "--force")
        check(float(get(share).replace(",", ".") or "nan") == 50, f"share 200*100/400: {get(share)!r}")
    finish()


if __name__ == "__main__":
    main()

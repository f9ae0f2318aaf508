#!/usr/bin/env python3
"""The checks of the real packages in `project check`: the validators of 200.00 and 300.00
(a required field left empty, an IIN of the wrong length, a value above its highest) and a
check script of 300.00 (a total that does not match its lines), each shown with the package's
own message and pointing at the field's cell; and the charges of a filled 200.00 with their
budget codes and due dates.

    python3 tests/cli/real_forms_checks.py build/dist"""
import os
import tempfile
import xml.etree.ElementTree as ET

from clitest import check, dist_copy, expect, finish, formia

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FORMS = os.path.join(REPO, "data", "official-forms")
PACKAGES = {"200": "form_200_00_v33_r142", "300": "form_300_00_v29_r170"}


def russian(form):
    """Message code -> Russian text of the package."""
    root = ET.parse(os.path.join(FORMS, PACKAGES[form] + "_loc.xml")).getroot()
    return {i.get("messageCode"): i.get("message") for i in root.find("rus").iter("rusItem")}


def main():
    with tempfile.TemporaryDirectory() as tmp:
        root = dist_copy(tmp)
        args = ["--root", root, "--year", "2026", "--today", "2026-07-15"]
        for form, name in PACKAGES.items():
            if not os.path.exists(os.path.join(root, "Data", "Forms", "2026", f"{form}_2026", "PackageRules.txt")):
                expect(root, *args, "catalogue", "import-package", os.path.join(FORMS, name + ".xml"), "--year", "2026")

        def cells(form):
            return dict(reversed(l.split("\t")) for l in
                        expect(root, *args, "catalogue", "package-names", form).splitlines())

        def violations(project, form=None):
            code, out, _ = formia(*args, "project", "check", project, *([form] if form else []),
                                  program=os.path.join(root, "formia-cli"))
            return code, [l.split("\t") for l in out.splitlines() if l]

        # 200.00: period_quarter left empty (required); an IIN of 200.02's table with five digits (12).
        texts = russian("200")
        quarter = cells("200.00")["page_200_00_01.period_quarter"]
        iin = cells("200.02")["page_200_02_01.field_200_02_C"]
        project = os.path.join(tmp, "200.tax6")
        expect(root, *args, "project", "new", project, "--add", "200")
        expect(root, *args, "project", "set", project, f"{quarter}=", f"{iin}@1=123456789012", f"{iin}@2=12345")
        rc, lines = violations(project)
        check(rc == 3, f"200.00 check exit {rc}")
        check([quarter, texts["272907"]] in lines, f"empty quarter: {lines[:5]}")
        check([iin, texts["273026"] + " (строка 2)"] in lines, f"five-digit IIN on line 2: {lines[:8]}")
        check(not [l for l in lines if l[1].endswith("(строка 1)")], f"twelve digits on line 1 reported: {lines[:8]}")
        # The form's own check shows the first violation and the cell and line to go to.
        rc, first = violations(project, "200.02")
        check(rc == 3 and first == [[iin, texts["273026"] + " (строка 2)", iin, "2"]], f"first violation of 200.02: {first}")

        # A quarter typed clears its rule.
        expect(root, *args, "project", "set", project, f"{quarter}=3")
        rc, lines = violations(project)
        check(not [l for l in lines if l[0] == quarter], f"a typed quarter still reported: {lines[:5]}")

        # 300.00: a quarter above 4, and line 001 B that is not the sum of its lines 001.01 B and 001.02 B.
        texts = russian("300")
        c = cells("300.00")
        quarter = c["page_300_00_01.period_quarter"]
        total = c["page_300_00_01.field_300_00_001_B"]
        parts = [c["page_300_00_01.field_300_00_001_01_B"], c["page_300_00_01.field_300_00_001_02_B"]]
        project = os.path.join(tmp, "300.tax6")
        expect(root, *args, "project", "new", project, "--add", "300")
        expect(root, *args, "project", "set", project, f"{quarter}=5", "--raw")
        expect(root, *args, "project", "set", project, f"{parts[0]}=100000", f"{parts[1]}=20000", f"{total}=125000",
               "--force")
        rc, lines = violations(project)
        check([quarter, texts["20096356"]] in lines, f"quarter above 4: {lines[:8]}")
        check([total, texts["20095498"]] in lines, f"total not matching its lines: {lines[:8]}")
        expect(root, *args, "project", "set", project, f"{total}=120000", "--force")
        rc, lines = violations(project)
        check([total, texts["20095498"]] not in lines, f"a matching total is still reported: {lines[:8]}")

        # The charges of a filled 200.00 for the third quarter of 2026: the field, its budget code,
        # its amount and the 25th of the month the package's rule names.
        project = os.path.join(tmp, "charges.tax6")
        c = cells("200.00")
        expect(root, *args, "project", "new", project, "--add", "200")
        amounts = {c["page_200_00_02.field_200_00_005_1"]: "1000", c["page_200_00_02.field_200_00_005_3"]: "3000"}
        expect(root, *args, "project", "set", project, f"{c['page_200_00_01.period_quarter']}=3",
               *[f"{k}={v}" for k, v in amounts.items()], "--force")
        lines = [l.split("\t") for l in expect(root, *args, "project", "charges", project).splitlines()]
        check(lines == [["200.00", cell, "103101", amount, due]
                        for (cell, amount), due in zip(amounts.items(), ["25.08.2026", "25.10.2026"])],
              f"charges of Q3 2026: {lines}")


main()
finish()

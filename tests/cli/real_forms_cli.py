#!/usr/bin/env python3
"""The real 200.00 for 2026, end to end through formia-cli: a project is made for the demo
taxpayer, its period, values of 200.01, two lines of the table of 200.02 and two instances of the
cloneable 200.03 are entered with `project set`, it is saved, read back and exported. Every form, page and field of the XML must be a name of the package, the field on
the package's own page, and every mandatory requisite must be there with its value.

Runs on a copy of the program folder; when the folder has no imported 200.00 for 2026, the
repository's package is imported into the copy first.

    python3 tests/cli/real_forms_cli.py build/dist"""
import os
import tempfile
import xml.etree.ElementTree as ET

from clitest import check, dist_copy, expect, finish

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGE = os.path.join(REPO, "data", "official-forms", "form_200_00_v33_r142.xml")
REQUISITES = ("iin", "period_year", "period_quarter")
DEMO_BIN = "040540001230"  # ДЕМО-ТОО, the current taxpayer of the program folder


def package_pages():
    """formName -> {pageName -> set of field names}, and the mandatory fields per page."""
    forms, mandatory = {}, {}
    root = ET.parse(PACKAGE).getroot()
    for form in root.iter():
        if form.tag not in ("mainForm", "attachmentForm"):
            continue
        pages = forms.setdefault(form.get("formName"), {})
        for sheet in form.find("sheetGroup").findall("sheet"):
            names = pages.setdefault(sheet.get("pageName"), set())
            for field in sheet.iter():
                if field.get("fieldName"):
                    names.add(field.get("fieldName"))
                    if field.get("isMandatory") == "true":
                        mandatory.setdefault(sheet.get("pageName"), set()).add(field.get("fieldName"))
    return forms, mandatory


def cells_of(root, args, form):
    """page.field -> cell of an imported form."""
    out = {}
    for line in expect(root, *args, "catalogue", "package-names", form).splitlines():
        cell, name = line.split("\t")
        out[name] = cell
    return out


def main():
    forms, mandatory = package_pages()
    with tempfile.TemporaryDirectory() as tmp:
        root = dist_copy(tmp)
        args = ["--root", root, "--year", "2026", "--today", "2026-07-15"]
        if not os.path.exists(os.path.join(root, "Data", "Forms", "2026", "200_2026", "PackageNames.txt")):
            expect(root, *args, "catalogue", "import-package", PACKAGE, "--year", "2026")
        main_cells = cells_of(root, args, "200.00")
        cells = cells_of(root, args, "200.01")
        project = os.path.join(tmp, "real 200.tax6")
        expect(root, *args, "project", "new", project, "--add", "200")

        # The period and figures of 200.01 (first and second page), typed as a user would.
        typed = {
            main_cells["page_200_00_01.period_quarter"]: "2",
            cells["page_200_01_01.field_200_01_001_A"]: "1500000",
            cells["page_200_01_01.field_200_01_002"]: "250000",
            cells["page_200_01_02.field_200_01_011_1"]: "120000",
        }
        # Two lines of the table of 200.02, two instances of the cloneable 200.03.
        table = cells_of(root, args, "200.02")["page_200_02_01.field_200_02_B"]
        clone = cells_of(root, args, "200.03")["page_200_03_01.field_200_03_001_1"]
        typed.update({f"{table}@1": "ИВАНОВ", f"{table}@2": "ПЕТРОВ", f"{clone}@1": "100000", f"{clone}@2": "200000"})
        expect(root, *args, "project", "set", project, *[f"{c}={v}" for c, v in typed.items()])

        # Read back by another process: what was typed and the taxpayer's requisites are stored.
        stored = {}
        for line in expect(root, *args, "project", "get", project).splitlines():
            cell, index, value = line.split("\t")
            stored[cell if not index else f"{cell}@{index}"] = value
        for cell, value in typed.items():
            check(stored.get(cell) == value, f"{cell} read back as {stored.get(cell)!r}, typed {value!r}")
        check(stored.get(main_cells["page_200_00_01.iin"]) == DEMO_BIN,
              f"iin of the demo taxpayer: {stored.get(main_cells['page_200_00_01.iin'])!r}")

        out = os.path.join(tmp, "xml")
        written = expect(root, *args, "project", "xml", project, "--dialect", "sono", "--out", out, "200.00")
        files = [l for l in written.splitlines() if l.endswith(".xml")]
        check(len(files) == 1, f"one document for 200.00: {written!r}")
        if not files:
            return
        doc = ET.parse(os.path.join(out, files[0])).getroot()
        check(doc.tag == "fno" and doc.get("code") == "200.00" and doc.get("version") == "33"
              and doc.get("formatVersion"), f"fno element: {doc.tag} {doc.attrib}")

        values = {}
        for form in doc.findall("form"):
            pages = forms.get(form.get("name"))
            check(pages is not None, f"form {form.get('name')} is not a form of the package")
            if pages is None:
                continue
            for group in form.findall("sheetGroup"):
                for sheet in group.findall("sheet"):
                    page = sheet.get("name")
                    check(page in pages, f"{form.get('name')}: page {page} is not a page of the form")
                    for field in sheet.iter("field"):
                        name = field.get("name")
                        check(name in pages.get(page, ()), f"{page}: field {name} is not on that page")
                        values.setdefault(f"{page}.{name}", field.text or "")
        check("form_200_01" in [f.get("name") for f in doc.findall("form")], "200.01 exported with 200.00")

        # A table page repeats its row block per line; a cloneable appendix its form per instance.
        def fields_of(form, page, name):
            return [field.text or "" for sheet in form.iter("sheet") if sheet.get("name") == page
                    for field in sheet.iter("field") if field.get("name") == name]
        tables = [f for f in doc.findall("form") if f.get("name") == "form_200_02"]
        rows = [r for f in tables for sh in f.iter("sheet") if sh.get("name") == "page_200_02_01"
                for r in sh.findall("row")]
        check(len(tables) == 1 and len(rows) == 2, f"200.02: {len(tables)} forms, {len(rows)} rows")
        check([fields_of(t, "page_200_02_01", "field_200_02_B") for t in tables] == [["ИВАНОВ", "ПЕТРОВ"]],
              "the table's lines in their rows")
        clones = [f for f in doc.findall("form") if f.get("name") == "form_200_03"]
        check([fields_of(c, "page_200_03_01", "field_200_03_001_1") for c in clones] == [["100000"], ["200000"]],
              f"200.03: one form element per instance ({len(clones)})")
        check(all(fields_of(c, "page_200_03_01", "iin") == [DEMO_BIN] for c in clones), "iin on every instance")

        for page, names in mandatory.items():
            for name in names & set(REQUISITES):
                key = f"{page}.{name}"
                check(key in values, f"mandatory requisite {key} missing")
                check(values.get(key, "") != "", f"mandatory requisite {key} empty")
        check(values.get("page_200_00_01.iin") == DEMO_BIN, f"iin: {values.get('page_200_00_01.iin')!r}")
        check(values.get("page_200_01_01.period_year") == "2026", "period_year of 200.01")
        check(values.get("page_200_00_01.period_quarter") == "2", "period_quarter typed")
        check(values.get("page_200_01_01.field_200_01_001_A") == "1500000", "200.01 line 001 A")
        check(values.get("page_200_01_02.field_200_01_011_1") == "120000", "200.01 line 011, second page")


main()
finish()

#!/usr/bin/env python3
"""formia-cli catalogue import-package on a copy of the program folder: the lines it prints, the
map of package-names, a project's values kept across a re-import that renames a field, a second
import of the same package and a failed one that change nothing."""
import os
import tempfile

from clitest import check, dist_copy, expect as cli, finish

FORM = """<fno code="901.00" version="3" revisionNumber="7" docDesc="Пробная форма"><mainForm code="901.00" titleCode="1" formName="form_901_00"><sheetGroup>
<sheet width="210" height="297" orientation="VERTICAL" pageName="page_901_00_01" titleCode="1"><fields>
<numericField x="10" y="20" width="40" height="5" fieldType="NUMERIC" labelCode="2" fieldName="field_901_00_001" length="10"/>
<numericField x="10" y="30" width="40" height="5" fieldType="NUMERIC" labelCode="2" fieldName="{second}" length="10"/>
<barcode x="1" y="280" width="40" height="10" fieldType="BARCODE" fieldName="PaperFormsBarcode1"/></fields>
</sheet></sheetGroup></mainForm></fno>"""
LOC = """<localizationItems><rus><entry key="1"><rusItem messageCode="1" message="Форма 901" type="HEADER"/></entry>
<entry key="2"><rusItem messageCode="2" message="Строка" type="LABEL"/></entry></rus></localizationItems>"""


def package(folder, second):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "form_901_00_v3_r7.xml"), "w", encoding="utf-8") as f:
        f.write(FORM.replace("{second}", second))
    with open(os.path.join(folder, "form_901_00_v3_r7_loc.xml"), "w", encoding="utf-8") as f:
        f.write(LOC)
    return folder


def forms_tree(root):
    """Every file of the year's catalogue with its bytes."""
    top = os.path.join(root, "Data/Forms/2026")
    out = {}
    for d, _, files in os.walk(top):
        for n in files:
            with open(os.path.join(d, n), "rb") as f:
                out[os.path.relpath(os.path.join(d, n), top)] = f.read()
    return out


with tempfile.TemporaryDirectory() as tmp:
    root = dist_copy(tmp)
    v1 = package(os.path.join(tmp, "v1"), "field_901_00_002")
    out = cli(root, "--year", "2026", "catalogue", "import-package", v1)
    lines = out.splitlines()
    check(lines[0] == "901.00\t1\t2\t0", f"form line: {lines[0]!r}")
    check(lines[1].startswith("SKIP\tpage_901_00_01.PaperFormsBarcode1\tbarcode"), f"skip line: {lines[1]!r}")
    check(lines[-1] == "imported\t1\tskipped\t1", f"summary: {lines[-1]!r}")
    names = cli(root, "--year", "2026", "catalogue", "package-names", "901.00").splitlines()
    check(names == ["901.00.001_\tpage_901_00_01.field_901_00_001", "901.00.002_\tpage_901_00_01.field_901_00_002"],
          f"package-names: {names}")

    project = os.path.join(tmp, "p.tax6")
    cli(root, "--year", "2026", "project", "new", project, "--add", "901")
    cli(root, "--year", "2026", "project", "set", project, "901.00.001_=123", "901.00.002_=7")

    # The same package again: no file of the catalogue changes.
    before = forms_tree(root)
    cli(root, "--year", "2026", "catalogue", "import-package", os.path.join(v1, "form_901_00_v3_r7_loc.xml"))
    check(forms_tree(root) == before, "a second import of the same package changed the catalogue")

    # A dry run and a refused package change nothing either.
    v2 = package(os.path.join(tmp, "v2"), "field_901_00_003")
    cli(root, "--year", "2026", "catalogue", "import-package", v2, "--dry-run")
    check(forms_tree(root) == before, "a dry run changed the catalogue")
    bad = package(os.path.join(tmp, "bad"), "field_901_00_001")  # the same name twice on the page
    out = cli(root, "--year", "2026", "catalogue", "import-package", bad, rc=2)
    check("duplicate field name field_901_00_001 on page page_901_00_01" in out, f"refusal: {out!r}")
    check(forms_tree(root) == before, "a refused package changed the catalogue")

    # The renamed field is listed; the value of the unchanged one stays in the project.
    out = cli(root, "--year", "2026", "catalogue", "import-package", v2)
    check("SKIP\tpage_901_00_01.field_901_00_002\tdropped:" in out, f"dropped line: {out!r}")
    check(out.splitlines()[-1] == "imported\t1\tskipped\t2", f"summary: {out!r}")
    got = cli(root, "--year", "2026", "project", "get", project, "901.00.001_")
    check(got == "901.00.001_\t\t123\n", f"kept value: {got!r}")

finish()

#!/usr/bin/env python3
"""Times formia-cli as a whole process on the real forms imported from the tax authority's
packages: `catalogue import-package` of each package (with its page blanks, and `--dry-run`
for the reading and conversion alone) into a copy of the program folder, and `project recalc`
of a filled 200.00 of 2026. A second import of the same package does all the work of the first
(it converts and draws into a staging folder, then finds nothing changed), so repeated runs
time a whole import. Wall time and peak memory, the median of several
runs (see cli_process.py for how they are measured).

Goals on the 2-core machine: an import under 2 s, a whole-process recalc under 200 ms.

    python3 bench/real_forms.py [BUILD_DIR] [--runs N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from cli_process import measure  # noqa: E402

PACKAGES = os.path.join(HERE, "..", "data", "official-forms")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    dist = os.path.join(os.path.abspath(args.build), "dist")
    if not os.path.exists(os.path.join(dist, "formia-cli")):
        sys.exit(f"missing {dist}/formia-cli")
    work = tempfile.mkdtemp(prefix="formia-real-forms-bench-")
    try:
        root = os.path.join(work, "dist")
        shutil.copytree(dist, root, symlinks=True)
        cli_bin = os.path.join(root, "formia-cli")

        def cli(*a):
            return [cli_bin, "--root", root, "--year", "2026", "--today", "2026-07-15", *a]

        print(f"median of {args.runs} runs; load average {os.getloadavg()[0]:.2f}")
        for name, package in (("200.00 v33", "form_200_00_v33_r142.xml"), ("300.00 v29", "form_300_00_v29_r170.xml")):
            path = os.path.join(PACKAGES, package)
            measure(f"import {name} --dry-run", cli("catalogue", "import-package", path, "--year", "2026",
                                                    "--dry-run"), args.runs)
            measure(f"import {name} with blanks", cli("catalogue", "import-package", path, "--year", "2026"),
                    args.runs)
        subprocess.run(cli("catalogue", "import-package", os.path.join(PACKAGES, "form_200_00_v33_r142.xml"),
                           "--year", "2026"), check=True, stdout=subprocess.DEVNULL)

        # A filled 200.00: every number of 200.01 that a user types.
        typed = set()
        for sheet in ET.parse(os.path.join(PACKAGES, "form_200_00_v33_r142.xml")).getroot().iter("sheet"):
            if sheet.get("pageName").startswith("page_200_01_"):
                for f in sheet.iter("numericField"):
                    if f.get("editable") == "true" and f.get("autocalc") == "false" and \
                            f.get("fieldName").startswith("field_"):
                        typed.add(f"{sheet.get('pageName')}.{f.get('fieldName')}")
        names = subprocess.run(cli("catalogue", "package-names", "200.01"), check=True, capture_output=True,
                               text=True).stdout.splitlines()
        values = [f"{cell}={(i * 7919) % 900000 + 1000}" for i, (cell, name) in
                  enumerate(l.split("\t") for l in names) if name in typed]
        project = os.path.join(work, "P.tax6")
        subprocess.run(cli("project", "new", project, "--add", "200"), check=True, stdout=subprocess.DEVNULL)
        filled = subprocess.run(cli("project", "set", project, *values), capture_output=True, text=True)
        print(f"200.00 filled: {len(values)} values of 200.01 (exit {filled.returncode})")
        copy = os.path.join(work, "Q.tax6")
        measure("project recalc 200.00 (load+recalc+save)", cli("project", "recalc", copy), args.runs,
                lambda: shutil.copyfile(project, copy))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

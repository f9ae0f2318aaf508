#!/usr/bin/env python3
"""A differential test of the translated calculation scripts: a small evaluator of the packages'
script language, written here and reading the scripts straight from the package, computes every
translated CALC field from random inputs; the engine's values after a whole recalculation must
match. Scripts the import lists (not translated) and cloneable forms are left out.

    python3 tests/cli/real_forms_calc_differential.py build/dist [SEEDS] [FILLINGS]"""
import os
import random
import re
import sys
import tempfile
import xml.etree.ElementTree as ET
from decimal import ROUND_HALF_UP, Decimal

from clitest import check, dist_copy, expect, finish, formia

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGES = [os.path.join(REPO, "data", "official-forms", f) for f in ("form_200_00_v33_r142.xml", "form_300_00_v29_r170.xml")]
TOKEN = re.compile(r"\s*(@page(?:_\w+)?\.\w+|@row\.\w+|@formula\.csum\.\w+|@formula\.\w+|'[^']*'|\d+(?:\.\d+)?|<>|<=|>=|[-+*/()=<>;,]|\w+)")


def tokens(text):
    out, i = [], 0
    while i < len(text):
        m = TOKEN.match(text, i)
        if not m:
            if text[i:].strip():
                raise ValueError(f"unreadable at {i}: {text!r}")
            break
        out.append(m.group(1))
        i = m.end()
    return out


class Script:
    """The script language: comparisons give 1 or 0 and bind loosest; '' is the empty value, which
    arithmetic reads as 0; a division by 0 gives 0 (the choice the formula language makes)."""

    def __init__(self, text, page, value):
        self.t, self.i, self.page, self.value = tokens(text), 0, page, value

    def peek(self):
        return self.t[self.i] if self.i < len(self.t) else None

    def take(self, want=None):
        tok = self.peek()
        if want is not None and tok != want:
            raise ValueError(f"expected {want}, got {tok}")
        self.i += 1
        return tok

    def run(self):
        if self.peek() != "if":
            return self.assignment()
        self.take()
        if num(self.expr()) != 0:
            self.take("then")
            return self.assignment()
        while self.peek() not in (None, "else"):
            self.take()
        return self.take() and self.assignment()  # without else: empty

    def assignment(self):
        self.take("res")
        self.take("=")
        return self.expr()

    def expr(self):
        left = self.sum()
        op = self.peek()
        if op in ("=", "<>", "<", ">", "<=", ">="):
            self.take()
            right = self.sum()
            if "" in (left, right) and op in ("=", "<>"):
                same = (left in (None, "")) == (right in (None, ""))
                return 1 if same == (op == "=") else 0
            a, b = num(left), num(right)
            return 1 if {"=": a == b, "<>": a != b, "<": a < b, ">": a > b, "<=": a <= b, ">=": a >= b}[op] else 0
        return left

    def sum(self):
        v = self.term()
        while self.peek() in ("+", "-"):
            op = self.take()
            w = self.term()
            v = num(v) + num(w) if op == "+" else num(v) - num(w)
        return v

    def term(self):
        v = self.unary()
        while self.peek() in ("*", "/"):
            op = self.take()
            w = self.unary()
            v = num(v) * num(w) if op == "*" else (0 if num(w) == 0 else num(v) / num(w))
        return v

    def unary(self):
        if self.peek() == "-":
            self.take()
            return -num(self.unary())
        tok = self.take()
        if tok == "(":
            v = self.expr()
            self.take(")")
            return v
        if tok.startswith("'"):
            return tok[1:-1]
        if tok.startswith("@formula.csum."):
            return self.value("csum", self.page, tok[len("@formula.csum."):])
        if tok.startswith("@page"):
            page, field = tok[1:].split(".")
            return self.value("cell", self.page if page == "page" else page, field)
        if re.fullmatch(r"\d+(\.\d+)?", tok):
            return float(tok)
        raise ValueError(f"not evaluated here: {tok}")


def num(v):
    if v in (None, ""):
        return 0.0
    return float(v)


def package_model(path):
    root = ET.parse(path).getroot()
    cloneable, columns = set(), set()
    for form in root.iter():
        if form.tag in ("mainForm", "attachmentForm"):
            for sheet in form.iter("sheet"):
                if form.get("cloneable") == "true":
                    cloneable.add(sheet.get("pageName"))
                for row in sheet.iter("row"):
                    for f in row.iter():
                        if f.get("fieldName"):
                            columns.add(f"{sheet.get('pageName')}.{f.get('fieldName')}")
    scripts = {s.get("field"): s.find("script").text for s in root.iter("script") if s.get("type") == "CALC"}
    # The whole digits a field holds (length less its decimals), for fields with decimals.
    whole, decimals = {}, {}
    for sheet in root.iter("sheet"):
        for f in sheet.iter():
            name = f"{sheet.get('pageName')}.{f.get('fieldName')}"
            decimals[name] = int(f.get("fractionalPart") or 0)
            if f.get("fieldName") and decimals[name] > 0:
                whole[name] = int(f.get("length")) - decimals[name]
    return scripts, cloneable, columns, whole, decimals


def stored(v, dec):
    """A result as a number field stores it: rounded half away from zero to its decimals."""
    if v in (None, ""):
        return v
    q = Decimal(repr(num(v))).quantize(Decimal(1).scaleb(-dec), rounding=ROUND_HALF_UP)
    return float(q)


def main():
    seeds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    fillings = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as tmp:
        root = dist_copy(tmp)
        args = ["--root", root, "--year", "2026", "--today", "2026-07-15"]
        for path in PACKAGES:
            summary = expect(root, *args, "catalogue", "import-package", path, "--year", "2026")
            listed = {line.split("\t")[1] for line in summary.splitlines()
                      if line.startswith("SKIP\t") and "\tCALC script" in line}
            scripts, cloneable, columns, whole, decimals = package_model(path)
            code = os.path.basename(path)[5:8]
            cells = {}
            for n in range(10):
                rc, out, _ = formia(*args, "catalogue", "package-names", f"{code}.{n:02d}",
                                    program=os.path.join(root, "formia-cli"))
                if rc == 0:
                    for line in out.splitlines():
                        cell, name = line.split("\t")
                        cells[name] = cell
            # The period and requisite cells have rules of their own (a year not in the future, the
            # copies of the first page's period): the lines and columns of the form are what counts.
            translated = {f: s for f, s in scripts.items() if f not in listed and f.split(".")[0] not in cloneable
                          and f.split(".")[1].startswith(("field_", "form_"))}
            # The inputs: every page field or column a translated script reads that no translated
            # script computes.
            inputs, column_inputs = set(), set()
            for field, text in translated.items():
                page = field.split(".")[0]
                for tok in tokens(text):
                    if tok.startswith("@formula.csum."):
                        column_inputs.add(f"{page}.{tok[len('@formula.csum.'):]}")
                    elif tok.startswith("@page"):
                        p, f = tok[1:].split(".")
                        name = f"{page if p == 'page' else p}.{f}"
                        if name not in translated and f.startswith(("field_", "form_")):
                            inputs.add(name)
            for seed in range(seeds):
                rnd = random.Random(seed)
                for filling in range(fillings):
                    project = os.path.join(tmp, f"diff {code} {seed} {filling}.tax6")
                    expect(root, *args, "project", "new", project, "--add", code)
                    values, lines = {}, {}
                    for name in sorted(inputs):
                        if name in cells and name not in columns:
                            values[name] = rnd.choice(["", "0", str(rnd.randint(1, 999)), str(rnd.randint(1000, 99999999))])
                    for name in sorted(column_inputs):
                        if name in cells:
                            lines[name] = [str(rnd.randint(0, 999999)) for _ in range(rnd.randint(0, 3))]
                    sets = [f"{cells[n]}={v}" for n, v in values.items() if v != ""]
                    sets += [f"{cells[n]}@{i + 1}={v}" for n, vs in lines.items() for i, v in enumerate(vs)]
                    if sets:
                        expect(root, *args, "project", "set", project, *sets, "--force")
                    expect(root, *args, "project", "recalc", project)
                    got = {}
                    for line in expect(root, *args, "project", "get", project).splitlines():
                        parts = line.split("\t")
                        if len(parts) == 3 and parts[1] == "":
                            got[parts[0]] = parts[2].replace(" ", "").replace(",", ".")
                    cache, tainted, reading = {}, set(), []

                    def value(kind, page, field):
                        name = f"{page}.{field}"
                        if kind == "csum":
                            return sum(float(v) for v in lines.get(name, []))
                        if name in translated:
                            if name not in cache:
                                reading.append(name)
                                cache[name] = stored(Script(translated[name], page, value).run(), decimals.get(name, 0))
                                reading.pop()
                                # A result wider than its field (a share of a random base) is cut
                                # by the engine; it and what reads it are not compared.
                                if name in whole and abs(num(cache[name])) >= 10 ** whole[name]:
                                    tainted.add(name)
                            if name in tainted:
                                tainted.update(reading)
                            return cache[name]
                        # An input as the cell stored it (cut to its length on entry).
                        return got.get(cells.get(name), "")

                    compared = 0
                    for field in sorted(translated):
                        if field not in cells:
                            continue
                        expected = num(value("cell", *field.split(".")))
                        if field in tainted:
                            continue
                        compared += 1
                        engine = num(got.get(cells[field], ""))
                        check(abs(engine - expected) < 0.006,
                              f"{code} seed {seed} filling {filling}: {field} ({cells[field]}) engine {engine}, script {expected}")
                    check(compared >= 50, f"{code}: only {compared} fields compared")
    finish()


if __name__ == "__main__":
    main()

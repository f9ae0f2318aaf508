#!/usr/bin/env python3
"""The reference tables as another dBase reader sees them: Debian's python3-dbfread opens every
table of the program folder, takes the code page from the header's language driver and reads
the Russian names, dates and the records formia-cli adds.

    tables_dbfread.py DIST
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import dbfread
except ImportError:
    # The system package, when python3 is not the system's interpreter.
    sys.path.append("/usr/lib/python3/dist-packages")
    import dbfread

dist = sys.argv[1]
cli = os.path.join(dist, "formia-cli")


def run(root, *args):
    return subprocess.run([cli, "--root", root, *args], capture_output=True, text=True, check=True).stdout


def table(root, name):
    return dbfread.DBF(os.path.join(root, "Data", "ListsDBF", name), char_decode_errors="strict")


listed = [line.split("\t") for line in run(dist, "tables", "list").splitlines()]
assert len(listed) == 11, listed
for no, file, title, count in listed:
    t = table(dist, file)
    assert t.encoding == "cp1251", (file, t.encoding)
    assert len(list(t)) == int(count), (file, count)

countries = {r["N2"]: r for r in table(dist, "01_Stran.DBF")}
assert countries["KAZ"]["NAME"] == "Казахстан", countries["KAZ"]
assert (countries["KAZ"]["N1"], countries["KAZ"]["N3"]) == ("398", "KZ")
assert {r["N2"]: r["NAME"] for r in table(dist, "02_Vals.DBF")}["KZT"] == "Тенге"
commodities = list(table(dist, "03_TNVed.dbf"))
assert all(isinstance(r["N2"], datetime.date) for r in commodities)
assert any(r["N3"] is not None and r["N3"] < datetime.date(2026, 7, 15) for r in commodities)

with tempfile.TemporaryDirectory() as tmp:
    shutil.copytree(os.path.join(dist, "Data", "ListsDBF"), os.path.join(tmp, "Data", "ListsDBF"))
    run(tmp, "tables", "add", "09", "--n1", "5", "--n2", "ёмк", "--name", "ёмкость «условная»")
    last = list(table(tmp, "09_EdIzm.DBF"))[-1]
    assert (last["N1"], last["N2"], last["NAME"]) == ("005", "ЁМК", "Ёмкость «условная»"), last
    run(tmp, "tables", "add", "03", "--n1", "0101", "--n2", "29.02.2024", "--name", "проба")
    last = list(table(tmp, "03_TNVed.dbf"))[-1]
    assert (last["N1"], last["N2"], last["N3"]) == ("0000000101", datetime.date(2024, 2, 29), None), last
print("ok")

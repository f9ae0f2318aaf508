#!/usr/bin/env python3
"""formia-cli fields on a copy of the demo program folder: an edit shows in the catalogue, a
save of an unchanged page writes what `catalogue resave` writes, and the column commands."""
import os
import tempfile

from clitest import check, dist_copy, expect as cli, finish


def grid(root, *form):
    return [line.split("\t") for line in cli(root, "fields", "grid", *form).splitlines()]


with tempfile.TemporaryDirectory() as tmp:
    root = dist_copy(tmp)
    form = ("910", "00", "--page", "1")
    fields_file = os.path.join(root, "Data/Forms/2026/910_2026/Fields.dat")

    # Unchanged: the grid's save and the catalogue's writer agree byte for byte.
    cli(root, "catalogue", "resave", "910", "--what", "fields")
    before = open(fields_file, "rb").read()
    cli(root, "fields", "edit", *form, "2:М.X=+5")
    cli(root, "fields", "edit", *form, "2:М.X=-5")
    check(open(fields_file, "rb").read() == before, "an unchanged page changed the field file")

    rows = grid(root, *form)
    check(len(rows[0]) == 32, "32 cells per row")
    old_x = rows[1][14]
    cli(root, "fields", "edit", *form, "2:БумX=+1,5", "2:Метка/текст=ИИН")
    rows = grid(root, *form)
    check(rows[1][14] != old_x and rows[1][2] == "ИИН", f"edit: {rows[1][14]} {rows[1][2]}")
    raw = cli(root, "catalogue", "fields", "910", "--kind", "0", "--pril", "0", "--raw").splitlines()
    check(f"|{rows[1][14]}|" in raw[1] and "|ИИН|" in raw[1], f"catalogue fields: {raw[1]}")

    # Refusals change nothing.
    cli(root, "fields", "edit", *form, "2:XML=a|b", rc=2)
    out = cli(root, "fields", "replace", *form, "--col", "XML", "001", "0012")
    check(out == "", f"refused replacement printed {out!r}")
    out = cli(root, "fields", "replace", *form, "--col", "XML", "nothing-like-it", "y")
    check(out.startswith("WARN\t") and "не найдена" in out, f"not found: {out!r}")
    out = cli(root, "fields", "replace", *form, "--col", "XML", "rnn", "RNN")
    check(out == "INFO\tПоиск и замена\tПроизведено 1 замен в 1 строках.\n", f"replace: {out!r}")

    cli(root, "fields", "coord", *form, "--col", "БумY", "--rows", "2-4", "_1")
    cli(root, "fields", "fill", *form, "--col", "XML", "--rows", "2-3", "tag")
    rows = grid(root, *form)
    check([r[30] for r in rows[1:3]] == ["tag", "tag"], "fill XML")
    check([r[15] for r in rows[1:4]] == ["27,00", "36,00", "45,00"], f"coord: {[r[15] for r in rows[1:4]]}")
    cli(root, "fields", "coord", *form, "--col", "Метка/текст", "--rows", "1", "5", rc=1)

finish()

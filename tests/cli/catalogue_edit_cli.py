#!/usr/bin/env python3
"""formia-cli catalogue edit-pril, edit-dop and punkt on a copy of the demo program folder."""
import tempfile

from clitest import check, dist_copy, expect as cli, finish


with tempfile.TemporaryDirectory() as tmp:
    root = dist_copy(tmp)

    # The additional form's line list changed: its field definitions and items follow.
    cli(root, "catalogue", "edit-dop", "200", "01", "001", "--set", "SG_StrNL=001/002")
    keys = {line.split("\t")[3] for line in cli(root, "catalogue", "fields", "200", "--kind", "1").splitlines()}
    check(keys == {"001/002"}, f"re-keyed fields: {keys}")
    check(cli(root, "catalogue", "punkt", "list", "200", "01", "--dop", "001/002") != "", "items re-keyed")

    # Another appendix number takes the form's fields and items there; it is refused where its
    # key is taken already, and nothing moves then.
    def dop_places():
        fields = {(f[1], f[3]) for f in (line.split("\t") for line in
                                        cli(root, "catalogue", "fields", "200", "--kind", "1").splitlines())}
        items = {(i[0], i[1]) for i in (line.split("\t") for line in cli(root, "catalogue", "punkts", "200").splitlines())
                 if i[1]}
        return fields, items

    cli(root, "catalogue", "edit-dop", "200", "01", "001/002", "--set", "e_PrilN=02")
    fields, items = dop_places()
    check(fields == {("2", "001/002")}, f"moved fields: {fields}")
    check(items and {i[0] for i in items} == {"2"}, f"moved items: {items}")
    dops = [line.split("\t")[:2] for line in cli(root, "catalogue", "dops", "200").splitlines()]
    check(["2"] in [d[:1] for d in dops], f"moved form: {dops}")
    cli(root, "catalogue", "punkt", "add", "200", "01", "--dop", "001/002", "--number", "gZ")
    before = dop_places()
    for number in ("01", "07"):  # the key taken there; no such appendix
        cli(root, "catalogue", "edit-dop", "200", "02", "001/002", "--set", "e_PrilN=" + number, rc=2)
    check(dop_places() == before, "a refused move changed the catalogue")
    cli(root, "catalogue", "punkt", "delete", "200", "01", "--dop", "001/002", "gZ")
    cli(root, "catalogue", "edit-dop", "200", "02", "001/002", "--set", "e_PrilN=01")
    check(dop_places()[0] == {("1", "001/002")}, f"moved back: {dop_places()}")

    # A taken number stores nothing; a free one takes the fields along.
    before = cli(root, "catalogue", "prils", "200")
    cli(root, "catalogue", "edit-pril", "200", "01", "--set", "e_PrilN=02", rc=2)
    check(cli(root, "catalogue", "prils", "200") == before, "a taken number changed the appendices")
    cli(root, "catalogue", "edit-pril", "200", "01", "--set", "e_PrilN=05", "--ctrl", "A>0|B>0|Ошибка", "--ctrl", "||Только сообщение")
    prils = [line.split("\t") for line in cli(root, "catalogue", "prils", "200").splitlines()]
    check([p[0] for p in prils] == ["0", "5", "2"], f"renumbered: {[p[0] for p in prils]}")
    check(prils[1][17:20] == ["A>0//", "B>0//", "Ошибка/Только сообщение/"], f"control: {prils[1][17:20]}")
    pages = {line.split("\t")[1] for line in cli(root, "catalogue", "fields", "200", "--kind", "0").splitlines()}
    check("5" in pages and "1" not in pages, f"fields under the new number: {pages}")
    cli(root, "catalogue", "edit-pril", "200", "05", "--ctrl", "a/b|c|d", rc=2)

    # Items: the proposed number, a duplicate refused, the explanation formatted.
    nxt = cli(root, "catalogue", "punkt", "next-number", "910", "00").strip()
    out = cli(root, "catalogue", "punkt", "add", "910", "00", "--name", "Новая", "--info", "1) сумма налога;")
    check(out.strip() == nxt, f"add printed {out!r}, proposed {nxt!r}")
    items = cli(root, "catalogue", "punkt", "list", "910", "00").splitlines()
    check(items[-1] == f"{nxt}\tНовая\tCумма налога.", f"added item: {items[-1]!r}")
    cli(root, "catalogue", "punkt", "add", "910", "00", "--number", nxt, rc=2)
    check(len(cli(root, "catalogue", "punkt", "list", "910", "00").splitlines()) == len(items), "duplicate stored")
    cli(root, "catalogue", "punkt", "delete", "910", "00", nxt)
    check(len(cli(root, "catalogue", "punkt", "list", "910", "00").splitlines()) == len(items) - 1, "delete")
    for text, formatted in [("1) сумма налога;", "Cумма налога."),
                            ("см. строку 100.00.001 II A", "Cм. строку 100.00.001IIA.")]:
        out = cli(root, "catalogue", "punkt", "format", text)
        check(out == formatted + "\n", f"format {text!r}: {out!r}")

finish()

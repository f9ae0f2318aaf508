#!/usr/bin/env python3
"""formia-cli lists and nk on a copy of the program folder's data: the shipped demo lists, the
completion, the values a saved form adds, and the tax committee duplicate check."""
import os
import shutil
import tempfile

from clitest import DIST, check, finish, formia, read


def cli(root, *args):
    return formia("--root", root, "--year", "2026", *args)[:2]


with tempfile.TemporaryDirectory() as root:
    shutil.copytree(os.path.join(DIST, "Data"), os.path.join(root, "Data"))
    lists = os.path.join(root, "Data", "Lists")

    rc, out = cli(root, "lists", "list")
    check(rc == 0 and out.splitlines()[0] == "701\tГорода\t\t8", "demo lists listed: " + out)
    rc, out = cli(root, "lists", "complete", "701", "па")
    check(out == "Павлодар\tвлодар\n", "completion of па: " + out)
    rc, out = cli(root, "lists", "complete", "701", "жх")
    check(rc == 0 and out == "", "no completion: " + out)

    # A saved form adds the value of a bound field once, written as the list writes names.
    project = os.path.join(root, "p.tax6")
    rc, _ = cli(root, "project", "new", project, "--add", "1001")
    check(rc == 0, "project new")
    rc, out = cli(root, "project", "set", project, "1001.01.07_1=ул. кабанбай батыра", "1001.01.05_1=павлодар")
    check(rc == 0, "project set: " + out)
    rc, out = cli(root, "lists", "collect", project)
    check(rc == 0 and out == "703\tУл. Кабанбай Батыра\n", "collected: " + out)
    rc, out = cli(root, "lists", "collect", project)
    check(rc == 0 and out == "", "collected again: " + out)
    rc, out = cli(root, "lists", "show", "703")
    check("Ул. Кабанбай Батыра\n" in out, "value stored: " + out)

    # Deleting the first of three lists keeps the others' values.
    rc, _ = cli(root, "lists", "remove", "701")
    check(rc == 0 and not os.path.exists(os.path.join(lists, "701.lst")), "list removed")
    ini = read(os.path.join(lists, "Lists.ini")).decode("cp1251")
    check(ini == "702||Районы\r\n703|+|Улицы\r\n", "Lists.ini: " + repr(ini))
    rc, out = cli(root, "lists", "show", "702")
    check(len(out.splitlines()) == 5, "702 keeps its values")

    # A duplicate tax committee changes nothing.
    nk = os.path.join(root, "Data", "NK.lst")
    before = read(nk)
    rc, out = cli(root, "nk", "add", "6001", "Экибастуз-2")
    check(rc == 2 and out.startswith("WARN\tИзменение налогового комитета\tНалоговый комитет"), "duplicate: " + out)
    check(read(nk) == before, "NK.lst unchanged")
    rc, _ = cli(root, "nk", "edit", "6001", "--name", "Павлодар")
    check(rc == 0, "edit keeping its own code")

finish()

#!/usr/bin/env python3
"""formia-cli news and updates on a temporary program folder: the demo news shown once, the
seen list written with earlier batches marked, and the update notice after "Напомнить позже",
"Пропустить" and "Перейти на страницу загрузки"."""
import os
import shutil
import tempfile

from clitest import DIST, check, finish, formia, read


def cli(root, *args):
    return formia("--root", root, *args)[:2]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


with tempfile.TemporaryDirectory() as root:
    data = os.path.join(root, "Data")
    os.makedirs(data)
    shutil.copy(os.path.join(DIST, "Data", "Demo", "News.txt"), os.path.join(data, "News.txt"))
    write(os.path.join(data, "OldNews.txt"), "C001=0|0|Прошлое%\r\nD003=1|0|Видели\r\n".encode("cp1251"))

    rc, out = cli(root, "news", "show")
    ids = [line.split("\t")[0] for line in out.splitlines()]
    check(rc == 0 and ids == ["D006", "D005", "D004", "D002", "D001"], "shown newest first, D003 seen: " + out)
    check("D004\t1\t1\tМОП: Исправлен расчёт строки 200.01.001 при пустых значениях прошлых кварталов.\n" in out,
          "type 1 with its prefix, no id/type/icon in the text: " + out)
    check("D001\t0\t0\tКалькулятор программы\\nВызывается" in out, "line break, no ~: " + out)

    rc, _ = cli(root, "news", "ack")
    check(rc == 0 and not os.path.exists(os.path.join(data, "News.txt")), "ack deletes News.txt")
    seen = read(os.path.join(data, "OldNews.txt")).decode("cp1251").split("\r\n")
    check(seen[:3] == ["C001=0|0|Прошлое%", "D003=1|0|Видели%", "D001=0|0|~Калькулятор программы@Вызывается "
                       "клавишами Shift+F8; результат можно вставить в ячейку формы."], "seen list: %r" % seen[:3])
    rc, out = cli(root, "news", "show")
    check(rc == 0 and out == "", "nothing new: " + out)
    rc, out = cli(root, "news", "history")
    lines = out.splitlines()
    check(len(lines) == 7 and lines[0].startswith("D006\t0\t0\t") and lines[0].endswith("\tlast")
          and lines[-1] == "C001\t0\t0\tПрошлое\tearlier", "history: " + out)

    up = os.path.join(root, "up", "up_dates.txt")
    write(up, b"2030-01-01\r\n2029-01-01=v+\r\n")
    steps = [
        (["check", "--release-date", "2026-01-01"], "due\t2030-01-01\n"),
        (["check", "--release-date", "2030-01-01"], "none\n"),
        (["answer", "later"], ""),
        (["check", "--release-date", "2026-01-01", "--again"], "none\n"),
        (["check", "--release-date", "2026-01-01"], "due\t2030-01-01\n"),
        (["answer", "skip"], ""),
        (["check", "--release-date", "2026-01-01"], "none\n"),
    ]
    for args, expected in steps:
        rc, out = cli(root, "updates", *args)
        check(rc == 0 and out == expected, "updates %s: %d %r" % (" ".join(args), rc, out))
    check(read(up) == b"2030-01-01=v+\r\n2029-01-01=v+\r\n", "marks: %r" % read(up))
    rc, _ = cli(root, "updates", "answer", "maybe")
    check(rc == 1, "unknown answer refused")
    rc, _ = cli(root, "updates", "check", "--release-date", "2026-02-30")
    check(rc == 1, "bad release date refused")
    write(up, b"\xff\xfe junk\r\n")
    rc, out = cli(root, "updates", "check")
    check(rc == 0 and out == "none\n", "junk: " + out)
    rc, _ = cli(root, "updates", "answer", "go")
    check(rc == 2 and read(up) == b"\xff\xfe junk\r\n", "no date to mark")

finish()

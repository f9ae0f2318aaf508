#!/usr/bin/env python3
"""Writes the demo sample files of the table import: about 300 employees for the additional
form of line 200.01.001 (name, IIN, accrued income, deductions), one copy in CP1251 without a
heading line and one in UTF-8 with a heading line. A few IINs carry a wrong control digit.
Deterministic: the same files every run."""
import random
import sys
from pathlib import Path

SURNAMES = ["Абенов", "Ахметов", "Байжанов", "Галиев", "Джаксыбеков", "Ермеков", "Жумабаев", "Иванов",
            "Касымов", "Литвинов", "Мухамедиев", "Нурланов", "Омаров", "Петров", "Рахимов", "Сейтказиев",
            "Тулегенов", "Уалиев", "Федоров", "Хасенов", "Шарипов", "Ясинский"]
NAMES = ["Асхат", "Бахыт", "Ерлан", "Данияр", "Кайрат", "Марат", "Нуржан", "Сергей", "Тимур", "Алексей"]
PATRONYMICS = ["Асхатович", "Болатович", "Ерланович", "Маратович", "Сергеевич", "Тимурович", "Кайратович"]


def control_digit(digits):
    for weights in (range(1, 12), [3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2]):
        c = sum(int(d) * w for d, w in zip(digits, weights)) % 11
        if c != 10:
            return c
    return None


def iin(rng):
    while True:
        year = rng.randint(60, 99)
        body = "%02d%02d%02d%d%04d" % (year, rng.randint(1, 12), rng.randint(1, 28), rng.choice([3, 4]),
                                       rng.randint(1, 9999))
        c = control_digit(body)
        if c is not None:
            return body + str(c)


def main(out_dir):
    rng = random.Random(200)
    rows = []
    for n in range(300):
        name = "%s %s %s" % (rng.choice(SURNAMES), rng.choice(NAMES), rng.choice(PATRONYMICS))
        number = iin(rng)
        if n in (17, 118, 251):  # a wrong control digit
            number = number[:11] + str((int(number[11]) + 1) % 10)
        income = rng.randrange(150000, 900000, 500)
        deductions = rng.choice([0, 0, 85000, 100000, 120000])
        rows.append([name, number, str(income), str(deductions) if deductions else ""])
    heading = ["Ф.И.О. работника", "ИИН работника", "Начисленный доход", "Вычеты"]
    out = Path(out_dir)
    (out / "Работники 200 2026.txt").write_bytes(
        "".join("\t".join(r) + "\r\n" for r in rows).encode("cp1251"))
    (out / "Работники 200 2026 UTF-8.txt").write_bytes(
        "".join("\t".join(r) + "\n" for r in [heading] + rows).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")

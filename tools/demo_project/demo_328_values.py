#!/usr/bin/env python3
"""The cell assignments of the demo project of form 328, one per line: the application, 36 goods
lines of appendix 01 (columns B to T) and two contract sheets of appendix 04. Deterministic."""
import random

random.seed(328)
GOODS = ["Станок токарный", "Кабель силовой 3x2,5", "Насос центробежный", "Подшипник шариковый",
         "Электродвигатель 5,5 кВт", "Труба стальная 57x3,5", "Краска фасадная", "Клапан запорный",
         "Фильтр масляный", "Редуктор червячный", "Панель сэндвич", "Светильник светодиодный"]
UNITS = ["шт", "м", "кг", "компл"]
SUPPLIERS = [("ООО «Демо-Поставка»", "7701234567", "Россия"), ("ОАО «Пример-Техно»", "190123456", "Беларусь"),
             ("ЗАО «Образец»", "01234567", "Армения"), ("ОсОО «Тестовый Импорт»", "029012000101", "Кыргызстан")]


def money(v):
    return ("%.2f" % v).replace(".", ",")


out = ["328.00.001_1=17", "328.00.001_2=10.07.2026", "328.00.005_=ДЕМО ПРИМЕР ПРИМЕРОВИЧ"]
for i in range(36):
    name, inn, country = SUPPLIERS[i % len(SUPPLIERS)]
    value = random.randint(50, 5000) * 1000 + random.choice([0, 0, 50, 25]) / 100
    day = "%02d.%02d.2026" % (i % 27 + 1, i % 6 + 1)
    excise = random.choice([0, 0, 0, 2.5])
    row = {"B": GOODS[i % len(GOODS)] + " (демо)", "C": str(8400000000 + i * 1379), "D": random.choice(UNITS),
           "E": random.choice(["1", "2", "5", "12,5", "100", "250", "3,75", "40"]), "F": "СФ-%d" % (1000 + i),
           "G": day, "H": name, "I": inn, "J": country, "K": "CMR-%d" % (5000 + i), "L": day, "M": day,
           "N": money(value), "O": money(value), "P": money(excise) if excise else "", "R": "16",
           "S": str(round(value * excise / 100)) if excise else "", "T": str(round(value * 16 / 100))}
    for col, v in row.items():
        if v:
            out.append("328.01.g_%s@%d=%s" % (col, i + 1, v))
contracts = [("ДП-2026/01", "12.01.2026", "ООО «Демо-Поставка»", "Россия", "25000000,00"),
             ("ПТ-17", "03.03.2026", "ОАО «Пример-Техно»", "Беларусь", "18500000,00")]
for s, (no, date, seller, country, total) in enumerate(contracts, start=1):
    for cell, v in (("001_A", no), ("001_B", date), ("002_A", seller), ("002_B", country), ("003_A", total)):
        out.append("328.04.%s@%d=%s" % (cell, s, v))
print("\n".join(out))

#!/usr/bin/env python3
"""Layout aid for the demo form set.

Writes the first version of the sources under data/forms/<year>/ (record lines with comment
headers). The sources are what the build compiles and what a person edits; run this only to
lay out a form again from scratch (it overwrites the .txt files it knows about).

Screen positions are pixels of a page panel 800 wide; paper positions are millimetres on an
A4 sheet, cells 4 x 5 mm with a 5 mm step (the default print settings).
"""
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "forms")

FIELD_COLS = ("pril key page str bs label mx my kom kx ky len dec digits align pct tag "
              "bx by cells blen bold formula dy wrap ew ewm default sheet graf itog st req xml c1").split()
FIELD_HEADER = ("// appendix|dop key|page|Стр./П|БС|Метка/текст|М.X|М.Y|Ком|К.X|K.Y|Длина|Дроб|Разр?|Выр|"
                "Проц?|TAG|БумX|БумY|Кл?|Б.Дл|Bold|Откуда|Графа.Доп. DY|П-носы|Э.Дл|Э.Дл.М|"
                "Предопределённое значение|Лист?|Граф?|Итог?|Ст?|Req?|XML|1C")


def mm(v):
    return ("%.2f" % v).replace(".", ",")


def yes(b):
    return "+" if b else ""


def field(**kw):
    d = dict(pril=0, key="", page=1, str="", bs="", label="", mx=0, my=0, kom="", kx=0, ky=0, len=0,
             dec=0, digits=False, align="", pct=False, tag=0, bx=0.0, by=0.0, cells=False, blen=0,
             bold=False, formula="", dy="", wrap="", ew=0, ewm=0, default="", sheet=False, graf=False,
             itog=False, st=0, req=False, xml="", c1="")
    for k in kw:
        if k not in d:
            raise KeyError(k)
    d.update(kw)
    out = []
    for c in FIELD_COLS:
        v = d[c]
        if c in ("digits", "pct", "cells", "bold", "sheet", "graf", "itog", "req"):
            out.append(yes(v))
        elif c in ("bx", "by"):
            out.append(mm(v))
        else:
            out.append(str(v))
    return "|".join(out)


class Form:
    """Collects the lines of one form folder."""

    def __init__(self):
        self.fields = []   # (pril, line) or comments
        self.dfields = []
        self.prils = []
        self.dops = []
        self.punkts = []

    def f(self, **kw):
        self.fields.append(field(**kw))

    def df(self, **kw):
        self.dfields.append(field(**kw))

    def note(self, text, d=False):
        (self.dfields if d else self.fields).append("// " + text)

    def item(self, pril, strn, name, info, owner=""):
        self.punkts.append("|".join([str(pril), owner, strn, name, info]))


def rules(rows):
    """Three '/'-terminated lists from (if, then, else) rows."""
    for r in rows:
        for part in r:
            assert "/" not in part and "|" not in part, part
        assert "@" not in r[2], r
    return ("".join(r[0] + "/" for r in rows), "".join(r[1] + "/" for r in rows),
            "".join(r[2] + "/" for r in rows))


def pril_line(n, pages, name, info, orient=0, lines="", prndy="", fit=False, widths="", heights="",
              child=False, ctrl=("", "", ""), formid="", grafa_dy_any=False):
    cols = [str(n), str(pages), str(orient), str(lines), prndy, yes(fit), widths, heights, name, info,
            "" if grafa_dy_any else "+", "", "", "", "", yes(child), ctrl[0], ctrl[1], ctrl[2], "",
            formid, "", "", ""]
    assert len(cols) == 24
    return "|".join(cols)


def dop_line(pril, pages, strn, lines, first, prndy, ctrl=("", "", ""), orient=0, monthstrn="",
             widths="", heights="", formid="", pageids=""):
    cols = [str(pril), str(pages), str(orient), strn, "", str(lines), str(first), prndy, "", widths,
            heights, "", "", "", "", formid, ctrl[0], ctrl[1], ctrl[2], pageids, monthstrn, ""]
    assert len(cols) == 22
    return "|".join(cols)


# ---------------------------------------------------------------- common header of a declaration

ROW = 26          # screen row step
KX = 560          # screen x of the inputs of item lines
LX = 10           # screen x of item number boxes


def header(F, form, year, period, pril=0):
    """Identification block: IIN/BIN, RNN, period, name, kind of declaration, currency, tax office."""
    pp = "%02d" % pril
    F.note("Раздел: общая информация о налогоплательщике")
    F.f(pril=pril, label="Общая информация о налогоплательщике", my=40, ew=18)
    F.f(pril=pril, str="01", label="ИИН (БИН)", mx=LX, my=70, kom="N", kx=300, ky=68, len=12, align="L",
        tag=833, bx=95, by=26, cells=True, xml="iin")
    F.f(pril=pril, str="02", label="РНН", mx=LX, my=96, kom="N", kx=300, ky=94, len=12, align="L",
        tag=801, bx=95, by=34, cells=True, xml="rnn")
    if period == "half":
        F.f(pril=pril, str="03", bs="A", label="Налоговый период: полугодие", mx=LX, my=122, kom="N", kx=300,
            ky=120, len=1, align="C", bx=95, by=42, cells=True, default="=1", xml="period_half_year")
    else:
        F.f(pril=pril, str="03", bs="A", label="Налоговый период: квартал", mx=LX, my=122, kom="N", kx=300,
            ky=120, len=1, align="C", tag=5, bx=95, by=42, cells=True, req=True, xml="period_quarter")
    F.f(pril=pril, str="03", bs="B", label="год", mx=360, my=122, kom="N", kx=400, ky=120, len=4,
        align="C", tag=2, bx=130, by=42, cells=True, default="=%d" % year, xml="period_year")
    F.f(pril=pril, str="04", label="Наименование налогоплательщика (Ф.И.О.)", mx=LX, my=148, kom="T",
        kx=300, ky=146, len=56, tag=811, bx=60, by=54, cells=True, wrap="28/0/7/28/0/7", ew=480,
        xml="payer_name1")
    kinds = [("A", "первоначальная", "dt_main"), ("B", "очередная", "dt_regular"),
             ("C", "дополнительная", "dt_additional"), ("D", "по уведомлению", "dt_notice"),
             ("E", "ликвидационная", "dt_final")]
    F.f(pril=pril, str="05", label="Вид декларации", mx=LX, my=190)
    for i, (bs, text, tag) in enumerate(kinds):
        F.f(pril=pril, str="05", bs=bs, label=text, kom="C", kx=120 + 135 * i, ky=214, len=1, st=1,
            bx=40 + 34 * i, by=80, cells=True, xml=tag)
    F.f(pril=pril, str="06", label="Код валюты", mx=LX, my=244, kom="T", kx=300, ky=242, len=3,
        align="C", tag=7, bx=95, by=88, cells=True, xml="currency_code")
    F.f(pril=pril, str="07", label="Код органа государственных доходов", mx=LX, my=270, kom="N", kx=300,
        ky=268, len=4, align="L", tag=850, bx=95, by=96, cells=True, xml="ogd_code")


def signature(F, pril, page, y_screen, y_paper, xml_prefix):
    F.note("Ответственность налогоплательщика")
    F.f(pril=pril, page=page, label="Ответственность налогоплательщика", my=y_screen, ew=18)
    F.f(pril=pril, page=page, str="08", label="Ф.И.О. руководителя", mx=LX, my=y_screen + 30, kom="T",
        kx=300, ky=y_screen + 28, len=50, tag=822, st=1, bx=95, by=y_paper, blen=100, ew=400,
        xml=xml_prefix + "head_name")
    F.f(pril=pril, page=page, str="09", label="Ф.И.О. главного бухгалтера", mx=LX, my=y_screen + 56,
        kom="T", kx=300, ky=y_screen + 54, len=50, tag=823, st=1, bx=95, by=y_paper + 8, blen=100, ew=400,
        xml=xml_prefix + "accountant_name")
    F.f(pril=pril, page=page, str="10", label="Дата подачи декларации", mx=LX, my=y_screen + 82, kom="D",
        kx=300, ky=y_screen + 80, len=8, tag=840, bx=95, by=y_paper + 16, cells=True,
        xml=xml_prefix + "submit_date")


def sum_line(F, pril, page, strn, label, y_screen, y_paper, formula="", xml="", tag=0, length=15, bs="",
             dy="", st=0, default="", pct=False, dec=0, align="R", digits=True, mx=LX, kx=KX, bx=110,
             kom="N"):
    F.f(pril=pril, page=page, str=strn, bs=bs, label=label, mx=mx, my=y_screen, kom=kom, kx=kx,
        ky=y_screen - 2, len=length, dec=dec, digits=digits, align=align, tag=tag, bx=bx, by=y_paper,
        cells=True, formula=formula, dy=dy, st=st, default=default, pct=pct, xml=xml)


# ---------------------------------------------------------------- 910.00

ROMAN = ["I", "II", "III", "IV", "V", "VI"]


def form_910(year):
    F = Form()
    y26 = year >= 2026
    rate = 4 if y26 else 3
    header(F, 910, year, "half")
    F.note("Раздел: исчисление налогов")
    F.f(label="Исчисление налогов", my=300, ew=18)
    y, py = 330, 110
    lines = [
        ("001", "Доход за налоговый период", "", "field_910_00_001", 0),
        ("002", "Среднесписочная численность работников, человек", "", "field_910_00_002", 0),
        ("003", "Среднемесячная заработная плата на одного работника", "910.00.009/IFZ(910.00.002,1)/6",
         "field_910_00_003", 10),
        ("004", "Сумма исчисленных налогов (%d %% от строки 001)" % rate, "910.00.001*%d/100" % rate,
         "field_910_00_004", 0),
    ]
    if y26:
        lines.append(("005", "Индивидуальный (корпоративный) подоходный налог к уплате", "910.00.004",
                      "field_910_00_005", 0))
    else:
        lines += [
            ("005", "Индивидуальный (корпоративный) подоходный налог (50 % строки 004)",
             "910.00.004*50/100", "field_910_00_005", 0),
            ("006", "Социальные отчисления за налоговый период (строка 011)", "910.00.011",
             "field_910_00_006", 0),
            ("007", "Социальный налог к уплате (50 % строки 004 за вычетом строки 006)",
             "MAX(910.00.004*50/100-910.00.006,0)", "field_910_00_007", 0),
        ]
    for strn, label, formula, xml, tag in lines:
        length = 6 if strn == "002" else 15
        sum_line(F, 0, 1, strn, label, y, py, formula=formula, xml=xml, tag=tag, length=length,
                 st=1, bx=185 - 5 * length)
        y += ROW
        py += 9
    # page 2: monthly payments, months I..VI and the half-year total
    F.note("Страница 2: платежи по месяцам полугодия")
    F.f(page=2, label="Исчисление платежей по месяцам налогового периода", my=10, ew=18)
    monthly = [
        ("008", "Индивидуальный подоходный налог, удержанный из доходов работников", None),
        ("009", "Доходы работников, начисленные за месяц", None),
        ("010", "Обязательные пенсионные взносы (10 % строки 009)", "=910.00.009{m}*10/100"),
        ("011", "Социальные отчисления (5 % строки 009 за вычетом строки 010)",
         "=(910.00.009{m}-910.00.010{m})*5/100"),
        ("012", "Отчисления на обязательное социальное медицинское страхование (3 % строки 009)",
         "=910.00.009{m}*3/100"),
    ]
    y = 40
    for i, (strn, label, formula) in enumerate(monthly):
        col = i % 2
        band = i // 2
        bx = 40 if col == 0 else 125
        by0 = 28 + band * 64
        total = "+".join("910.00.%s%s" % (strn, r) for r in ROMAN)
        F.f(page=2, str=strn, label=label + " (итого за полугодие)", mx=LX, my=y, kom="N", kx=KX, ky=y - 2,
            len=15, digits=True, align="R", bx=bx - 10, by=by0 + 8 + 7 * 6, cells=True, formula=total,
            xml="field_910_00_%s" % strn)
        y += ROW
        for m in range(6):
            f = formula.replace("{m}", ROMAN[m]) if formula else ""
            F.f(page=2, str=strn, bs=ROMAN[m], label="%s месяц" % ROMAN[m], mx=60, my=y, kom="N", kx=KX,
                ky=y - 2, len=13, digits=True, align="R", st=1, bx=bx, by=by0 + 8 + 7 * m, cells=True,
                formula=f, xml="field_910_00_%s_%d" % (strn, m + 1))
            y += ROW
        y += ROW + 8
    signature(F, 0, 2, y, 232, "")
    pages_h = "%d/%d/" % (330 + ROW * len(lines) + 40, y + 130)
    info = ("Демонстрационная форма. Упрощённая декларация для субъектов малого бизнеса, "
            "применяющих специальный налоговый режим на основе упрощённой декларации.@"
            "Ставка налога — ~%d %%~ от дохода за полугодие" % rate
            + ("; социальный налог не исчисляется." if y26 else
               "; половина исчисленной суммы — подоходный налог, половина — социальный налог за вычетом "
               "социальных отчислений."))
    ctrl = [
        ("", "910.00.01>0", "Не указан ИИН (БИН) налогоплательщика"),
        ("", "910.00.01=[IIN", "ИИН (БИН) указан неверно: не совпадает контрольный разряд"),
        ("", "(910.00.03A=1) or (910.00.03A=2)", "Полугодие указывается цифрой 1 или 2"),
        ("", "910.00.03B=%d" % year, "Форма предназначена для %d года" % year),
        ("", "(910.00.05A) or (910.00.05B) or (910.00.05C) or (910.00.05D) or (910.00.05E)",
         "Не отмечен вид декларации"),
        ("", "910.00.001>=0", "Доход не может быть отрицательным"),
        ("910.00.002>0", "910.00.003>0",
         "При наличии работников должна быть указана среднемесячная заработная плата"),
        ("910.00.009>0", "910.00.002>0", "Доходы работникам начислены, но не указана численность"),
        ("", "910.00.010<=910.00.009", "Пенсионные взносы не могут превышать доходы работников"),
    ]
    if not y26:
        ctrl.append(("", "910.00.007>=0", "Социальный налог не может быть отрицательным"))
    F.prils.append(pril_line(0, 2, "УПРОЩЁННАЯ ДЕКЛАРАЦИЯ@для субъектов малого бизнеса (демонстрационная)",
                             info, widths="800/800/", heights=pages_h, ctrl=rules(ctrl),
                             formid="form_910_00"))
    # items
    F.item(0, "01", "ИИН (БИН)", "Указывается индивидуальный идентификационный номер индивидуального "
           "предпринимателя или бизнес-идентификационный номер юридического лица.@Номер проверяется по "
           "контрольному разряду.")
    F.item(0, "02", "РНН", "Регистрационный номер налогоплательщика ~не заполняется~ при наличии ИИН (БИН); "
           "сохранён для совместимости с прежними формами.")
    F.item(0, "03", "Налоговый период", "Указывается полугодие (~1~ или ~2~) и год, за который "
           "представляется декларация. Налоговым периодом является календарное полугодие (статья 688 "
           "Налогового кодекса).")
    F.item(0, "04", "Наименование налогоплательщика", "Полное наименование юридического лица или "
           "фамилия, имя, отчество индивидуального предпринимателя.")
    F.item(0, "05", "Вид декларации", "Отмечается одна из ячеек: первоначальная, очередная, "
           "дополнительная, по уведомлению или ликвидационная.@Дополнительная декларация "
           "~заполняется в случае~ внесения изменений в ранее представленную декларацию.")
    F.item(0, "06", "Код валюты", "Указывается код валюты по классификатору, как правило ~KZT~.")
    F.item(0, "07", "Код органа государственных доходов", "Код органа государственных доходов по месту "
           "нахождения налогоплательщика.")
    expl = {
        "001": "Доход за полугодие, определяемый в соответствии со статьёй 688 Налогового кодекса.@"
               "Доход от корректировки ~не заполняется~ в демонстрационной форме.",
        "002": "Среднесписочная численность работников за налоговый период, в целых единицах.",
        "003": "Рассчитывается как доходы работников по строке 910.00.009 за полугодие, делённые на "
               "численность по строке 910.00.002 и на 6 месяцев.@Значение можно исправить вручную.",
        "004": "Строка 910.00.001 умноженная на ставку %d %%." % rate,
        "005": ("Равна строке 910.00.004: с %d года вся сумма налога уплачивается как подоходный налог."
                % year) if y26 else "50 % строки 910.00.004.",
        "006": "Сумма социальных отчислений за полугодие, из строки 910.00.011.",
        "007": "50 % строки 910.00.004 за вычетом строки 910.00.006; отрицательное значение не "
               "указывается.",
    }
    for strn, label, *_ in lines:
        F.item(0, strn, label, expl[strn])
    for strn, label, formula in monthly:
        F.item(0, strn, label, "Заполняется по месяцам полугодия (I–VI); итог за полугодие "
               "рассчитывается автоматически." + ("@Значение рассчитывается от строки 910.00.009 и может "
                                                   "быть исправлено вручную." if formula else ""))
    F.item(0, "08", "Ф.И.О. руководителя", "Заполняется из реквизитов налогоплательщика.")
    F.item(0, "09", "Ф.И.О. главного бухгалтера", "Заполняется из реквизитов налогоплательщика.")
    F.item(0, "10", "Дата подачи декларации", "Печатается дата подачи.")
    F.templates = templates_910(year, [l[0] for l in lines], [m[0] for m in monthly])
    return F



# ---------------------------------------------------------------- tables

def column(F, d, pril, page, bs, label, mx, kx, ky, kom, length, bx, by, itog=False, tag=0, formula="",
           digits=False, align="R", xml="", key="", ew=0, cells=True, blen=0, st=0, dy=""):
    (F.df if d else F.f)(pril=pril, key=key, page=page, str="g", bs=bs, label=label, mx=mx, my=ky - 40,
                         kom=kom, kx=kx, ky=ky, len=length, digits=digits, align=align, tag=tag, bx=bx,
                         by=by, cells=cells, blen=blen, formula=formula, sheet=True, graf=True, itog=itog,
                         xml=xml, ew=ew, st=st, dy=dy)


def sheet_counters(F, d, pril, page, key="", bx=250, by=12, xml=""):
    (F.df if d else F.f)(pril=pril, key=key, page=page, label="Лист", mx=560, my=10, kom="N", kx=600, ky=8,
                         len=3, align="C", tag=8, bx=bx, by=by, cells=True, sheet=True)
    (F.df if d else F.f)(pril=pril, key=key, page=page, label="из", mx=650, my=10, kom="N", kx=680, ky=8,
                         len=3, align="C", tag=9, bx=bx + 25, by=by, cells=True)


# ---------------------------------------------------------------- 300.00

def form_300(year):
    F = Form()
    vat = 16 if year >= 2026 else 12  # the rate of the tax code in force from 2026
    header(F, 300, year, "quarter")
    F.note("Раздел: исчисление НДС")
    F.f(label="Исчисление налога на добавленную стоимость", my=300, ew=18)
    lines = [
        (1, "001", "", "Оборот, облагаемый по ставке %d %% (по реестру оборотов)" % vat,
         "300.01.gD{300.01.gC=%d}" % vat, 0, ""),
        (1, "002", "", "Оборот, облагаемый по нулевой ставке", "300.01.gD{300.01.gC=0}", 0, ""),
        (1, "003", "", "Общий облагаемый оборот", "300.00.001+300.00.002", 0, ""),
        (1, "004", "", "НДС, начисленный по ставке %d %% (можно исправить)" % vat, "300.00.001*%d/100" % vat, 10, ""),
        (1, "005", "", "НДС по данным реестра оборотов (итог графы E приложения 300.01)", "300.01.gE", 0, ""),
        (2, "006", "", "НДС, относимый в зачёт (итог дополнительной формы за три месяца)",
         "300.00.006A+300.00.006B+300.00.006C", 0, ""),
        (2, "006", "A", "в том числе за 1-й месяц квартала", "d300.00.006E@1", 0, ""),
        (2, "006", "B", "за 2-й месяц квартала", "d300.00.006E@2", 0, ""),
        (2, "006", "C", "за 3-й месяц квартала", "d300.00.006E@3", 0, ""),
        (2, "007", "", "Превышение НДС в зачёт над начисленным за прошлые кварталы года", "[300.00.009]", 0, ""),
        (2, "008", "", "НДС к уплате", "MAX(IFZ(300.00.005,300.00.004)-300.00.006-300.00.007,0)", 0, "+"),
        (2, "009", "", "Превышение НДС в зачёт над начисленным за квартал",
         "MAX(300.00.006-IFZ(300.00.005,300.00.004),0)", 0, "+"),
        (2, "010", "", "НДС к уплате с начала года", "[300.00.008]+300.00.008", 0, ""),
        (2, "011", "", "Сумма превышения, заявленная к возврату", "", 0, ""),
        (2, "012", "", "Остаток превышения, переносимый на следующий квартал",
         "ITE(300.00.011<=300.00.009+300.00.007,300.00.009+300.00.007-300.00.011,-)", 0, ""),
        (2, "013", "", "Возврат в пределах превышения", "MIN(300.00.011,300.00.009+300.00.007)", 0, ""),
        (2, "014", "", "Справочно: превышение за предыдущий квартал", "[300.00.009,sy]", 0, ""),
    ]
    y = {1: 330, 2: 40}
    py = {1: 110, 2: 30}
    for page, strn, bs, label, formula, tag, dy in lines:
        if page == 2 and y[2] == 40:
            F.note("Страница 2")
            F.f(page=2, label="Зачёт и уплата НДС", my=10, ew=18)
        mx = LX if not bs else 60
        sum_line(F, 0, page, strn, label, y[page], py[page], formula=formula, tag=tag, bs=bs, dy=dy, st=1,
                 mx=mx, xml="field_300_00_%s%s" % (strn, ("_" + bs) if bs else ""))
        y[page] += ROW
        py[page] += 9
    signature(F, 0, 2, y[2] + 10, 200, "")
    ctrl = [
        ("", "300.00.01>0", "Не указан ИИН (БИН) налогоплательщика"),
        ("", "300.00.01=[IIN", "ИИН (БИН) указан неверно: не совпадает контрольный разряд"),
        ("", "(300.00.03A>=1) and (300.00.03A<=4)", "Квартал указывается цифрой от 1 до 4"),
        ("", "(300.00.05A) or (300.00.05B) or (300.00.05C) or (300.00.05D) or (300.00.05E)",
         "Не отмечен вид декларации"),
        ("", "300.00.006=d300.00.006E",
         "Строка 006 должна быть равна итогу графы E дополнительной формы"),
        ("300.00.011>0", "300.00.011<=300.00.009+300.00.007", "Сумма к возврату не может превышать превышение НДС"),
        ("300.00.008>0", "300.00.009=0", "Одновременно указаны налог к уплате и превышение"),
    ]
    info = ("Демонстрационная форма. Декларация по налогу на добавленную стоимость за квартал.@"
            "Начисленный НДС переносится из реестра оборотов (300.01), НДС в зачёт — из дополнительной "
            "формы к строке 006. Превышение прошлых кварталов учитывается по статье 369 Налогового кодекса.@"
            "Ставка НДС — ~%d %%~." % vat)
    F.prils.append(pril_line(0, 2, "ДЕКЛАРАЦИЯ@по налогу на добавленную стоимость (демонстрационная)", info,
                             widths="800/800/", heights="%d/%d/" % (y[1] + 40, y[2] + 140), ctrl=rules(ctrl),
                             formid="form_300_00"))
    # 300.01: register of turnover, a table over sheets
    F.note("Приложение 300.01: реестр оборотов")
    F.f(pril=1, label="Реестр оборотов по реализации", my=40, ew=18)
    sheet_counters(F, False, 1, 1)
    column(F, False, 1, 1, "A", "№", 10, 10, 120, "N", 4, 12, 40, xml="field_300_01_a")
    column(F, False, 1, 1, "B", "РНН (БИН) покупателя", 60, 60, 120, "N", 12, 35, 40, tag=1, align="L",
           xml="field_300_01_b")
    column(F, False, 1, 1, "C", "Ставка НДС, %", 180, 180, 120, "N", 4, 100, 40, tag=15, align="C",
           xml="field_300_01_c")
    column(F, False, 1, 1, "D", "Стоимость оборота без НДС", 260, 260, 120, "N", 13, 125, 40, itog=True,
           digits=True, xml="field_300_01_d")
    F.f(pril=1, str="100", label="Итого оборот по листу", mx=LX, my=470, kom="N", kx=260, ky=468, len=15,
        digits=True, align="R", tag=18, bx=115, by=120, cells=True, sheet=True, xml="field_300_01_100")
    column(F, False, 1, 1, "E", "Сумма НДС", 420, 420, 120, "N", 13, 195, 40, itog=True, digits=True,
           xml="field_300_01_e")
    ctrl1 = [("", "300.01.gE@<=300.01.gD@", "Сумма НДС не может превышать стоимость оборота"),
             ("", "300.01.gB@=[RNN", "РНН покупателя указан неверно")]
    F.prils.append(pril_line(1, 1, "РЕЕСТР ОБОРОТОВ (демонстрационный)",
                             "Демонстрационная форма. Одна строка на каждый документ реализации; строки "
                             "продолжаются на следующих листах.", orient=1, lines=10, prndy="7",
                             widths="1000/", heights="520/", child=True, ctrl=rules(ctrl1),
                             formid="form_300_01"))
    # additional form of purchases, month-keyed, attached to line 006
    F.note("Дополнительная форма к строке 006: реестр приобретений по месяцам", d=True)
    k = "006"
    F.df(key=k, str="01", label="Месяц квартала", mx=LX, my=40)
    for i, bs in enumerate("ABC"):
        F.df(key=k, str="01", bs=bs, label="%d-й месяц" % (i + 1), kom="C", kx=200 + 120 * i, ky=38, len=1,
             bx=70 + 30 * i, by=22, cells=True, sheet=True, xml="month_%d" % (i + 1))
    sheet_counters(F, True, 0, 1, key=k)
    column(F, True, 0, 1, "A", "№", 10, 10, 120, "N", 4, 12, 40, itog=True, key=k, xml="field_300_00_006_a")
    column(F, True, 0, 1, "B", "ИИН (БИН) поставщика", 60, 60, 120, "N", 12, 35, 40, align="L", key=k,
           xml="field_300_00_006_b")
    column(F, True, 0, 1, "C", "Дата счёта-фактуры", 180, 180, 120, "D", 8, 100, 40, align="C", key=k,
           xml="field_300_00_006_c")
    column(F, True, 0, 1, "D", "Стоимость без НДС", 280, 280, 120, "N", 13, 145, 40, itog=True, digits=True,
           key=k, xml="field_300_00_006_d")
    column(F, True, 0, 1, "F", "Ставка, %", 440, 440, 120, "N", 4, 215, 40, tag=15, align="C", key=k,
           xml="field_300_00_006_f")
    column(F, True, 0, 2, "E", "Сумма НДС (можно исправить)", 60, 60, 120, "N", 13, 40, 40, itog=True,
           digits=True, formula="=D*F/100", key=k, xml="field_300_00_006_e")
    column(F, True, 0, 2, "G", "Стоимость с НДС", 260, 260, 120, "N", 13, 115, 40, itog=True, digits=True,
           formula="D+E", tag=21, key=k, xml="field_300_00_006_g")
    column(F, True, 0, 2, "H", "Код товара по ТН ВЭД", 460, 460, 120, "N", 10, 190, 40, tag=17, align="L", key=k,
           xml="field_300_00_006_h")
    ctrlD = [("", "B=[IIN", "ИИН (БИН) поставщика указан неверно"),
             ("", "E<=D", "Сумма НДС не может превышать стоимость"),
             ("", "(300.00.01A) or (300.00.01B) or (300.00.01C)", "Не отмечен месяц квартала")]
    ctrlD = ctrlD[:2]
    F.dops.append(dop_line(0, 2, k, 15, 2, "7", ctrl=rules(ctrlD), orient=1, monthstrn="01",
                           widths="1000/1000/", heights="640/640/", formid="300_00_006",
                           pageids="300_00_006_01/300_00_006_02/"))
    # items
    F.item(0, "01", "ИИН (БИН)", "Идентификационный номер плательщика НДС; проверяется по контрольному разряду.")
    F.item(0, "02", "РНН", "~Не заполняется~ при наличии ИИН (БИН).")
    F.item(0, "03", "Налоговый период", "Квартал (от 1 до 4) и год.")
    F.item(0, "04", "Наименование налогоплательщика", "Полное наименование плательщика НДС.")
    F.item(0, "05", "Вид декларации", "Отмечается одна из ячеек.")
    F.item(0, "06", "Код валюты", "Код валюты, как правило ~KZT~.")
    F.item(0, "07", "Код органа государственных доходов", "Код органа по месту регистрации.")
    expl = {
        "001": "Сумма графы D приложения 300.01 по строкам со ставкой %d %%." % vat,
        "002": "Сумма графы D приложения 300.01 по строкам с нулевой ставкой.",
        "003": "Сумма строк 300.00.001 и 300.00.002.",
        "004": "%d %% строки 300.00.001. Значение можно ввести вручную; ~при вводе~ расчёт не производится."
               % vat,
        "005": "Итог графы E реестра оборотов 300.01.",
        "006": "Сумма ячеек A, B, C — итогов графы E дополнительной формы к строке 006 по месяцам квартала.",
        "007": "Сумма строки 300.00.009 деклараций за предыдущие кварталы года.",
        "008": "Разница начисленного НДС и НДС в зачёт с учётом превышения прошлого квартала, если она "
               "положительна. Значение сохраняется для следующих кварталов.",
        "009": "Превышение НДС в зачёт над начисленным за квартал; сохраняется для следующих кварталов "
               "(статья 369).",
        "010": "Сумма строки 300.00.008 за истекшие кварталы года и текущий квартал.",
        "011": "Заполняется в случае заявления превышения к возврату.",
        "012": "Сумма строк 300.00.009 и 300.00.007 за вычетом строки 300.00.011, если возврат не превышает "
               "превышение; иначе значение не меняется.",
        "013": "Меньшая из строки 300.00.011 и суммы строк 300.00.009 и 300.00.007.",
        "014": "Значение строки 300.00.009 за предыдущий квартал; для 1-го квартала — за 4-й квартал "
               "прошлого года. Строка справочная и в расчёте не участвует.",
    }
    for page, strn, bs, label, *_ in lines:
        if not bs:
            F.item(0, strn, label, expl[strn])
    F.item(0, "08", "Ф.И.О. руководителя", "Заполняется из реквизитов налогоплательщика.")
    F.item(0, "09", "Ф.И.О. главного бухгалтера", "Заполняется из реквизитов налогоплательщика.")
    F.item(0, "10", "Дата подачи декларации", "Печатается дата подачи.")
    F.item(1, "g", "Реестр оборотов", ("Одна строка на документ реализации. Графа C — ставка НДС: %d, 0 "
           "или ~----~ для оборотов, освобождённых от НДС." % vat))
    F.item(1, "100", "Итого оборот по листу", "Сумма графы D на текущем листе.")
    F.item(0, "01", "Месяц квартала", "Отмечается месяц квартала, к которому относятся приобретения листа.",
           owner=k)
    F.item(0, "g", "Приобретения", "Одна строка на счёт-фактуру поставщика. Сумма НДС рассчитывается по "
           "ставке графы F и может быть исправлена вручную.", owner=k)
    F.templates = templates_300(year, lines)
    return F


def sono_form(form_name, pages, rows=None):
    out = ['<form name="%s">' % form_name, '<sheetGroup>']
    for i, (pname, fields) in enumerate(pages):
        out.append('<sheet name="%s">' % pname)
        for name in fields:
            out.append('<field name="%s"/>' % name)
        if rows and i in rows:
            out.append('<row>')
            for name in rows[i]:
                out.append('<field name="%s"/>' % name)
            out.append('</row>')
        out.append('</sheet>')
    out += ['</sheetGroup>', '</form>']
    return out


def sono_wrap(code, version, forms):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<fno code="%s" version="%s" formatVersion="1">' % (code, version)]
    for f in forms:
        out += f
    out += ['</fno>', '']
    return "\r\n".join(out)


def templates_300(year, lines):
    head = HEADER_TAGS[:3] + ["period_quarter"] + HEADER_TAGS[3:]
    p1 = head + ["field_300_00_%s%s" % (l[1], ("_" + l[2]) if l[2] else "") for l in lines if l[0] == 1]
    p2 = ["field_300_00_%s%s" % (l[1], ("_" + l[2]) if l[2] else "") for l in lines if l[0] == 2]
    p2 += ["head_name", "accountant_name", "submit_date"]
    main = sono_form("form_300_00", [("page_300_00_01", p1), ("page_300_00_02", p2)])
    reg = sono_form("form_300_01", [("page_300_01_01", ["field_300_01_100"])],
                    rows={0: ["field_300_01_%s" % c for c in "abcde"]})
    dop = sono_form("form_300_00_006", [("page_300_00_006_01", ["month_1", "month_2", "month_3"]),
                                        ("page_300_00_006_02", [])],
                    rows={0: ["field_300_00_006_%s" % c for c in "abcdf"], 1: ["field_300_00_006_%s" % c for c in "egh"]})
    ver = year - 2000 + 10
    # Appendix 01 and the additional form travel in the document of the main form.
    t = {
        "300.00.sono.xml": sono_wrap("300.00", ver, [main, dop, reg]),
        "300.00.kabinet.xml": sono_wrap("300.00", ver, [main, dop, reg]).replace('formatVersion="1"', 'formatVersion="1" cabinet="1"'),
    }
    return t



# ---------------------------------------------------------------- 200.00

def form_200(year):
    F = Form()
    y26 = year >= 2026
    srate = 6 if y26 else 11
    header(F, 200, year, "quarter")
    F.note("Раздел: сводные показатели")
    F.f(label="Сводные показатели за квартал", my=300, ew=18)
    lines = [
        ("001", "", "Доходы работников (строка 200.01.001)", "200.01.001", 0),
        ("002", "", "Вычеты (итог графы E дополнительной формы за три месяца)",
         "d200.01.001E@1+d200.01.001E@2+d200.01.001E@3", 0),
        ("003", "", "Индивидуальный подоходный налог исчисленный (строка 200.01.002)", "200.01.002", 0),
        ("003", "A", "в том числе за 1-й месяц квартала", "d200.01.001H@1", 0),
        ("003", "B", "за 2-й месяц квартала", "d200.01.001H@2", 0),
        ("003", "C", "за 3-й месяц квартала", "d200.01.001H@3", 0),
        ("004", "", "Социальный налог по структурным подразделениям (приложение 200.02)", "200.02.004", 0),
        ("005", "", "Количество структурных подразделений", "200.02.002", 13),
        ("006", "", "Социальные отчисления (строка 200.01.004)", "200.01.004", 0),
        ("007", "", "Социальный налог к уплате", "MAX(200.00.004-200.00.006,0)", 0),
    ]
    y, py = 330, 110
    for strn, bs, label, formula, tag in lines:
        length = 3 if tag == 13 else 15
        sum_line(F, 0, 1, strn, label, y, py, formula=formula, tag=tag, bs=bs, length=length, st=1,
                 mx=60 if bs else LX, bx=185 - 5 * length,
                 xml="field_200_00_%s%s" % (strn, ("_" + bs) if bs else ""))
        y += ROW
        py += 9
    signature(F, 0, 1, y + 10, 206, "")
    ctrl = [
        ("", "200.00.01>0", "Не указан ИИН (БИН) налогоплательщика"),
        ("", "200.00.01=[IIN", "ИИН (БИН) указан неверно: не совпадает контрольный разряд"),
        ("", "(200.00.03A>=1) and (200.00.03A<=4)", "Квартал указывается цифрой от 1 до 4"),
        ("", "(200.00.05A) or (200.00.05B) or (200.00.05C) or (200.00.05D) or (200.00.05E)",
         "Не отмечен вид декларации"),
        ("200.00.001>0", "200.00.003>0", "При наличии доходов работников должен быть исчислен подоходный налог"),
        ("", "200.00.007>=0", "Социальный налог не может быть отрицательным"),
    ]
    info = ("Демонстрационная форма. Декларация по индивидуальному подоходному и социальному налогам за "
            "квартал.@Доходы работников вносятся в дополнительную форму к строке 200.01.001 — по листу на "
            "каждый месяц квартала; социальный налог — в приложение 200.02, по листу на структурное "
            "подразделение. Ставка социального налога — ~%d %%~." % srate)
    F.prils.append(pril_line(0, 1, "ДЕКЛАРАЦИЯ@по индивидуальному подоходному и социальному налогам "
                             "(демонстрационная)", info, widths="800/", heights="%d/" % (y + 140),
                             ctrl=rules(ctrl), formid="form_200_00"))
    # 200.01: monthly IIT with the employee tables
    F.note("Приложение 200.01: исчисление ИПН")
    F.f(pril=1, label="Исчисление индивидуального подоходного налога", my=40, ew=18)
    lines1 = [
        ("001", "", "Доходы работников (дополнительная форма: список работников)",
         "200.01.001A+200.01.001B+200.01.001C", 0),
        ("001", "A", "1-й месяц", "d200.01.001D@1", 0),
        ("001", "B", "2-й месяц", "d200.01.001D@2", 0),
        ("001", "C", "3-й месяц", "d200.01.001D@3", 0),
        ("002", "", "ИПН исчисленный (только положительные значения графы H)", "d200.01.001H", 11),
        ("003", "", "Облагаемый доход (только положительные разницы)", "d200.01.001F", 11),
        ("004", "", "Социальные отчисления (5 % от строки 200.01.003)", "=200.01.003*5/100", 0),
        ("005", "", "Превышение вычетов над доходами (отрицательные разницы)", "d200.01.001G", 12),
    ]
    y, py = 80, 30
    for strn, bs, label, formula, tag in lines1:
        sum_line(F, 1, 1, strn, label, y, py, formula=formula, tag=tag, bs=bs, st=0 if tag == 12 else 1,
                 mx=60 if bs else LX, xml="field_200_01_%s%s" % (strn, ("_" + bs) if bs else ""))
        y += ROW
        py += 9
    ctrl1 = [("", "200.01.002<=200.01.001", "ИПН не может превышать доходы работников"),
             ("", "200.01.003>=0", "Облагаемый доход не может быть отрицательным")]
    F.prils.append(pril_line(1, 1, "ИСЧИСЛЕНИЕ ИНДИВИДУАЛЬНОГО ПОДОХОДНОГО НАЛОГА (демонстрационное)",
                             "Демонстрационная форма. Строка 200.01.001 раскрывается дополнительной формой со "
                             "списком работников по месяцам.", widths="800/", heights="%d/" % (y + 40),
                             child=True, ctrl=rules(ctrl1), formid="form_200_01"))
    # 200.02: social tax, one sheet per branch
    F.note("Приложение 200.02: социальный налог, по листу на структурное подразделение")
    F.f(pril=2, label="Исчисление социального налога по структурным подразделениям", my=40, ew=18)
    sheet_counters(F, False, 2, 1, bx=150, by=20)
    F.f(pril=2, str="001", label="БИН структурного подразделения", mx=LX, my=80, kom="N", kx=KX, ky=78, len=12,
        align="L", bx=110, by=40, cells=True, sheet=True, xml="field_200_02_001")
    F.f(pril=2, str="002", label="Среднесписочная численность работников", mx=LX, my=106, kom="N", kx=KX,
        ky=104, len=5, align="R", st=1, bx=145, by=49, cells=True, sheet=True, xml="field_200_02_002")
    F.f(pril=2, str="003", label="Доходы работников подразделения", mx=LX, my=132, kom="N", kx=KX, ky=130,
        len=15, digits=True, align="R", st=1, bx=110, by=58, cells=True, sheet=True, xml="field_200_02_003")
    F.f(pril=2, str="004", label="Социальный налог (%d %% строки 003)" % srate, mx=LX, my=158, kom="N",
        kx=KX, ky=156, len=15, digits=True, align="R", st=1, bx=110, by=67, cells=True, sheet=True,
        formula="200.02.003*%d/100" % srate, xml="field_200_02_004")
    F.f(pril=2, page=2, label="Сведения о руководителе подразделения", my=40, ew=18)
    F.f(pril=2, page=2, label="Лист", mx=560, my=10, kom="N", kx=600, ky=8, len=3, align="C", tag=108, bx=150,
        by=12, cells=True, sheet=True)
    F.f(pril=2, page=2, str="005", label="Ф.И.О. руководителя подразделения", mx=LX, my=80, kom="T", kx=300,
        ky=78, len=40, st=1, bx=95, by=30, blen=100, sheet=True, ew=400, xml="field_200_02_005")
    F.f(pril=2, page=2, str="006", label="Дата создания подразделения", mx=LX, my=106, kom="D", kx=300,
        ky=104, len=8, bx=95, by=40, cells=True, sheet=True, xml="field_200_02_006")
    ctrl2 = [("", "200.02.001@=[IIN", "БИН структурного подразделения указан неверно"),
             ("200.02.003@>0", "200.02.002@>0", "Не указана численность работников подразделения")]
    F.prils.append(pril_line(2, 2, "СОЦИАЛЬНЫЙ НАЛОГ ПО СТРУКТУРНЫМ ПОДРАЗДЕЛЕНИЯМ (демонстрационный)",
                             "Демонстрационная форма. Заполняется отдельно на каждое структурное "
                             "подразделение — по одному листу.", widths="800/800/", heights="220/160/",
                             child=True, ctrl=rules(ctrl2), formid="form_200_02"))
    # additional form: employees, month-keyed, two pages
    k = "001"
    F.note("Дополнительная форма к строке 200.01.001: список работников, лист на месяц", d=True)
    F.df(pril=1, key=k, str="01", label="Месяц квартала", mx=LX, my=40)
    for i, bs in enumerate("ABC"):
        F.df(pril=1, key=k, str="01", bs=bs, label="%d-й месяц" % (i + 1), kom="C", kx=200 + 120 * i, ky=38,
             len=1, bx=70 + 30 * i, by=22, cells=True, sheet=True, xml="month_%d" % (i + 1))
    sheet_counters(F, True, 1, 1, key=k)
    column(F, True, 1, 1, "A", "№", 10, 10, 120, "N", 4, 10, 40, itog=True, key=k, xml="field_200_01_001_a")
    column(F, True, 1, 1, "B", "Ф.И.О. работника", 60, 60, 120, "T", 40, 32, 40, align="L", tag=6, key=k,
           cells=False, blen=60, st=1, ew=200, xml="field_200_01_001_b")
    column(F, True, 1, 1, "C", "ИИН работника", 270, 270, 120, "N", 12, 95, 40, align="L", key=k,
           xml="field_200_01_001_c")
    column(F, True, 1, 1, "D", "Начисленный доход", 390, 390, 120, "N", 11, 158, 40, itog=True, digits=True,
           key=k, xml="field_200_01_001_d")
    column(F, True, 1, 1, "E", "Вычеты", 520, 520, 120, "N", 11, 216, 40, itog=True, digits=True, key=k,
           xml="field_200_01_001_e")
    column(F, True, 1, 2, "F", "Облагаемый доход", 60, 60, 120, "N", 11, 40, 40, itog=True, digits=True,
           formula="D-E", tag=11, key=k, xml="field_200_01_001_f")
    column(F, True, 1, 2, "G", "Превышение вычетов", 190, 190, 120, "N", 11, 100, 40, itog=True, digits=True,
           formula="D-E", tag=12, key=k, xml="field_200_01_001_g")
    column(F, True, 1, 2, "H", "ИПН (10 %)", 320, 320, 120, "N", 11, 160, 40, itog=True, digits=True,
           formula="F*10/100", tag=11, key=k, xml="field_200_01_001_h")
    column(F, True, 1, 2, "I", "Резидент (1 — да)", 450, 450, 120, "N", 1, 220, 40, tag=19, align="C", key=k,
           xml="field_200_01_001_i")
    column(F, True, 1, 2, "J", "Пенсионные взносы", 520, 520, 120, "N", 11, 230, 40, digits=True, tag=22,
           key=k, xml="field_200_01_001_j")
    ctrlD = [("", "C=[IIN", "ИИН работника указан неверно"),
             ("", "D>=0", "Доход работника не может быть отрицательным")]
    F.dops.append(dop_line(1, 2, k, 20, 2, "7", ctrl=rules(ctrlD), orient=1, monthstrn="01",
                           widths="1000/1000/", heights="760/760/", formid="200_01_001",
                           pageids="200_01_001_01/200_01_001_02/"))
    # items
    for pril, it in ((0, [("01", "ИИН (БИН)", "Идентификационный номер налогового агента."),
                          ("02", "РНН", "~Не заполняется~ при наличии ИИН (БИН)."),
                          ("03", "Налоговый период", "Квартал (от 1 до 4) и год."),
                          ("04", "Наименование налогоплательщика", "Полное наименование налогового агента."),
                          ("05", "Вид декларации", "Отмечается одна из ячеек."),
                          ("06", "Код валюты", "Код валюты, как правило ~KZT~."),
                          ("07", "Код органа государственных доходов", "Код органа по месту регистрации."),
                          ("08", "Ф.И.О. руководителя", "Заполняется из реквизитов налогоплательщика."),
                          ("09", "Ф.И.О. главного бухгалтера", "Заполняется из реквизитов налогоплательщика."),
                          ("10", "Дата подачи декларации", "Печатается дата подачи.")]),):
        for strn, name, info in it:
            F.item(pril, strn, name, info)
    expl0 = {
        "001": "Строка 200.01.001: итог графы D дополнительной формы за все месяцы квартала.",
        "002": "Итог графы E дополнительной формы: сумма итогов трёх месяцев.",
        "003": "Строка 200.01.002; по месяцам — ячейки A, B, C (итоги графы H по месяцам).",
        "004": "Сумма строки 004 всех листов приложения 200.02.",
        "005": "Количество заполненных листов приложения 200.02.",
        "006": "Строка 200.01.004.",
        "007": "Строка 200.00.004 за вычетом строки 200.00.006; отрицательное значение не указывается "
               "(статья 485 Налогового кодекса).",
    }
    for strn, bs, label, *_ in lines:
        if not bs:
            F.item(0, strn, label, expl0[strn])
    expl1 = {
        "001": "Сумма ячеек A, B, C — итогов графы D дополнительной формы по месяцам квартала.",
        "002": "Сумма положительных значений графы H дополнительной формы за все месяцы квартала.",
        "003": "Сумма положительных значений графы F дополнительной формы.",
        "004": "5 % строки 200.01.003; значение можно исправить вручную.",
        "005": "Сумма отрицательных значений графы G дополнительной формы.",
    }
    for strn, bs, label, *_ in lines1:
        if not bs:
            F.item(1, strn, label, expl1[strn])
    F.item(2, "001", "БИН структурного подразделения", "БИН филиала или представительства.")
    F.item(2, "002", "Среднесписочная численность работников", "Численность работников подразделения.")
    F.item(2, "003", "Доходы работников подразделения", "Доходы, начисленные работникам подразделения за квартал.")
    F.item(2, "004", "Социальный налог", "%d %% строки 200.02.003." % srate)
    F.item(2, "005", "Ф.И.О. руководителя подразделения", "Заполняется по каждому подразделению.")
    F.item(2, "006", "Дата создания подразделения", "Дата учётной регистрации подразделения.")
    F.item(1, "01", "Месяц квартала", "Отмечается месяц, к которому относится лист.", owner=k)
    F.item(1, "g", "Список работников", "Одна строка на работника. Графы F, G и H рассчитываются. Графа I — "
           "признак резидентства (~1~ — резидент).", owner=k)
    F.templates = templates_200(year, lines, lines1)
    return F


def templates_200(year, lines, lines1):
    head = HEADER_TAGS[:3] + ["period_quarter"] + HEADER_TAGS[3:]
    n = lambda form, l: "field_%s_%s%s" % (form, l[0], ("_" + l[1]) if l[1] else "")
    p1 = head + [n("200_00", l) for l in lines] + ["head_name", "accountant_name", "submit_date"]
    main = sono_form("form_200_00", [("page_200_00_01", p1)])
    app1 = sono_form("form_200_01", [("page_200_01_01", [n("200_01", l) for l in lines1])])
    app2 = sono_form("form_200_02", [("page_200_02_01", ["field_200_02_00%d" % i for i in range(1, 5)]),
                                     ("page_200_02_02", ["field_200_02_005", "field_200_02_006"])])
    dop = sono_form("form_200_01_001", [("page_200_01_001_01", ["month_1", "month_2", "month_3"]),
                                        ("page_200_01_001_02", [])],
                    rows={0: ["field_200_01_001_%s" % c for c in "abcde"],
                          1: ["field_200_01_001_%s" % c for c in "fghij"]})
    ver = year - 2000 + 5
    efno_dop = efno_form("form_200_01_001", [["month_1", "month_2", "month_3"], []], dop=True,
                         rows={0: ["field_200_01_001_%s" % c for c in "abcde"],
                               1: ["field_200_01_001_%s" % c for c in "fghij"]})
    # The appendices and the additional form travel in the document of the main form.
    return {
        "200.00.sono.xml": sono_wrap("200.00", ver, [main, app1, dop, app2]),
        "200.00.xml": efno_doc("200.00", [efno_form("form_200_00", [p1]),
                                          efno_form("form_200_01", [[n("200_01", l) for l in lines1]]),
                                          efno_dop,
                                          efno_form("form_200_02", [["field_200_02_00%d" % i for i in range(1, 5)],
                                                                    ["field_200_02_005", "field_200_02_006"]])]),
    }


# ---------------------------------------------------------------- 1001: tax application

REQUISITES = [
    # (TAG, label, kind, length, Ст?)
    (802, "Фамилия (для физического лица)", "T", 20, 1),
    (802, "Имя", "T", 20, 2),
    (802, "Отчество", "T", 20, 3),
    (803, "Номер свидетельства налогоплательщика", "T", 20, 0),
    (804, "Дата выдачи свидетельства", "D", 8, 0),
    (805, "Ф.И.О. индивидуального предпринимателя", "T", 60, 0),
    (806, "Серия свидетельства ИП", "T", 10, 0),
    (807, "Номер свидетельства ИП", "T", 20, 0),
    (809, "Наименование юридического лица", "T", 60, 0),
    (810, "Номер свидетельства о государственной регистрации", "T", 20, 0),
    (812, "Код ОКПО", "T", 10, 0),
    (813, "Код ОКЭД 1", "T", 5, 0), (816, "Удельный вес 1", "T", 5, 0),
    (814, "Код ОКЭД 2", "T", 5, 0), (817, "Удельный вес 2", "T", 5, 0),
    (815, "Код ОКЭД 3", "T", 5, 0), (818, "Удельный вес 3", "T", 5, 0),
    (819, "Серия свидетельства по НДС", "T", 10, 0),
    (820, "Номер свидетельства по НДС", "T", 20, 0),
    (821, "Дата постановки на учёт по НДС", "D", 8, 0),
    (824, "Ф.И.О. должностного лица", "T", 50, 1),
    (825, "Ф.И.О. представителя", "T", 50, 1),
    (826, "РНН представителя", "N", 12, 0),
]


def form_1001(year):
    F = Form()
    F.note("Заявление: общие сведения")
    F.f(label="Сведения о налогоплательщике", my=40, ew=18)
    F.f(str="01", label="ИИН (БИН)", mx=LX, my=70, kom="N", kx=300, ky=68, len=12, align="L", tag=833, bx=95,
        by=26, cells=True, xml="iin")
    F.f(str="02", label="Наименование налогоплательщика (Ф.И.О.)", mx=LX, my=96, kom="T", kx=300, ky=94,
        len=56, tag=811, bx=60, by=40, cells=True, wrap="28/0/7/28/0/7", ew=480, xml="payer_name1")
    F.f(str="03", label="Код органа государственных доходов", mx=LX, my=140, kom="N", kx=300, ky=138, len=4,
        align="L", tag=850, bx=95, by=54, cells=True, xml="ogd_code")
    F.f(label="Вид заявления", my=170, ew=18)
    kinds = [("A", "о приостановлении представления отчётности", "kind_suspend"),
             ("B", "о продлении срока приостановления", "kind_extend"),
             ("C", "о возобновлении представления отчётности", "kind_resume")]
    for i, (bs, text, xml) in enumerate(kinds):
        F.f(str="04", bs=bs, label=text, kom="C", kx=40, ky=200 + 24 * i, len=1, st=1, bx=20, by=70 + 7 * i,
            cells=True, xml=xml)
    F.f(str="05", label="Дата начала приостановления", mx=LX, my=284, kom="D", kx=300, ky=282, len=8, st=1,
        bx=110, by=92, cells=True, xml="date_from")
    F.f(str="06", label="Дата окончания приостановления", mx=LX, my=310, kom="D", kx=300, ky=308, len=8, st=1,
        bx=110, by=100, cells=True, xml="date_to")
    F.f(str="07", bs="A", label="Месяц начала (число, месяц, год)", mx=LX, my=336, kom="N", kx=300, ky=334,
        len=2, align="C", tag=4, bx=110, by=108, cells=True, xml="start_day")
    F.f(str="07", bs="B", label="месяц", kom="N", kx=340, ky=334, len=2, align="C", tag=3, bx=140, by=108,
        cells=True, xml="start_month")
    F.f(str="07", bs="C", label="год", kom="N", kx=380, ky=334, len=4, align="C", tag=2, bx=170, by=108,
        cells=True, xml="start_year")
    F.f(str="08", label="Признак наличия филиалов (1 — есть)", mx=LX, my=362, kom="N", kx=300, ky=360, len=1,
        align="C", tag=14, bx=110, by=116, cells=True, xml="has_branches")
    F.f(str="09", label="Доля государства в уставном капитале, %", mx=LX, my=388, kom="N", kx=300, ky=386,
        len=6, dec=2, align="R", tag=20, pct=True, bx=110, by=124, cells=True, xml="state_share")
    F.f(str="10", label="Причина", mx=LX, my=414, kom="T", kx=300, ky=412, len=90, bx=20, by=138, cells=True,
        wrap="36/0/7/36/0/7/18/0/7", ew=480, xml="reason")
    F.f(str="11", label="Прилагаемые приложения", mx=LX, my=444, kom="P", kx=300, ky=442, len=2, tag=16,
        bx=110, by=164, cells=True, xml="app_#")
    F.f(str="12", label="Дата подачи заявления", mx=LX, my=474, kom="D", kx=300, ky=472, len=8, tag=840,
        bx=110, by=174, cells=True, xml="submit_date")
    F.f(str="13", label="Ф.И.О. руководителя", mx=LX, my=500, kom="T", kx=300, ky=498, len=50, tag=822, st=1,
        bx=95, by=182, blen=100, ew=400, xml="head_name")
    ctrl = [
        ("", "1001.00.01=[IIN", "ИИН (БИН) указан неверно"),
        ("", "(1001.00.04A) or (1001.00.04B) or (1001.00.04C)", "Не отмечен вид заявления"),
        ("1001.00.04A", "1001.00.05>0", "Не указана дата начала приостановления"),
        ("1001.00.06>0", "1001.00.06>1001.00.05", "Дата окончания должна быть позже даты начала"),
        ("1001.00.07B>0", "1001.00.07B<=12", "Месяц указывается числом от 1 до 12"),
    ]
    F.prils.append(pril_line(0, 1, "НАЛОГОВОЕ ЗАЯВЛЕНИЕ@о приостановлении (продлении, возобновлении) "
                             "представления налоговой отчётности (демонстрационное)",
                             "Демонстрационная форма налогового заявления. К заявлению прилагаются сведения о "
                             "представителе (приложение 01) и регистрационные данные (приложение 02).",
                             widths="800/", heights="560/", ctrl=rules(ctrl), formid="form_001_00"))
    # appendix 01: representative; appendix 02: registration data (every requisite TAG)
    F.f(pril=1, label="Сведения о представителе", my=40, ew=18)
    F.f(pril=1, str="01", label="Ф.И.О. представителя", mx=LX, my=70, kom="T", kx=300, ky=68, len=50, tag=825,
        st=1, bx=95, by=30, blen=100, ew=400, xml="agent_name")
    F.f(pril=1, str="02", label="РНН представителя", mx=LX, my=96, kom="N", kx=300, ky=94, len=12, align="L",
        tag=826, bx=95, by=40, cells=True, xml="agent_rnn")
    F.f(pril=1, str="03", label="Документ, подтверждающий полномочия", mx=LX, my=122, kom="T", kx=300, ky=120,
        len=40, st=1, bx=95, by=50, blen=100, ew=400, xml="agent_doc")
    F.f(pril=1, str="04", label="Дата документа", mx=LX, my=148, kom="D", kx=300, ky=146, len=8, bx=95, by=60,
        cells=True, xml="agent_doc_date")
    F.prils.append(pril_line(1, 1, "СВЕДЕНИЯ О ПРЕДСТАВИТЕЛЕ (демонстрационные)",
                             "Заполняется в случае подачи заявления представителем.", widths="800/",
                             heights="200/", child=True,
                             ctrl=rules([("1001.01.01", "1001.01.04>0", "Не указана дата документа")]),
                             formid="form_001_01"))
    F.f(pril=2, label="Регистрационные данные налогоплательщика", my=40, ew=18)
    y, py = 70, 30
    for i, (tag, label, kind, length, st) in enumerate(REQUISITES):
        strn = "%03d" % (i + 1)
        cells = kind != "T" or length <= 20
        F.f(pril=2, str=strn, label=label, mx=LX, my=y, kom=kind, kx=420, ky=y - 2, len=length,
            align="L" if kind == "N" else "", tag=tag, st=st, bx=100, by=py, cells=cells,
            blen=0 if cells else 100, ew=300 if length > 20 else 0, xml="req_%s" % strn)
        F.item(2, strn, label, "Заполняется из реквизитов налогоплательщика (код %d)." % tag)
        y += ROW
        py += 8
    F.prils.append(pril_line(2, 1, "РЕГИСТРАЦИОННЫЕ ДАННЫЕ (демонстрационные)",
                             "Все поля заполняются из реквизитов текущего налогоплательщика; поля, не относящиеся "
                             "к его типу, остаются пустыми.", widths="800/", heights="%d/" % (y + 30),
                             child=True, formid="form_001_02"))
    items = [("01", "ИИН (БИН)", "Идентификационный номер заявителя."),
             ("02", "Наименование налогоплательщика", "Полное наименование или Ф.И.О."),
             ("03", "Код органа государственных доходов", "Код органа, в который подаётся заявление."),
             ("04", "Вид заявления", "Отмечается один вид заявления."),
             ("05", "Дата начала приостановления", "Дата может быть позже текущей."),
             ("06", "Дата окончания приостановления", "~Заполняется в случае~ приостановления на "
              "определённый срок (статья 212 Налогового кодекса)."),
             ("07", "Месяц начала", "Число, месяц и год начала приостановления отдельными ячейками."),
             ("08", "Признак наличия филиалов", "~1~ — у налогоплательщика есть филиалы."),
             ("09", "Доля государства", "Процент с двумя знаками после запятой."),
             ("10", "Причина", "Краткое описание причины."),
             ("11", "Прилагаемые приложения", "Отмечаются номера приложений 1001.01 и 1001.02."),
             ("12", "Дата подачи заявления", "Печатается дата подачи."),
             ("13", "Ф.И.О. руководителя", "Заполняется из реквизитов налогоплательщика.")]
    for strn, name, info in items:
        F.item(0, strn, name, info)
    for strn, name, info in [("01", "Ф.И.О. представителя", "Из реквизитов налогоплательщика."),
                             ("02", "РНН представителя", "Из реквизитов налогоплательщика."),
                             ("03", "Документ", "Доверенность или иной документ."),
                             ("04", "Дата документа", "Дата доверенности.")]:
        F.item(1, strn, name, info)
    F.templates = templates_1001(year)
    return F


def templates_1001(year):
    p1 = ["iin", "payer_name1", "ogd_code", "kind_suspend", "kind_extend", "kind_resume", "date_from",
          "date_to", "start_day", "start_month", "start_year", "has_branches", "state_share", "reason",
          "app_01", "app_02", "submit_date", "head_name"]
    a1 = ["agent_name", "agent_rnn", "agent_doc", "agent_doc_date"]
    a2 = ["req_%03d" % (i + 1) for i in range(len(REQUISITES))]
    forms = [sono_form("form_001_00", [("page_001_00_01", p1)]),
             sono_form("form_001_01", [("page_001_01_01", a1)]),
             sono_form("form_001_02", [("page_001_02_01", a2)])]
    return {
        "001.00.sono.xml": sono_wrap("001.00", year - 2000, forms),
        "001.00.xml": efno_doc("001.00", [efno_form("form_001_00", [p1]), efno_form("form_001_01", [a1]),
                                          efno_form("form_001_02", [a2])]),
    }


# ---------------------------------------------------------------- XML templates

def sono_doc(code, fields_by_page, form_name, page_prefix, version):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<fno code="%s" version="%s" formatVersion="1">' % (code, version),
           '<form name="%s">' % form_name, '<sheetGroup>']
    for i, fields in enumerate(fields_by_page, start=1):
        out.append('<sheet name="%s_%02d">' % (page_prefix, i))
        for name in fields:
            out.append('<field name="%s"/>' % name)
        out.append('</sheet>')
    out += ['</sheetGroup>', '</form>', '</fno>', '']
    return "\r\n".join(out)


HEADER_TAGS = ["iin", "rnn", "payer_name1", "period_year", "currency_code", "dt_main", "dt_regular",
               "dt_additional", "dt_notice", "dt_final", "ogd_code"]


def efno_form(form_id, pages, rows=None, dop=False):
    """One form of an EFNO document: <form_ + XML form id>, page blocks, tables as rowsets."""
    out = ['<form_%s>' % form_id]
    for i, tags in enumerate(pages):
        if dop:
            page = "page_%s00" % form_id[len("form_"):][:5]
        else:
            ddd, pp = form_id.split("_")[1:3]
            page = "page_%s%s%02d000" % (ddd, pp, i)
        out.append('<%s>' % page)
        for t in tags:
            out.append('<%s></%s>' % (t, t))
        if rows and i in rows:
            out += ['<rowset>', '<row>'] + ['<%s></%s>' % (t, t) for t in rows[i]] + ['</row>', '</rowset>']
        out.append('</%s>' % page)
    out.append('</form_%s>' % form_id)
    return out


def efno_doc(doc_type, forms):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<document type="%s" id="{00000000-0000-0000-0000-000000000000}">' % doc_type]
    for f in forms:
        out += f
    out += ['</document>', '']
    return "\r\n".join(out)


def templates_910(year, lines, monthly):
    p1 = HEADER_TAGS[:3] + ["period_half_year"] + HEADER_TAGS[3:] + ["field_910_00_%s" % l for l in lines]
    p2 = []
    for m in monthly:
        p2 += ["field_910_00_%s_%d" % (m, k) for k in range(1, 7)] + ["field_910_00_%s" % m]
    p2 += ["head_name", "accountant_name", "submit_date"]
    return {
        "910.00.sono.xml": sono_doc("910.00", [p1, p2], "form_910_00", "page_910_00", year - 2000 + 20),
        "910.00.xml": efno_doc("910.00", [efno_form("form_910_00", [p1, p2])]),
    }


# ---------------------------------------------------------------- output

# ---------------------------------------------------------------- 328.00

GOODS_328 = [  # letter, heading, kind, length, decimals, paper width (mm), xml suffix
    ("A", "№", "N", 4, 0, 8), ("B", "Наименование товара", "T", 60, 0, 30),
    ("C", "Код ТН ВЭД", "N", 10, 0, 16), ("D", "Единица измерения", "T", 10, 0, 12),
    ("E", "Количество", "N", 12, 3, 14), ("F", "Номер счёта-фактуры", "T", 20, 0, 16),
    ("G", "Дата счёта-фактуры", "D", 8, 0, 14), ("H", "Поставщик", "T", 60, 0, 24),
    ("I", "ИНН поставщика", "T", 12, 0, 16), ("J", "Страна", "T", 20, 0, 12),
    ("K", "Номер транспортного документа", "T", 20, 0, 14), ("L", "Дата транспортного документа", "D", 8, 0, 14),
    ("M", "Дата принятия на учёт", "D", 8, 0, 14), ("N", "Стоимость товаров", "N", 15, 2, 16),
    ("O", "Облагаемая база", "N", 15, 2, 16), ("P", "Ставка акциза", "N", 6, 2, 9),
    ("R", "Ставка НДС, %", "N", 3, 0, 8), ("S", "Сумма акциза", "N", 15, 0, 14),
    ("T", "Сумма НДС", "N", 15, 0, 14),
]

CONTRACT_328 = [  # line, letter, label, kind, length
    ("001", "A", "Номер договора (контракта)", "T", 20), ("001", "B", "Дата договора (контракта)", "D", 8),
    ("002", "A", "Наименование продавца", "T", 60), ("002", "B", "Страна продавца", "T", 20),
    ("003", "A", "Сумма договора (контракта)", "N", 15),
]


def form_328(year):
    F = Form()
    vat = 16 if year >= 2026 else 12
    F.note("Заявление о ввозе товаров: титульный лист")
    F.f(label="Сведения о налогоплательщике и заявлении", my=40, ew=18)
    F.f(str="01", label="ИИН (БИН)", mx=LX, my=70, kom="N", kx=300, ky=68, len=12, align="L", tag=833, bx=95,
        by=26, cells=True, xml="iin")
    F.f(str="04", label="Наименование налогоплательщика (Ф.И.О.)", mx=LX, my=96, kom="T", kx=300, ky=94, len=56,
        tag=811, bx=60, by=34, cells=True, wrap="28/0/7/28/0/7", ew=480, xml="payer_name1")
    F.f(str="001", bs="1", label="Номер заявления", mx=LX, my=148, kom="T", kx=300, ky=146, len=10, align="L",
        bx=95, by=56, cells=True, xml="field_328_00_001_1")
    F.f(str="001", bs="2", label="Дата заявления (число, месяц, год)", mx=LX, my=174, kom="D", kx=300, ky=172,
        len=8, st=1, bx=95, by=64, cells=True, xml="field_328_00_001_2")
    lines = [("002", "Стоимость ввезённых товаров (итог графы N приложения 01)", "328.01.gN", 2),
             ("003", "Сумма акциза (итог графы S приложения 01)", "328.01.gS", 0),
             ("004", "Сумма НДС (итог графы T приложения 01)", "328.01.gT", 0)]
    y, py = 210, 80
    for strn, label, formula, dec in lines:
        sum_line(F, 0, 1, strn, label, y, py, formula=formula, dec=dec, st=1, xml="field_328_00_%s" % strn)
        y += ROW
        py += 9
    F.f(str="005", label="Ф.И.О. руководителя", mx=LX, my=y + 10, kom="T", kx=300, ky=y + 8, len=50, bx=95,
        by=py + 8, blen=100, ew=400, xml="head_name")
    ctrl0 = [("", "328.00.01>0", "Не указан ИИН (БИН) налогоплательщика"),
             ("", "328.00.01=[IIN", "ИИН (БИН) указан неверно: не совпадает контрольный разряд"),
             ("", "328.00.004<=328.00.002", "Сумма НДС не может превышать стоимость товаров")]
    F.prils.append(pril_line(0, 1, "ЗАЯВЛЕНИЕ@о ввозе товаров и уплате косвенных налогов (демонстрационное)",
                             "Демонстрационная форма. Заявление о ввозе товаров и уплате косвенных налогов.@"
                             "Суммы переносятся из перечня товаров (приложение 01); сведения о договорах — в "
                             "приложении 04, по листу на договор. Реестр печатается командой «Печать».@"
                             "Ставка НДС — ~%d %%~." % vat,
                             widths="800/", heights="%d/" % (y + 60), ctrl=rules(ctrl0), formid="form_328_00"))
    F.note("Приложение 01: перечень ввезённых товаров")
    F.f(pril=1, label="Перечень ввезённых товаров", my=40, ew=18)
    sheet_counters(F, False, 1, 1)
    x, bx = 10, 5.0
    for bs, heading, kom, length, dec, width in GOODS_328:
        ew = max(40, min(150, length * 7))
        F.f(pril=1, str="g", bs=bs, label=heading, mx=x, my=80, kom=kom, kx=x, ky=120, len=length, dec=dec,
            digits=kom == "N" and dec > 0, align="R" if kom == "N" else "L", bx=bx, by=40, blen=width,
            sheet=True, graf=True, itog=bs in "NOST", tag=15 if bs == "R" else 0, ew=ew,
            xml="field_328_01_%s" % bs.lower())
        x += ew + 4
        bx += width
    F.prils.append(pril_line(1, 1, "ПЕРЕЧЕНЬ ВВЕЗЁННЫХ ТОВАРОВ (демонстрационный)",
                             "Демонстрационная форма. Одна строка на каждый товар; строки продолжаются на "
                             "следующих листах. Номера строк можно проставлять вручную.", orient=1, lines=10,
                             prndy="7", widths="%d/" % (x + 20), heights="520/", child=True,
                             ctrl=rules([("", "328.01.gT@<=328.01.gO@", "Сумма НДС не может превышать облагаемую базу"),
                                         ("", "328.01.gS@<=328.01.gO@",
                                          "Сумма акциза не может превышать облагаемую базу")]),
                             formid="form_328_01"))
    F.note("Приложение 04: сведения о договорах, по листу на договор")
    F.f(pril=4, label="Сведения о договоре (контракте)", my=40, ew=18)
    sheet_counters(F, False, 4, 1, bx=150, by=20)
    y, py = 80, 40
    for strn, bs, label, kom, length in CONTRACT_328:
        F.f(pril=4, str=strn, bs=bs, label=label, mx=LX if bs == "A" else 420, my=y, kom=kom,
            kx=220 if bs == "A" else 620, ky=y - 2, len=length, dec=2 if kom == "N" else 0, digits=kom == "N",
            align="R" if kom == "N" else "L", st=1 if kom == "D" else 0, bx=60 if bs == "A" else 140, by=py,
            blen=60, ew=min(180, length * 8), sheet=True, xml="field_328_04_%s_%s" % (strn, bs.lower()))
        if bs == "B" or strn == "003":
            y += ROW
            py += 9
    F.prils.append(pril_line(4, 1, "СВЕДЕНИЯ О ДОГОВОРАХ (КОНТРАКТАХ) (демонстрационные)",
                             "Демонстрационная форма. Заполняется по одному листу на каждый договор.",
                             widths="800/", heights="%d/" % (y + 40), child=True,
                             ctrl=rules([("", "328.04.003A@>=0", "Сумма договора не может быть отрицательной")]),
                             formid="form_328_04"))
    F.item(0, "01", "ИИН (БИН)", "Идентификационный номер налогоплательщика; проверяется по контрольному разряду.")
    F.item(0, "04", "Наименование налогоплательщика", "Полное наименование или Ф.И.О.")
    F.item(0, "001", "Номер и дата заявления", "Дата заявления нужна для печати реестра.")
    F.item(0, "002", "Стоимость ввезённых товаров", "Итог графы N перечня товаров.")
    F.item(0, "003", "Сумма акциза", "Итог графы S перечня товаров.")
    F.item(0, "004", "Сумма НДС", "Итог графы T перечня товаров.")
    F.item(0, "005", "Руководитель", "Ф.И.О. руководителя, подписывающего заявление.")
    F.item(1, "g", "Перечень товаров", "Графы A–T (графы Q нет).")
    F.item(4, "001", "Договор (контракт)", "Номер и дата договора, по которому ввезены товары.")
    F.item(4, "002", "Продавец", "Наименование и страна продавца.")
    F.item(4, "003", "Сумма договора", "Сумма по договору (контракту).")
    p0 = ["iin", "payer_name1", "field_328_00_001_1", "field_328_00_001_2", "field_328_00_002",
          "field_328_00_003", "field_328_00_004", "head_name"]
    forms = [sono_form("form_328_00", [("page_328_00_01", p0)]),
             sono_form("form_328_01", [("page_328_01_01", [])],
                       rows={0: ["field_328_01_%s" % g[0].lower() for g in GOODS_328]}),
             sono_form("form_328_04", [("page_328_04_01", ["field_328_04_%s_%s" % (c[0], c[1].lower())
                                                             for c in CONTRACT_328])])]
    F.templates = {"328.00.sono.xml": sono_wrap("328.00", year - 2000 + 5, forms),
                   "328.htm": open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "register_328.htm"),
                                   encoding="utf-8").read()}
    return F


def write(path, lines, header=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        if header:
            f.write(header + "\n")
        for l in lines:
            f.write(l + "\n")


def write_form(year, folder, F):
    base = os.path.join(ROOT, str(year), folder)
    write(os.path.join(base, "Prils.txt"), F.prils,
          "// PrilN|PageKol|Orient|GLinesKol|GPrnDY|GFit|PageWidths|PageHeights|Name|Info|не EnableGrafaDY|"
          "CopyDX|CopyDY|BlankDX|BlankDY|ChildPril|CtrlIf|CtrlThen|CtrlElse|ImageHeight|FormID|NotReady|Meg|"
          "IsNotTableForm")
    write(os.path.join(base, "Punkts.txt"), F.punkts, "// appendix|owner key|StrN|Name|Info")
    write(os.path.join(base, "Fields.txt"), F.fields, FIELD_HEADER)
    if F.dops:
        write(os.path.join(base, "Dops.txt"), F.dops,
              "// PrilN|PageKol|Orient|StrNList|EnableGrafaDY|GLinesKol|GFirstN|GPrnDY|GFit|PageWidths|"
              "PageHeights|CopyDX|CopyDY|BlankDX|BlankDY|FormID|CtrlIf|CtrlThen|CtrlElse|PageIDs|MonthStrN|"
              "ThisIsPril")
        write(os.path.join(base, "DFields.txt"), F.dfields, FIELD_HEADER)
    for name, text in getattr(F, "templates", {}).items():
        with open(os.path.join(base, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


FORMS = []  # filled by the modules of the forms: (number, builder, group folder)


GROUPS = [
    (1, "Демонстрационные формы: декларации",
     "Демонстрационные формы, построенные по образцу официальных форм налоговой отчётности. "
     "~Не предназначены~ для представления в органы государственных доходов."),
    (2, "Налоговые заявления", "Демонстрационные формы налоговых заявлений.@Номера заявлений начинаются с 1001."),
]

DECS = [
    # group, number, light colour, appendices with pages, name, explanation
    (1, 200, 15794160, 3, "200 Декларация по ИПН и социальному налогу (демонстрационная)",
     "Демонстрационная форма 200.00 с приложениями 200.01 и 200.02. Списки работников ведутся в "
     "дополнительной форме к строке 200.01.001 по месяцам квартала."),
    (1, 300, 15136253, 2, "300 Декларация по НДС (демонстрационная)",
     "Демонстрационная форма 300.00 с реестром оборотов 300.01 и дополнительной формой приобретений."),
    (1, 328, 15263976, 3, "328 Заявление о ввозе товаров и уплате косвенных налогов (демонстрационное)",
     "Демонстрационное заявление 328.00 с перечнем товаров 328.01 и сведениями о договорах 328.04. "
     "Реестр товаров печатается по шаблону 328.htm."),
    (1, 910, 14745568, 1, "910 Упрощённая декларация (демонстрационная)",
     "Демонстрационная форма 910.00 для субъектов малого бизнеса, налоговый период — полугодие."),
    (2, 1001, 16119285, 3, "01 Налоговое заявление о приостановлении отчётности (демонстрационное)",
     "Демонстрационное налоговое заявление с приложениями и отметками о прилагаемых приложениях."),
]


def write_catalogue(year):
    base = os.path.join(ROOT, str(year))
    write(os.path.join(base, "Groups.txt"), ["%d|%s|%s" % g for g in GROUPS], "// GroupN|Name|Info")
    decs = []
    for group, n, light, prils, name, info in DECS:
        decs.append("|".join(str(v) for v in (group, n, 0, light, 12632256, prils, 0, name, info, 0, year)))
    write(os.path.join(base, "Decs.txt"), decs,
          "// GroupN|N|Dark|Light|Sel|PrilKol|RaschN|Name|Info|LoadCount|VerN")
    tree = []
    for g in GROUPS:
        tree.append(g[1])
        tree += ["\t" + d[4] for d in DECS if d[0] == g[0]]
    write(os.path.join(base, "Tree.txt"), tree)


def main():
    # "--only N" lays out that form alone and leaves the catalogue lists and the other forms.
    args = sys.argv[1:]
    only = None
    if "--only" in args:
        i = args.index("--only")
        only = int(args[i + 1])
        del args[i:i + 2]
    years = [int(a) for a in args] or [2025, 2026]
    for year in years:
        if only is None:
            write_catalogue(year)
        for number, builder, group in FORMS:
            if only is not None and number != only:
                continue
            folder = "%03d_%d" % (number, year)
            if group:
                folder = os.path.join(group, folder)
            write_form(year, folder, builder(year))


FORMS.append((910, form_910, ""))
FORMS.append((300, form_300, ""))
FORMS.append((200, form_200, ""))
FORMS.append((1001, form_1001, "Налоговые заявления"))
FORMS.append((328, form_328, ""))

if __name__ == "__main__":
    main()

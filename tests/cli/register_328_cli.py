#!/usr/bin/env python3
"""formia-cli project register-328 on a project of form 328: the application date and its parts,
the contract sheets of appendix 04 with escaped values, the sums left empty without goods, a PDF
whose text holds them; an empty application date stops with its message and exit 2."""
import os
import subprocess
import tempfile

from clitest import DIST, check, finish, formia


def cli(*args):
    return formia("--year", "2026", "--today", "2026-07-15", *args)


with tempfile.TemporaryDirectory() as tmp:
    project = os.path.join(tmp, "r.tax6")
    rc, _, _ = cli("project", "new", project, "--add", "328")
    check(rc == 0, "project new")

    # No application date: the message, nothing written.
    html = os.path.join(tmp, "r.html")
    rc, out, _ = cli("project", "register-328", project, "--out", html)
    check(rc == 2 and "Не заполнена дата заявления \"Число Месяц Год\"." in out, "no date: %d %r" % (rc, out))
    check(not os.path.exists(html), "nothing written without the date")

    rc, out, err = cli("project", "set", project, "328.00.001_1=5", "328.00.001_2=09.03.2026",
                       "328.04.001_A@1=<b>Д&1</b>", "328.04.002_A@1=ООО «Продавец»",
                       "328.04.001_A@2=Д-2", "328.04.003_A@2=1500,5")
    check(rc == 0, "set: %r %r" % (out, err))
    rc, out, _ = cli("project", "register-328", project, "--out", html)
    check(rc == 0, "html: %d %r" % (rc, out))
    text = open(html, encoding="utf-8").read()
    check("№ 5" in text and "от 09.03.2026" in text, "number and date parts")
    check("&lt;b&gt;Д&amp;1&lt;/b&gt;" in text and "<b>Д" not in text, "a value cannot change the document")
    check(text.count("<td>Д-2</td>") == 1 and "1500,5" in text, "one line per contract sheet")
    check("{{" not in text.split("-->", 1)[1], "every placeholder of the body replaced")

    pdf = os.path.join(tmp, "r.pdf")
    rc, out, _ = cli("project", "register-328", project, "--out", pdf)
    check(rc == 0 and open(pdf, "rb").read(5) == b"%PDF-", "pdf: %d %r" % (rc, out))
    r = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True)
    words = r.stdout.decode("utf-8")
    check("РЕЕСТР ВВЕЗЁННЫХ ТОВАРОВ" in words and "09.03.2026" in words and "Д-2" in words,
          "the PDF holds the register: " + words[:300])

    rc, _, err = cli("project", "register-328", project, "--out", os.path.join(tmp, "r.txt"))
    check(rc == 1, "only .pdf or .html")

    # The demo project: the goods lines come from appendix 01's table export, with their sums.
    demo = os.path.join(tmp, "demo.tax6")
    with open(os.path.join(DIST, "Save", "Демо заявление 328 2026.tax6"), "rb") as src, open(demo, "wb") as dst:
        dst.write(src.read())
    rc, out, _ = cli("project", "register-328", demo, "--out", html)
    text = open(html, encoding="utf-8").read()
    _, totals = cli("project", "table-export", demo, "328.01")[1].split("\n")[:2]
    sums = [v for v in totals.split("\t") if v.strip()]
    check(rc == 0 and len(sums) == 4, "demo export totals: %r" % totals)
    check("0036" in text and "Станок токарный (демо)" in text and "CMR-5035" in text, "the 36 goods lines")
    check(all(s in text for s in sums), "the four sums %r" % sums)
    rc, out, _ = cli("project", "register-328", demo, "--out", pdf)
    words = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True).stdout.decode("utf-8")
    check(rc == 0 and "0001" in words and "CMR-5000" in words and "Итого" in words, "the demo PDF's goods")

finish()

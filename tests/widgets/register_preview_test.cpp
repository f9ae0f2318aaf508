// The register of form 328 in its preview: the demo template filled from a table text written
// here, shown page by page, saved as a PDF.
#include "widget_test.h"

#include "print/widgets/register_preview.h"
#include "project/register_328.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace formia;

class RegisterPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void demoTemplateShownPageByPageAndSavedAsPdf();
};

void RegisterPreviewTest::demoTemplateShownPageByPageAndSavedAsPdf()
{
    QFile tpl(QStringLiteral(FORMIA_DIST "/Data/Forms/2026/328_2026/328.htm"));
    if (!tpl.open(QIODevice::ReadOnly))
        QSKIP("needs the program folder with the demo forms");
    const QChar nbsp(0x00A0);
    QString text = QStringLiteral("Б: Наименование\r\n") + nbsp + QStringLiteral("1\r\n");
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("Товар № %1 <демо>\t84%2\tшт\t%3,500\tСФ-%1\t0%4.03.2026\tООО «Поставщик & К»\t"
                               "7701234567\tРоссия\tCMR-%1\t0%4.03.2026\t0%4.03.2026\t%5,00\t%5,00\t\t16\t\t%6\r\n")
                    .arg(i)
                    .arg(10000000 + i)
                    .arg(i % 7 + 1)
                    .arg(i % 9 + 1)
                    .arg(100000 * i)
                    .arg(16000 * i);
    Register328 r;
    fillRegisterGoods(text, false, &r);
    r.sheets = {{{QStringLiteral("f001_A"), QStringLiteral("ДП-2026/01")},
                 {QStringLiteral("f002_A"), QStringLiteral("ООО «Демо-Поставка»")}}};
    const QString html = fillRegisterTemplate(QString::fromUtf8(tpl.readAll()), r, [](const QString &name) {
        if (name == u"00.001.1")
            return QStringLiteral("17");
        if (name == u"00.04.")
            return QStringLiteral("ТОО «Демо-Пример»");
        if (name.startsWith(QStringLiteral("DayOf")))
            return QStringLiteral("10");
        if (name.startsWith(QStringLiteral("MonthOf")))
            return QStringLiteral("07");
        if (name.startsWith(QStringLiteral("YearOf")))
            return QStringLiteral("2026");
        return QString();
    });
    RegisterPreview preview(html);
    preview.show();
    QVERIFY(preview.pageCount() >= 2); // sixty lines do not fit one page
    QVERIFY(!preview.pageView()->pixmap().isNull());
    formia::test::screenshot(&preview, "register_328_preview");
    auto *next = preview.findChild<QAction *>(QStringLiteral("NextPageCmd"));
    auto *prev = preview.findChild<QAction *>(QStringLiteral("PrevPageCmd"));
    QVERIFY(!prev->isEnabled() && next->isEnabled());
    next->trigger();
    QCOMPARE(preview.page(), 2);
    preview.setPage(99);
    QCOMPARE(preview.page(), preview.pageCount());
    QVERIFY(!next->isEnabled());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QVERIFY(preview.savePdfCmd(pdf));
    QFile out(pdf);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.read(5) == "%PDF-");
}

FORMIA_WIDGET_TEST(RegisterPreviewTest);

#include "register_preview_test.moc"

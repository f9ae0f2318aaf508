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

// Widget test of the register preview, run through the FORMIA_WIDGET_TEST macro.
class RegisterPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void demoTemplateShownPageByPageAndSavedAsPdf();
};

void RegisterPreviewTest::demoTemplateShownPageByPageAndSavedAsPdf()
{
    // Reads the demo template from the program folder; when that folder is absent the test is
    // skipped rather than failed.
    QFile tpl(QStringLiteral(FORMIA_DIST "/Data/Forms/2026/328_2026/328.htm"));
    if (!tpl.open(QIODevice::ReadOnly))
        QSKIP("needs the program folder with the demo forms");
    const QChar nbsp(0x00A0);
    // A heading line, then a line that begins with a no-break space, ahead of the goods lines.
    QString text = QStringLiteral("Б: Наименование\r\n") + nbsp + QStringLiteral("1\r\n");
    // Sixty tab-separated goods lines. For i = 8, for example, the code is 8410000008, the
    // quantity "2,500" (8 % 7 + 1 = 2), the dates "09.03.2026" (8 % 9 + 1 = 9), the amounts
    // "800000,00" and the last column 128000. Since i % 9 + 1 stays within 1..9, the "0%4" dates
    // always have two digits. The names carry <, & and « » into the filled text.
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
    // One contract sheet with its two field values.
    r.sheets = {{{QStringLiteral("f001_A"), QStringLiteral("ДП-2026/01")},
                 {QStringLiteral("f002_A"), QStringLiteral("ООО «Демо-Поставка»")}}};
    // The callback answers the template's named fields; any name not listed here gets an empty
    // string.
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
    // The page commands are looked up by object name, so renaming those actions breaks the test.
    auto *next = preview.findChild<QAction *>(QStringLiteral("NextPageCmd"));
    auto *prev = preview.findChild<QAction *>(QStringLiteral("PrevPageCmd"));
    // On the first page only the forward command is enabled.
    QVERIFY(!prev->isEnabled() && next->isEnabled());
    next->trigger();
    QCOMPARE(preview.page(), 2);
    // A page past the end is clamped to the last page, where the forward command goes grey.
    preview.setPage(99);
    QCOMPARE(preview.page(), preview.pageCount());
    QVERIFY(!next->isEnabled());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QVERIFY(preview.savePdfCmd(pdf));
    QFile out(pdf);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // A written PDF starts with the "%PDF-" signature.
    QVERIFY(out.read(5) == "%PDF-");
}

FORMIA_WIDGET_TEST(RegisterPreviewTest);

#include "demo_folder.h"
#include "engine/engine_context.h"

#include <QApplication>
#include <QTimer>

// The register of a project of form 328: without the application date or the template it says
// so and shows nothing; with both it opens its preview with the contract sheets.
class RegisterOfProjectTest : public formia::test::DemoFolder {
    Q_OBJECT
private slots:
    void missingDateOrTemplateStopsOtherwiseThePreviewOpens();
};

void RegisterOfProjectTest::missingDateOrTemplateStopsOtherwiseThePreviewOpens()
{
    // With only the declaration added and no date entered, showing the register fails and names
    // the empty date.
    QVERIFY(project->addDeclaration(declarationIndex(328)));
    EngineContext &context = project->context();
    QVERIFY(!showRegister328(context, nullptr));
    QVERIFY(msgs.texts().join(QString()).contains(QStringLiteral("Не заполнена дата заявления \"Число Месяц Год\".")));

    // Positions of the date field on page 0 and of the contract field on page 4; a negative result
    // means the field was not found.
    const int date = context.declarationFieldPosition(328, 0, u"0012");
    const int contract = context.declarationFieldPosition(328, 4, u"001A");
    QVERIFY(date >= 0 && contract >= 0);
    (*context.values.list(FormKind::Page, 328, 0))[size_t(date)].value = QStringLiteral("10.07.2025");
    (*context.values.list(FormKind::Page, 328, 4))[size_t(contract)].values = {QStringLiteral("ДП-1"),
                                                                               QStringLiteral("ДП-2")};

    const QString tpl = register328TemplatePath(context);
    // With the template moved aside, exactly one "file not found" message is shown, giving the
    // template's path. The file is then renamed back for the next step.
    QVERIFY(QFile::rename(tpl, tpl + QStringLiteral(".away")));
    msgs.shown.clear();
    QVERIFY(!showRegister328(context, nullptr));
    QCOMPARE(msgs.shown.size(), size_t(1));
    QCOMPARE(msgs.shown[0].caption, QStringLiteral("Файл не найден"));
    QCOMPARE(msgs.shown[0].text, tpl);
    QVERIFY(QFile::rename(tpl + QStringLiteral(".away"), tpl));

    int pages = 0;
    // The preview is modal, so this zero timer fires inside its event loop, reads the page count
    // and closes the window, which lets showRegister328 return.
    QTimer::singleShot(0, [&pages] {
        if (auto *preview = qobject_cast<RegisterPreview *>(QApplication::activeModalWidget())) {
            pages = preview->pageCount();
            preview->close();
        }
    });
    QVERIFY(showRegister328(context, nullptr));
    // Two contract numbers fit on one page.
    QCOMPARE(pages, 1);
}

FORMIA_WIDGET_TEST(RegisterOfProjectTest);

#include "register_preview_test.moc"

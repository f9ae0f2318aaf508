// The print job onto paper: tall blanks cut into sheets, copies, data alone on pre-printed paper,
// and the filing date.
#include "print/print_job.h"
#include "print_fixture.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace formia;
using namespace formia::test;

namespace {

class PrintToPaper : public PrintFixture {
protected:
    QString tool(const char *name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }
    QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Prints into a PDF "printer" and returns the number of paper pages.
    int print(const PageRequest &form, const PrintRange &range, const PrintJobSettings &job, const QString &pdf,
              double unprintable = 0)
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        writer.setPageMargins(QMarginsF(unprintable, unprintable, unprintable, unprintable), QPageLayout::Millimeter);
        return printToDevice(context, form, range, job, writer);
    }
};

TEST_F(PrintToPaper, TallBlankGoesOnSeveralLabelledSheetsPerCopy)
{
    if (tool("pdftotext").isEmpty() || tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    writeBlank(QStringLiteral("01-1.gif"), QSize(794, 2300)); // two A4 heights at 96 dpi
    writeBlank(QStringLiteral("01-2.gif"), QSize(794, 1123));
    add("N", 6, 20, 30, QStringLiteral("987654"));
    PrintRange range;
    range.copies = 2;
    range.lastPage = 2;
    const QString pdf = dir.path() + QStringLiteral("/job.pdf");
    EXPECT_EQ(print(req, range, {}, pdf), 6);
    EXPECT_TRUE(run(tool("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\b"))));
    // The label is on the second sheet of the tall page only.
    const QString sheet2 = run(tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                   QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(sheet2.contains(QStringLiteral("Стр. 2"))) << qPrintable(sheet2);
    const QString sheet1 = run(tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_FALSE(sheet1.contains(QStringLiteral("Стр.")));
}

TEST_F(PrintToPaper, DataAloneOnPrePrintedPaperFollowTheGeneralOffset)
{
    if (tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    add("N", 6, 20, 30, QStringLiteral("987654"));
    PageRequest form = req;
    form.blankMode = false;
    // The leftmost glyph of the page, in points.
    auto leftmost = [&](const PrintJobSettings &job, const QString &name, double unprintable = 0) {
        const QString pdf = dir.path() + name;
        EXPECT_EQ(print(form, PrintRange{}, job, pdf, unprintable), 1);
        const QString html = run(tool("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        double x = 1e9;
        QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>[0-9]"));
        for (auto it = word.globalMatch(html); it.hasNext();)
            x = std::min(x, it.next().captured(1).toDouble());
        return x;
    };
    PrintJobSettings job;
    const double plain = leftmost(job, QStringLiteral("/plain.pdf"));
    ASSERT_LT(plain, 1e9) << "no digits printed";
    // The cells start 20 mm from the colour area, and the colour area is not printed.
    EXPECT_NEAR(plain, 20 / 25.4 * 72, 6);
    // A printer that cannot print the outer 5 mm draws from its printable area: the data move
    // with it unless the unprintable margins are taken into account.
    EXPECT_NEAR(leftmost(job, QStringLiteral("/margin.pdf"), 5) - plain, 5 / 25.4 * 72, 1);
    job.useNonPrintable = true;
    EXPECT_NEAR(leftmost(job, QStringLiteral("/paper.pdf"), 5), plain, 1);
    job.settings.portraitDX = 10;
    EXPECT_NEAR(leftmost(job, QStringLiteral("/moved.pdf"), 5) - plain, 10 / 25.4 * 72, 1);
}

TEST_F(PrintToPaper, FilingDateGoesIntoTheFirstDateFieldOfEachAppendix)
{
    add("D", 10, 20, 30).tag = FieldTag::FilingDate;
    add("D", 10, 20, 40).tag = FieldTag::FilingDate;
    setFilingDate(context, 100, QStringLiteral("20.07.2026"));
    EXPECT_EQ(valueOf(context, cat->fieldDefs(FormKind::Page, 100, 1)[0]).value, QStringLiteral("20.07.2026"));
    EXPECT_TRUE(valueOf(context, cat->fieldDefs(FormKind::Page, 100, 1)[1]).value.isEmpty());
}

} // namespace

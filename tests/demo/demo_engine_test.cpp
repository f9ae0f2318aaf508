// The demo forms at work in the engine: typed figures flow through the formulas of both years
// (rates, cross-form lines, filters, month-keyed totals, "=" and "double" cells) without a
// calculation message.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "engine/table_source.h"
#include "engine/table_transfer.h"
#include "engine/value_lists.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>

using namespace formia;

namespace {

// Parameterised by tax year: each test opens forms of that year's catalogue, types figures through
// the same entry path a user takes, and reads the results straight from the shared context's value
// store. Forms and their registrations live until TearDown.
class DemoEngine : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Every engine message lands in rec, so a test can require rec.shown to be empty. TearDown
        // unhooks it because rec dies with the fixture.
        setMessages(&rec);
        // The key material is set before the catalogue loads its group and declaration files, the
        // same order DemoCopy::SetUp keeps.
        setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
        cat.setRoot(QStringLiteral(FORMIA_DIST));
        cat.setTaxYear(year());
        ASSERT_TRUE(cat.loadGroups());
        ASSERT_TRUE(cat.loadDeclarations());
        // Every declaration of the year is opened in the context before any test builds a form, so
        // open() can build forms of any of them.
        for (const Declaration &d : cat.declarations())
            context.openDeclaration(d.number, d.version);
    }

    void TearDown() override
    {
        // Registrations hold raw pointers into the forms, so they are dropped before the FormState
        // objects they point at.
        registrations.clear();
        forms.clear();
        setMessages(nullptr);
    }

    // 2025 or 2026, from INSTANTIATE_TEST_SUITE_P at the end of the file.
    int year() const { return GetParam(); }

    // Builds the form, registers it in context.forms and fills its inputs from the stored values.
    // The returned reference stays valid until TearDown because the FormState lives behind a
    // unique_ptr that a vector reallocation does not move.
    FormState &open(int n, int pril, const QString &key = {})
    {
        auto form = buildForm(context, FormId::of(n, pril, key), year(), false);
        EXPECT_TRUE(form) << n << "." << pril << " " << qPrintable(key);
        FormState &ref = *form;
        // The registration stays alive in `registrations`, keeping the form listed in
        // context.forms for the rest of the test.
        registrations.emplace_back(context.forms, form.get());
        forms.push_back(std::move(form));
        fillValues(ref, true);
        return ref;
    }

    // The input of the field (Стр./П, БС) at a table line (-1: any).
    static int input(const FormState &form, const char *str, const char *bs, int line = -1)
    {
        // Linear search for the first input whose field has this line number and column letter.
        // With line < 0 the first table line found wins.
        for (int i = 0; i < int(form.inputs.size()); ++i) {
            const InputControl &in = form.inputs[size_t(i)];
            const FieldDef *f = form.field(in.fieldPos);
            if (f && f->lineNo == QLatin1String(str) && f->letter == QString::fromUtf8(bs) &&
                (line < 0 || in.line == line))
                return i;
        }
        // A missing input fails the test but returns -1, so callers such as type() can go on and
        // report further checks.
        ADD_FAILURE() << "no input " << str << bs << " line " << line;
        return -1;
    }

    // Commits text through commitInput, so the form's formulas run as after a keystroke. When
    // input() found nothing, it has already recorded the failure.
    static void type(FormState &form, const char *str, const char *bs, const char *text, int line = -1)
    {
        const int i = input(form, str, bs, line);
        if (i >= 0) {
            EXPECT_TRUE(commitInput(form, i, QString::fromUtf8(text))) << str << bs << " " << text;
        }
    }

    // Looks the field up by position in the catalogue's field list, not in an open form. This lets
    // a test read a cell of a form it never opened. An empty key matches any lineKey, and the
    // first hit is returned.
    QString value(int kind, int n, int pril, const char *str, const char *bs, const QString &key = {}) const
    {
        const auto &list = cat.fieldDefs(formKind(kind), n, pril);
        for (int pos = 0; pos < int(list.size()); ++pos) {
            const FieldDef &f = list[size_t(pos)];
            if (f.lineNo == QLatin1String(str) && f.letter == QString::fromUtf8(bs) &&
                (key.isEmpty() || f.lineKey == key))
                return context.values.get(formKind(kind), n, pril, pos).value;
        }
        ADD_FAILURE() << "no field " << n << "." << pril << "." << str << bs;
        return {};
    }

    // Records every message the engine shows during a test.
    RecordingMessages rec;
    Catalogue cat;
    // Built on cat, which is declared above it and so is constructed first.
    EngineContext context{cat};
    std::vector<std::unique_ptr<FormState>> forms;
    std::vector<FormRegistration> registrations;
};

TEST_P(DemoEngine, SimplifiedDeclarationFollowsTheRatesOfItsYear)
{
    FormState &f = open(910, 0);
    type(f, "001", "", "1000000");
    type(f, "009", "I", "200000");
    type(f, "002", "", "2");
    // Rates and lines switch from 2026 on.
    const bool y26 = year() >= 2026;
    EXPECT_EQ(value(0, 910, 0, "004", ""), y26 ? QStringLiteral("40000") : QStringLiteral("30000"));
    EXPECT_EQ(value(0, 910, 0, "005", ""), y26 ? QStringLiteral("40000") : QStringLiteral("15000"));
    // "=" cells computed from the month's income, and the half-year totals.
    EXPECT_EQ(value(0, 910, 0, "010", "I"), QStringLiteral("20000"));
    EXPECT_EQ(value(0, 910, 0, "011", "I"), QStringLiteral("9000"));
    EXPECT_EQ(value(0, 910, 0, "009", ""), QStringLiteral("200000"));
    // The double cell: average wage = 200000 / 2 / 6.
    EXPECT_EQ(value(0, 910, 0, "003", ""), QStringLiteral("16667"));
    if (!y26) {
        EXPECT_EQ(value(0, 910, 0, "006", ""), QStringLiteral("9000"));
        EXPECT_EQ(value(0, 910, 0, "007", ""), QStringLiteral("6000"));
    }
    // A formula that fails shows a message, so an empty record means every formula ran.
    EXPECT_TRUE(rec.shown.empty()) << qPrintable(rec.texts().join(QStringLiteral(" | ")));
}

TEST_P(DemoEngine, VatTakesTheRegisterByRateAndPurchasesByMonth)
{
    const char *rate = year() >= 2026 ? "16" : "12";
    FormState &reg = open(300, 1);
    type(reg, "g", "C", rate, 1);
    type(reg, "g", "D", "1000000", 1);
    type(reg, "g", "C", "0", 2);
    type(reg, "g", "D", "500000", 2);
    EXPECT_EQ(value(0, 300, 0, "001", ""), QStringLiteral("1000000"));
    EXPECT_EQ(value(0, 300, 0, "002", ""), QStringLiteral("500000"));
    EXPECT_EQ(value(0, 300, 0, "004", ""), year() >= 2026 ? QStringLiteral("160000") : QStringLiteral("120000"));

    // Additional form of appendix 0 with line list 006, keyed by month.
    FormState &dop = open(300, 0, QStringLiteral("006"));
    const int mark = input(dop, "01", "B");
    ASSERT_GE(mark, 0);
    // clickCheck is handed the state after the click, so the box is set first.
    dop.inputs[size_t(mark)].checked = true; // the box as the click leaves it
    clickCheck(dop, mark);
    type(dop, "g", "D", "10000", 1);
    type(dop, "g", "F", "12", 1);
    EXPECT_EQ(value(0, 300, 0, "006", "B"), QStringLiteral("1200"));
    EXPECT_EQ(value(0, 300, 0, "006", ""), QStringLiteral("1200"));
    EXPECT_TRUE(rec.shown.empty()) << qPrintable(rec.texts().join(QStringLiteral(" | ")));
}

TEST_P(DemoEngine, IncomeTaxCollectsEmployeesAndBranches)
{
    FormState &dop = open(200, 1, QStringLiteral("001"));
    const int mark = input(dop, "01", "A");
    ASSERT_GE(mark, 0);
    dop.inputs[size_t(mark)].checked = true; // the box as the click leaves it
    clickCheck(dop, mark);
    type(dop, "g", "D", "300000", 1);
    type(dop, "g", "E", "100000", 1);
    type(dop, "g", "D", "50000", 2);
    type(dop, "g", "E", "80000", 2);
    // F = D - E counts positive differences, G negative ones, H is 10 % of F.
    EXPECT_EQ(value(0, 200, 1, "001", ""), QStringLiteral("350000"));
    EXPECT_EQ(value(0, 200, 1, "003", ""), QStringLiteral("200000"));
    EXPECT_EQ(value(0, 200, 1, "005", ""), QStringLiteral("-30000"));
    EXPECT_EQ(value(0, 200, 0, "003", ""), QStringLiteral("20000"));

    FormState &branches = open(200, 2);
    type(branches, "003", "", "1000000");
    EXPECT_EQ(value(0, 200, 0, "004", ""), year() >= 2026 ? QStringLiteral("60000") : QStringLiteral("110000"));
    EXPECT_TRUE(rec.shown.empty()) << qPrintable(rec.texts().join(QStringLiteral(" | ")));
}

TEST_P(DemoEngine, EveryFormBuildsAndRecalculatesQuietly)
{
    int built = 0;
    // Walks a copy of the declaration list.
    for (const Declaration &d : std::vector<Declaration>(cat.declarations())) {
        for (const Appendix &p : cat.appendices(d.number)) {
            FormState &f = open(d.number, p.appendix);
            EXPECT_FALSE(f.inputs.empty()) << d.number << "." << p.appendix;
            recalcForm(f);
            ++built;
        }
        for (const AdditionalForm &dp : cat.additionalForms(d.number)) {
            FormState &f = open(d.number, dp.appendix, dp.lineList);
            EXPECT_FALSE(f.inputs.empty()) << d.number << "." << dp.appendix << "." << qPrintable(dp.lineList);
            // Additional forms are month-keyed, so each must have found its month field.
            EXPECT_GE(f.monthField, 0) << "month-keyed form without its month field";
            recalcForm(f);
            ++built;
        }
    }
    // Appendices and additional forms of all declarations of the year together.
    EXPECT_EQ(built, 14);
    EXPECT_TRUE(rec.shown.empty()) << qPrintable(rec.texts().join(QStringLiteral(" | ")));
}

// A value of each kind that its cell holds unchanged: line and column make every one different.
QString sampleValue(const FieldDef &f, int line, int column)
{
    // Each value fits its field, so import and export return it unchanged.
    switch (f.fieldKind) {
    case FieldKind::Number: {
        const int digits = std::clamp<int>(f.length - f.decimals, 1, 4);
        int limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        return QString::number((line * 37 + column * 11) % (limit - 1) + 1);
    }
    case FieldKind::Date:
        return QStringLiteral("%1.%2.2025").arg(line % 28 + 1, 2, 10, QLatin1Char('0')).arg(column % 12 + 1, 2, 10,
                                                                                               QLatin1Char('0'));
    // Odd lines are checked and even lines stay empty.
    case FieldKind::Check: return line % 2 ? QStringLiteral("1") : QString();
    // Cut to the field length, and to at least one character when the length is 0.
    default: return QStringLiteral("Т%1-%2").arg(line).arg(column).left(std::max<int>(f.length, 1));
    }
}

// What the file export writes, the import reads back as the same table: with and without the
// heading row, the totals row and the no-break spaces before numbers are no data.
TEST_P(DemoEngine, EveryTableReadsBackWhatItsFileExportWrote)
{
    // Counts the forms that have an import column.
    int tables = 0;
    auto roundTrip = [&](int n, int pril, const QString &key) {
        FormState &form = open(n, pril, key);
        const int target = findTransferColumn(form, TransferUse::Import);
        // Forms without an importable table column are skipped and not counted.
        if (target < 0)
            return;
        ++tables;
        const std::string where = std::to_string(n) + "." + std::to_string(pril) + "." + key.toStdString();
        // Lines over more than one sheet, every column the import fills from the target on.
        const int lines = std::max(form.linesPerSheet, 1) + 3;
        QString text;
        for (int line = 1; line <= lines; ++line) {
            QStringList cells;
            int column = 0;
            for (int pos = target; pos < int(form.fields().size()); ++pos) {
                const FieldDef &f = form.fields()[size_t(pos)];
                // Only columns this form owns, and only those that take data. Label and numbering
                // columns are not written into the source text.
                if (form.ownsField(f) && isTableColumn(f) && f.fieldKind != FieldKind::Label &&
                    !isNumberingLabel(f.label))
                    cells << sampleValue(f, line, column++);
            }
            text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        }
        // The first import fills the form from the tab-separated text with default options.
        importTable(form, target, SourceTable::parse(text), {});
        TableExportOptions file;
        file.file = true;
        // The export column is looked up on its own, for the export use, and can differ from the
        // import target.
        const int exportTarget = findTransferColumn(form, TransferUse::Export, -1, true);
        for (const bool header : {true, false}) {
            file.header = header;
            const QString written = tableExportText(form, exportTarget, file);
            // The written file must have more line breaks than the data lines. The extra rows,
            // such as the totals row and the heading row, are what the reread must skip.
            ASSERT_GT(written.count(QStringLiteral("\r\n")), lines) << where;
            clearForm(form);
            TableImportOptions read;
            // With the heading written, reading starts at row 1, past the heading.
            read.firstRow = header ? 1 : 0;
            // Goes through the file bytes and back, so encoding loss would also show up as a
            // difference.
            importTable(form, target, SourceTable::parse(decodeSourceText(exportFileBytes(written))), read);
            EXPECT_EQ(tableExportText(form, exportTarget, file), written) << where << (header ? " with" : " without")
                                                                         << " the heading";
        }
    };
    for (const Declaration &d : std::vector<Declaration>(cat.declarations())) {
        for (const Appendix &p : cat.appendices(d.number))
            roundTrip(d.number, p.appendix, {});
        for (const AdditionalForm &dp : cat.additionalForms(d.number))
            roundTrip(d.number, dp.appendix, dp.lineList);
    }
    // At least four of the year's forms must have taken part.
    EXPECT_GE(tables, 4);
}

// Every test of the suite runs once per year.
INSTANTIATE_TEST_SUITE_P(Years, DemoEngine, ::testing::Values(2025, 2026));

} // namespace

// Table import and export: the source table, the import's value rules and placement, the export
// layout and ranges, several values at once and the XML import.
#include "common/progress.h"
#include "engine/form_operations.h"
#include "engine/table_paste.h"
#include "engine/table_source.h"
#include "engine/table_transfer.h"
#include "engine/value_lists.h"
#include "engine/xml_table_import.h"
#include "engine_fixture.h"
#include "support/qt_print.h"

#include <QTemporaryDir>

using namespace formia;
using namespace formia::test;

namespace {

// Prefixes a no-break space (U+00A0), which the export places before some values, as the expected
// texts below show.
QString nbsp(const QString &s)
{
    return QString(QChar(0x00A0)) + s;
}

// The "№" column of the tables below: four characters wide, right-aligned, with or without a total
// line.
FieldDef numbering(bool total)
{
    FieldDef f = columnField("A", total);
    f.label = QStringLiteral("№");
    f.length = 4;
    f.alignment = QStringLiteral("R");
    return f;
}

} // namespace

TEST(SourceTable, SplitsAtTabsOnly)
{
    // CR LF, a lone LF and a lone CR each end a line, so this text has five lines, and the empty
    // third line has no columns.
    const SourceTable t = SourceTable::parse(QStringLiteral("a\t\tb\r\nc;d|e\t\n\n\tx\rlast"));
    ASSERT_EQ(t.lineCount(), 5);
    EXPECT_EQ(t.columnsIn(0), 3); // the empty middle value is a column
    EXPECT_EQ(t.cell(0, 1), QString());
    EXPECT_EQ(t.cell(0, 2), QStringLiteral("b"));
    EXPECT_EQ(t.columnsIn(1), 1); // a trailing TAB makes no column; ";" and "|" are text
    EXPECT_EQ(t.cell(1, 0), QStringLiteral("c;d|e"));
    EXPECT_EQ(t.columnsIn(2), 0);
    EXPECT_EQ(t.cell(3, 1), QStringLiteral("x"));
    EXPECT_EQ(t.cell(4, 0), QStringLiteral("last"));
    // The column count is that of the widest line, and a cell outside the table reads as empty.
    EXPECT_EQ(t.columnCount(), 3);
    EXPECT_EQ(t.cell(9, 9), QString());

    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QString::number(i);
    const SourceTable wide = SourceTable::parse(many.join(u'\t'));
    // A line of 120 values is cut at kMaxSourceColumns, and cells before the cut keep their text.
    EXPECT_EQ(wide.columnsIn(0), kMaxSourceColumns);
    EXPECT_EQ(wide.cell(0, 98), QStringLiteral("98"));
}

TEST(SourceTable, DecodesByMarkOrContent)
{
    const QString text = QStringLiteral("Әлия\tЖан");
    // Text is decoded from a UTF-8 mark, a UTF-16 little-endian mark, or valid unmarked UTF-8.
    // Anything else is read as CP1251.
    EXPECT_EQ(decodeSourceText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    QByteArray le("\xFF\xFE");
    le += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(decodeSourceText(le), text);
    EXPECT_EQ(decodeSourceText(text.toUtf8()), text); // valid UTF-8 without a mark
    EXPECT_EQ(decodeSourceText(QByteArray("\xC8\xE2\xE0\xED\xEE\xE2")), QStringLiteral("Иванов")); // CP1251
}

TEST(SourceTable, SurnameWithInitials)
{
    // Repeated spaces collapse, and a given name or patronymic becomes its initial with a point.
    EXPECT_EQ(surnameWithInitials(QStringLiteral("Иванов  Иван Петрович")), QStringLiteral("Иванов И. П."));
    // The word marked with '*' gives no initial.
    EXPECT_EQ(surnameWithInitials(QStringLiteral("Иванов *Иван Петрович")), QStringLiteral("Иванов П."));
    EXPECT_EQ(surnameWithInitials(QStringLiteral("Иванов")), QStringLiteral("Иванов"));
}

class TableTransfer : public EngineFixture {
protected:
    // Appendix 1: a table of `lines` lines per sheet: "№", a name, a number and more.
    FormState &table(int lines, bool numberTotal = true)
    {
        // The five columns are added in this order, so the tests address them by index. Index 0 is
        // "№", 1 the name (B, text of 10), 2 the sum (C, total, right-aligned), 3 the code (D, no
        // total, left-aligned) and 4 the rate (E, total, 2 decimals, left-aligned).
        addPril(1, lines);
        auto &list = fields(1);
        list.push_back(numbering(numberTotal)); // 0
        FieldDef name = makeColumn("B", "T", false, 10);
        name.label = QStringLiteral("Ф.И.О.");
        list.push_back(name); // 1
        FieldDef sum = columnField("C", true);
        sum.alignment = QStringLiteral("R");
        sum.label = QStringLiteral("Сумма\r\nдохода");
        list.push_back(sum); // 2
        FieldDef code = columnField("D", false);
        code.alignment = QStringLiteral("L");
        list.push_back(code); // 3
        FieldDef rate = columnField("E", true);
        rate.decimals = 2;
        rate.alignment = QStringLiteral("L");
        list.push_back(rate); // 4
        return open(1);
    }

    TableImportResult import(FormState &form, int target, const QString &text, TableImportOptions options = {})
    {
        // Recalculation is off for every import here, so the values and totals checked afterwards
        // are the ones the import itself stored.
        options.recalculate = false;
        return importTable(form, target, SourceTable::parse(text), options);
    }
};

TEST_F(TableTransfer, ValueRulesByKind)
{
    addPril(1, 10);
    auto &list = fields(1);
    struct Case {
        const char *kind;
        int length, decimals;
        const char *align;
        int tag;
        const char *source, *stored;
    };
    const Case cases[] = {
        {"N", 15, 0, "R", 0, "12.5", "12,5"}, // right-aligned: the first "." becomes ","
        {"N", 1, 0, "C", 0, "12", ""},        // one character: a single digit only
        {"N", 1, 0, "C", 0,
         "\xC2\xA0"
         "1",
         "1"}, // ... after the export's no-break space
        {"N", 15, 0, "L", 0,
         "\xC2\xA0"
         "007",
         "007"},
        {"N", 15, 0, "L", 0, "-40", "-40"},    // the sign stays
        {"N", 15, 0, "L", 0, "12a", ""},       // not a whole number
        {"N", 15, 2, "L", 0, "12.5", "12,50"}, // decimals accepted and cut as typed
        {"N", 15, 2, "L", 0,
         "\xC2\xA0"
         "-3,125",
         "-3,13"},
        {"T", 6, 0, "L", 0, "a<b>c/d", "abc\\"}, // cut to 6, then the record-line characters
        {"T", 9, 0, "L", 0, "a|b@c", "abc"},
        {"D", 8, 0, "L", 0, "5/3/2025", "05.03.2025"},
        {"D", 8, 0, "L", 0, " . . ", ""},
        {"C", 1, 0, "L", 0, "x", "-1"},
        {"C", 1, 0, "L", 0, "0", ""},
    };
    QStringList source;
    for (const Case &c : cases) {
        FieldDef f = makeColumn("B", c.kind, false, c.length);
        f.decimals = static_cast<std::uint8_t>(c.decimals);
        f.alignment = QString::fromUtf8(c.align);
        f.tag = fieldTag(c.tag);
        list.push_back(f);
        source << QString::fromUtf8(c.source);
    }
    FormState &form = open(1);
    const TableImportResult r = import(form, 0, source.join(u'\t'));
    EXPECT_EQ(r.columns, static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(values(1)[i].values.value(1), QString::fromUtf8(cases[i].stored)) << i << " " << cases[i].source;
}

TEST_F(TableTransfer, PlacementRowsAndCounters)
{
    FormState &form = table(50);
    // Without the header line, 1500 lines, one column chosen: every line is imported.
    QStringList lines;
    lines << QStringLiteral("Heading\t9");
    for (int i = 1; i <= 1500; ++i)
        lines << QStringLiteral("n%1\t%1").arg(i);
    TableImportOptions o;
    o.firstRow = 1; // the header line
    o.columns = {1};
    const int sum = 2;
    // The first source line is skipped, and source column 1 (the numbers) goes into the sum
    // column, one line per row.
    TableImportResult r = import(form, sum, lines.join(QStringLiteral("\r\n")), o);
    EXPECT_EQ(r.columns, 1);
    EXPECT_EQ(r.rows, 1500);
    EXPECT_EQ(values(1)[sum].values.size(), 1501);
    EXPECT_EQ(values(1)[sum].values.value(1), QStringLiteral("1"));
    EXPECT_EQ(values(1)[sum].values.value(1500), QStringLiteral("1500"));
    // Slot 0 holds the column total: 1 + 2 + ... + 1500 = 1500 × 1501 / 2 = 1125750.
    EXPECT_EQ(values(1)[sum].values.value(0), QStringLiteral("1125750"));
    EXPECT_EQ(counters(0).filledOwn, 1500);
    // 1500 lines at 50 lines per sheet need 30 sheets.
    EXPECT_EQ(form.sheetCount, 30);

    // From line 7 of sheet 2 at 50 lines per sheet: the first value is line 57.
    form.sheetNo = 2;
    fillValues(form, true);
    const int focused = form.inputIndex(QStringLiteral("e_g_C_7"));
    ASSERT_GE(focused, 0);
    o = {};
    o.startOffset = startOffsetAt(form, focused);
    // The offset counts lines from the table's start: (2 - 1) × 50 + 7 - 1 = 56.
    EXPECT_EQ(o.startOffset, 56);
    o.columns = {1};
    o.firstRow = 1;
    o.lastRow = 2;
    import(form, sum, QStringLiteral("x\t\nx\t-5\nx\t-6\n"), o);
    // Offset 56 is slot 57. The old 56 in slot 56 stays, and "-5" and "-6" land in slots 57 and
    // 58.
    EXPECT_EQ(values(1)[sum].values.value(56), QStringLiteral("56"));
    EXPECT_EQ(values(1)[sum].values.value(57), QStringLiteral("-5"));
    EXPECT_EQ(values(1)[sum].values.value(58), QStringLiteral("-6"));
    // Two filled cells turned into two other filled ones: the counter stands.
    EXPECT_EQ(counters(0).filledOwn, 1500);
    // Emptied cells count down, and trailing empty entries go.
    o.startOffset = 1498;
    o.firstRow = 0;
    o.lastRow = -1;
    import(form, sum, QStringLiteral("\t\n\t\n"), o);
    // Offsets 1498 and 1499 are slots 1499 and 1500. Emptying them cuts the list back to slot 0
    // plus 1498 entries and lowers the filled counter by two.
    EXPECT_EQ(values(1)[sum].values.size(), 1499);
    EXPECT_EQ(counters(0).filledOwn, 1498);
}

TEST_F(TableTransfer, SeveralColumnsGoToTheNextColumnsAndSkipNumbering)
{
    FormState &form = table(10);
    const int target = findTransferColumn(form, TransferUse::Import);
    EXPECT_EQ(target, 1); // not the "№" column while lines are numbered automatically
    const TableImportResult r = import(form, target, QStringLiteral("Ann\t100\t5\t1.5\textra\nBob\t200\t6\t2\n"));
    EXPECT_EQ(r.columns, 4); // the fifth source column has no column left
    EXPECT_EQ(values(1)[1].values, QStringList({QString(), QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(values(1)[2].values.value(0), QStringLiteral("300"));
    // The rate 2 is stored with its two decimals. The total of 1,5 and 2,00 is written as 3,5.
    EXPECT_EQ(values(1)[4].values.value(2), QStringLiteral("2,00"));
    EXPECT_EQ(values(1)[4].values.value(0), QStringLiteral("3,5"));

    // Hand numbering with "Импорт номеров строк": the "№" column takes K, K + 1, ...
    setHandNumbering(form, true);
    TableImportOptions o;
    o.importNumbers = true;
    o.firstNumber = 7;
    o.columns = {0};
    import(form, 0, QStringLiteral("a\nb\n"), o);
    // With imported numbers, the "№" column counts from the first number, whatever the source
    // lines hold.
    EXPECT_EQ(values(1)[0].values.value(1), QStringLiteral("7"));
    EXPECT_EQ(values(1)[0].values.value(2), QStringLiteral("8"));
}

TEST_F(TableTransfer, RejectedRnnsAreToldLineByLine)
{
    addPril(1, 50);
    FieldDef rnn = columnField("B", false, 1);
    rnn.alignment = QStringLiteral("L");
    rnn.length = 12;
    fields(1).push_back(rnn);
    FormState &form = open(1);
    QStringList lines;
    for (int i = 1; i <= 32; ++i)
        lines << QStringLiteral("12345");
    const TableImportResult r = import(form, 0, lines.join(u'\n'));
    // All 32 five-digit values fail the check of this twelve-character column, and none is stored.
    EXPECT_EQ(r.rejectedRnn, 32);
    EXPECT_TRUE(values(1)[0].values.isEmpty() || values(1)[0].values.join(QString()).isEmpty());
    QStringList listed;
    // The message lists at most 30 line numbers and ends with "...". A line break comes before the
    // 15th number.
    for (int i = 1; i <= 30; ++i)
        listed << (i == 15 ? QStringLiteral("\r15") : QString::number(i));
    EXPECT_EQ(rejectedRnnText(r), QStringLiteral("Некоторые из импортируемых РНН (32)\r\nнебыли приняты т.к. содержали "
                                                 "ошибку.\r\n\r\nСтроки: ") +
                                      listed.join(QStringLiteral(", ")) + QStringLiteral("..."));
}

TEST_F(TableTransfer, LongImportsSayWhereTheyAreEveryThousandRows)
{
    struct Notes : Progress {
        QStringList seen;
        void note(const QString &text) override { seen << text; }
    } notes;
    setProgress(&notes);
    addPril(1, 50);
    fields(1).push_back(columnField("B", false, 1));
    FormState &form = open(1);
    QStringList lines;
    for (int i = 1; i <= 2500; ++i)
        lines << QString::number(i);
    import(form, 0, lines.join(u'\n'));
    TableImportOptions quick;
    quick.quick = true;
    import(form, 0, lines.join(u'\n'), quick);
    setProgress(nullptr);
    // A note comes after each thousand rows, with the count grouped by a space. The quick import
    // adds no notes, since only the first import's two notes appear.
    EXPECT_EQ(notes.seen,
              QStringList({QStringLiteral("Графа B(2): 1 000 / 2 500"), QStringLiteral("Графа B(2): 2 000 / 2 500")}));
}

TEST_F(TableTransfer, ExportLayoutAndRanges)
{
    FormState &form = table(50);
    import(form, 1, QStringLiteral("Ann\t100\t5\nBob\t-40\t\nCid\t12\t7\n"));
    // The three imported lines plus the total line of the "№" column give 4.
    EXPECT_EQ(exportLineCount(form), 4); // 3 lines, the "№" column has a total line

    TableExportOptions o;
    const int target = findTransferColumn(form, TransferUse::Export);
    // The header joins each column letter and label, with the label's line break turned into a
    // space. The totals row holds C's total, 100 - 40 + 12 = 72. D has no total, and E has no
    // values.
    EXPECT_EQ(tableExportText(form, target, o), QStringLiteral("B: Ф.И.О.\tC: Сумма дохода\tD: \tE: \r\n"
                                                               "\t72\t\t\r\n"
                                                               "Ann\t100\t") +
                                                    nbsp(QStringLiteral("5")) +
                                                    QStringLiteral("\r\nBob\t-40\t\r\nCid\t12\t") +
                                                    nbsp(QStringLiteral("7")) + QStringLiteral("\r\n"));

    // Generated numbers, no header, the clipboard's lines 3 to 4.
    o.header = false;
    o.numbers = true;
    o.allColumns = false;
    o.from = 3;
    o.to = 4;
    EXPECT_EQ(tableExportText(form, 2, o), QStringLiteral("72\r\n-40\r\n12\r\n"));
    o.allColumns = true;
    EXPECT_EQ(tableExportText(form, 2, o).section(QStringLiteral("\r\n"), 1, 1),
              nbsp(QStringLiteral("3")) + QStringLiteral("\tBob\t-40\t"));
    // An empty range exports nothing.
    o.from = 5;
    o.to = 3;
    EXPECT_EQ(tableExportText(form, 2, o), QString());

    // Without a window: all columns from the first exportable one, as the dialog's defaults.
    EXPECT_EQ(tableExportText(context, FormId::page(100, 1)), tableExportText(form, target, TableExportOptions{}));
}

TEST_F(TableTransfer, NumberingColumnWithTotalGivesTheRangeToLineCountPlusOne)
{
    FormState &form = table(50, true);
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("x\t%1").arg(i);
    import(form, 1, lines.join(u'\n'));
    // Twelve entries plus the totals row give 13 lines.
    EXPECT_EQ(exportLineCount(form), 13); // range 1 ... 13
    TableExportOptions o;
    o.allColumns = false;
    o.header = false;
    const QStringList rows = tableExportText(form, 2, o).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 13); // the totals row is line 1, line 13 holds entry 12
    // The totals row holds 1 + 2 + ... + 12 = 78.
    EXPECT_EQ(rows.first(), QStringLiteral("78"));
    EXPECT_EQ(rows.last(), QStringLiteral("12"));
}

TEST_F(TableTransfer, OnlyColumnWithoutTotalWritesOneLineMore)
{
    FormState &form = table(50, false);
    fields(1)[2].hasTotal = false;
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("x\t%1").arg(i);
    import(form, 1, lines.join(u'\n'));
    // With no total in either "№" or the sum column, the line count is just the 12 entries.
    EXPECT_EQ(exportLineCount(form), 12);
    TableExportOptions o;
    o.allColumns = false;
    o.header = false;
    const QStringList rows = tableExportText(form, 2, o).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 14); // the totals row, lines 2 ... 13, and the last line end
    EXPECT_EQ(rows[12], QStringLiteral("12"));
}

TEST_F(TableTransfer, FileExportReadsBackTheSameValues)
{
    FormState &form = table(5);
    import(form, 1, QString::fromUtf8("Әлия\t100\t007\t12,5\nBob\t-40\t\t-0,25\n\t\t\t\nCid\t3\t9\t1\n"));
    const QStringList before = {values(1)[1].values.join(u'|'), values(1)[2].values.join(u'|'),
                                values(1)[3].values.join(u'|'), values(1)[4].values.join(u'|')};
    TableExportOptions o;
    o.file = true;
    // File export keeps the header and the totals row, which the import below skips with its first
    // row of 2.
    const QString text = tableExportText(form, 1, o);
    // A Kazakh letter has no CP1251 byte: the file is UTF-8 with a mark, and reads back.
    const QByteArray bytes = exportFileBytes(text);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Text that CP1251 can hold is written in CP1251 without a mark.
    EXPECT_EQ(exportFileBytes(QStringLiteral("Иванов\r\n")), QByteArray("\xC8\xE2\xE0\xED\xEE\xE2\r\n"));

    clearForm(form);
    TableImportOptions io;
    io.firstRow = 2; // the header and the totals row
    importTable(form, 1, SourceTable::parse(decodeSourceText(bytes)), io);
    const QStringList after = {values(1)[1].values.join(u'|'), values(1)[2].values.join(u'|'),
                               values(1)[3].values.join(u'|'), values(1)[4].values.join(u'|')};
    // The empty third source line keeps its place after the round trip, so every column reads back
    // identical.
    EXPECT_EQ(after, before);
}

TEST_F(TableTransfer, FileNamesAndWriteFailures)
{
    addPril(1, 5);
    fields(1).push_back(columnField("B", true));
    FormState &form = open(1);
    EXPECT_EQ(defaultExportFileName(form, QStringLiteral("/home/u/import")),
              QStringLiteral("/home/u/import/100.01.txt"));
    EXPECT_EQ(exportFileName(QStringLiteral("  out.TXT ")), QStringLiteral("out.TXT"));
    EXPECT_EQ(exportFileName(QStringLiteral("out")), QStringLiteral("out.txt"));
    // Spaces are trimmed and an existing extension keeps its case, while a name without a stem
    // gives an empty string.
    EXPECT_EQ(exportFileName(QStringLiteral(".txt")), QString());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/out.txt"));
    // Writing into a missing folder fails and shows the failure text once.
    EXPECT_FALSE(writeExportFile(path, QStringLiteral("1\r\n")));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, exportFailureText(path));
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("Убедитесь в наличии прав доступа.")));
}

TEST_F(TableTransfer, PasteSkipsCalculatedItemsAndAsksFirst)
{
    addPril(0);
    auto &main = fields(0);
    main.push_back(numberField("001", ""));
    main.push_back(numberField("002", "", "100.00.001*2"));
    main.push_back(numberField("003", ""));
    main.push_back(numberField("004", ""));
    main.push_back(numberField("005", ""));
    FormState &form = open(0);
    const int first = form.inputIndex(QStringLiteral("e_001_"));
    ASSERT_GE(first, 0);
    EXPECT_TRUE(pasteConfirmationText(QStringLiteral("1\t2\r\n3\r\n"))
                    .contains(QStringLiteral("столбцов: 2\rстрок: 2\rячеек: 3")));
    rec.answers = {Answer::No};
    // Answering No declines the paste and stores nothing.
    EXPECT_EQ(pasteValues(form, first, QStringLiteral("5\r\n6\r\n7")).outcome, PasteOutcome::Declined);
    EXPECT_TRUE(values(0)[0].value.isEmpty());
    rec.answers = {Answer::Yes};
    const PasteResult r = pasteValues(form, first, QStringLiteral("5\t6\r\n7"));
    EXPECT_EQ(r.outcome, PasteOutcome::Pasted);
    EXPECT_EQ(r.used, 3);
    EXPECT_EQ(values(0)[0].value, QStringLiteral("5"));
    // Pasted values flow through the inputs in order. 002 is calculated from 001, so it is skipped
    // and shows 5 × 2 = 10, and 6 and 7 land in 003 and 004.
    EXPECT_EQ(values(0)[1].value, QStringLiteral("10")); // calculated, not pasted into
    EXPECT_EQ(values(0)[2].value, QStringLiteral("6"));
    EXPECT_EQ(values(0)[3].value, QStringLiteral("7"));
    EXPECT_TRUE(values(0)[4].value.isEmpty());
    rec.shown.clear();
    // Whitespace alone counts as an empty clipboard and shows one message.
    EXPECT_EQ(pasteValues(form, first, QStringLiteral(" \r\n")).outcome, PasteOutcome::Empty);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Буфер обмена пуст."));
}

TEST(XmlScan, EntitiesTruncationAndShapes)
{
    EXPECT_EQ(decodeXmlEntities(u"A&amp;B &lt;&gt;&quot;&apos; &#1241;&#x4D9; &bogus; &"),
              QStringLiteral("A&B <>\"' әә &bogus; &"));
    QStringList seen;
    auto take = [&](const XmlValue &v) {
        seen << QStringLiteral("%1/%2 %3=%4").arg(v.group).arg(v.sheet).arg(v.name, v.value);
    };
    const QString xml = QStringLiteral("<form name=\"form_100_01\"><sheetGroup><sheet name=\"s\"><row>"
                                       "<f name=\"a\">1</f><f name='b'/></row><row><f name=\"a\">A&amp;B</f></row>"
                                       "</sheet></sheetGroup><sheetGroup><sheet><row><f name=\"a\">3</f></row>"
                                       "</sheet><sheet><row><f name=\"a\">4</f></row>");
    // Groups and sheets are numbered from 1. A self-closing field gives an empty value, and
    // single-quoted names are accepted.
    EXPECT_TRUE(scanXmlForm(xml, 100, 1, take));
    // The second group's second sheet lacks "</sheet>": it is not complete and not taken.
    EXPECT_EQ(seen, QStringList({QStringLiteral("1/1 a=1"), QStringLiteral("1/1 b="), QStringLiteral("1/1 a=A&B"),
                                 QStringLiteral("2/1 a=3")}));
    // The scan returns false when the form's appendix 2 is not in the text.
    EXPECT_FALSE(scanXmlForm(xml, 100, 2, take));
    // Cut anywhere, the scan ends.
    for (int cut = 0; cut < xml.size(); ++cut)
        scanXmlForm(xml.left(cut), 100, 1, [](const XmlValue &) {});
}

TEST_F(TableTransfer, XmlImportFillsColumnsAndRefusesAFilledForm)
{
    addPril(1, 10);
    FieldDef a = columnField("B", true);
    a.alignment = QStringLiteral("R");
    a.xmlTags = QStringLiteral("field_a");
    fields(1).push_back(a);
    FieldDef b = makeColumn("C", "T", false, 20);
    // The XML name field_b matches the second of the '/'-separated tags.
    b.xmlTags = QStringLiteral("old/field_b");
    fields(1).push_back(b);
    FormState &form = open(1);
    const QByteArray xml = QStringLiteral("<fno><form name=\"form_100_01\"><sheetGroup><sheet name=\"p1\">"
                                          "<row><e name=\"field_a\">5</e><e name=\"field_b\">Ана &amp; Ко</e></row>"
                                          "<row><e name=\"field_b\">Б</e></row>"
                                          "<row><e name=\"field_a\">0</e><e name=\"field_b\">В</e></row>"
                                          "<row><e name=\"field_a\">7</e></row>"
                                          "</sheet></sheetGroup></form></fno>")
                               .toUtf8();
    int stored = 0;
    EXPECT_EQ(importXml(form, 0, xml, &stored), XmlImportOutcome::Imported);
    // The row without field_a adds nothing: the later values of the column move up.
    EXPECT_EQ(values(1)[0].values,
              QStringList({QStringLiteral("12"), QStringLiteral("5"), QString(), QStringLiteral("7")}));
    EXPECT_EQ(values(1)[1].values.value(1), QStringLiteral("Ана & Ко"));
    EXPECT_EQ(values(1)[1].values.value(3), QStringLiteral("В"));
    // The five stored values are 5 and 7 in column B and the three names in column C. The 0 does
    // not count.
    EXPECT_EQ(stored, 5);
    // A second import into the now-filled form is refused with a message.
    EXPECT_EQ(importXml(form, 0, xml), XmlImportOutcome::NotEmpty);
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Для импорта из XML форма должна быть пустой."));
    EXPECT_EQ(rec.shown.back().caption, QStringLiteral("Форма не пуста"));
}

namespace {

// Cancels once the import has taken `after` steps.
struct CancellingProgress : Progress {
    // Number of progress steps after which cancelled() starts returning true.
    int after = 0;
    int steps = 0;
    void step(int) override { ++steps; }
    bool cancelled() override { return steps >= after; }
};

} // namespace

TEST_F(TableTransfer, CancelKeepsWhatWasStored)
{
    FormState &form = table(50);
    CancellingProgress p;
    p.after = 3;
    setProgress(&p);
    TableImportOptions o;
    o.columns = {1};
    // The third step cancels the import. The three values stored so far stay, with their total 1 +
    // 2 + 3 = 6 and a filled count of 3.
    const TableImportResult r = import(form, 2, QStringLiteral("a\t1\na\t2\na\t3\na\t4\na\t5\n"), o);
    setProgress(nullptr);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(values(1)[2].values,
              QStringList({QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(counters(0).filledOwn, 3);
}

TEST_F(TableTransfer, CustomsCodeNamesFillEmptyValuesOfApplications)
{
    cat.declarations().push_back(makeDeclaration(5, 0, "Заявление"));
    cat.setLoadedVersion(5, 0);
    Appendix p = makeAppendix(1);
    p.tableLines = 10;
    cat.appendices(5).push_back(p);
    auto &list = cat.fieldDefs(FormKind::Page, 5, 1);
    FieldDef code = makeColumn("B", "T", false, 10);
    // This column carries a reference binding. Its codes are looked up through codeName to fill
    // column C.
    code.referenceBinding = QStringLiteral("03/1/1/2");
    list.push_back(code);
    list.push_back(makeColumn("C", "T", false, 40));
    context.openDeclaration(5, 0);
    auto form = buildForm(context, FormId::page(5, 1), 0, false);
    ASSERT_TRUE(form);
    TableImportOptions o;
    o.recalculate = false;
    o.codeName = [](const QString &c) { return c == QLatin1String("0101") ? QStringLiteral("Лошади") : QString(); };
    importTable(*form, 0, SourceTable::parse(QStringLiteral("0101\t\n0101\tСвоё\n9999\t\n")), o);
    const auto &v = context.values.list(FormKind::Page, 5, 1)->at(1).values;
    // A known code fills an empty name, a name already given is kept, and an unknown code leaves
    // the entry empty.
    EXPECT_EQ(v, QStringList({QString(), QStringLiteral("Лошади"), QStringLiteral("Своё")}));
    // Quick import looks nothing up.
    o.quick = true;
    o.startOffset = 10;
    importTable(*form, 0, SourceTable::parse(QStringLiteral("0101\t\n")), o);
    // With a start offset of 10, the imported line is entry 11 of column C, which stays empty.
    EXPECT_EQ(valueEntry(context.values.list(FormKind::Page, 5, 1)->at(1), 11), QString());
}

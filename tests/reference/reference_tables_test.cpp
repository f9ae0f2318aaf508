// The reference tables: their dBase files written and read back, the record dialog's rules, the
// name filter, damaged files, the reload that must not lose a table, and "1C" bindings.
#include "common/save_file.h"
#include "reference/dbf_file.h"
#include "reference/reference_tables.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/qt_print.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Looks up the definition of table n. name gives that table's file name, which is used for the
// files written here.
const ReferenceTableDef &table(int n)
{
    return *referenceTableDef(n);
}

QString name(int n)
{
    return table(n).fileName;
}

// write stores the records under the table's own file name in a temporary folder. If the writer
// refuses, the error text is printed. The path is returned either way.
class Tables : public ::testing::Test {
protected:
    QString write(int n, const QList<ReferenceRecord> &records)
    {
        const QString path = dir.filePath(name(n));
        QString error;
        EXPECT_TRUE(ReferenceTable::write(table(n), path, records, &error)) << qPrintable(error);
        return path;
    }
    QTemporaryDir dir;
};

// Records of table 3 in field order: code, name, start date and end date, where an empty end means
// no end. The quotes, dash and "ё" in the third name still fit CP1251, so writing must succeed.
const QList<ReferenceRecord> kCommodities = {
    {QStringLiteral("8517120000"), QStringLiteral("Телефоны для сотовых сетей связи"), QStringLiteral("01.01.2017"),
     QStringLiteral("31.12.2021")},
    {QStringLiteral("8517130000"), QStringLiteral("Смартфоны"), QStringLiteral("01.01.2022"), QString()},
    {QStringLiteral("8507600010"), QStringLiteral("Аккумуляторы «тяговые» — ёмкие"), QStringLiteral("01.01.2028"),
     QString()},
};

} // namespace

TEST_F(Tables, WrittenTableReadsBackFieldByFieldWithTheCyrillicDriver)
{
    const QString path = write(3, kCommodities);
    ReferenceTable t(table(3));
    ASSERT_TRUE(t.openFile(path)) << qPrintable(t.error());
    EXPECT_EQ(t.records(), kCommodities);

    const QByteArray bytes = test::readFile(path);
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC9);           // language driver: Windows Cyrillic
    EXPECT_TRUE(bytes.contains(QByteArray("20170101") + "20211231")); // dates as dBase stores them
    EXPECT_TRUE(bytes.contains(QByteArray("\xD1\xEC\xE0\xF0\xF2\xF4\xEE\xED\xFB"))); // "Смартфоны" in CP1251

    // A record marked deleted is not shown; the others keep their order.
    QByteArray marked = bytes;
    // In the dBase header, bytes 8–9 hold the header length and bytes 10–11 the record length,
    // both little-endian. Records start right after the header, so headerLength + recordLength is
    // the deletion flag of the second record.
    const int headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const int recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    marked[headerLength + recordLength] = '*';
    ASSERT_TRUE(test::writeFile(path, marked));
    ASSERT_TRUE(t.openFile(path));
    EXPECT_EQ(t.records(), (QList<ReferenceRecord>{kCommodities[0], kCommodities[2]}));
}

// A character CP1251 lacks is refused, and the error names it. A code of four digits is too long
// for a three-wide field. In both cases the file keeps its earlier bytes, with nothing truncated
// or replaced by "?".
TEST_F(Tables, ValuesCp1251CannotHoldOrTooLongAreRefusedNotReplaced)
{
    const QString path = write(2, {{QStringLiteral("398"), QStringLiteral("KZT"), QStringLiteral("Тенге")}});
    const QByteArray before = test::readFile(path);
    QString error;
    EXPECT_FALSE(ReferenceTable::write(table(2), path, {{"978", "EUR", QStringLiteral("Евро €₸")}}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("₸"))) << qPrintable(error);
    EXPECT_FALSE(ReferenceTable::write(table(2), path, {{"9780", "EUR", "Euro"}}, &error));
    EXPECT_EQ(test::readFile(path), before);
}

// Codes are left-padded with zeros to the field width ("4" becomes "004", "101" becomes "000101"),
// except in table 4. Letter codes are upper-cased. The name is trimmed and gets a capital first
// letter. An absent optional value is stored as empty. Each refusal must also fill in an error.
TEST(ReferenceRules, TheRecordDialogNormalisesAndRefuses)
{
    struct Case {
        int table;
        ReferenceInput input;
        ReferenceRecord stored; // empty: refused
    };
    // Wraps a literal in an optional, so a given value, even a blank one, differs from an absent
    // {}.
    const auto s = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };
    const Case cases[] = {
        {1, {s("4"), s("zzz"), {}, s("  тест ")}, {"004", "ZZZ", "", QStringLiteral("Тест")}},
        {1, {s(" 398 "), s("KAZ"), s("kz"), s("казахстан")}, {"398", "KAZ", "KZ", QStringLiteral("Казахстан")}},
        {4, {s("7"), {}, {}, s("уголь")}, {"7", QStringLiteral("Уголь")}}, // minerals keep short codes
        {3,
         {s("123456789"), s("01.02.2020"), {}, s("товар")},
         {"0123456789", QStringLiteral("Товар"), "01.02.2020", ""}},
        {5, {s("101"), {}, {}, s("налог")}, {"000101", QStringLiteral("Налог")}},
        {1, {s("4a"), s("ZZZ"), {}, s("Тест")}, {}},        // digits only
        {1, {s("4"), {}, {}, s("Тест")}, {}},               // the letter code is needed
        {1, {s("4"), s("ZZZ"), {}, s("   ")}, {}},          // and the name
        {1, {s("1234"), s("ZZZ"), {}, s("Тест")}, {}},      // longer than the field
        {3, {s("1"), s("31.02.2020"), {}, s("Товар")}, {}}, // no such date
        {2, {s("1"), s("X"), s("Y"), s("Тест")}, {}},       // no alpha-2 code in currencies
        {9, {s("796"), s("шт"), {}, s("Штука ☃")}, {}},     // no CP1251 byte
    };
    for (const Case &c : cases) {
        ReferenceTable t(table(c.table));
        QString error;
        const auto r = t.normalised({}, c.input, &error);
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(r) << c.table << " " << qPrintable(c.input.n1.value_or(QString()));
            EXPECT_FALSE(error.isEmpty());
        } else {
            ASSERT_TRUE(r) << c.table << " " << qPrintable(error);
            EXPECT_EQ(*r, c.stored);
        }
    }
}

TEST_F(Tables, AddEditDeleteRewriteTheFileAndTable11TakesNoNewRecords)
{
    write(1, {{"398", "KAZ", "KZ", QStringLiteral("Казахстан")}});
    const QString root = dir.path() + QStringLiteral("/root");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Data/ListsDBF")));
    // open(root) looks under Data/ListsDBF, so the written file is moved there first.
    ASSERT_TRUE(QFile::rename(dir.filePath(name(1)), root + QStringLiteral("/Data/ListsDBF/") + name(1)));
    ReferenceTable t(table(1));
    ASSERT_TRUE(t.open(root));
    QString error;
    ASSERT_TRUE(t.add({QStringLiteral("4"), QStringLiteral("afg"), {}, QStringLiteral("афганистан")}, &error));
    // Only the name is given, so the other fields keep their stored values; the name is still
    // capitalised. The record added before goes after the existing one.
    ASSERT_TRUE(t.edit(0, {{}, {}, {}, QStringLiteral("республика Казахстан")}, &error));
    ReferenceTable again(table(1));
    ASSERT_TRUE(again.open(root));
    EXPECT_EQ(again.records(), (QList<ReferenceRecord>{{"398", "KAZ", "KZ", QStringLiteral("Республика Казахстан")},
                                                       {"004", "AFG", "", QStringLiteral("Афганистан")}}));
    ASSERT_TRUE(again.remove(0, &error));
    ASSERT_TRUE(t.open(root));
    EXPECT_EQ(t.records().size(), 1);

    // A file with a field the program does not know is not written anew: that field would be lost.
    QList<ReferenceField> wider = table(4).fields;
    wider << ReferenceField{QStringLiteral("NOTE"), false, 20, QString()};
    const QString minerals = dir.filePath(name(4));
    ASSERT_TRUE(writeDbf(minerals, wider, {{"1", QStringLiteral("Нефть"), QStringLiteral("заметка")}}, &error));
    const QByteArray before = test::readFile(minerals);
    ReferenceTable kept(table(4));
    ASSERT_TRUE(kept.openFile(minerals));
    EXPECT_FALSE(kept.remove(0, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NOTE"))) << qPrintable(error);
    EXPECT_EQ(test::readFile(minerals), before);

    ReferenceTable exempt(table(11));
    // Table 11 refuses new records even when the input is complete.
    EXPECT_FALSE(exempt.add({QStringLiteral("1"), {}, {}, QStringLiteral("Доход")}, &error));
}

// filter returns the indices of records whose search column contains the text, ignoring case,
// after the apostrophes are taken out of the text. "ё" matches only the name that holds "ё". Empty
// text matches every record, and codes are not searched.
TEST(ReferenceRules, FilterIgnoresCaseAndDropsApostrophesOfTheText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name(1));
    QString error;
    ASSERT_TRUE(
        ReferenceTable::write(table(1), path,
                              {{"410", "KOR", "KR", QStringLiteral("Корея, Республика")},
                               {"408", "PRK", "KP", QStringLiteral("Корея, Народно-Демократическая Республика")},
                               {"784", "ARE", "AE", QStringLiteral("Объединённые Арабские Эмираты")}},
                              &error));
    ReferenceTable t(table(1));
    ASSERT_TRUE(t.openFile(path));
    EXPECT_EQ(t.filter(QStringLiteral("КОРЕЯ")), (QList<int>{0, 1}));
    EXPECT_EQ(t.filter(QStringLiteral("ко'ре'я, р")), (QList<int>{0}));
    EXPECT_EQ(t.filter(QStringLiteral("р")), (QList<int>{0, 1, 2}));
    EXPECT_EQ(t.filter(QStringLiteral("ё")), (QList<int>{2}));
    EXPECT_EQ(t.filter(QString()), (QList<int>{0, 1, 2}));
    EXPECT_EQ(t.filter(QStringLiteral("KOR")), QList<int>{}); // codes are not searched
    EXPECT_EQ(table(1).searchColumn(), 3);
    EXPECT_EQ(table(3).searchColumn(), 1);
    EXPECT_EQ(table(9).searchColumn(), 2);
    EXPECT_EQ(table(11).searchColumn(), 1); // NAME, the explanation, not PRIM
}

// Every damaged variant must fail to open, leave the table unavailable and empty, and name the
// file in the error.
TEST_F(Tables, ADamagedOrMissingFileMakesTheTableUnavailableNamingTheFile)
{
    const QString path = write(2, {{"398", "KZT", QStringLiteral("Тенге")}, {"643", "RUB", QStringLiteral("Рубль")}});
    const QByteArray good = test::readFile(path);
    const int headerLength = static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8;
    auto patched = [&](int at, char byte) {
        QByteArray b = good;
        b[at] = byte;
        return b;
    };
    QByteArray hugeCount = good;
    // Setting bytes 4–6 of the little-endian record count makes it claim far more records than the
    // file holds.
    hugeCount[4] = hugeCount[5] = hugeCount[6] = '\xFF';
    QByteArray otherTable;
    {
        const QString other = write(4, {{"1", QStringLiteral("Нефть")}});
        otherTable = test::readFile(other);
    }
    // A field descriptor starts at byte 32, and byte 11 within it holds the field type. The header
    // ends with a terminator byte just before headerLength. A file of table 4 is well formed but
    // has the wrong fields for table 2.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(20)},
        {"records cut off", good.left(good.size() - 40)},
        {"record count beyond the file", hugeCount},
        {"not dBase", patched(0, '\x00')},
        {"memo field type", patched(32 + 11, 'M')},
        {"date of width 9", patched(32 + 11, 'D')},
        {"header length", patched(8, char(headerLength + 32))},
        {"no field terminator", patched(headerLength - 1, 'X')},
        {"fields of another table", otherTable},
    };
    for (const auto &[what, bytes] : cases) {
        ASSERT_TRUE(test::writeFile(path, bytes));
        ReferenceTable t(table(2));
        EXPECT_FALSE(t.openFile(path)) << what;
        EXPECT_FALSE(t.available()) << what;
        EXPECT_TRUE(t.records().isEmpty()) << what;
        EXPECT_TRUE(t.error().contains(path)) << what << ": " << qPrintable(t.error());
    }
    ReferenceTable missing(table(5));
    EXPECT_FALSE(missing.open(dir.path()));
    // A missing file is reported with the full path under Data/ListsDBF.
    EXPECT_EQ(missing.error(),
              QStringLiteral("Файл не найден: ") + dir.path() + QStringLiteral("/Data/ListsDBF/") + name(5));
}

TEST_F(Tables, ReloadReplacesTheTableOnlyWhenTheWholeFileWasRead)
{
    const QString path = write(9, {{"796", QStringLiteral("шт"), QStringLiteral("Штука")}});
    const QByteArray before = test::readFile(path);
    ReferenceTable t(table(9));
    ASSERT_TRUE(t.openFile(path));
    const QString source = dir.filePath(QStringLiteral("source.txt"));
    QString error;

    // A value too long for its field on the third line: nothing is replaced.
    ASSERT_TRUE(
        test::writeFile(source, QStringLiteral("166\tКилограмм\tкг\n168\tТонна\tт\n1234\tЛишний\tx\n").toUtf8()));
    EXPECT_FALSE(t.reload(source, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Строка 3"))) << qPrintable(error);
    EXPECT_EQ(test::readFile(path), before);
    EXPECT_EQ(t.records().size(), 1);

    // A missing source changes nothing either.
    EXPECT_FALSE(t.reload(dir.filePath(QStringLiteral("none.txt")), &error));
    EXPECT_EQ(error, QStringLiteral("Файл не найден."));

    // The file cannot be written (a full disk): the old table stays and the message names it.
    ASSERT_TRUE(test::writeFile(source, QStringLiteral("166\tКилограмм\tкг\n").toUtf8()));
    {
        // The limit, half the size of the old file, makes writing the new table fail partway. The
        // error names the table's file, and its old bytes survive.
        const test::FileSizeLimit full(before.size() / 2);
        EXPECT_FALSE(t.reload(source, &error));
    }
    EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    EXPECT_EQ(test::readFile(path), before);

    // Table 09 takes code, name, short name; a CP1251 file and blank lines are read too.
    ASSERT_TRUE(test::writeFile(source, QByteArray("166\t\xCA\xE8\xEB\xEE\xE3\xF0\xE0\xEC\xEC\t\xEA\xE3\r\n\r\n")));
    ASSERT_TRUE(t.reload(source, &error)) << qPrintable(error);
    ReferenceTable again(table(9));
    ASSERT_TRUE(again.openFile(path));
    EXPECT_EQ(again.records(), (QList<ReferenceRecord>{{"166", QStringLiteral("кг"), QStringLiteral("Килограмм")}}));
}

// Each table maps the source columns its own way. In table 3 the second and third columns are the
// dates and the fourth the name. In table 11 the second and third columns swap places. Columns
// beyond the name stay in it, tabs included.
TEST_F(Tables, ReloadRulesOfEachTable)
{
    struct Case {
        int table;
        const char *line;
        ReferenceRecord stored;
    };
    const Case cases[] = {
        {3, "123456789\t01.01.2020\t\tТовар\tс табуляцией", {"0123456789", "Товар\tс табуляцией", "01.01.2020", ""}},
        {3, "1234567890\t01.01.2020\t31.12.2021\tТовар", {"1234567890", "Товар", "01.01.2020", "31.12.2021"}},
        {11, "341.1.1\tСтатья 341\tКомпенсации", {"341.1.1", "Компенсации", "Статья 341"}},
        {5, "101101\tКорпоративный\tподоходный налог", {"101101", "Корпоративный\tподоходный налог"}},
        {2, "398\tKZT\tТенге", {"398", "KZT", "Тенге"}},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty file of its table, so the single source line is the only
        // record stored.
        const QString path = write(c.table, {});
        const QString source = dir.filePath(QStringLiteral("source.txt"));
        ASSERT_TRUE(test::writeFile(source, QByteArray(c.line) + '\n'));
        ReferenceTable t(table(c.table));
        ASSERT_TRUE(t.openFile(path));
        QString error;
        ASSERT_TRUE(t.reload(source, &error)) << c.line << ": " << qPrintable(error);
        ASSERT_TRUE(t.openFile(path));
        EXPECT_EQ(t.records(), QList<ReferenceRecord>{c.stored}) << c.line;
    }
}

// A record is expired when today falls before its start or after its end. The end day itself still
// counts, and an empty date sets no bound.
TEST(ReferenceRules, ValidityOfCommodityCodes)
{
    const QDate today(2026, 7, 15);
    const struct {
        const char *start, *end;
        bool expired;
    } cases[] = {
        {"01.01.2017", "", false},          {"01.01.2017", "15.07.2026", false}, // the last day is still valid
        {"01.01.2017", "14.07.2026", true}, {"16.07.2026", "", true},            // not yet valid
        {"15.07.2026", "", false},          {"", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isExpired(table(3), {"1", "x", c.start, c.end}, today), c.expired) << c.start << " " << c.end;
    // Table 1 has no validity dates, so even reversed dates never make its records expired.
    EXPECT_FALSE(isExpired(table(1), {"1", "2", "01.01.3000", "01.01.1000"}, today));
}

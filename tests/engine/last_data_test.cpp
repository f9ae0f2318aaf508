/*
 * Exercises the store of values carried between reporting periods: the one-line record format, the
 * per-taxpayer file, and the period helpers built on them. lastDataFromLine and lastDataToLine
 * convert a year|quarter|name|value|sheet-values line. LastDataStore keeps stored records read by
 * load or parse and current records added by carry. setStored edits stored records, mergeCurrent
 * moves current into stored, and save writes to disk without losing records that other stores
 * saved in the meantime. savePeriodValue, relabelPeriod and substituteEarlierQuarterSums take the
 * year and quarter from a FormPeriod.
 */
#include "catalogue/codec.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "engine/last_data.h"
#include "engine/last_data_period.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// A period whose quarter and year texts are fixed by the caller, with nullopt for a period that
// lacks that part.
struct TestPeriod : FormPeriod {
    std::optional<QString> quarter;
    std::optional<QString> year;
    TestPeriod(std::optional<QString> q, std::optional<QString> y) : quarter(std::move(q)), year(std::move(y)) {}
    std::optional<QString> quarterText() const override { return quarter; }
    std::optional<QString> yearText() const override { return year; }
};

} // namespace

TEST(LastDataLine, Reading)
{
    // With a single value, the last field is empty and the sheet value list stays empty.
    const LastDataRecord plain = lastDataFromLine(QStringLiteral("2023|2|200.00.001IV|150000|"));
    EXPECT_EQ(plain, (LastDataRecord{2023, 2, QStringLiteral("200.00.001IV"), QStringLiteral("150000"), {}}));

    // Sheet values end in '/', so "10/20/" gives two values, and "120/0/35" still gives three
    // without the final slash.
    const LastDataRecord sheets = lastDataFromLine(QStringLiteral("2023|2|200.01.005A||10/20/"));
    EXPECT_TRUE(sheets.value.isEmpty());
    EXPECT_EQ(sheets.values, (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(lastDataFromLine(QStringLiteral("2023|2|x||120/0/35")).values.size(), 3);
    // Only the empty piece after the last '/' is dropped, so "10//" keeps an empty second value.
    EXPECT_EQ(lastDataFromLine(QStringLiteral("2023|2|x||10//")).values,
              (QStringList{QStringLiteral("10"), QString()}));

    // Unreadable year and quarter fields become 0, and '@' in the value field reads back as a CR
    // LF line break.
    const LastDataRecord broken = lastDataFromLine(QStringLiteral("abc||d100.01.005A1|a@b"));
    EXPECT_EQ(broken.year, 0);
    EXPECT_EQ(broken.quarter, 0);
    EXPECT_EQ(broken.value, QStringLiteral("a\r\nb"));
    EXPECT_TRUE(broken.values.isEmpty());
}

TEST(LastDataLine, WritingCannotBreakTheRecord)
{
    const LastDataRecord r{2024,
                           1,
                           QStringLiteral("100.00.010"),
                           QStringLiteral("1|2\r\n3"),
                           {QStringLiteral("5"), QString(), QStringLiteral("7/8")}};
    const QString line = lastDataToLine(r);
    // Writing cannot break the record: the '|' in the value is dropped and CR LF becomes '@'. The
    // '/' inside a sheet value is dropped, and the empty value stays as an empty piece between
    // slashes.
    EXPECT_EQ(line, QStringLiteral("2024|1|100.00.010|12@3|5//78/"));
    const LastDataRecord back = lastDataFromLine(line);
    EXPECT_EQ(back.values.size(), 3);
    EXPECT_EQ(back.value, QStringLiteral("12\r\n3"));
}

TEST(LastDataFile, RoundTripsByteForByteAndSorts)
{
    QTemporaryDir dir;
    // The store file sits under Data/SqData, named by the taxpayer key, behind the codec header.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data/SqData")));
    const QByteArray body = "2023|1|100.00.010|1500,5|\r\n"
                            "2023|2|200.01.005a|3|\r\n"
                            "2023|2|200.01.005A||10/20/\r\n"
                            "2024|1|d100.02.005A1|@x|\r\n";
    const QString file = lastDataFileName(dir.path(), QStringLiteral("600400012345"));
    ASSERT_TRUE(writeFile(file, codecHeader() + body));

    LastDataStore store;
    store.load(dir.path(), QStringLiteral("600400012345"));
    ASSERT_EQ(store.stored().size(), 4);
    // Serializing reproduces the loaded body byte for byte. Names differing only in letter case,
    // such as 200.01.005a and 200.01.005A, stay separate records.
    EXPECT_EQ(store.serialize(), body);
    ASSERT_TRUE(store.save(dir.path(), QStringLiteral("600400012345")));
    EXPECT_EQ(readFile(file), codecHeader() + body);

    store.parse("\r\n2023|1|a|1|\r\n\r\n  \r\n");
    // Parse replaces what was stored: only the one record of this text remains.
    EXPECT_EQ(store.stored().size(), 1) << "blank lines are skipped";
    store.parse(body);

    // Appended records land in their sorted place.
    store.setStored(2022, 4, QStringLiteral("100.00.010"), 0, QStringLiteral("9"));
    ASSERT_TRUE(store.save(dir.path(), QStringLiteral("600400012345")));
    // The 2022 record is written before every 2023 and 2024 record of the body, so saving places
    // it by year instead of appending it at the end.
    EXPECT_TRUE(readFile(file).endsWith("\r\n\r\n2022|4|100.00.010|9|\r\n" + body));
}

TEST(LastDataFile, ASaveKeepsTheRecordsItDidNotChange)
{
    // Two projects of one taxpayer read the store; each saves its own change: none is lost,
    // and a store that never read the file (a new project) drops nothing either.
    QTemporaryDir dir;
    const QString key = QStringLiteral("600400012345");
    const QString file = lastDataFileName(dir.path(), key);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data/SqData")));
    ASSERT_TRUE(writeFile(file, codecHeader() + "2023|1|100.00.010|5|\r\n"));
    LastDataStore a, b, fresh;
    a.load(dir.path(), key);
    b.load(dir.path(), key);
    a.setStored(2023, 2, QStringLiteral("100.00.010"), 0, QStringLiteral("6"));
    ASSERT_TRUE(a.save(dir.path(), key));
    // b loaded the file before a saved record 6, yet the file after b's save still holds it, so a
    // save combines its changes with what is on disk.
    b.carry(2023, 3, QStringLiteral("100.00.010"), 0, QStringLiteral("7"));
    ASSERT_TRUE(b.save(dir.path(), key));
    // A store that never loaded the file saves without removing the three records already there.
    ASSERT_TRUE(fresh.save(dir.path(), key));
    EXPECT_EQ(readFile(file), codecHeader() + "2023|1|100.00.010|5|\r\n2023|2|100.00.010|6|\r\n"
                                              "2023|3|100.00.010|7|\r\n");
}

TEST(LastDataFile, MissingFileFolderCreationAndUnsafeKeys)
{
    QTemporaryDir dir;
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    LastDataStore store;
    // This carried record does not survive: the load below empties the current list as well as the
    // stored one.
    store.carry(2024, 1, QStringLiteral("x"), 0, QStringLiteral("1"));
    store.load(dir.path(), QStringLiteral("600400012345"));
    EXPECT_TRUE(store.stored().isEmpty());
    EXPECT_TRUE(store.current().isEmpty());
    EXPECT_TRUE(rec.shown.empty()) << "a missing store is no error";

    store.carry(2024, 1, QStringLiteral("100.00.010"), 0, QStringLiteral("1"));
    ASSERT_TRUE(store.save(dir.path(), QStringLiteral("600400012345"))); // creates Data/SqData
    // Saving writes the carried record and moves it out of the current list. The check further
    // down finds it among the stored records.
    EXPECT_TRUE(store.current().isEmpty());
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Data/SqData/600400012345.dat")));

    // Keys that are empty, are "..", or contain a slash or backslash are refused. Save then fails
    // without showing a message and writes nothing outside the folder.
    for (const char *key : {"", "..", "../../evil", "a/b", "a\\b"}) {
        EXPECT_FALSE(isStoreKey(QString::fromUtf8(key))) << key;
        EXPECT_FALSE(store.save(dir.path(), QString::fromUtf8(key))) << key;
    }
    EXPECT_EQ(store.stored().size(), 1) << "records stay in memory";
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/evil.dat")));
    EXPECT_TRUE(isStoreKey(QStringLiteral("600400012345")));
    EXPECT_TRUE(rec.shown.empty());
}

TEST(LastDataStore, CarryMergeAndDialogSave)
{
    LastDataStore store;
    store.parse("2024|1|100.00.010|5|\r\n2024|1|100.00.010|6|\r\n");
    // Carrying to the same period and name fills one record. The sheet argument is a 1-based
    // position in its value list, so sheet 2 then sheet 1 give {"10", "20"}, and the second carry
    // to sheet 1 overwrites 10 with 11.
    store.carry(2024, 2, QStringLiteral("100.01.005A"), 2, QStringLiteral("20"));
    store.carry(2024, 2, QStringLiteral("100.01.005A"), 1, QStringLiteral("10"));
    store.carry(2024, 2, QStringLiteral("100.01.005A"), 1, QStringLiteral("11"));
    ASSERT_EQ(store.current().size(), 1);
    EXPECT_EQ(store.current()[0].values, (QStringList{QStringLiteral("11"), QStringLiteral("20")}));

    // The dialog's save changes every record of that period and name, and appends only values.
    store.setStored(2024, 1, QStringLiteral("100.00.010"), 0, QStringLiteral("7"));
    EXPECT_EQ(store.stored()[0].value, QStringLiteral("7"));
    EXPECT_EQ(store.stored()[1].value, QStringLiteral("7"));
    // An empty value for a period and name not yet stored adds no record.
    store.setStored(2024, 3, QStringLiteral("100.00.010"), 0, QString());
    EXPECT_EQ(store.findStored(2024, 3, QStringLiteral("100.00.010")), -1);

    store.mergeCurrent();
    EXPECT_TRUE(store.current().isEmpty());
    const int i = store.findStored(2024, 2, QStringLiteral("100.01.005A"));
    ASSERT_GE(i, 0);
    // Merging moved the two carried sheet values into a stored record and left current empty.
    EXPECT_EQ(store.stored()[i].values.size(), 2);
    store.carry(2024, 2, QStringLiteral("100.01.005A"), 1, QStringLiteral("99"));
    store.mergeCurrent();
    EXPECT_EQ(store.stored()[i].values, QStringList{QStringLiteral("99")}) << "carried lists replace stored lists";
    // The largest value count among 2024 quarter 1 records is 1, although those records carry no
    // sheet list.
    EXPECT_EQ(store.maxStoredValues(2024, 1), 1);
    EXPECT_EQ(store.maxStoredValues(2024, 0), 1);
}

TEST(LastDataPeriod, CarryNeedsAPeriodAndRelabelMovesIt)
{
    LastDataStore store;
    // Saving needs both a year and a non-empty quarter, and refusing either case carries nothing.
    EXPECT_FALSE(savePeriodValue(store, TestPeriod(QStringLiteral("2"), std::nullopt), QStringLiteral("a"), 0,
                                 QStringLiteral("1")));
    EXPECT_FALSE(savePeriodValue(store, TestPeriod(QStringLiteral(""), QStringLiteral("2024")), QStringLiteral("a"), 0,
                                 QStringLiteral("1")));
    EXPECT_TRUE(store.current().isEmpty());

    // The quarter text "02" is read as quarter 2, since the relabel below finds the record under
    // quarter 2.
    const TestPeriod q2(QStringLiteral("02"), QStringLiteral("2024"));
    ASSERT_TRUE(savePeriodValue(store, q2, QStringLiteral("100.00.010"), 0, QStringLiteral("150")));
    ASSERT_TRUE(savePeriodValue(store, TestPeriod(QStringLiteral("1"), QStringLiteral("2024")),
                                QStringLiteral("100.00.010"), 0, QStringLiteral("80")));

    // Quarter 2 -> 3: the values carried in quarter 2 are filed under quarter 3.
    ASSERT_TRUE(relabelPeriod(store, q2, PeriodPart::Quarter, QStringLiteral("3")));
    EXPECT_GE(store.findCurrent(2024, 3, QStringLiteral("100.00.010")), 0);
    EXPECT_EQ(store.findCurrent(2024, 2, QStringLiteral("100.00.010")), -1);
    EXPECT_GE(store.findCurrent(2024, 1, QStringLiteral("100.00.010")), 0);

    const TestPeriod q3(QStringLiteral("3"), QStringLiteral("2024"));
    ASSERT_TRUE(relabelPeriod(store, q3, PeriodPart::Year, QStringLiteral("2025")));
    EXPECT_GE(store.findCurrent(2025, 3, QStringLiteral("100.00.010")), 0);
    // A period without a quarter cannot be relabelled, and the record stays under 2025, quarter 3.
    EXPECT_FALSE(relabelPeriod(store, TestPeriod(std::nullopt, QStringLiteral("2025")), PeriodPart::Quarter,
                               QStringLiteral("4")));
    EXPECT_GE(store.findCurrent(2025, 3, QStringLiteral("100.00.010")), 0);
    EXPECT_TRUE(store.stored().isEmpty()) << "relabelling touches only the current period";
}

TEST(LastDataPeriod, substituteEarlierQuarterSums)
{
    LastDataStore store;
    store.parse("2024|1|100.00.010|100,5|\r\n"
                "2024|2|100.00.010|200|\r\n"
                "2024|3|100.00.010|400|\r\n"
                "2023|4|100.00.010|7|\r\n"
                "2024|1|100.01.005A||1/2/\r\n"
                "2024|2|100.01.005A||10/20/\r\n");
    // Quarter 3 sums quarters 1 and 2 of its year, ",s" takes the quarter just before, and ",sy"
    // may reach into the previous year. Sheet 0 reads the plain value, and sheet n reads the n-th
    // sheet value.
    const TestPeriod q3(QStringLiteral("3"), QStringLiteral("2024"));
    const TestPeriod q1(QStringLiteral("1"), QStringLiteral("2024"));
    struct Case {
        const TestPeriod &period;
        QString formula;
        int sheet;
        QString expected;
    };
    // Worked cases: 100,5 + 200 = 300.5, printed with a point. Quarter 1 has no earlier quarter in
    // 2024, so it gives 0, but ",sy" reaches 2023 quarter 4 (7). Sheet 2 gives 2 + 20 = 22 and 20,
    // while sheet 3 has no value. Unknown names give 0, and text outside brackets is kept.
    const Case cases[] = {
        {q3, QStringLiteral("[100.00.010]"), 0, QStringLiteral("300.5")},
        {q3, QStringLiteral("100.00.001-[100.00.010,s]"), 0, QStringLiteral("100.00.001-200")},
        {q1, QStringLiteral("[100.00.010]"), 0, QStringLiteral("0")},
        {q1, QStringLiteral("[100.00.010,s]"), 0, QStringLiteral("0")},
        {q1, QStringLiteral("[100.00.010,sy]"), 0, QStringLiteral("7")},
        {q3, QStringLiteral("[100.01.005A]+[100.01.005A,s]"), 2, QStringLiteral("22+20")},
        {q3, QStringLiteral("[100.01.005A]"), 3, QStringLiteral("0")},
        {q3, QStringLiteral("[unknown]"), 0, QStringLiteral("0")},
        {q3, QStringLiteral("5"), 0, QStringLiteral("5")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(substituteEarlierQuarterSums(store, c.period, c.formula, c.sheet), c.expected)
            << qPrintable(c.formula);

    // Without a year, nothing can be summed and the reference becomes 0.
    EXPECT_EQ(substituteEarlierQuarterSums(store, TestPeriod(QStringLiteral("3"), std::nullopt),
                                           QStringLiteral("[100.00.010]"), 0),
              QStringLiteral("0"));

    RecordingMessages rec;
    ScopedMessages scope(&rec);
    // Unbalanced or misordered brackets leave the formula unchanged and show one formula-error
    // message each.
    EXPECT_EQ(substituteEarlierQuarterSums(store, q3, QStringLiteral("[100.00.010"), 0), QStringLiteral("[100.00.010"));
    EXPECT_EQ(substituteEarlierQuarterSums(store, q3, QStringLiteral("]1["), 0), QStringLiteral("]1["));
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка в формуле"));
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Количество \"[\" не равно")));
    EXPECT_TRUE(rec.shown[1].text.startsWith(QStringLiteral("Обнаружена ошибка в формуле. \"]\" ожидалось:")));
}

TEST(LastDataPeriod, carryName)
{
    // The middle number is written with two digits. The code "g" in the second case is left out of
    // the name.
    EXPECT_EQ(carryName(200, 0, QStringLiteral("001"), QStringLiteral("IV")), QStringLiteral("200.00.001IV"));
    EXPECT_EQ(carryName(100, 1, QStringLiteral("g"), QStringLiteral("C")), QStringLiteral("100.01.C"));
    EXPECT_EQ(carryName(1001, 12, QStringLiteral("005"), QStringLiteral("A")), QStringLiteral("1001.12.005A"));
    // With the fifth argument "005/006" the name gains a leading 'd', and with "05" it does not.
    EXPECT_EQ(carryName(100, 2, QStringLiteral("005"), QStringLiteral("A"), QStringLiteral("005/006")),
              QStringLiteral("d100.02.005A"));
    EXPECT_EQ(carryName(100, 2, QStringLiteral("005"), QStringLiteral("A"), QStringLiteral("05")),
              QStringLiteral("100.02.005A"));
}

// User lists and tax committee codes on a program folder of the test.
#include "catalogue/catalogue.h"
#include "common/cp1251.h"
#include "engine/value_store.h"
#include "reference/tax_committees.h"
#include "reference/text_file.h"
#include "reference/user_lists.h"
#include "support/files.h"
#include "support/records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

// Lists.ini starts with five header lines, then id|flag|name lines, where "+" sets separatorAfter.
// The id 650 is out of range and 701 is repeated; the test expects two warnings in all, the first
// naming Lists.ini, and two lists kept.
TEST(UserLists, ReadsHeadersSkipsBadLinesAndSortsValues)
{
    QTemporaryDir dir;
    const QString lists = dir.path() + QStringLiteral("/Data/Lists/");
    ASSERT_TRUE(writeFile(lists + QStringLiteral("Lists.ini"),
                          toCp1251(u"Copyright (c) x\r\n2\r\n3\r\n4\r\n5\r\n701|+|Города\r\n\r\n650||Вне диапазона\r\n"
                                   u"701||Повтор\r\n702||Улицы\r\n")));
    // The two spellings of Алматы differ only in case and count once, keeping the earlier
    // "алматы". The empty line is dropped, and the values are sorted ignoring case, giving count
    // 3.
    ASSERT_TRUE(writeFile(lists + QStringLiteral("701.lst"),
                          toCp1251(u"Петропавловск\r\nалматы\r\nПавлодар\r\nАлматы\r\n\r\n")));
    UserLists l;
    QStringList warnings;
    ASSERT_TRUE(l.load(dir.path(), &warnings));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Lists.ini")));
    EXPECT_TRUE(l.lists()[0].separatorAfter);
    EXPECT_EQ(l.lists()[0].values, (QStringList{u"алматы"_qs, u"Павлодар"_qs, u"Петропавловск"_qs}));
    EXPECT_EQ(l.lists()[0].count, 3);
    // A list whose .lst file is absent still loads, with no values.
    EXPECT_TRUE(l.lists()[1].values.isEmpty()); // no values file
    // One past the highest id read: 702 + 1 = 703.
    EXPECT_EQ(l.proposedId(), 703);
    // Writing keeps the header and the lists it read.
    ASSERT_TRUE(l.save(-1));
    const QString ini = fromCp1251(readFile(lists + QStringLiteral("Lists.ini")));
    EXPECT_TRUE(ini.startsWith(QStringLiteral("Copyright (c) x\r\n")));
    EXPECT_TRUE(ini.endsWith(QStringLiteral("701|+|Города\r\n702||Улицы\r\n")));
}

TEST(UserLists, AddEditAndDeleteKeepTheOtherLists)
{
    QTemporaryDir dir;
    UserLists l;
    // An empty folder loads with no lists, so ids 701–703 are all free.
    ASSERT_TRUE(l.load(dir.path()));
    for (int id : {701, 702, 703}) {
        ASSERT_TRUE(l.addList(id, QStringLiteral("Список %1").arg(id), false));
        // Values are kept sorted, so "а<id>" comes before "б".
        ASSERT_TRUE(l.setValues(l.indexOf(id), {QStringLiteral("б"), QStringLiteral("а%1").arg(id)}));
    }
    // Refused: outside the range, an id in use, an empty name.
    EXPECT_FALSE(l.addList(800, QStringLiteral("x"), false));
    EXPECT_FALSE(l.addList(702, QStringLiteral("x"), false));
    EXPECT_FALSE(l.addList(704, QStringLiteral("  "), false));
    // A list cannot take an id that another list already holds.
    EXPECT_FALSE(l.editList(0, 703, QStringLiteral("x"), false));

    // Removing updates Lists.ini and deletes the list's values file, as the fresh load below
    // shows.
    ASSERT_TRUE(l.removeList(0));
    UserLists again;
    ASSERT_TRUE(again.load(dir.path()));
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again.lists()[0].values, (QStringList{u"а702"_qs, u"б"_qs}));
    EXPECT_EQ(again.lists()[1].values, (QStringList{u"а703"_qs, u"б"_qs}));
    EXPECT_FALSE(QFile::exists(again.valuesFile(701)));
    // A list file created from an empty folder gets no header: two lists give exactly two CRLF
    // lines.
    EXPECT_EQ(fromCp1251(readFile(again.listsFile())).count(QStringLiteral("\r\n")), 2);

    // A new id moves the values with it: nothing is left for a later list with the old id.
    ASSERT_TRUE(again.editList(0, 710, QStringLiteral("Новое имя"), true));
    EXPECT_FALSE(QFile::exists(again.valuesFile(702)));
    ASSERT_TRUE(again.addList(702, QStringLiteral("Другой"), false));
    UserLists third;
    ASSERT_TRUE(third.load(dir.path()));
    EXPECT_TRUE(third.byId(702)->values.isEmpty());
    EXPECT_EQ(third.byId(710)->values.size(), 2);
}

TEST(UserLists, CompletionAndCollectedValues)
{
    const QStringList towns{u"Павлодар"_qs, u"Петропавловск"_qs};
    const struct {
        const char16_t *typed;
        const char16_t *value;
        const char16_t *tail;
    } cases[] = {
        {u"па", u"Павлодар", u"влодар"}, {u"пе", u"Петропавловск", u"тропавловск"},
        {u"п", u"Павлодар", u"авлодар"}, {u"ПАВЛОДАР", u"Павлодар", u""},
        {u"пх", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // Matches the typed text as a prefix ignoring case, and takes the first list entry that
        // fits ("п" gives Павлодар). The result gives the whole value and the untyped tail; a full
        // match leaves an empty tail and no match gives an empty result.
        const auto got = completeTypedText(towns, QString::fromUtf16(c.typed));
        if (!c.value) {
            EXPECT_FALSE(got) << QString::fromUtf16(c.typed).toStdString();
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->value, QString::fromUtf16(c.value));
        EXPECT_EQ(got->tail, QString::fromUtf16(c.tail));
    }
    // A letter typed right after a space is capitalised, and any other letter is kept as typed.
    EXPECT_EQ(typedListCharacter(QStringLiteral("ул"), u'п'), QChar(u'п'));
    EXPECT_EQ(typedListCharacter(QStringLiteral("ул "), u'п'), QChar(u'П'));
    // Each word is capitalised and the rest lowered. Words break at spaces, hyphens and commas, as
    // in "Усть-Каменогорск,Центр".
    EXPECT_EQ(collectedListValue(QStringLiteral("ул. сатпаева")), QStringLiteral("Ул. Сатпаева"));
    EXPECT_EQ(collectedListValue(QStringLiteral("УСТЬ-КАМЕНОГОРСК,ЦЕНТР")), QStringLiteral("Усть-Каменогорск,Центр"));
}

TEST(UserLists, SavingAFormAddsBoundValuesOnceAndKeepsValuesAddedElsewhere)
{
    QTemporaryDir dir;
    UserLists lists;
    ASSERT_TRUE(lists.load(dir.path()));
    ASSERT_TRUE(lists.addList(703, QStringLiteral("Улицы"), false));
    ASSERT_TRUE(lists.addList(704, QStringLiteral("Прочее"), false));

    Catalogue cat;
    // Page 100 has a field and a table column bound to list 703 by tag, and one unbound field that
    // must be ignored.
    cat.declarations() = {makeDeclaration(100, 0)};
    cat.setLoadedVersion(100, 0);
    auto &defs = cat.fieldDefs(FormKind::Page, 100, 0);
    defs.push_back(makeField("001", "", "T", 40));
    defs.back().tag = fieldTag(703);
    defs.push_back(makeColumn("B", "T", false));
    defs.back().tag = fieldTag(703);
    defs.push_back(makeField("002", "", "T", 40)); // not bound
    ValueStore values(cat);
    auto &list = *values.list(FormKind::Page, 100, 0);
    list[0].value = QStringLiteral("ул. сатпаева");
    // The empty cells are skipped. "УЛ. САТПАЕВА" normalises to the value already taken from field
    // 001, so it is not added twice.
    list[1].values = {QString(), QStringLiteral("УЛ. САТПАЕВА"), QString(), QStringLiteral("пр. абая")};
    list[2].value = QStringLiteral("не в список");

    // Another program adds a value to the file after the lists were read.
    writeTextLines(lists.valuesFile(703), {QStringLiteral("Ул. Байтурсынова")});
    // Change flags are reset first, so only lists touched by the collection are marked. List 704
    // (index 1) stays unmarked.
    lists.clearChanged();
    const auto added = collectFormValues(lists, cat, values, FormId::page(100, 0));
    ASSERT_EQ(added.size(), 2u);
    // Pairs come back in the order the form's fields are visited, each normalised with
    // collectedListValue.
    EXPECT_EQ(added[0], std::make_pair(703, QStringLiteral("Ул. Сатпаева")));
    EXPECT_EQ(added[1], std::make_pair(703, QStringLiteral("Пр. Абая")));
    EXPECT_FALSE(lists.at(1).changed);
    ASSERT_TRUE(lists.saveChanged());
    UserLists again;
    ASSERT_TRUE(again.load(dir.path()));
    EXPECT_EQ(again.byId(703)->values, (QStringList{u"Пр. Абая"_qs, u"Ул. Байтурсынова"_qs, u"Ул. Сатпаева"_qs}));
    // The values are now in the in-memory list, so a second pass finds nothing new.
    EXPECT_TRUE(collectFormValues(lists, cat, values, FormId::page(100, 0)).empty());
}

TEST(TaxCommittees, SortedByNameLenientAndDuplicatesLeaveTheFileUnchanged)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Data/NK.lst");
    // Code and name may be separated by any run of spaces. A code-only line gets an empty name,
    // and empty sorts before every name in the name order shown below.
    ASSERT_TRUE(writeFile(file, toCp1251(u"     6001        Павлодар\r\n     0301        Алматы, Алмалинский район\r\n"
                                         u"0302 Бостандыкский\r\n  9999\r\n")));
    TaxCommittees nk;
    ASSERT_TRUE(nk.load(dir.path()));
    ASSERT_EQ(nk.size(), 4);
    EXPECT_EQ(nk.items()[0].code, QStringLiteral("9999")); // no name sorts first
    EXPECT_EQ(nk.items()[1].name, QStringLiteral("Алматы, Алмалинский район"));
    EXPECT_EQ(nk.items()[2].name, QStringLiteral("Бостандыкский"));
    // Takes the first word of a displayed line, ignoring spaces around it.
    EXPECT_EQ(taxCommitteeCode(QStringLiteral("  6001        Павлодар ")), QStringLiteral("6001"));

    const QByteArray before = readFile(file);
    QString message;
    EXPECT_FALSE(nk.add(QStringLiteral("6001"), QStringLiteral("Экибастуз"), &message));
    // The refusal message quotes the clashing entry's code and name.
    EXPECT_TRUE(message.contains(QStringLiteral("Код: 6001, Город (район): Павлодар\r\n")));
    message.clear();
    // Names also clash ignoring case.
    EXPECT_FALSE(nk.add(QStringLiteral("6002"), QStringLiteral("павлодар"), &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(nk.add(QStringLiteral("60a2"), QStringLiteral("Город"), &message)); // not 4 digits
    // Every refused add leaves the file byte for byte as it was.
    EXPECT_EQ(readFile(file), before);
    // Editing a line may keep its own code and name.
    EXPECT_TRUE(
        nk.edit(nk.indexOfCode(QStringLiteral("6001")), QStringLiteral("6001"), QStringLiteral("Павлодар"), &message));

    // Every change writes all lines back in the regular form and in shown order.
    ASSERT_TRUE(nk.add(QStringLiteral("6201"), QStringLiteral("Экибастуз"), &message));
    // Each line has five spaces, the four-digit code, eight spaces and then the name, so an empty
    // name still leaves the padding.
    EXPECT_EQ(fromCp1251(readFile(file)), QStringLiteral("     9999        \r\n"
                                                         "     0301        Алматы, Алмалинский район\r\n"
                                                         "     0302        Бостандыкский\r\n"
                                                         "     6001        Павлодар\r\n"
                                                         "     6201        Экибастуз\r\n"));
}

TEST(ReferenceText, AValueCp1251CannotHoldIsWrittenAsUtf8AndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Data/Lists/705.lst");
    const QStringList lines{QStringLiteral("Алматы"), QStringLiteral("Қарағанды")};
    ASSERT_TRUE(writeTextLines(file, lines));
    // "Қарағанды" has letters CP1251 cannot hold, so the whole file is written as UTF-8 with a
    // BOM, and reading uses that BOM to pick UTF-8.
    EXPECT_TRUE(readFile(file).startsWith("\xEF\xBB\xBF"));
    QStringList back;
    ASSERT_TRUE(readTextLines(file, &back));
    EXPECT_EQ(back, lines);
    bool missing = false;
    // A missing file is not an error: the call returns true, sets the flag and empties a list that
    // held the earlier lines.
    ASSERT_TRUE(readTextLines(dir.path() + QStringLiteral("/none"), &back, &missing));
    EXPECT_TRUE(missing);
    EXPECT_TRUE(back.isEmpty());
}

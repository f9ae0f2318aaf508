/*
 * Checks the taxpayer list file and the list that holds it. A record becomes one line of
 * '|'-separated fields, led by '+' when it is the current one, and parsing reads such lines back,
 * including short lines, several marks and older 8-bit lists with a header. Serializing what was
 * parsed must give the same bytes. The Faces list keeps one current index in step with each
 * record's current flag through add, remove, setCurrent and replace. Further cases check which
 * field each numbered requisite tag yields per taxpayer type, and the shipped demo list is run
 * through parsing and the ID checks.
 */
#include "common/clock.h"
#include "common/messages.h"
#include "support/files.h"
#include "taxpayers/faces.h"
#include "taxpayers/id_check.h"
#include "taxpayers/requisites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// A company record with nearly every field filled, with Kazakh letters and guillemets in the full
// name so round trips cover non-Latin text. The third activity slot and the last two person slots
// stay empty.
Face company()
{
    Face f;
    f.shortName = QStringLiteral("Альфа");
    f.type = FaceCompany;
    f.rnn = QStringLiteral("600400012345");
    f.iinBin = QStringLiteral("040540001230");
    f.fullName = QStringLiteral("ТОО «Әлем Құрылыс»");
    f.certSeries = QStringLiteral("S1");
    f.certNumber = QStringLiteral("N-77");
    f.certDate = QStringLiteral("01.02.2004");
    f.okpo = QStringLiteral("12345678");
    f.activityCodes = {QStringLiteral("41201"), QStringLiteral("43110"), QString()};
    f.activityShares = {QStringLiteral("70"), QStringLiteral("30"), QString()};
    f.vatSeries = QStringLiteral("60001");
    f.vatNumber = QStringLiteral("0012345");
    f.vatDate = QStringLiteral("10.03.2005");
    f.persons = {QStringLiteral("Сейтқали Айгүл Маратқызы"), QStringLiteral("Бух"), QString(), QString()};
    f.reprRnn = QStringLiteral("600920100455");
    f.taxAuthority = QStringLiteral("6205");
    return f;
}

// A person record whose full name holds a double space after the surname; the requisite cases
// below rely on that exact spacing.
Face person()
{
    Face f;
    f.shortName = QStringLiteral("Иванов");
    f.type = FacePerson;
    f.rnn = QStringLiteral("600920100455");
    f.iinBin = QStringLiteral("850701300126");
    f.fullName = QStringLiteral("Иванов  Иван Иванович");
    f.certNumber = QStringLiteral("123");
    f.certDate = QStringLiteral("05.06.2007");
    f.persons = {QStringLiteral("Иванов И. И."), QString(), QString(), QString()};
    f.taxAuthority = QStringLiteral("6001");
    return f;
}

} // namespace

TEST(FacesFile, LineKeepsFieldOrderAndShortLinesReadEmpty)
{
    Face f = company();
    f.current = true;
    const QString line = faceToLine(f);
    // A full record has FaceFieldCount fields, so one separator fewer. The leading '+' marks the
    // current record, and the third field, 1 here, is the company type.
    EXPECT_EQ(line.count(QLatin1Char('|')), FaceFieldCount - 1);
    EXPECT_TRUE(line.startsWith(QStringLiteral("+|Альфа|1|600400012345|ТОО «Әлем Құрылыс»|S1|N-77|")));
    EXPECT_TRUE(line.endsWith(QStringLiteral("|600920100455|6205|040540001230")));
    EXPECT_EQ(faceFromLine(line), f);

    // A line cut after five fields still parses, with the missing fields read empty. A type of 2
    // reads as an entrepreneur, and a type that is not a number reads as 0.
    const Face shortLine = faceFromLine(QStringLiteral("+|Бета|2|600400012345|Полное имя"));
    EXPECT_TRUE(shortLine.current);
    EXPECT_EQ(shortLine.type, FaceEntrepreneur);
    EXPECT_EQ(shortLine.fullName, QStringLiteral("Полное имя"));
    EXPECT_TRUE(shortLine.iinBin.isEmpty());
    EXPECT_TRUE(shortLine.taxAuthority.isEmpty());
    EXPECT_TRUE(shortLine.persons[3].isEmpty());
    EXPECT_EQ(faceFromLine(QStringLiteral("|x|abc")).type, 0);
}

TEST(FacesFile, StoringCleansAndCutsFields)
{
    Face f = company();
    // Each value carries something the writer handles. The short name is cut to ten characters,
    // "Очень длин". Surrounding spaces are trimmed, and rnn is cut to twelve digits. '|', '@' and
    // line breaks are dropped from the full name. okpo is cut without leaving a lone half of the
    // emoji, while an emoji that fits, as in persons[1], is kept.
    f.shortName = QStringLiteral("Очень длинное имя ");
    f.certSeries = QStringLiteral(" S1 ");
    f.persons[1] = QStringLiteral("Emoji 😀");
    f.fullName = QStringLiteral("ТОО |Вектор|@\r\nплюс");
    f.rnn = QStringLiteral("6004000123459 ");
    f.okpo = QStringLiteral("1234567890123456789😀");
    const Face back = faceFromLine(faceToLine(f));
    EXPECT_EQ(back.shortName, QStringLiteral("Очень длин"));
    EXPECT_EQ(back.fullName, QStringLiteral("ТОО Векторплюс"));
    EXPECT_EQ(back.rnn, QStringLiteral("600400012345"));
    EXPECT_EQ(back.certSeries, QStringLiteral("S1"));
    EXPECT_EQ(back.persons[1], QStringLiteral("Emoji 😀"));
    EXPECT_EQ(back.okpo, QStringLiteral("1234567890123456789")); // no half character
    EXPECT_EQ(back.iinBin, f.iinBin);
}

TEST(FacesFile, RoundTripsByteForByte)
{
    Faces faces;
    faces.add(company());
    faces.add(person());
    // The serialized list has no leading marker bytes, ends with CR LF and holds the Kazakh text
    // as UTF-8. Parsing it and serializing again must give the same bytes.
    const QByteArray bytes = faces.serialize();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Әлем Құрылыс").toUtf8()));

    Faces again;
    again.parse(bytes);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again.current(), 0);
    EXPECT_EQ(again.at(0).fullName, QStringLiteral("ТОО «Әлем Құрылыс»"));
    EXPECT_EQ(again.serialize(), bytes);

    // The Data folder is made before save. The saved file must equal the serialized bytes, and
    // loading it restores the same list with the company as current.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data")));
    ASSERT_TRUE(again.save(dir.path()));
    EXPECT_EQ(readFile(Faces::fileName(dir.path())), bytes);
    Faces loaded;
    ASSERT_TRUE(loaded.load(dir.path()));
    EXPECT_EQ(loaded.list(), again.list());
    EXPECT_EQ(loaded.currentRnn(), QStringLiteral("600400012345"));
}

TEST(FacesFile, ReadingRules)
{
    Faces faces;
    // Several marks: the last one is current; blank lines are no taxpayers; LF alone ends a line.
    faces.parse("+|A|1|111\r\n\r\n+|B|0|222\n|C|2|333");
    ASSERT_EQ(faces.size(), 3);
    EXPECT_EQ(faces.current(), 1);
    // Parsing made the last '+' line current; takeFirstMarked makes the first marked line, index
    // 0, current instead.
    faces.takeFirstMarked();
    EXPECT_EQ(faces.current(), 0);

    // An older list with the data-file header holds 8-bit text.
    faces.parse(">> Copyright (c) Formia\r\n>> ---\r\n+|\xC0\xEB\xFC\xF4\xE0|1|600400012345\r\n");
    ASSERT_EQ(faces.size(), 1);
    EXPECT_EQ(faces.at(0).shortName, QStringLiteral("Альфа"));
    EXPECT_EQ(faces.current(), 0);

    // The three bytes before the first record are skipped, so the '+' still marks record 0.
    faces.parse("\xEF\xBB\xBF+|A|1|111\r\n");
    EXPECT_EQ(faces.current(), 0);

    // Without any '+' line there is no current record: index -1, a null current face and an empty
    // rnn.
    faces.parse("|A|1|111\r\n");
    EXPECT_EQ(faces.current(), -1);
    EXPECT_EQ(faces.currentFace(), nullptr);
    EXPECT_TRUE(faces.currentRnn().isEmpty());
}

TEST(FacesFile, AMissingFileIsAnEmptyListAndAnUnreadableOneIsSaidOnce)
{
    // Loading from a folder with no list file clears what parse had put in, still reports success
    // and shows no message.
    QTemporaryDir dir;
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Faces faces;
    faces.parse("+|A|1|111\r\n");
    EXPECT_TRUE(faces.load(dir.path()));
    EXPECT_EQ(faces.size(), 0);
    EXPECT_EQ(faces.current(), -1);
    EXPECT_TRUE(rec.texts().isEmpty());
    // A folder where the file should be cannot be read: one warning for every window that asks.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data/Faces.dat")));
    EXPECT_FALSE(faces.load(dir.path()));
    EXPECT_FALSE(faces.load(dir.path()));
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Не удалось загрузить список налогоплательщиков.")});
}

TEST(FacesList, CurrentFollowsAddRemoveAndMarks)
{
    // add returns the new index. The first record added to a list with no current one becomes
    // current and gets its flag set; later ones do not.
    Faces faces;
    EXPECT_EQ(faces.add(company()), 0);
    EXPECT_EQ(faces.current(), 0); // the first taxpayer becomes current
    EXPECT_TRUE(faces.at(0).current);
    EXPECT_EQ(faces.add(person()), 1);
    EXPECT_EQ(faces.current(), 0);
    EXPECT_FALSE(faces.at(1).current);

    // setCurrent moves the flag, clearing it on the record that held it.
    faces.setCurrent(1);
    EXPECT_FALSE(faces.at(0).current);
    EXPECT_TRUE(faces.at(1).current);
    // Removing a record before the current one shifts the index down, here from 1 to 0. Removing
    // the current record leaves -1.
    faces.remove(0);
    EXPECT_EQ(faces.current(), 0);
    faces.remove(0); // the current one
    EXPECT_EQ(faces.current(), -1);

    faces.add(company());
    faces.add(person());
    faces.setCurrent(0);
    faces.remove(0);
    EXPECT_EQ(faces.current(), -1); // until another is made current
    // findShortName ignores letter case. With 0 as its second argument, the only match, at index
    // 0, is not returned.
    EXPECT_EQ(faces.findShortName(QStringLiteral("ИВАНОВ")), 0);
    EXPECT_EQ(faces.findShortName(QStringLiteral("иванов"), 0), -1);
    EXPECT_EQ(faces.findIinBin(QStringLiteral("850701300126")), 0);
    EXPECT_EQ(faces.findIinBin(QString()), -1);

    Face edited = person();
    edited.fullName = QStringLiteral("Петров Пётр");
    faces.setCurrent(0);
    // replace keeps the slot's current flag even though the edited record, built fresh, has it
    // false.
    faces.replace(0, edited);
    EXPECT_TRUE(faces.at(0).current);
    EXPECT_EQ(faces.at(0).fullName, QStringLiteral("Петров Пётр"));
}

TEST(FacesList, ExportTextAndSampleList)
{
    Faces faces;
    faces.add(company());
    // The export splits at CR LF into three pieces, and the second is the record. Its fields are
    // short name, type abbreviation, rnn, IIN/BIN, tax authority, full name and first person, and
    // each number is preceded by a space.
    const QStringList lines = faces.exportText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("Альфа\tЮр.\t 600400012345\t 040540001230\t 6205\tТОО «Әлем Құрылыс»\t"
                                       "Сейтқали Айгүл Маратқызы"));
    // isSampleList is false for the company alone and true once the person is added too.
    EXPECT_FALSE(faces.isSampleList());
    faces.add(person());
    EXPECT_TRUE(faces.isSampleList());
}

TEST(Requisites, ValueByTagAndType)
{
    // Today is set so tag 840 yields 15.04.2024. Each case gives a record, a tag, st, a length and
    // the expected text.
    setCurrentDate(QDate(2024, 4, 15));
    const Face c = company();
    const Face p = person();
    Face e = company();
    e.type = FaceEntrepreneur;
    struct Case {
        const Face &face;
        int tag;
        int st;
        int length;
        QString expected;
    };
    // Paired cases show type gating: 802 and 803 give values for a person but not a company, 805
    // for an entrepreneur but not a company, 809 for a company but not a person, and 812 for a
    // company but not an entrepreneur. For 802, st picks a word: 2 gives "Иван", and 4 gives
    // nothing from three words. For 811, st and length cut characters: 8 and 4 take positions 8 to
    // 11, just past the double space.
    const Case cases[] = {
        {c, 801, 0, 0, QStringLiteral("600400012345")},
        {p, 802, 0, 0, QStringLiteral("Иванов  Иван Иванович")},
        {p, 802, 2, 0, QStringLiteral("Иван")}, // the first name of a three-word name
        {p, 802, 4, 0, QString()},
        {c, 802, 0, 0, QString()},
        {p, 803, 0, 0, QStringLiteral("123")},
        {c, 803, 0, 0, QString()},
        {c, 804, 0, 0, QStringLiteral("01.02.2004")},
        {e, 805, 0, 0, c.fullName},
        {c, 805, 0, 0, QString()},
        {e, 806, 0, 0, QStringLiteral("S1")},
        {e, 807, 0, 0, QStringLiteral("N-77")},
        {c, 808, 0, 0, QString()},
        {c, 809, 0, 0, c.fullName},
        {p, 809, 0, 0, QString()}, // an individual has no legal entity's name
        {c, 810, 0, 0, QStringLiteral("N-77")},
        {p, 811, 0, 6, QStringLiteral("Иванов")},
        {p, 811, 8, 4, QStringLiteral("Иван")}, // a later cell of a name spread over cells
        {c, 812, 0, 0, QStringLiteral("12345678")},
        {e, 812, 0, 0, QString()},
        {e, 814, 0, 0, QStringLiteral("43110")},
        {p, 813, 0, 0, QString()},
        {c, 816, 0, 0, QStringLiteral("70")},
        {e, 821, 0, 0, QStringLiteral("10.03.2005")},
        {p, 819, 0, 0, QString()},
        {p, 822, 0, 0, QStringLiteral("Иванов И. И.")},
        {c, 823, 0, 0, QStringLiteral("Бух")},
        {c, 826, 0, 0, QStringLiteral("600920100455")},
        {p, 833, 0, 0, QStringLiteral("850701300126")},
        {p, 840, 0, 0, QStringLiteral("15.04.2024")},
        {c, 850, 0, 0, QStringLiteral("6205")},
        {c, 849, 0, 0, QString()},
    };
    // The tag and the taxpayer type are streamed so a failing case names itself.
    for (const Case &k : cases)
        EXPECT_EQ(requisiteValue(k.face, fieldTag(k.tag), k.st, k.length), k.expected)
            << k.tag << " type " << k.face.type;
    setCurrentDate(QDate());
    // Requisite tags run from 801 through 850; the numbers on either side are not requisites.
    EXPECT_TRUE(isRequisite(fieldTag(801)));
    EXPECT_TRUE(isRequisite(fieldTag(850)));
    EXPECT_FALSE(isRequisite(fieldTag(800)));
    EXPECT_FALSE(isRequisite(fieldTag(851)));
    // The status text is five spaces and then the short name, capped at fifteen characters. A
    // ten-character name exactly fills it, and a twelve-character one loses its last two.
    EXPECT_EQ(faceStatusText(c), QStringLiteral("     Альфа"));
    Face longName = c;
    longName.shortName = QStringLiteral("0123456789");
    EXPECT_EQ(faceStatusText(longName), QStringLiteral("     0123456789"));
    longName.shortName = QStringLiteral("0123456789AB");
    EXPECT_EQ(faceStatusText(longName).size(), 15);
}

TEST(FacesFile, ShippedDemoListIsValidAndRecognised)
{
    // The list shipped in the data folder must hold two records, the first current, and count as
    // the sample list. It must serialize back to the same bytes, and every record's IDs must pass
    // the checksum checks.
    QFile file(QDir::cleanPath(QStringLiteral(FORMIA_FIXTURES "/../../data/Data/Faces.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    Faces faces;
    faces.parse(bytes);
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EQ(faces.current(), 0);
    EXPECT_TRUE(faces.isSampleList());
    EXPECT_EQ(faces.serialize(), bytes);
    for (const Face &f : faces.list()) {
        EXPECT_EQ(f.iinBin.size(), 12);
        EXPECT_TRUE(checkIinBin(f.iinBin)) << qPrintable(f.iinBin);
        EXPECT_TRUE(checkRnn(f.rnn)) << qPrintable(f.rnn);
    }
}

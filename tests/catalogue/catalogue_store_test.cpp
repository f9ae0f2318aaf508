// The catalogue store against files in a temporary program folder.
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_lines.h"
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "support/files.h"
#include "support/records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace formia;
using namespace formia::test;

namespace {

FieldDef field(int page, const char *lineNo, const char *bs, const char *key = "")
{
    // Each definition gets a fractional paper position and a two-line label. This lets the file
    // round trips check the decimal comma and the line-break coding.
    FieldDef f = makeField(lineNo, bs, "N");
    f.lineKey = QString::fromUtf8(key);
    f.page = static_cast<std::int16_t>(page);
    f.paperX = 12.5;
    f.paperY = 101.25;
    f.label = QStringLiteral("Сумма\r\nдохода");
    return f;
}

class CatalogueStore : public ::testing::Test {
protected:
    // The key material and codec seed are set again before every test, because the encipher and
    // decode steps below use them.
    void SetUp() override
    {
        setKeyMaterial(defaultKeyMaterial());
        setCodecSeed(7);
        root = dir.path();
        QDir(root).mkpath(QStringLiteral("Data/Forms/2015"));
        // The year's own files exist, so that the writers write them and not the fallbacks.
        ASSERT_TRUE(writeFile(root + QStringLiteral("/Data/Forms/2015/Groups.dat"), {}));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/Data/Forms/2015/Decs.dat"), {}));
        // The catalogue is made only after the year's files exist.
        cat = fresh();
    }

    // Each call builds a new catalogue on the same temporary root. Reading back through it
    // therefore goes through the files on disk, not through the lists already in memory.
    std::unique_ptr<Catalogue> fresh(int year = 2015)
    {
        auto c = std::make_unique<Catalogue>();
        c->setRoot(root);
        c->setTaxYear(year);
        return c;
    }

    // A declaration 100 of version 2015 with one of everything.
    void fill(Catalogue &c)
    {
        c.groups() = {{1, QStringLiteral("Декларации"), QStringLiteral("Первая\r\nвторая")}};
        Declaration d;
        d.groupNumber = 1;
        d.number = 100;
        d.appendixCount = 3;
        d.name = QStringLiteral("ФНО 100");
        d.info = QStringLiteral("Строка 1\r\nСтрока 2");
        d.version = 2015;
        c.declarations() = {d};
        Appendix p;
        p.appendix = 0;
        p.pageCount = 2;
        p.tableLines = 10;
        p.tableLinesNext = 20;
        p.enableColumnDy = false;
        p.name = QStringLiteral("Декларация");
        c.appendices(100) = {p};
        AdditionalForm dop;
        dop.appendix = 2;
        dop.lineList = QStringLiteral("005/006");
        c.additionalForms(100) = {dop};
        c.items(100, 0) = {{QString(), QStringLiteral("001"), QStringLiteral("Доход"), QStringLiteral("a | b")}};
        c.items(100, 2) = {{QStringLiteral("005/006"), QStringLiteral("g1"), QStringLiteral("Графа"), QString()}};
        // Five definitions in all: two page definitions in slot 0, one in slot 3, and two
        // additional-form definitions in slot 2 keyed "005/006".
        c.fieldDefs(FormKind::Page, 100, 0) = {field(1, "001", "A"), field(1, "002", "")};
        c.fieldDefs(FormKind::Page, 100, 3) = {field(2, "010", "B")};
        c.fieldDefs(FormKind::Additional, 100, 2) = {field(1, "g", "A", "005/006"), field(1, "g", "B", "005/006")};
    }

    QString formFile(const char *name) const
    {
        return root + QStringLiteral("/Data/Forms/2015/100_2015/") + QLatin1String(name);
    }

    QTemporaryDir dir;
    QString root;
    std::unique_ptr<Catalogue> cat;
    RecordingMessages rec;
    ScopedMessages scope{&rec};
};

} // namespace

TEST_F(CatalogueStore, EveryFileRoundTripsThroughTheWriters)
{
    fill(*cat);
    ASSERT_TRUE(cat->saveGroups());
    ASSERT_TRUE(cat->saveDeclarations());
    ASSERT_TRUE(cat->saveAppendices(100, 2015));
    ASSERT_TRUE(cat->saveAdditionalForms(100, 2015));
    ASSERT_TRUE(cat->saveItems(100, 2015));
    // Version 15 and version 2015 name the same form folder, as formFolder shows below, so mixing
    // them here writes to one place.
    ASSERT_TRUE(cat->saveFieldDefs(FormKind::Page, 100, 15));
    ASSERT_TRUE(cat->saveFieldDefs(FormKind::Additional, 100, 2015));
    EXPECT_TRUE(QFileInfo::exists(formFile("Prils.dat")));

    // Before 2020 the declarations are enciphered; field files from 2014 carry a prefix.
    const QByteArray declarations = readFile(root + QStringLiteral("/Data/Forms/2015/Decs.dat"));
    EXPECT_FALSE(declarations.contains(toCp1251(u"ФНО 100")));
    EXPECT_FALSE(readFile(formFile("Fields.dat")).startsWith(codecHeader()));
    EXPECT_TRUE(readFile(formFile("DFields.dat")).startsWith(codecHeader()));

    const char *plain[] = {"Prils.dat", "Dops.dat", "Punkts.dat", "DFields.dat"};
    QList<QByteArray> before;
    for (const char *f : plain)
        before << readFile(formFile(f));
    const QByteArray groupsBefore = readFile(root + QStringLiteral("/Data/Forms/2015/Groups.dat"));
    // Fields.dat is compared after decoding with the year's fields key, not byte by byte as the
    // plain files are.
    const QByteArray fieldsBefore = [&] {
        KeyScope k(fieldsKey(2015));
        return loadAndDecode(formFile("Fields.dat"), true, fieldPrefixLength(100));
    }();

    auto c = fresh();
    ASSERT_TRUE(c->loadGroups());
    ASSERT_TRUE(c->loadDeclarations());
    ASSERT_EQ(c->declarations().size(), 1u);
    EXPECT_EQ(c->declarations()[0].info, QStringLiteral("Строка 1\r\nСтрока 2"));
    c->ensureLoaded(100, 2015);
    EXPECT_EQ(c->appendices(100).size(), 1u);
    EXPECT_EQ(c->appendices(100)[0].tableLinesNext, 20);
    EXPECT_FALSE(c->appendices(100)[0].enableColumnDy);
    EXPECT_EQ(c->items(100, 0)[0].info, QStringLiteral("a | b"));
    EXPECT_EQ(c->fieldDefs(FormKind::Page, 100, 3).size(), 1u);
    EXPECT_EQ(c->fieldDefs(FormKind::Additional, 100, 2).size(), 2u);
    EXPECT_EQ(c->fieldDefs(FormKind::Page, 100, 0)[0].label, QStringLiteral("Сумма\r\nдохода"));
    EXPECT_DOUBLE_EQ(c->fieldDefs(FormKind::Page, 100, 0)[0].paperY, 101.25);
    // Every record read counts towards the next load's progress.
    EXPECT_EQ(c->declarations()[0].loadCount, 1 + 1 + 2 + 5);

    ASSERT_TRUE(c->saveGroups());
    ASSERT_TRUE(c->saveAppendices(100, 2015) && c->saveAdditionalForms(100, 2015) && c->saveItems(100, 2015));
    ASSERT_TRUE(c->saveFieldDefs(FormKind::Page, 100, 2015) && c->saveFieldDefs(FormKind::Additional, 100, 2015));
    // Saving what was loaded reproduces the plain files byte for byte and the same decoded field
    // content. So reading and writing lose nothing, and no message is shown on the way.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readFile(formFile(plain[i])), before[i]) << plain[i];
    EXPECT_EQ(readFile(root + QStringLiteral("/Data/Forms/2015/Groups.dat")), groupsBefore);
    KeyScope k(fieldsKey(2015));
    EXPECT_EQ(loadAndDecode(formFile("Fields.dat"), true, fieldPrefixLength(100)), fieldsBefore);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CatalogueStore, EncipheringFollowsTheYear)
{
    struct {
        int year;
        bool decsEnciphered, fieldsEnciphered;
    } years[] = {{2013, true, false}, {2015, true, true}, {2021, false, true}};
    for (const auto &y : years) {
        auto c = fresh(y.year);
        c->setNames(ownYearNames(y.year));
        fill(*c);
        // Version 0 puts the form in a folder named just "100", which is the path read below.
        c->declarations()[0].version = 0;
        ASSERT_TRUE(c->saveDeclarations() && c->saveFieldDefs(FormKind::Page, 100, 0));
        const QString year = QString::number(y.year);
        const QByteArray declarations =
            readFile(root + QStringLiteral("/Data/Forms/") + year + QStringLiteral("/Decs.dat"));
        const QByteArray fields =
            readFile(root + QStringLiteral("/Data/Forms/") + year + QStringLiteral("/100/Fields.dat"));
        // The written declaration line can be found as plain CP1251 text only in a year where the
        // declarations are not enciphered.
        EXPECT_EQ(declarations.contains(toCp1251(u"1|100|0|16777215|12632256|3|0|ФНО 100|Строка 1@Строка 2|0|0\r\n")),
                  !y.decsEnciphered)
            << y.year;
        EXPECT_EQ(fields.startsWith(codecHeader()), !y.fieldsEnciphered) << y.year;
        auto back = fresh(y.year);
        back->setNames(ownYearNames(y.year));
        back->loadYear(y.year);
        ASSERT_EQ(back->declarations().size(), 1u) << y.year;
        EXPECT_EQ(back->declarations()[0].name, QStringLiteral("ФНО 100"));
        back->ensureLoaded(100, 0);
        // All three page definitions from fill come back, whichever way the year stores them.
        EXPECT_EQ(back->fieldDefs().count(100), 3) << y.year;
    }
}

TEST_F(CatalogueStore, TaxCodeSections)
{
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Data/NKodeks/2015/Kodeks.ini"),
                          toCp1251(u"Налоговый кодекс\r\n01|1|10|Общие положения\r\n\r\n02|2-11|2-20|Глава\r\n")));
    cat->loadYear(2015);
    ASSERT_EQ(cat->codeSections().size(), 2u);
    EXPECT_EQ(cat->codeSections()[1].firstArticle, QStringLiteral("2-11"));
    EXPECT_EQ(cat->codeSections()[1].name, QStringLiteral("Глава"));
    ASSERT_TRUE(
        writeFile(root + QStringLiteral("/Data/NKodeks/2015/Kodeks.ini"), toCp1251(u"01|1|10|Только заголовок")));
    cat->initCodeSections();
    EXPECT_TRUE(cat->codeSections().empty());
}

TEST_F(CatalogueStore, LookupsAndFormFolders)
{
    fill(*cat);
    cat->additionalForms(100).push_back(AdditionalForm{});
    cat->additionalForms(100).back().appendix = 2;
    cat->additionalForms(100).back().lineList = QStringLiteral("120/3");
    cat->additionalForms(100).push_back(AdditionalForm{});
    cat->additionalForms(100).back().appendix = 2;
    cat->additionalForms(100).back().lineList = QStringLiteral("011/012");
    struct {
        int pril;
        const char *lineNo;
        int index;
    } additionalForms[] = {{2, "006", 0},
                           {2, "005", 0},
                           {2, "12", 2},
                           {2, "3", 1},
                           {2, "120", 1},
                           {2, "01", -1},
                           {3, "005", -1},
                           // Only the end of the first occurrence is checked: "20" is found at the end of "120".
                           {2, "20", 1}};
    for (const auto &d : additionalForms)
        EXPECT_EQ(cat->additionalFormIndex(100, d.pril, QString::fromUtf8(d.lineNo)), d.index) << d.lineNo;

    // A version can be given as 15 or 2015; 2016 finds no declaration.
    EXPECT_EQ(cat->declarationIndex(100, 15), 0);
    EXPECT_EQ(cat->declarationIndex(100, 2015), 0);
    EXPECT_EQ(cat->declarationIndex(100, 2016), -1);
    EXPECT_EQ(cat->appendixIndex(100, 0), 0);
    EXPECT_EQ(cat->appendixIndex(100, 5), -1);
    EXPECT_EQ(cat->appendixIndex(-1, 0), -1);
    EXPECT_EQ(cat->firstItemIndex(100, 2, QStringLiteral("005/006")), 0);
    EXPECT_EQ(cat->firstItemIndex(100, 0, QStringLiteral("005/006")), -1);

    cat->fieldDefs(FormKind::Additional, 100, 2)
        .insert(cat->fieldDefs(FormKind::Additional, 100, 2).begin(), field(2, "g", "A", "001/002"));
    // The arguments are the key part, the page and the slot. "002" finds the inserted definition
    // keyed "001/002" on page 2. "006" on page 1 finds the next one, and "006" on page 2 finds
    // none.
    EXPECT_EQ(cat->firstFieldDefIndex(FormKind::Additional, 100, QStringLiteral("002"), 2, 2), 0);
    EXPECT_EQ(cat->firstFieldDefIndex(FormKind::Additional, 100, QStringLiteral("006"), 1, 2), 1);
    EXPECT_EQ(cat->firstFieldDefIndex(FormKind::Additional, 100, QStringLiteral("006"), 2, 2), -1);
    // For page forms the key is not compared, so any text finds the first definition on page 2 of
    // slot 3.
    EXPECT_EQ(cat->firstFieldDefIndex(FormKind::Page, 100, QStringLiteral("anything"), 2, 3), 0);

    // The folder is the number with "_" and the four-digit version. Version 0 gives the number
    // padded to three digits, and English adds " eng".
    EXPECT_EQ(cat->formFolder(100, 2015), QStringLiteral("Data/Forms/2015/100_2015/"));
    EXPECT_EQ(cat->formFolder(100, 15), QStringLiteral("Data/Forms/2015/100_2015/"));
    EXPECT_EQ(cat->formFolder(7, 0), QStringLiteral("Data/Forms/2015/007/"));
    cat->setEnglish(true);
    EXPECT_EQ(cat->formFolder(100, 2015), QStringLiteral("Data/Forms/2015/100_2015 eng/"));
}

TEST_F(CatalogueStore, ApplicationsLiveInTheirGroupFolder)
{
    fill(*cat);
    cat->groups().push_back({5, QStringLiteral("Налоговые заявления"), {}});
    Declaration d;
    d.groupNumber = 5;
    d.number = 1001;
    cat->declarations().push_back(d);
    // Form 1001 belongs to group 5 and gets that group's name as a folder; form 100 in group 1
    // gets none.
    EXPECT_EQ(cat->groupFolder(1001), QStringLiteral("Налоговые заявления/"));
    EXPECT_EQ(cat->groupFolder(100), QString());
    EXPECT_EQ(cat->formFolder(1001, 0), QStringLiteral("Data/Forms/2015/Налоговые заявления/1001/"));
    Appendix p;
    p.pageCount = 1;
    cat->appendices(1001) = {p};
    ASSERT_TRUE(cat->saveAppendices(1001, 0));
    // The CP1251 name of the catalogue is a UTF-8 name on disk.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Data/Forms/2015/Налоговые заявления/1001/Prils.dat")));

    cat->groups().back().name = QStringLiteral("Другое имя");
    // After a rename, loading looks in a folder that does not exist. It still succeeds, but with
    // an empty list.
    ASSERT_TRUE(cat->loadAppendices(1001, 0));
    EXPECT_TRUE(cat->appendices(1001).empty());

    // A group name cannot lead out of the forms folder.
    cat->groups().back().name = QStringLiteral("../..");
    // A '/' in the name becomes '_', and a name of only ".." becomes "_", so the folder stays
    // below the forms folder.
    EXPECT_EQ(cat->groupFolder(1001), QStringLiteral(".._../"));
    cat->groups().back().name = QStringLiteral("..");
    EXPECT_EQ(cat->groupFolder(1001), QStringLiteral("_/"));
}

TEST_F(CatalogueStore, LoadingTwiceKeepsOneCopy)
{
    fill(*cat);
    ASSERT_TRUE(cat->saveFieldDefs(FormKind::Page, 100, 2015));
    ASSERT_TRUE(cat->saveItems(100, 2015));
    // Loading the same files a second time replaces the lists instead of appending, so the counts
    // match a single load.
    for (int i = 0; i < 2; ++i) {
        cat->loadFieldDefs(100, 2015);
        cat->loadItems(100, 2015);
    }
    EXPECT_EQ(cat->fieldDefs(FormKind::Page, 100, 0).size(), 2u);
    EXPECT_EQ(cat->fieldDefs().count(100), 3);
    EXPECT_EQ(cat->items(100, 0).size(), 1u);

    // Loaded once per version; another version replaces the lists.
    cat->releaseUnused(100);
    EXPECT_EQ(cat->loadedVersion(100), kNotLoaded);
    EXPECT_EQ(cat->fieldDefs().count(100), 0);
    EXPECT_EQ(cat->appendices(100).size(), 1u); // the appendices stay
    cat->ensureLoaded(100, 2015);
    // The loaded version is kept in its two-digit form.
    EXPECT_EQ(cat->loadedVersion(100), 15);
    cat->fieldDefs(FormKind::Page, 100, 0).clear();
    // The same version, given as 15 this time, counts as loaded, so nothing is read and the
    // cleared list stays empty.
    cat->ensureLoaded(100, 15);
    EXPECT_TRUE(cat->fieldDefs(FormKind::Page, 100, 0).empty()); // already in memory
    // A different version reloads. No files exist for 2016, so the field definitions come back
    // empty.
    cat->ensureLoaded(100, 2016);
    EXPECT_EQ(cat->loadedVersion(100), 16);
    EXPECT_EQ(cat->fieldDefs().count(100), 0);

    // releaseAll empties everything, declarations and appendices included.
    cat->releaseAll();
    EXPECT_TRUE(cat->declarations().empty());
    EXPECT_TRUE(cat->appendices(100).empty());
    EXPECT_EQ(cat->loadedVersion(100), kNotLoaded);
}

TEST_F(CatalogueStore, DefaultDefinitionsAreDroppedOnSave)
{
    fill(*cat);
    FieldDef bare;
    bare.lineKey = QStringLiteral("005");
    bare.page = 1;
    // A definition with only a key and a page is a default definition, which saveFieldDefs leaves
    // out of the file. Only the two from fill come back.
    cat->fieldDefs(FormKind::Additional, 100, 2).push_back(bare);
    ASSERT_TRUE(cat->saveFieldDefs(FormKind::Additional, 100, 2015));
    cat->loadFieldDefs(100, 2015);
    EXPECT_EQ(cat->fieldDefs(FormKind::Additional, 100, 2).size(), 2u);
}

TEST_F(CatalogueStore, NumbersOutsideTheStoreAreRefusedAndTheRestLoads)
{
    ASSERT_TRUE(writeFile(formFile("DFields.dat"),
                          codecHeader() + "2|005|1|g|A\r\n150|005|1|g|B\r\n-1|x\r\n\r\n   \r\n3|006|1\r\n"));
    // The slot-100 item is refused and the slot-0 item loads.
    ASSERT_TRUE(writeFile(formFile("Punkts.dat"), codecHeader() + "0||001|a|b\r\n100||002|c|d\r\n"));
    cat->declarations() = {Declaration{}};
    cat->declarations()[0].number = 100;
    cat->declarations()[0].version = 2015;
    cat->loadFieldDefs(100, 2015);
    cat->loadItems(100, 2015);
    EXPECT_EQ(cat->fieldDefs(FormKind::Additional, 100, 2).size(), 1u);
    EXPECT_EQ(cat->fieldDefs(FormKind::Additional, 100, 3).size(), 1u);
    EXPECT_EQ(cat->items(100, 0).size(), 1u);
    // One message for each damaged file, and the good records in each still load.
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("DFields.dat")));
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("2, 3")));
    EXPECT_TRUE(rec.shown[1].text.contains(QStringLiteral("Punkts.dat")));

    rec.shown.clear();
    auto c = fresh(2021);
    QDir(root).mkpath(QStringLiteral("Data/Forms/2021"));
    ASSERT_TRUE(
        writeFile(root + QStringLiteral("/Data/Forms/2021/Decs.dat"),
                  codecHeader() + toCp1251(u"// comment\r\n1|100\r\n1|1200|0\r\n1|1099\r\n1|65636\r\n1|-5\r\n")));
    c->setTaxYear(2021);
    ASSERT_TRUE(c->loadDeclarations());
    ASSERT_EQ(c->declarations().size(), 2u);
    EXPECT_EQ(c->declarations()[1].number, 1099);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("Decs.dat")));
}

TEST_F(CatalogueStore, UnreadableFilesWarnAndGiveEmptyLists)
{
    fill(*cat);
    // Folders at the file paths make the files unreadable. The loaders then return false, leave
    // the lists empty and show the messages checked below.
    QDir(root).mkpath(QStringLiteral("Data/Forms/2015/100_2015/Prils.dat"));
    QDir(root).mkpath(QStringLiteral("Data/Forms/2015/100_2015/Fields.dat"));
    EXPECT_FALSE(cat->loadAppendices(100, 2015));
    EXPECT_TRUE(cat->appendices(100).empty());
    EXPECT_FALSE(cat->loadFieldDefs(100, 2015));
    EXPECT_EQ(cat->fieldDefs().count(100), 0);
    const QStringList texts = rec.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Не удалось загрузить список приложений\r\nдля формы 100. Возможно файл "
                                              "повреждён\r\nили используется другим приложением.")))
        << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Не удалось загрузить список полей\r\nдля формы 100. Возможно файл "
                                              "повреждён\r\nили используется другим приложением.")));
    // Missing files give empty lists without a message.
    rec.shown.clear();
    EXPECT_TRUE(cat->loadAdditionalForms(100, 2015));
    EXPECT_TRUE(cat->loadGroups());
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(CatalogueStore, AFolderThatCannotBeCreatedIsNamedAndOtherFormsAreSaved)
{
    fill(*cat);
    cat->appendices(200) = cat->appendices(100);
    // A plain file where form 100's folder should be stops that folder from being made.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Data/Forms/2015/100_2015"), "a file in the way"));
    // Saving several forms returns false if any fails. Form 200 at version 0 is still written, and
    // the message names only 100.
    EXPECT_FALSE(cat->saveAppendices({{100, 2015}, {200, 0}}));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Data/Forms/2015/200/Prils.dat")));
    const QString expected = QStringLiteral("Не удалось сохранить список приложений следующих деклараций:\r\n\r\n100"
                                            "\r\n\r\nЛибо они (или часть из них) сохранены не полностью.");
    EXPECT_TRUE(rec.texts().contains(expected)) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

// Damaged form files load what can be read and nothing the store has no slot for; the good
// files read the same afterwards, so nothing of the damage stays behind.
TEST_F(CatalogueStore, DamagedFormFilesLoadOnlyWhatTheStoreHolds)
{
    fill(*cat);
    ASSERT_TRUE(cat->saveAppendices(100, 2015) && cat->saveAdditionalForms(100, 2015) && cat->saveItems(100, 2015));
    ASSERT_TRUE(cat->saveFieldDefs(FormKind::Page, 100, 2015) && cat->saveFieldDefs(FormKind::Additional, 100, 2015));
    const char *files[] = {"Fields.dat", "DFields.dat", "Prils.dat", "Dops.dat", "Punkts.dat"};
    QList<QByteArray> good;
    for (const char *f : files)
        good << readFile(formFile(f));
    // Each reload drops and re-reads the form. It then returns the written lines of its
    // appendices, additional forms and field definitions in every slot, which gives a comparable
    // snapshot.
    auto reload = [&] {
        cat->releaseUnused(100);
        cat->ensureLoaded(100, 2015);
        const Catalogue &c = *cat;
        QStringList lines;
        for (const Appendix &p : c.appendices(100))
            lines << appendixLine(p);
        for (const AdditionalForm &d : c.additionalForms(100))
            lines << additionalFormLine(d);
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p)
                for (const FieldDef &f : c.fieldDefs(kind, 100, p))
                    lines << fieldDefLine(kind, p, f);
        return lines;
    };
    const QStringList before = reload();
    // Seven lines: one appendix, one additional form and five field definitions.
    ASSERT_EQ(before.size(), 7) << before.join(QLatin1Char('\n')).toStdString();

    // The fixed seed makes the 50 rounds of junk the same on every run.
    std::mt19937 gen(42);
    for (int round = 0; round < 50; ++round) {
        // Each round writes up to 2999 bytes drawn from the 17 characters of the string, which
        // include bars, line breaks and digits. The same junk goes into all five files.
        QByteArray junk(static_cast<int>(gen() % 3000), Qt::Uninitialized);
        for (char &ch : junk)
            ch = "0123|\r\n+,./-@9x\xc0"[gen() % 17];
        for (const char *f : files)
            ASSERT_TRUE(writeFile(formFile(f), junk));
        reload();
        // Whatever loads from junk must have an appendix within the store's slots.
        for (const Appendix &p : cat->appendices(100))
            ASSERT_TRUE(p.appendix >= 0 && p.appendix < kAppendixSlots) << round << ": appendix " << p.appendix;
        for (const AdditionalForm &d : cat->additionalForms(100))
            ASSERT_TRUE(d.appendix >= 0 && d.appendix < kAppendixSlots) << round << ": additional form " << d.appendix;
    }

    // Restoring the good bytes and reloading must give the first snapshot again.
    for (int i = 0; i < good.size(); ++i)
        ASSERT_TRUE(writeFile(formFile(files[i]), good[i]));
    EXPECT_EQ(reload(), before);
}

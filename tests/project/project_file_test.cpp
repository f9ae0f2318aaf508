/*
 * Tests for saving projects to a .tax6 archive of four members and loading them back. They cover
 * round trips of values, notes, tables and counters; characters that clash with the line format;
 * the lock that makes a second opener read-only; forms missing from the catalogue; the tax year
 * question; old loose .tax files; damaged or oversized archives; members from later versions; and
 * a save killed halfway. SetUp pins the current date, and TearDown clears it. Tests that change
 * the process-wide size limit set it back to 0 before they end.
 */
#include "project_fixture.h"

#include "common/clock.h"
#include "common/cp1251.h"
#include "project/project_file.h"
#include "project/project_lock.h"
#include "project/project_texts.h"
#include "support/files.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace formia;
using namespace formia::test;

namespace {

// Unpacks an archive into its members. A failure is a non-fatal EXPECT, so the caller gets an
// empty vector and fails at its own size check.
std::vector<ArchiveMember> members(const QString &path)
{
    std::vector<ArchiveMember> m;
    QString error;
    EXPECT_TRUE(unpackArchive(path, &m, &error)) << error.toStdString();
    return m;
}

class ProjectFileTest : public ::testing::Test, public ProjectFixture {
protected:
    void SetUp() override
    {
        resetCatalogue(cat);
        project.setFaces(&faces);
        // Fixing today's date keeps the stamps written on save and load the same from run to run.
        setCurrentDate(QDate(2021, 5, 17));
    }
    void TearDown() override { setCurrentDate({}); }

    QString path(const char *name) const { return root + QLatin1Char('/') + QLatin1String(name); }

    // A project with sheets, a table, notes, Unicode text and a form from 1001.
    void buildFilled(Project &p, Catalogue &c)
    {
        ASSERT_TRUE(p.addDeclaration(declarationIndex(c, 100)));
        ASSERT_TRUE(p.addDeclaration(declarationIndex(c, 1001)));
        // Field 6 gets text containing a comma and an "@", and field 1 gets Kazakh letters plus a
        // "|". The save test checks how each of these is encoded.
        auto &m = *p.context().values.list(FormKind::Page, 100, 0);
        m[0].value = QStringLiteral("1234,50");
        m[0].note = QStringLiteral("примечание");
        m[1].value = QStringLiteral("Әлем құрылыс | ok");
        m[6].value = QStringLiteral("Центр, info@firma.kz");
        auto &p1 = *p.context().values.list(FormKind::Page, 100, 1);
        // The first row of the appendix table starts with an empty cell, which is written as a
        // leading "/": "/5//7".
        p1[0].values = {QString(), QStringLiteral("5"), QString(), QStringLiteral("7")};
        p1[1].values = {QStringLiteral("итог"), QStringLiteral("а"), QString(), QStringLiteral("в")};
        p1[1].note = QStringLiteral("таблица");
        val(p, FormKind::Additional, 100, 1, 1).value = QStringLiteral("Қазақ");
        val(p, FormKind::Page, 1001, 0, 0).value = QStringLiteral("0");
        counters(p, FormKind::Page, 1) = {4, 2, 1};
        counters(p, FormKind::Additional, 0) = {1, 0, 0};
        // Every form is marked, and then page 0 of form 100 is set to StFilled. After loading,
        // page 0 must read StFilled and page 2 StNone.
        p.markAllForms();
        p.markForm(100, 0, {}, StFilled);
        p.tree().topIndex = 1;
        p.tree().selectedIndex = 2;
    }

    Catalogue cat;
    Project project{cat};
};

TEST_F(ProjectFileTest, NamesOfProjectFiles)
{
    // The name loses .tax6, .tax.old or .TAX alike, whatever the case of the extension.
    EXPECT_EQ(extractTaxFileName(QStringLiteral("/x/Report.tax6")), QStringLiteral("Report"));
    EXPECT_EQ(extractTaxFileName(QStringLiteral("/x/a.tax.old")), QStringLiteral("a"));
    EXPECT_EQ(extractTaxFileName(QStringLiteral("/x/b.TAX")), QStringLiteral("b"));
}

TEST_F(ProjectFileTest, SaveLoadSaveKeepsEveryMember)
{
    setTaxpayer();
    buildFilled(project, cat);
    // Saving as .tax6 leaves no loose .tax beside it, and project.path keeps the name without its
    // extension.
    ASSERT_TRUE(doSaveProject(project, path("Report.tax6")));
    EXPECT_FALSE(QFileInfo::exists(path("Report.tax")));
    EXPECT_EQ(project.path, path("Report"));
    const auto first = members(path("Report.tax6"));
    // The members come in a fixed order. The first is named after the project with .tax and starts
    // with a ">>" header holding the year.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].name, QStringLiteral("Report.tax"));
    EXPECT_TRUE(first[0].data.startsWith(">>2020  "));

    // Value lines read "key=value@note" and end in CRLF. Cyrillic text is written in cp1251, but
    // "Әлем құрылыс" has letters outside that code page and is written as UTF-8. Table cells are
    // joined by "/".
    const QByteArray v = first[2].data;
    EXPECT_TRUE(v.contains("\r\n100.00.001_A=1234,50@" + toCp1251(u"примечание") + "\r\n"));
    EXPECT_TRUE(v.contains("\r\n100.00.002_B=" + QStringLiteral("Әлем құрылыс | ok").toUtf8() + "@\r\n"));
    EXPECT_TRUE(v.contains("\r\n100.00.004_C=" + toCp1251(u"Центр, info@firma.kz") + "@\r\n"));
    EXPECT_TRUE(v.contains("\r\n100.01.010_A=/5//7@\r\n"));
    EXPECT_TRUE(v.contains("\r\n1001.00.001_A=0@\r\n"));
    // Values of the additional form go to the fourth member, under keys with a "d" prefix.
    EXPECT_TRUE(first[3].data.contains("\r\nd100.01.010/011001_A=" + QStringLiteral("Қазақ").toUtf8() + "@\r\n"));

    project.releaseLock(); // the program that saved it has closed it
    Catalogue cat2;
    resetCatalogue(cat2);
    Project p2(cat2);
    p2.setFaces(&faces);
    ASSERT_TRUE(doLoadProject(p2, path("Report.tax6")));
    EXPECT_TRUE(p2.saved);
    EXPECT_EQ(val(p2, FormKind::Page, 100, 1, 0).values,
              QStringList({QString(), QStringLiteral("5"), QString(), QStringLiteral("7")}));
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 1).value, QStringLiteral("Әлем құрылыс | ok"));
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 0).note, QStringLiteral("примечание"));
    // Notes hold no "@": the last one ends the value, so an address keeps its domain.
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 6).value, QStringLiteral("Центр, info@firma.kz"));
    EXPECT_TRUE(val(p2, FormKind::Page, 100, 0, 7).value.isEmpty()); // the second field of the same key
    EXPECT_EQ(counters(p2, FormKind::Page, 1).filledOwn, 4);
    EXPECT_TRUE(counters(p2, FormKind::Page, 1).handNumbering);
    EXPECT_EQ(p2.fillState(100, 0), StFilled);
    EXPECT_EQ(p2.fillState(100, 2), StNone);
    EXPECT_EQ(p2.tree().selectedIndex, 2);

    // Member names follow the file name (Report against Again), so only the data is compared. A
    // load followed by a save must reproduce every byte.
    ASSERT_TRUE(doSaveProject(p2, path("Again.tax6")));
    const auto second = members(path("Again.tax6"));
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(first[i].data, second[i].data) << first[i].name.toStdString();
}

TEST_F(ProjectFileTest, SeparatorsInsideValuesAndNotesStayWhereTheyAre)
{
    buildFilled(project, cat);
    auto &p1 = *project.context().values.list(FormKind::Page, 100, 1);
    p1[1].values = {QString(), QStringLiteral("ул. Абая 10/2"), QStringLiteral("б")};
    p1[1].note = QStringLiteral("почта a@b.kz");
    // The value holds U+001F, "/" and "@" together, and the table cell and note hold "/" and "@".
    // All of them must come back unchanged.
    val(project, FormKind::Page, 100, 0, 1).value = QStringLiteral("x\u001Fy/z@w");
    ASSERT_TRUE(doSaveProject(project, path("S.tax6")));
    // Lines without the escape read as they always did.
    EXPECT_TRUE(members(path("S.tax6"))[2].data.contains("\r\n100.01.010_A=/5//7@\r\n"));

    Catalogue cat2;
    resetCatalogue(cat2);
    Project p2(cat2);
    ASSERT_TRUE(doLoadProject(p2, path("S.tax6")));
    EXPECT_EQ(val(p2, FormKind::Page, 100, 1, 1).values,
              QStringList({QString(), QStringLiteral("ул. Абая 10/2"), QStringLiteral("б")}));
    EXPECT_EQ(val(p2, FormKind::Page, 100, 1, 1).note, QStringLiteral("почта a@b.kz"));
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 1).value, QStringLiteral("x\u001Fy/z@w"));
}

TEST_F(ProjectFileTest, AProjectOpenElsewhereIsReadOnly)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("L.tax6")));
    const QByteArray saved = readFile(path("L.tax6"));
    Catalogue cat2;
    resetCatalogue(cat2);
    Project other(cat2);
    // The queued answer replies to the question about the file being open in another program: No
    // declines to open it, and Yes opens it read-only.
    msgs.answers = {Answer::No};
    EXPECT_FALSE(doLoadProject(other, path("L.tax6")));
    EXPECT_TRUE(msgs.shown.back().text.contains(QStringLiteral("открыт другой программой")));
    msgs.answers = {Answer::Yes};
    ASSERT_TRUE(doLoadProject(other, path("L.tax6")));
    EXPECT_TRUE(other.readOnly);
    // Never over the file the first program holds; under another name it is the project's own.
    EXPECT_FALSE(doSaveProject(other, path("L.tax6")));
    EXPECT_EQ(readFile(path("L.tax6")), saved);
    ASSERT_TRUE(doSaveProject(other, path("L2.tax6")));
    EXPECT_FALSE(other.readOnly);
    // Once the first program lets go, the file opens normally.
    project.clear();
    Project third(cat2);
    ASSERT_TRUE(doLoadProject(third, path("L.tax6")));
    EXPECT_FALSE(third.readOnly);
}

TEST_F(ProjectFileTest, FormMissingFromTheCatalogueIsSkipped)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("P.tax6")));
    project.releaseLock(); // the program that saved it has closed it
    Catalogue cat2;
    // With false, the reset catalogue lacks form 1001, as the loaded form list shows.
    resetCatalogue(cat2, false);
    Project p2(cat2);
    RecordingMessages rec;
    // While scoped lives, messages are recorded in rec instead of msgs.
    ScopedMessages scoped(&rec);
    ASSERT_TRUE(doLoadProject(p2, path("P.tax6")));
    EXPECT_EQ(p2.formNumbers(), std::vector<int>{100});
    // The user hears which forms are left out before saving over the file loses them.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("01 Заявление"))) << rec.shown[0].text.toStdString();
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Загрузка проекта"));
    // Only form 100 gets a tree root, yet its values and appendix counters load as usual.
    ASSERT_EQ(p2.tree().rootCount(), 1);
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 0).value, QStringLiteral("1234,50"));
    EXPECT_EQ(counters(p2, FormKind::Page, 1).filledOwn, 4);
}

TEST_F(ProjectFileTest, DateStampAndStoreKeyOnLoad)
{
    setTaxpayer();
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("P.tax6")));
    setCurrentDate(QDate(2022, 1, 3));
    Catalogue cat2;
    resetCatalogue(cat2);
    Project p2(cat2);
    ASSERT_TRUE(doLoadProject(p2, path("P.tax6")));
    // Field 4 of page 0 is stamped with the date of loading, 03.01.2022, not the date of saving.
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 4).value, QStringLiteral("03.01.2022"));
    EXPECT_EQ(p2.storeKey, QStringLiteral("600400012345"));
}

TEST_F(ProjectFileTest, YearQuestion)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("Y.tax6")));

    project.releaseLock(); // the program that saved it has closed it
    Catalogue cat2;
    // The file was saved for the year 2020, while this catalogue is set to 2021 and the open
    // project holds only form 1001.
    resetCatalogue(cat2, true, 2021);
    Project p2(cat2);
    ASSERT_TRUE(p2.addDeclaration(declarationIndex(cat2, 1001)));
    int switchedTo = 0;
    // Stands in for switching the year: it records the requested year and rebuilds the catalogue
    // for it.
    p2.selectTaxYear = [&](int y) {
        switchedTo = y;
        resetCatalogue(cat2, true, y);
        return true;
    };
    msgs.answers = {Answer::Cancel};
    // Cancel aborts the load before anything in the open project changes.
    EXPECT_FALSE(doLoadProject(p2, path("Y.tax6")));
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Требуется смена отчётного года"));
    EXPECT_TRUE(msgs.shown.back().text.startsWith(QStringLiteral("Загружаемый файл сохранён за 2020-й отчётный год.")));
    EXPECT_EQ(p2.formNumbers(), std::vector<int>{1001}); // the open project is untouched

    msgs.answers = {Answer::No};
    // No loads the file into the 2021 catalogue without switching years, which leaves roots for
    // 100 and 1001.
    ASSERT_TRUE(doLoadProject(p2, path("Y.tax6")));
    EXPECT_EQ(switchedTo, 0);
    EXPECT_EQ(cat2.taxYear(), 2021);
    EXPECT_EQ(p2.tree().rootCount(), 2);

    msgs.answers = {Answer::Yes};
    ASSERT_TRUE(doLoadProject(p2, path("Y.tax6")));
    EXPECT_EQ(switchedTo, 2020);
}

TEST_F(ProjectFileTest, OldLooseTaxWithoutHeaderLoadsWithoutYearQuestion)
{
    // No ">>": the version bytes from the start, 16-bit values from the 500th 16-bit record.
    // Old files had fewer forms; the values overlap the bytes of forms from 1000, which name
    // no declaration here.
    QByteArray file(1000, '\0');
    file[100] = 1; // form 100, version 0
    // Counters of 100: four appendices, then its additional form; then the two tree indexes.
    for (int v : {0, 0, 6, 1, 0, 0, 0, 0, 2, 0, 0, 3}) {
        // Each value is written as two bytes, low byte first.
        file.append(char(v & 0xFF));
        file.append(char((v >> 8) & 0xFF));
    }
    ASSERT_TRUE(writeFile(path("old.tax"), file));
    // A loose project keeps its values in a separate ._v file beside the .tax file.
    ASSERT_TRUE(writeFile(path("old._v"), "100.00.001_A=12,00@\r\n"));

    ASSERT_TRUE(doLoadProject(project, path("old.tax")));
    // Without a ">>" header there is no year to compare, so no question is shown.
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(project.formNumbers(), std::vector<int>{100});
    EXPECT_EQ(val(project, FormKind::Page, 100, 0, 0).value, QStringLiteral("12,00"));
    EXPECT_EQ(counters(project, FormKind::Page, 1).filledOwn, 6);
    EXPECT_EQ(counters(project, FormKind::Additional, 0).filledOwn, 2);
    EXPECT_TRUE(QFileInfo::exists(path("old.tax"))); // a loose project is never deleted
}

// Writes an archive with libzip directly, for the damaged cases.
void writeZip(const QString &file, const std::vector<std::pair<const char *, QByteArray>> &entries,
              bool symlink = false)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    // zip_source_buffer with freep 0 does not copy the bytes, so keep holds each buffer until
    // zip_close has written the archive.
    std::vector<QByteArray> keep;
    for (const auto &[name, data] : entries) {
        keep.push_back(data);
        zip_source_t *s = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t i = zip_file_add(za, name, s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0);
        // The high 16 bits of the external attributes carry the Unix mode. 0120777 marks a
        // symbolic link, so the member's data becomes the link's target path.
        if (symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Each damaged file must fail with exactly one message naming it. The project already open keeps
// its two roots, its value and its path, and the file on disk is not touched.
TEST_F(ProjectFileTest, DamagedArchivesChangeNothing)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("Good.tax6")));
    const QByteArray good = readFile(path("Good.tax6"));
    const auto goodMembers = members(path("Good.tax6"));

    ASSERT_TRUE(writeFile(path("truncated.tax6"), good.left(good.size() / 2)));
    ASSERT_TRUE(writeFile(path("notzip.tax6"), QByteArray(">>2020  ") + QByteArray(2000, 'x')));
    writeZip(path("missing.tax6"), {{"M.tax", goodMembers[0].data}, {"M._tr", goodMembers[1].data}});
    writeZip(path("dots.tax6"), {{"../M.tax", goodMembers[0].data}});
    writeZip(path("absolute.tax6"), {{"/tmp/M.tax", goodMembers[0].data}});
    writeZip(path("link.tax6"), {{"M.tax", QByteArray("/etc/passwd")}}, true);
    // The tree member's header carries version 9, and the two value members are empty.
    writeZip(path("tree.tax6"), {{"M.tax", goodMembers[0].data},
                                 {"M._tr", "Formia project tree 9\n"},
                                 {"M._v", QByteArray()},
                                 {"M._dv", QByteArray()}});
    // Zeros past the size limit pack into a few hundred KiB: more than any project unpacks to.
    setProjectSizeLimit(8 * 1024 * 1024);
    // 9 MiB of '0' is more than the 8 MiB limit set just above.
    const QByteArray bomb(9 * 1024 * 1024, '0');
    writeZip(path("bomb.tax6"), {{"M.tax", goodMembers[0].data},
                                 {"M._tr", goodMembers[1].data},
                                 {"M._v", bomb},
                                 {"M._dv", goodMembers[3].data}});

    for (const char *name : {"truncated.tax6", "notzip.tax6", "missing.tax6", "dots.tax6", "absolute.tax6", "link.tax6",
                             "tree.tax6", "bomb.tax6"}) {
        SCOPED_TRACE(name);
        const QByteArray before = readFile(path(name));
        msgs.shown.clear();
        const QString pathBefore = project.path;
        EXPECT_FALSE(doLoadProject(project, path(name)));
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_TRUE(msgs.shown[0].text.contains(QLatin1String(name)));
        EXPECT_EQ(project.tree().rootCount(), 2);
        EXPECT_EQ(val(project, FormKind::Page, 100, 0, 0).value, QStringLiteral("1234,50"));
        EXPECT_EQ(project.path, pathBefore);
        EXPECT_EQ(readFile(path(name)), before);
    }
    // No member named "../M.tax" or "/tmp/M.tax" may be written outside the project folder.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/M.tax")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/M.tax")));
    msgs.shown.clear();
    EXPECT_FALSE(doLoadProject(project, path("nothing.tax6"))); // missing: no message
    EXPECT_TRUE(msgs.shown.empty());

    // A member no project has counts like the others: it is kept, so it must fit too.
    writeZip(path("extra.tax6"), {{"Good.tax", goodMembers[0].data},
                                  {"Good._tr", goodMembers[1].data},
                                  {"Good._v", goodMembers[2].data},
                                  {"Good._dv", goodMembers[3].data},
                                  {"junk.bin", bomb}});
    EXPECT_FALSE(doLoadProject(project, path("extra.tax6")));
    // The limit is process-wide, so it is set back to 0 before the test ends.
    setProjectSizeLimit(0);
}

TEST_F(ProjectFileTest, MembersOfALaterVersionAreWrittenBackUnchanged)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("Later.tax6")));
    auto all = members(path("Later.tax6"));
    // The length is given explicitly because the leading NUL would otherwise end the literal at
    // once.
    const QByteArray notes("\x00\xff notes\r\n", 10);
    all.push_back({QStringLiteral("notes.txt"), notes});
    all.push_back({QStringLiteral("Later.v9"), QByteArray(3000, 'v')});
    std::vector<QByteArray> names;
    // Reserving space up front keeps the names from moving while entries holds pointers to their
    // bytes.
    names.reserve(all.size());
    std::vector<std::pair<const char *, QByteArray>> entries;
    for (const ArchiveMember &m : all) {
        names.push_back(m.name.toUtf8());
        entries.emplace_back(names.back().constData(), m.data);
    }
    writeZip(path("Later.tax6"), entries);

    Catalogue cat2;
    resetCatalogue(cat2);
    Project p2(cat2);
    ASSERT_TRUE(doLoadProject(p2, path("Later.tax6")));
    val(p2, FormKind::Page, 100, 0, 0).value = QStringLiteral("77");
    ASSERT_TRUE(doSaveProject(p2, path("Renamed.tax6")));
    QHash<QString, QByteArray> saved;
    for (const ArchiveMember &m : members(path("Renamed.tax6")))
        saved.insert(m.name, m.data);
    EXPECT_EQ(saved.value(QStringLiteral("notes.txt")), notes);
    EXPECT_EQ(saved.value(QStringLiteral("Later.v9")), QByteArray(3000, 'v'));
    EXPECT_TRUE(saved.contains(QStringLiteral("Renamed._v")));
    // The four known members are written under the new name, and the two unknown members are
    // copied byte for byte, making six in all.
    EXPECT_EQ(saved.size(), 6);
}

// The writer refuses exactly what the reader would refuse: a save one byte past the limit keeps
// the old file, one at the limit opens again.
TEST_F(ProjectFileTest, NoSaveMakesAFileTheReaderRefuses)
{
    buildFilled(project, cat);
    // Sums the unpacked sizes of all members, which is the quantity the size limit is compared
    // with.
    auto unpacked = [&](const char *name) {
        qint64 total = 0;
        for (const ArchiveMember &m : members(path(name)))
            total += m.data.size();
        return total;
    };
    // A 5000-character field makes the size large, and each extra 'z' adds one byte in either
    // encoding.
    val(project, FormKind::Page, 100, 0, 6).value = QString(5000, QLatin1Char('z'));
    ASSERT_TRUE(doSaveProject(project, path("Big.tax6")));
    const qint64 atLimit = unpacked("Big.tax6");
    setProjectSizeLimit(atLimit);
    ASSERT_TRUE(doSaveProject(project, path("Big.tax6")));
    const QByteArray saved = readFile(path("Big.tax6"));
    {
        Catalogue cat2;
        resetCatalogue(cat2);
        Project p2(cat2);
        EXPECT_TRUE(doLoadProject(p2, path("Big.tax6")));
    }

    val(project, FormKind::Page, 100, 0, 6).value += QLatin1Char('z');
    msgs.shown.clear();
    // One byte over the limit, the save is refused with a message, and the file keeps the bytes it
    // had at the limit.
    EXPECT_FALSE(doSaveProject(project, path("Big.tax6")));
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("слишком велик"))) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(readFile(path("Big.tax6")), saved);

    // A limit one below the file's unpacked size makes the reader refuse the same file.
    setProjectSizeLimit(atLimit - 1);
    Catalogue cat3;
    resetCatalogue(cat3);
    Project p3(cat3);
    EXPECT_FALSE(doLoadProject(p3, path("Big.tax6")));
    setProjectSizeLimit(0);
}

TEST_F(ProjectFileTest, KilledSaveLeavesThePreviousFile)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("K.tax6")));
    const QByteArray before = readFile(path("K.tax6"));
    val(project, FormKind::Page, 100, 0, 0).value = QStringLiteral("999");

    // The child inherits the project with its unsaved "999", and only the child sets the
    // environment variable, so the parent's later saves run normally.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        qputenv("FORMIA_TEST_KILL_DURING_SAVE", "1");
        doSaveProject(project, path("K.tax6"));
        _exit(0); // not reached: the writer kills the process halfway
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must end by SIGKILL. A normal exit would mean the save finished.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(readFile(path("K.tax6")), before);

    Catalogue cat2;
    resetCatalogue(cat2);
    Project p2(cat2);
    ASSERT_TRUE(doLoadProject(p2, path("K.tax6")));
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 0).value, QStringLiteral("1234,50"));
}

TEST(ProjectTreeMember, RoundTripAndVersion)
{
    ProjectTreeModel t;
    // Captions contain a tab, a backslash and CRLF, so the tree member must escape its own line
    // and field separators.
    ProjectNode *r = t.addRoot(QStringLiteral("100 A\tB\\C"));
    ProjectNode *c = t.addChild(r, QStringLiteral("01  Line\r\nbreak"), 3);
    t.addChild(c, QStringLiteral("100.01.010  Доп"), 4);
    std::vector<TreeLine> lines;
    ASSERT_TRUE(parseTreeMember(treeMemberBytes(t), &lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, QStringLiteral("100 A\tB\\C"));
    EXPECT_EQ(lines[1].text, QStringLiteral("01  Line\r\nbreak"));
    EXPECT_EQ(lines[1].state, 3);
    EXPECT_EQ(lines[2].level, 2);
    // Headers with another version number, and text without any header, are rejected.
    EXPECT_FALSE(parseTreeMember("Formia project tree 2\n", &lines));
    EXPECT_FALSE(parseTreeMember("garbage", &lines));
}

} // namespace

namespace {

TEST(ProjectVersionSwap, Captions)
{
    struct Case {
        const char *in;
        int from, to;
        bool ok;
        const char *out;
    };
    // "[0]" after the number is replaced by "[1]". With no bracket but two spaces, "[1]" and two
    // more spaces go after them. With one space and no "[1]" to replace, the call returns false
    // and the caption is unchanged.
    for (const Case &c : {Case{"100 [0]  Декларация", 0, 1, true, "100 [1]  Декларация"},
                          Case{"100  Декларация", 0, 1, true, "100  [1]  Декларация"},
                          Case{"100 Декларация", 1, 0, false, "100 Декларация"}}) {
        QString caption = QString::fromUtf8(c.in);
        EXPECT_EQ(swapCaptionVersion(&caption, c.from, c.to), c.ok) << c.in;
        EXPECT_EQ(caption, QString::fromUtf8(c.out));
    }
}

TEST_F(ProjectFileTest, SavingNeedsAFileNameAndProposesOne)
{
    setTaxpayer();
    // saveAll fails both with no forms and with forms but no file name yet. It writes only to a
    // name the project already has.
    EXPECT_FALSE(saveAll(project)); // empty list
    ASSERT_TRUE(project.addDeclaration(declarationIndex(cat, 100)));
    EXPECT_FALSE(saveAll(project)); // no file name yet
    // The proposed name ends with the project's form number.
    EXPECT_EQ(proposedProjectName(project), QStringLiteral("2020_05_Альфа_100"));
    // A .tax name is saved as .tax6, and no loose .tax file is written.
    ASSERT_TRUE(doSaveProject(project, path("S.tax")));
    EXPECT_TRUE(QFileInfo::exists(path("S.tax6")));
    EXPECT_FALSE(QFileInfo::exists(path("S.tax")));
    val(project, FormKind::Page, 100, 0, 0).value = QStringLiteral("5");
    project.setUnsaved();
    // After the first save, saveAll reuses the stored name and records its folder as the last
    // project folder.
    ASSERT_TRUE(saveAll(project));
    EXPECT_TRUE(project.saved);
    EXPECT_EQ(project.lastProjectFolder, root);
}

} // namespace

namespace {

TEST_F(ProjectFileTest, MissingEnglishFormsOfferRussian)
{
    buildFilled(project, cat);
    ASSERT_TRUE(doSaveProject(project, path("E.tax6")));
    Catalogue cat2;
    resetCatalogue(cat2);
    // The catalogue starts in English, and the queued Yes accepts the offer shown under the
    // "Загрузка проекта" caption.
    cat2.setEnglish(true);
    Project p2(cat2);
    msgs.answers = {Answer::Yes};
    ASSERT_TRUE(doLoadProject(p2, path("E.tax6")));
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown[0].caption, QStringLiteral("Загрузка проекта"));
    // Accepting switches the catalogue away from English, and the values then load as usual.
    EXPECT_FALSE(cat2.english());
    EXPECT_EQ(val(p2, FormKind::Page, 100, 0, 0).value, QStringLiteral("1234,50"));
}

} // namespace

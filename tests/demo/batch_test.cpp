// A batch over many demo projects (910 and 200 with varied figures), some damaged and one held
// by another program, on several threads over one shared catalogue: each project's row and
// file are what the single-project code gives it alone.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "project/batch.h"
#include "project/batch_tasks.h"
#include "project/check_project_forms.h"
#include "project/check_rules.h"
#include "project/core_project_engine.h"
#include "project/project.h"
#include "project/project_archive.h"
#include "project/project_file.h"
#include "project/project_lock.h"
#include "project/project_recalc.h"
#include "demo/demo_copy.h"
#include "support/files.h"
#include "support/qt_print.h"
#include "support/records.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace formia;

namespace {

// The reporting year of the demo forms, used for building forms and as the batch's default year.
constexpr int kYear = test::kDemoYear;

// 500 projects as the office has them; the sanitizer run takes fewer.
int projectCount()
{
    // The variable counts only above 20; anything else, unset included, gives 500.
    const int n = qEnvironmentVariableIntValue("FORMIA_BATCH_PROJECTS");
    return n > 20 ? n : 500;
}

// Builds on DemoCopy, which supplies cat and dir. Projects are made only when the base setup was
// neither skipped nor failed fatally.
class Batch : public test::DemoCopy {
protected:
    void SetUp() override
    {
        DemoCopy::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            makeProjects();
    }

    // A template of the declaration with `text` typed into the cell `line` of appendix
    // `appendix`, then one copy per project with the figure varied (stored as it is: the batch
    // recalculates it).
    void makeCopies(int declaration, int appendix, const char *line, int first)
    {
        Project p(cat);
        CoreProjectEngine engine(p.context());
        p.setEngine(&engine);
        ASSERT_TRUE(p.addDeclaration(test::declarationIndex(cat, declaration)));
        int input = -1;
        {
            // The form and its registration live only in this block. Only the values remain for
            // the project recalculation that follows.
            auto form = buildForm(p.context(), FormId::page(declaration, appendix), kYear, false);
            ASSERT_TRUE(form);
            const FormRegistration registration(p.context().forms, form.get());
            fillValues(*form, true);
            for (int i = 0; i < int(form->inputs.size()) && input < 0; ++i) {
                const FieldDef *f = form->field(form->inputs[size_t(i)].fieldPos);
                // The first input on the wanted line that has no letter.
                if (f && f->lineNo == QLatin1String(line) && f->letter.isEmpty())
                    input = i;
            }
            ASSERT_GE(input, 0);
            ASSERT_TRUE(commitInput(*form, input, QStringLiteral("1000000")));
            input = form->inputs[size_t(input)].fieldPos;
        }
        // Recalculates the whole project once so the template holds derived values before the
        // copies vary the figure.
        recalcProjectForms(p);
        FieldValue *income = p.context().values.find(FieldId{FormId::page(declaration, appendix), input});
        ASSERT_TRUE(income);
        // Stepping by 2 from first gives 910 the even indexes and 200 the odd ones. For i = 3 the
        // figure is 1000000 + 7919 * 3 = 1023757.
        for (int i = first; i < count; i += 2) {
            const QString figure = QString::number(1000000 + 7919 * i);
            // A field per sheet keeps sheet 1 in entry 1.
            if (income->values.isEmpty())
                income->value = figure;
            else
                income->values[1] = figure;
            // Each copy is saved with the figure changed but not recalculated, so results differ
            // only after the batch runs.
            ASSERT_TRUE(doSaveProject(p, file(i), true));
        }
    }

    void makeProjects()
    {
        count = projectCount();
        makeCopies(910, 0, "001", 0);
        makeCopies(200, 2, "003", 1);
        // Five damaged in five ways, one held by another program.
        const QByteArray whole = test::readFile(file(7));
        QByteArray otherZip;
        QString error;
        ASSERT_TRUE(packArchive({{QStringLiteral("readme.txt"), "not a project"}}, &otherZip, &error));
        // The five damages are an empty file, a few bytes starting like a zip header, the first
        // half of a good project, a valid archive holding no project, and a good project with 64
        // bytes in the middle overwritten.
        const std::vector<QByteArray> damages = {QByteArray(), "PK\3\4 broken", whole.left(whole.size() / 2),
                                                 otherZip, QByteArray(whole).replace(whole.size() / 2, 64,
                                                                                     QByteArray(64, '\x5a'))};
        for (size_t k = 0; k < damages.size(); ++k) {
            // With 500 projects the damaged indexes are 11, 94, 177, 260 and 343.
            const int i = 11 + (count / 6) * int(k);
            ASSERT_TRUE(test::writeFile(file(i), damages[k]));
            damaged.insert(file(i));
        }
        // The lock is kept in a member so it is held for the whole test; with 500 projects index
        // 498 is held.
        lockedFile = file(count - 2);
        held = std::make_unique<ProjectLock>(lockedFile);
        ASSERT_TRUE(held->acquire(0));
        for (int i = 0; i < count; ++i)
            projects << file(i);
        // Sorting fixes the order of the input list.
        projects.sort();
    }

    QString file(int i) const
    {
        // Files spread over seven folders by i % 7: i = 12 gives "office/5/client 0012.tax6".
        return dir.filePath(QStringLiteral("office/%1/client %2.tax6").arg(i % 7).arg(i, 4, 10, QLatin1Char('0')));
    }

    // Four threads share the fixture's one catalogue. The short lock wait makes the held project
    // end as Locked without stalling the batch.
    BatchResult run(BatchTask &task)
    {
        BatchOptions o;
        o.root = dir.path();
        o.defaultYear = kYear;
        o.jobs = 4;
        o.lockWaitMs = 200;
        o.base = dir.filePath(QStringLiteral("office"));
        return runBatch(projects, task, o);
    }

    // The rows that did not pass must be exactly the damaged ones and the held one.
    void expectOnlyTheSixFailed(const BatchResult &r)
    {
        // One row per project, damaged and held ones included.
        ASSERT_EQ(int(r.rows.size()), count);
        // Five damaged plus the one held.
        EXPECT_EQ(r.failed(), 6);
        for (const BatchRow &row : r.rows) {
            if (damaged.contains(row.path)) {
                EXPECT_EQ(row.status, BatchStatus::Damaged) << row.path.toStdString() << " " << row.message.toStdString();
                EXPECT_FALSE(row.message.isEmpty());
            } else if (row.path == lockedFile) {
                EXPECT_EQ(row.status, BatchStatus::Locked);
                EXPECT_TRUE(row.message.startsWith(QStringLiteral("the project is in use"))) << row.message.toStdString();
            } else {
                EXPECT_EQ(row.status, BatchStatus::Ok) << row.path.toStdString() << " " << row.message.toStdString();
            }
        }
    }

    int count = 0;
    QStringList projects;
    QSet<QString> damaged;
    QString lockedFile;
    std::unique_ptr<ProjectLock> held;
};

TEST_F(Batch, CheckReportsTheSixAndEveryOtherResult)
{
    CheckBatchTask check;
    const BatchResult r = run(check);
    expectOnlyTheSixFailed(r);
    // Each project checked alone, one after the other, over a catalogue of its own.
    Catalogue alone;
    loadCatalogue(alone);
    for (const BatchRow &row : r.rows) {
        if (!row.passed())
            continue;
        Project p(alone);
        ASSERT_TRUE(doLoadProject(p, row.path));
        const ProjectCheckResult expected = checkProject(p.context(), projectFormsOf(p));
        EXPECT_EQ(row.errors, int(expected.violations.size())) << row.path.toStdString();
        if (!expected.violations.empty()) {
            // The row's first error is the first violation's message in list form, and a project
            // with errors lists forms not ready.
            EXPECT_EQ(row.firstError, errorListText(expected.violations.front().message));
            ASSERT_FALSE(row.notReady.empty());
        }
    }
}

TEST_F(Batch, RecalcGivesEachProjectWhatRecalcAloneGives)
{
    // Every file's bytes before the batch, to prove that failed rows wrote nothing.
    std::map<QString, QByteArray> before;
    for (const QString &f : projects)
        before[f] = test::readFile(f);
    // The expected values: each copy recalculated alone over a catalogue of its own.
    Catalogue alone;
    loadCatalogue(alone);
    std::map<QString, QStringList> expected;
    // Expected values come from the untouched copies, before the batch rewrites them.
    for (const QString &f : projects) {
        if (damaged.contains(f) || f == lockedFile)
            continue;
        Project p(alone);
        CoreProjectEngine engine(p.context());
        p.setEngine(&engine);
        ASSERT_TRUE(doLoadProject(p, f));
        recalcProjectForms(p);
        expected[f] = test::valuesOf(p);
    }

    RecalcBatchTask recalc;
    const BatchResult r = run(recalc);
    expectOnlyTheSixFailed(r);
    std::set<QStringList> distinct;
    for (const BatchRow &row : r.rows) {
        if (!row.passed()) {
            EXPECT_EQ(test::readFile(row.path), before[row.path]) << "written: " << row.path.toStdString();
            continue;
        }
        // A passing row reports writing its own file and no other.
        EXPECT_EQ(row.written, QStringList{row.path});
        Project back(alone);
        ASSERT_TRUE(doLoadProject(back, row.path));
        const QStringList values = test::valuesOf(back);
        EXPECT_EQ(values, expected[row.path]) << row.path.toStdString();
        distinct.insert(values);
    }
    // The figures differ from project to project, and so do the results.
    EXPECT_GT(int(distinct.size()), count / 2);
}

} // namespace

// A project of a year whose forms are not installed, and one naming a declaration the catalogue
// lacks: both fail in their rows and keep their files as they were.
class BatchEdges : public test::DemoCopy {};

TEST_F(BatchEdges, ProjectsThatCannotBeLoadedWholeFailAndKeepTheirFile)
{
    // A one-declaration project without an engine, saved only to get a well-formed archive to
    // alter.
    const QString made = dir.filePath(QStringLiteral("made.tax6"));
    {
        Project p(cat);
        ASSERT_TRUE(p.addDeclaration(test::declarationIndex(cat, 910)));
        ASSERT_TRUE(doSaveProject(p, made, true));
    }
    std::vector<ArchiveMember> members;
    QString error;
    ASSERT_TRUE(unpackArchive(made, &members, &error));
    // Copies every member, lets change alter it and packs the copy under a new name, leaving
    // members as they were for the next call.
    auto write = [&](const char *name, const std::function<void(ArchiveMember &)> &change) {
        std::vector<ArchiveMember> copy = members;
        for (ArchiveMember &m : copy)
            change(m);
        QByteArray zip;
        EXPECT_TRUE(packArchive(copy, &zip, &error));
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(test::writeFile(file, zip));
        return file;
    };
    // Overwrites four bytes at offset 2 of the ".tax" member with "2031", a year with no installed
    // forms.
    const QString later = write("later.tax6", [](ArchiveMember &m) {
        if (m.name.endsWith(QLatin1String(".tax")))
            m.data.replace(2, 4, "2031");
    });
    // Sets one byte in the ".tax" member and appends a line naming 555 to the "._tr" member.
    const QString unknown = write("unknown.tax6", [](ArchiveMember &m) {
        if (m.name.endsWith(QLatin1String(".tax")))
            m.data[8 + 555] = 1;
        if (m.name.endsWith(QLatin1String("._tr")))
            m.data += "0\t0\t555 Форма, которой нет\n";
    });
    const QByteArray laterBytes = test::readFile(later), unknownBytes = test::readFile(unknown);

    RecalcBatchTask recalc;
    BatchOptions o;
    o.root = dir.path();
    o.defaultYear = kYear;
    // Rows come back in the order of the input list, so rows[0] is the 2031 project.
    const BatchResult r = runBatch({later, unknown}, recalc, o);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].status, BatchStatus::Failed);
    EXPECT_TRUE(r.rows[0].message.startsWith(QStringLiteral("no forms of the reporting year 2031")))
        << r.rows[0].message.toStdString();
    EXPECT_EQ(r.rows[1].status, BatchStatus::Failed);
    EXPECT_TRUE(r.rows[1].message.contains(QStringLiteral("555"))) << r.rows[1].message.toStdString();
    // Both failed projects keep their files unchanged.
    EXPECT_EQ(test::readFile(later), laterBytes);
    EXPECT_EQ(test::readFile(unknown), unknownBytes);
}

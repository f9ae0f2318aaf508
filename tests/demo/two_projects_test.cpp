// Two projects of two taxpayers over one loaded catalogue, in one process: each types, calculates
// and saves its own figures, one after the other and in two threads at once.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "project/core_project_engine.h"
#include "project/project.h"
#include "project/project_archive.h"
#include "project/project_file.h"
#include "demo/demo_copy.h"
#include "support/files.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "taxpayers/faces.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace formia;

namespace {

constexpr int kYear = test::kDemoYear;

struct Taxpayer {
    QString rnn, bin, name, income;
};

// The two taxpayers differ in RNN and income, so finding one's figures in the other's file shows a
// real mix-up.
const Taxpayer kAlpha{QStringLiteral("600400012345"), QStringLiteral("040540001230"), QStringLiteral("ТОО «Альфа»"),
                      QStringLiteral("1000000")};
const Taxpayer kBeta{QStringLiteral("600500098765"), QStringLiteral("050640002341"), QStringLiteral("ТОО «Бета»"),
                     QStringLiteral("2500000")};

// The value of the first field of 910.00 that the predicate takes.
template <typename Pred> QString cellWhere(const Project &p, Pred take)
{
    const auto &list = p.cat().fieldDefs(FormKind::Page, 910, 0);
    for (int pos = 0; pos < int(list.size()); ++pos)
        if (take(list[size_t(pos)]))
            return p.context().values.get(FormKind::Page, 910, 0, pos).value;
    return QStringLiteral("<none>");
}

QString cell(const Project &p, const char *lineNo)
{
    // Takes the field of the line without a letter, not one of its lettered sub-fields.
    return cellWhere(p, [&](const FieldDef &f) { return f.lineNo == QLatin1String(lineNo) && f.letter.isEmpty(); });
}

// One taxpayer's work: a new project with 910, the income typed into its window's form, the
// declaration recalculated, the project saved. Returns the values as saved.
QStringList work(Catalogue &cat, const Taxpayer &t, const QString &file)
{
    // Each call builds its own faces, project and engine, so two calls share nothing but the
    // catalogue.
    Faces faces;
    Face face;
    face.shortName = t.name.left(10);
    face.type = FaceCompany;
    face.rnn = t.rnn;
    face.iinBin = t.bin;
    face.fullName = t.name;
    face.taxAuthority = QStringLiteral("6205");
    faces.add(face);
    faces.setCurrent(0);

    // The engine works on the project's own context and is handed to the project before the
    // declaration is added.
    Project project(cat);
    CoreProjectEngine engine(project.context());
    project.setEngine(&engine);
    project.setFaces(&faces);
    project.storeKey = t.rnn;
    if (!project.addDeclaration(test::declarationIndex(cat, 910)))
        return {QStringLiteral("910 not added")};
    {
        // The form and its registration end with this block, before the declaration is
        // recalculated and saved.
        auto form = buildForm(project.context(), FormId::page(910, 0), kYear, false);
        if (!form)
            return {QStringLiteral("910.00 not built")};
        const FormRegistration registration(project.context().forms, form.get());
        // Fills the form's inputs so that e_001_ exists with its current text before the income is
        // committed.
        fillValues(*form, true);
        const int input = form->inputIndex(QStringLiteral("e_001_"));
        // A missing input or a refused text ends the work with a single message text.
        if (input < 0 || !commitInput(*form, input, t.income))
            return {QStringLiteral("income refused")};
    }
    // Recalculates 910.00 without a window, so computed lines such as 004 follow the committed
    // income.
    engine.recalcFormHidden(FormId::page(910, 0), kYear);
    if (!doSaveProject(project, file))
        return {QStringLiteral("not saved")};
    // On failure each path returns one text, which the callers' check for more than ten values
    // turns into a test failure.
    return test::valuesOf(project);
}

class TwoProjects : public test::DemoCopy {
protected:
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The file read back into a fresh project over the same catalogue.
    void expectFileHolds(const QString &path, const Taxpayer &t, const Taxpayer &other)
    {
        Project back(cat);
        ASSERT_TRUE(doLoadProject(back, path));
        EXPECT_EQ(cell(back, "001"), t.income);
        // The tax line is four per cent of the income in whole units: 1000000 gives 40000, and
        // 2500000 gives 100000.
        EXPECT_EQ(cell(back, "004"), QString::number(t.income.toLongLong() * 4 / 100));
        EXPECT_EQ(cellWhere(back, [](const FieldDef &f) { return f.tag == FieldTag::RequisiteRnn; }), t.rnn);
        std::vector<ArchiveMember> members;
        QString error;
        // Every member of the saved archive is searched as raw bytes for the other taxpayer's
        // income and RNN.
        ASSERT_TRUE(unpackArchive(path, &members, &error)) << error.toStdString();
        for (const ArchiveMember &m : members) {
            EXPECT_FALSE(m.data.contains(other.income.toLatin1())) << m.name.toStdString();
            EXPECT_FALSE(m.data.contains(other.rnn.toLatin1())) << m.name.toStdString();
        }
    }

    // rec is declared before scope, so scope is built with a live recorder and is destroyed before
    // it.
    RecordingMessages rec;
    ScopedMessages scope{&rec};
};

TEST_F(TwoProjects, EachFileHoldsOnlyItsOwnTaxpayersFigures)
{
    const QStringList a = work(cat, kAlpha, file("alpha.tax6"));
    const QStringList b = work(cat, kBeta, file("beta.tax6"));
    ASSERT_GT(a.size(), 10);
    // Different taxpayers must give different saved values.
    EXPECT_NE(a, b);
    expectFileHolds(file("alpha.tax6"), kAlpha, kBeta);
    expectFileHolds(file("beta.tax6"), kBeta, kAlpha);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TwoProjects, TwoThreadsGiveWhatOneAfterTheOtherGives)
{
    // The sequential runs give the expected values and leave the catalogue fully loaded before the
    // threads start.
    const QStringList a = work(cat, kAlpha, file("a1.tax6"));
    const QStringList b = work(cat, kBeta, file("b1.tax6"));
    // The catalogue is loaded now and only read from here on.
    QStringList a2, b2;
    // Both threads run work on the same catalogue at once, each with its own file. The lambdas
    // write a2 and b2, which are read only after both joins.
    std::thread ta([&] { a2 = work(cat, kAlpha, file("a2.tax6")); });
    std::thread tb([&] { b2 = work(cat, kBeta, file("b2.tax6")); });
    ta.join();
    tb.join();
    // The concurrent results must equal the sequential ones value by value, in the same order.
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    expectFileHolds(file("a2.tax6"), kAlpha, kBeta);
    expectFileHolds(file("b2.tax6"), kBeta, kAlpha);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace

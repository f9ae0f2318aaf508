// The demo form set: every form's check rules run without problems and every form exports in
// the three dialects as well-formed XML that holds the filled values. Skipped when the program
// folder has no forms (FORMIA_DEMO_ROOT may name another program folder).
#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/engine_context.h"
#include "project/check_rules.h"
#include "project/xml_export.h"

#include <gtest/gtest.h>

#include <iostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace formia;

namespace {

// The environment variable, when set, overrides the program folder given at build time.
QString demoRoot()
{
    return qEnvironmentVariable("FORMIA_DEMO_ROOT", QStringLiteral(FORMIA_DIST));
}

// Returns the largest numeric folder name under Data/Forms. Names that are not numbers convert to
// 0 and do not count. A missing or empty folder gives 0, which SetUp treats as having no demo
// forms.
int newestYear(const QString &root)
{
    int year = 0;
    for (const QString &d : QDir(root + QStringLiteral("/Data/Forms")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        year = std::max(year, d.toInt());
    return year;
}

// Loads the newest installed year and builds a project from every appendix of each declaration.
// Each appendix is followed by the additional forms that belong to it.
class DemoForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        year = newestYear(demoRoot());
        if (year == 0)
            GTEST_SKIP() << "no demo forms in " << demoRoot().toStdString();
        // Fixing "today" inside the loaded year keeps rules that compare with the current date in
        // step with that year's data.
        setCurrentDate(QDate(year, 7, 20));
        cat.setRoot(demoRoot());
        cat.setTaxYear(year);
        cat.loadGroups();
        cat.loadDeclarations();
        for (const Declaration &d : cat.declarations()) {
            context.openDeclaration(d.number, d.version);
            for (const Appendix &p : cat.appendices(d.number)) {
                project.push_back({FormRef{d.number, p.appendix, {}, d.version}, 0});
                // An additional form is added only after the appendix whose number it carries.
                for (const AdditionalForm &dop : cat.additionalForms(d.number))
                    if (dop.appendix == p.appendix)
                        project.push_back({FormRef{d.number, p.appendix, dop.lineList, d.version}, 0});
            }
        }
    }
    void TearDown() override { setCurrentDate(QDate()); }

    // Every exported cell gets a value: numbers 1, texts "Т&<1>", dates, check boxes, three lines.
    void fillEverything()
    {
        for (const Declaration &d : cat.declarations()) {
            for (const FormKind kind : kFormKinds) {
                // Appendix numbers 0 to 99 are tried for every declaration and form kind.
                for (int p = 0; p < 100; ++p) {
                    const auto &list = cat.fieldDefs(kind, d.number, p);
                    for (size_t i = 0; i < list.size(); ++i) {
                        const FieldDef &f = list[i];
                        if (f.fieldKind == FieldKind::Label)
                            continue;
                        // The text value contains & and <, so the XML output parses only if the
                        // export escapes them.
                        QString v = QStringLiteral("1");
                        if (f.fieldKind == FieldKind::Text)
                            v = QStringLiteral("Т&<1>");
                        else if (f.fieldKind == FieldKind::Date)
                            v = QStringLiteral("01.07.%1").arg(year);
                        else if (f.fieldKind == FieldKind::Check)
                            v = QStringLiteral("-1");
                        else if (f.fieldKind == FieldKind::Marks)
                            v = QStringLiteral("01|");
                        // Per-sheet fields and columns get a list. Entry 0 is "3" only for fields
                        // with a total, and three equal entries follow.
                        if (f.perSheet || f.isColumn)
                            (*context.values.list(kind, d.number, p))[i].values = {
                                f.hasTotal ? QStringLiteral("3") : QString(), v, v, v};
                        else
                            (*context.values.list(kind, d.number, p))[i].value = v;
                    }
                }
            }
        }
    }

    int year = 0;
    Catalogue cat;
    EngineContext context{cat};
    ProjectForms project;
    RecordingMessages sink;
    ScopedMessages scope{&sink};
};

// Rules must read without problems, both on empty forms and on fully filled ones. Violations are
// only printed, not asserted.
TEST_F(DemoForms, RulesReadWithoutProblems)
{
    const ProjectCheckResult empty = checkProject(context, project);
    EXPECT_TRUE(empty.problems.empty()) << (empty.problems.empty() ? "" : empty.problems[0].text.toStdString());
    fillEverything();
    const ProjectCheckResult filled = checkProject(context, project);
    EXPECT_TRUE(filled.problems.empty());
    for (const RuleViolation &v : filled.violations)
        std::cout << "  " << v.form.text().toStdString() << "\t" << v.references.join(u' ').toStdString() << "\t"
                  << v.message.toStdString() << "\n";
}

TEST_F(DemoForms, EveryFormExportsAsWellFormedXml)
{
    fillEverything();
    const std::vector<FormRef> items = xmlExportItems(cat, project);
    ASSERT_FALSE(items.empty());
    // Each dialect is exported into its own temporary folder.
    for (XmlDialect dialect : {XmlDialect::Sono, XmlDialect::Efno, XmlDialect::Kabinet}) {
        QTemporaryDir out;
        XmlExportOptions options;
        options.dialect = dialect;
        options.folder = out.path();
        // Messages from the previous dialect are cleared so the count below covers only this one.
        sink.shown.clear();
        const QStringList files = exportXml(context, project, items, options);
        // The only message allowed: a form without a template of this dialect is skipped.
        qsizetype skipped = 0;
        for (const Message &m : sink.shown) {
            EXPECT_EQ(m.kind, MessageKind::Information) << m.text.toStdString();
            skipped += m.kind == MessageKind::Information;
        }
        // Every item either produced a file or was skipped with one information message.
        EXPECT_EQ(files.size() + skipped, qsizetype(items.size())) << int(dialect);
        for (const QString &file : files) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QXmlStreamReader r(&f);
            int filled = 0, empty = 0;
            while (!r.atEnd()) {
                r.readNext();
                // field elements are counted only in the dialects other than Efno. readElementText
                // moves the reader to the element's end tag.
                if (dialect != XmlDialect::Efno && r.isStartElement() && r.name() == u"field") {
                    const QString name = r.attributes().value(QStringLiteral("name")).toString();
                    if (r.readElementText().isEmpty()) {
                        ++empty;
                        std::cout << "    empty: " << name.toStdString() << "\n";
                    } else {
                        ++filled;
                    }
                }
            }
            // Checking after the loop catches any parse error met while reading the whole file.
            EXPECT_FALSE(r.hasError()) << file.toStdString() << ": " << r.errorString().toStdString();
            if (dialect == XmlDialect::Sono) {
                EXPECT_GT(filled, 0) << file.toStdString();
                // The quarterly forms do not name a half-year.
                const QString fileName = QFileInfo(file).fileName();
                // Files whose names start with 200 or 300 must not name a half-year.
                if (fileName.startsWith(QStringLiteral("200")) || fileName.startsWith(QStringLiteral("300"))) {
                    EXPECT_FALSE(fileName.contains(QStringLiteral("полугодие"))) << fileName.toStdString();
                }
                std::cout << "  " << QFileInfo(file).fileName().toStdString() << ": " << filled << " filled, " << empty
                          << " empty\n";
            }
        }
    }
}

} // namespace

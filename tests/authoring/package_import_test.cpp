// The import of the tax authority's form packages into a year's catalogue: what the real
// packages become, the map between cells and package names, stable cells on a re-import, and a
// failed import that leaves the catalogue as it was.
#include "authoring/catalogue_editing.h"
#include "authoring/field_grid.h"
#include "authoring/package_import.h"
#include "catalogue/catalogue.h"
#include "catalogue/field_def.h"
#include "support/files.h"
#include "support/qt_print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

#include <gtest/gtest.h>

using namespace formia;

namespace {

QString packagePath(const char *file)
{
    return QStringLiteral(FORMIA_SOURCE "/data/official-forms/") + QLatin1String(file);
}

FormPackage readPackage(const char *file)
{
    FormPackage p;
    QString error;
    EXPECT_TRUE(readFormPackage(packagePath(file), &p, &error)) << error.toStdString();
    return p;
}

// Every file under a folder with its bytes, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), test::readFile(path));
    }
    return files;
}

QStringList lines(const QString &path)
{
    return QString::fromUtf8(test::readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

const FieldDef *byXml(const std::vector<FieldDef> &list, const QString &name, int page = 1)
{
    for (const FieldDef &f : list)
        if (f.xmlTags == name && f.page == page)
            return &f;
    return nullptr;
}

// A small package of form 901: one page with a requisite, two lines and a table of two rows.
PackageDocuments smallPackage(const QByteArray &extraField = {}, const char *secondLine = "field_901_00_002")
{
    PackageDocuments d;
    d.form = QByteArray(R"(<fno code="901.00" version="3" revisionNumber="7" docDesc="Пробная форма"><mainForm code="901.00" titleCode="1" formName="form_901_00"><sheetGroup>
<sheet width="210" height="297" orientation="VERTICAL" pageName="page_901_00_01" titleCode="1"><fields>
<textField x="10" y="10" width="40" height="5" fieldType="TEXT" labelCode="2" fieldName="iin" length="12"/>)") +
               extraField + R"(
<numericField x="10" y="20" width="40" height="5" fieldType="NUMERIC" labelCode="2" fieldName="field_901_00_001" length="10"/>
<numericField x="10" y="30" width="40" height="5" fieldType="NUMERIC" labelCode="2" fieldName=")" + secondLine +
               R"(" length="10" autocalc="true"/>
<barcode x="1" y="280" width="40" height="10" fieldType="BARCODE" fieldName="PaperFormsBarcode1"/></fields>
<rows><row><fields><textField x="10" y="50" width="40" height="5" fieldType="TEXT" fieldName="field_901_00_A" length="20"/></fields><childRow/></row>
<row><fields><textField x="10" y="55" width="40" height="5" fieldType="TEXT" fieldName="field_901_00_A" length="20"/></fields><childRow/></row></rows>
</sheet></sheetGroup></mainForm></fno>)";
    d.loc = R"(<localizationItems><rus><entry key="1"><rusItem messageCode="1" message="Форма 901" type="HEADER"/></entry><entry key="2"><rusItem messageCode="2" message="Строка" type="LABEL"/></entry></rus><kaz><entry key="2"><kazItem messageCode="2" message="Жол" type="LABEL"/></entry></kaz></localizationItems>)";
    return d;
}

FormPackage readSmall(const PackageDocuments &d)
{
    FormPackage p;
    QString error;
    EXPECT_TRUE(readFormPackage(d, &p, &error)) << error.toStdString();
    return p;
}

PackageImportOptions year2026()
{
    PackageImportOptions o;
    o.year = 2026;
    return o;
}

} // namespace

TEST(PackageImport, RealPackagesConvertWithTheirCounts)
{
    struct Case {
        const char *file;
        int number, forms, barcodes;
        QList<int> pagesPerForm;
    };
    const Case cases[] = {
        {"form_200_00_v33_r142.xml", 200, 7, 28, {3, 3, 9, 2, 1, 7, 3}},
        {"form_300_00_v29_r170.xml", 300, 10, 23, {3, 1, 1, 2, 1, 3, 1, 3, 3, 5}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const FormPackage p = readPackage(c.file);
        PackageImportResult r;
        ASSERT_TRUE(importFormPackage(dir.path(), p, year2026(), &r)) << r.error.toStdString();
        EXPECT_TRUE(r.changed);
        ASSERT_EQ(r.forms.size(), c.forms);
        // Every package field is converted but the barcodes, and each of those is listed.
        int packageFields = 0, converted = 0;
        for (const PackageForm *f : p.forms())
            for (const PackageSheet &s : f->sheets)
                packageFields += int(s.fields.size());
        for (int i = 0; i < c.forms; ++i) {
            converted += r.forms[i].fields;
            EXPECT_EQ(r.forms[i].pages, c.pagesPerForm[i]) << c.file << " " << i;
        }
        EXPECT_EQ(converted, packageFields - c.barcodes) << c.file;
        // Besides the barcodes, the CALC scripts not converted into formulas, the CHECK scripts
        // not converted into rules, validators without a message, charges that cannot be read
        // and the reference lists are listed.
        int barcodes = 0, scripts = 0, checks = 0, validators = 0, charges = 0, references = 0;
        for (const PackageSkip &s : r.skips) {
            barcodes += s.reason.startsWith(QStringLiteral("barcode"));
            scripts += s.reason.startsWith(QStringLiteral("CALC script"));
            checks += s.reason.startsWith(QStringLiteral("CHECK script: "));
            validators += s.reason.contains(QStringLiteral(" validator: "));
            charges += s.reason.startsWith(QStringLiteral("charge: "));
            references += s.reason.startsWith(QStringLiteral("reference list"));
        }
        int calcScripts = 0;
        for (const PackageScript &s : p.scripts)
            calcScripts += s.type == QLatin1String("CALC");
        EXPECT_EQ(barcodes, c.barcodes) << c.file;
        EXPECT_LT(scripts, calcScripts) << c.file; // most CALC scripts became formulas
        EXPECT_EQ(barcodes + scripts + checks + validators + charges + references, r.skips.size()) << c.file;
        // Every CHECK script is either a rule of the form or listed.
        QFile rules(QStringLiteral("%1/Data/Forms/2026/%2_2026/PackageRules.txt").arg(dir.path()).arg(c.number));
        ASSERT_TRUE(rules.open(QIODevice::ReadOnly)) << c.file;
        const int translated = int(rules.readAll().count("\tSCRIPT\t"));
        EXPECT_EQ(translated + checks, int(p.scripts.size()) - calcScripts) << c.file;
        EXPECT_GT(translated, 0) << c.file;
        EXPECT_GT(references, 0) << c.file;
    }

    Catalogue cat;
    cat.setRoot(dir.path());
    cat.loadYear(2026);
    ASSERT_GE(cat.declarationIndex(200, 2026), 0);
    ASSERT_GE(cat.declarationIndex(300, 2026), 0);
    cat.ensureLoaded(200, 2026);
    ASSERT_EQ(cat.appendices(200).size(), 7u);
    const Appendix &a02 = cat.appendices(200)[2];
    EXPECT_EQ(a02.tableLines, 15); // 15 rows a page
    EXPECT_EQ(a02.orientation, 1);
    EXPECT_EQ(a02.formId, QStringLiteral("form_200_02"));
    // A cloneable appendix takes several instances: every field keeps a value per sheet but the
    // requisites and the period, the same on each. Appendices go into the declaration's XML.
    for (const FieldDef &f : cat.fieldDefs(FormKind::Page, 200, 3))
        EXPECT_EQ(f.perSheet, !isRequisite(f.tag) && !isPeriod(f.tag)) << f.xmlTags.toStdString();
    EXPECT_FALSE(cat.appendices(200)[0].childAppendix);
    EXPECT_TRUE(a02.childAppendix);
    // The period is typed on the main form's first page; the other pages' copies follow it.
    const FieldDef *quarter = byXml(cat.fieldDefs(FormKind::Page, 200, 5), QStringLiteral("period_quarter"), 2);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->formula, QStringLiteral("200.00.01PERIOD_QUARTER"));

    const auto &main = cat.fieldDefs(FormKind::Page, 200, 0);
    struct Expect {
        const char *name;
        FieldKind kind;
        FieldTag tag;
        int st;
    };
    const Expect expects[] = {
        {"iin", FieldKind::Number, FieldTag::RequisiteIinBin, 0},
        {"payer_name1", FieldKind::Text, FieldTag::RequisiteNameStart, 0},
        {"payer_name2", FieldKind::Text, FieldTag::RequisiteNameStart, 21}, // after the 21 characters of payer_name1
        {"period_year", FieldKind::Number, FieldTag::Year, 0},
        {"period_quarter", FieldKind::Number, FieldTag::Quarter, 0},
        {"currency_code", FieldKind::Text, FieldTag::Currency, 0},
        {"dt_main", FieldKind::Check, FieldTag::None, 1}, // the kinds of declaration: radio group 1
        {"Struct1", FieldKind::Check, FieldTag::None, 2}, // a radio button of group 2
        {"notice_date", FieldKind::Date, FieldTag::None, 0},
    };
    for (const Expect &e : expects) {
        const FieldDef *f = byXml(main, QLatin1String(e.name));
        ASSERT_TRUE(f) << e.name;
        EXPECT_EQ(f->fieldKind, e.kind) << e.name;
        EXPECT_EQ(f->tag, e.tag) << e.name;
        EXPECT_EQ(f->st, e.st) << e.name;
    }
    EXPECT_EQ(byXml(main, QStringLiteral("period_year"))->predefined, QStringLiteral("=2026"));
    EXPECT_EQ(byXml(main, QStringLiteral("currency_code"))->predefined, QStringLiteral("=KZT"));
    EXPECT_LT(byXml(main, QStringLiteral("dt_rezident"))->inputX, 0); // hidden
    EXPECT_EQ(byXml(main, QStringLiteral("iin"))->label, QStringLiteral("ИИН (БИН)"));
    // A table column: one definition for the rows of the page, the first row's position.
    const FieldDef *column = byXml(cat.fieldDefs(FormKind::Page, 200, 2), QStringLiteral("field_200_02_C"));
    ASSERT_TRUE(column);
    EXPECT_TRUE(column->isColumn && column->perSheet);
    EXPECT_EQ(column->lineNo, QStringLiteral("g"));
    EXPECT_DOUBLE_EQ(column->paperX, 146.96);
    EXPECT_EQ(column->length, 12);
    // Numbers carry their decimals; the XML template names the package's forms and pages.
    const QString folder = cat.fullPath(cat.formFolder(300, 2026));
    const QString xml = QString::fromUtf8(test::readFile(folder + QStringLiteral("300.00.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<fno code=\"300.00\" version=\"29\" formatVersion=\"1\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<form name=\"form_300_03\">\n<sheetGroup>\n<sheet name=\"page_300_03_01\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<row>\n")));
    EXPECT_FALSE(xml.contains(QStringLiteral("PaperFormsBarcode")));
}

TEST(PackageImport, CellsAndPackageNamesMapBothWays)
{
    QTemporaryDir dir;
    const FormPackage p = readPackage("form_200_00_v33_r142.xml");
    PackageImportResult r;
    ASSERT_TRUE(importFormPackage(dir.path(), p, year2026(), &r)) << r.error.toStdString();
    Catalogue cat;
    cat.setRoot(dir.path());
    cat.loadYear(2026);
    cat.ensureLoaded(200, 2026);
    const QStringList map = lines(cat.fullPath(cat.formFolder(200, 2026)) + QLatin1String(kPackageNamesFile));
    QHash<QString, QString> cellOf, nameOf;
    for (const QString &line : map) {
        const QString cell = line.section(u'\t', 0, 0), name = line.section(u'\t', 1, 1);
        EXPECT_FALSE(cellOf.contains(name)) << name.toStdString();
        EXPECT_FALSE(nameOf.contains(cell)) << cell.toStdString();
        cellOf.insert(name, cell);
        nameOf.insert(cell, name);
    }
    // Every definition is in the map under its own cell, with its page's name and its XML name.
    int definitions = 0;
    for (const Appendix &a : cat.appendices(200)) {
        const PackageForm *form = a.appendix == 0 ? &p.mainForm : &p.appendices[a.appendix - 1];
        for (const FieldDef &f : cat.fieldDefs(FormKind::Page, 200, a.appendix)) {
            const QString cell = cellIdentifier(FormKind::Page, 200, a.appendix, f);
            const QString expected = form->sheets[f.page - 1].pageName + u'.' + f.xmlTags;
            EXPECT_EQ(nameOf.value(cell), expected);
            EXPECT_EQ(cellOf.value(expected), cell);
            ++definitions;
        }
    }
    EXPECT_EQ(definitions, map.size());
    // Names repeated on every page are cells of their own page.
    EXPECT_EQ(cellOf.value(QStringLiteral("page_200_00_01.iin")), QStringLiteral("200.00.01_IIN"));
    EXPECT_EQ(cellOf.value(QStringLiteral("page_200_00_02.iin")), QStringLiteral("200.00.02_IIN"));
    EXPECT_EQ(cellOf.value(QStringLiteral("page_200_01_01.field_200_01_001_A")), QStringLiteral("200.01.001_A"));
    EXPECT_EQ(cellOf.value(QStringLiteral("page_200_02_01.field_200_02_A")), QStringLiteral("200.02.g_A"));
    EXPECT_EQ(cellOf.value(QStringLiteral("page_200_02_02.field_200_02_A")), QStringLiteral("200.02.g_P2_A"));
}

TEST(PackageImport, ReimportKeepsCellsAndListsWhatWasDropped)
{
    QTemporaryDir dir;
    PackageImportResult r;
    ASSERT_TRUE(importFormPackage(dir.path(), readSmall(smallPackage()), year2026(), &r)) << r.error.toStdString();
    EXPECT_TRUE(r.changed);
    const QString folder = dir.path() + QStringLiteral("/Data/Forms/2026/901_2026/");
    const QStringList first = lines(folder + QLatin1String(kPackageNamesFile));
    EXPECT_TRUE(first.contains(QStringLiteral("901.00.001_\tpage_901_00_01.field_901_00_001")));
    EXPECT_TRUE(first.contains(QStringLiteral("901.00.g_A\tpage_901_00_01.field_901_00_A")));

    // The same package again changes no byte.
    const auto before = snapshot(dir.path());
    ASSERT_TRUE(importFormPackage(dir.path(), readSmall(smallPackage()), year2026(), &r)) << r.error.toStdString();
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(snapshot(dir.path()), before);

    // A field renamed and one added on a line whose cell an earlier field held: the cells of the
    // unchanged names stay, so do the values a project keeps under them.
    const QByteArray added = R"(<numericField x="10" y="15" width="40" height="5" fieldType="NUMERIC" fieldName="extra_field_901_00_001" length="3"/>)";
    ASSERT_TRUE(importFormPackage(dir.path(), readSmall(smallPackage(added, "field_901_00_009")), year2026(), &r))
        << r.error.toStdString();
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.droppedNames, QStringList{QStringLiteral("page_901_00_01.field_901_00_002")});
    const QStringList second = lines(folder + QLatin1String(kPackageNamesFile));
    for (const char *kept : {"901.00.001_\tpage_901_00_01.field_901_00_001", "901.00.01_IIN\tpage_901_00_01.iin",
                             "901.00.g_A\tpage_901_00_01.field_901_00_A"})
        EXPECT_TRUE(second.contains(QLatin1String(kept))) << kept;
    EXPECT_TRUE(second.contains(QStringLiteral("901.00.009_\tpage_901_00_01.field_901_00_009")));

    // A dry run reports and writes nothing.
    const auto now = snapshot(dir.path());
    PackageImportOptions dry = year2026();
    dry.dryRun = true;
    ASSERT_TRUE(importFormPackage(dir.path(), readSmall(smallPackage()), dry, &r));
    EXPECT_EQ(r.forms.first().fields, 5);
    EXPECT_EQ(r.forms.first().tables, 1);
    EXPECT_EQ(snapshot(dir.path()), now);

    // An import stopped after moving the old folder aside: the next one brings it back first,
    // so its cells stay and nothing changes.
    ASSERT_TRUE(QDir().rename(folder, dir.path() + QStringLiteral("/Data/Forms/2026/.replaced-901")));
    ASSERT_TRUE(importFormPackage(dir.path(), readSmall(smallPackage(added, "field_901_00_009")), year2026(), &r));
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(snapshot(dir.path()), now);
}

TEST(PackageImport, FailedImportLeavesTheCatalogueAsItWas)
{
    QTemporaryDir dir;
    PackageImportResult r;
    ASSERT_TRUE(importFormPackage(dir.path(), readSmall(smallPackage()), year2026(), &r)) << r.error.toStdString();
    const auto before = snapshot(dir.path());

    struct Case {
        const char *what;
        std::function<void(PackageDocuments &, PackageImportOptions &)> setUp;
        const char *message;
    };
    const Case cases[] = {
        {"a blank that cannot be drawn",
         [](PackageDocuments &, PackageImportOptions &o) {
             o.drawPage = [](const FormPackage &, const PackageForm &, const PackageSheet &, const QString &path,
                             QString *error) {
                 test::writeFile(path, "GIF89a");
                 *error = QStringLiteral("no fonts");
                 return false;
             };
         },
         "page_901_00_01: the blank cannot be drawn: no fonts"},
        {"an appendix of another declaration",
         [](PackageDocuments &d, PackageImportOptions &) {
             d.form.replace("</mainForm>", "<attachmentForms><attachmentForm code=\"902.01\" formName=\"form_902_01\"><sheetGroup/></attachmentForm></attachmentForms></mainForm>");
         },
         "belongs to another declaration"},
        {"a form code that is no number",
         [](PackageDocuments &d, PackageImportOptions &) {
             d.form.replace("<mainForm code=\"901.00\"", "<mainForm code=\"x.00\"");
         },
         "is not NNN.00"},
        {"no reporting year", [](PackageDocuments &, PackageImportOptions &o) { o.year = 1999; }, "1999 is not a reporting year"},
    };
    for (const Case &c : cases) {
        PackageDocuments d = smallPackage(R"(<textField x="1" y="1" width="1" height="1" fieldType="TEXT" fieldName="new_one"/>)");
        PackageImportOptions o = year2026();
        c.setUp(d, o);
        EXPECT_FALSE(importFormPackage(dir.path(), readSmall(d), o, &r)) << c.what;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.message))) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(snapshot(dir.path()), before) << c.what;
    }
    // A rules-only package has nothing to import.
    FormPackage rules = readPackage("form_910_00_v27_r133_chr.xml");
    EXPECT_FALSE(importFormPackage(dir.path(), rules, year2026(), &r));
    EXPECT_TRUE(r.error.contains(QStringLiteral("rules only")));
}

TEST(PackageImport, EditorsOpenTheImportedForms)
{
    QTemporaryDir dir;
    PackageImportResult r;
    ASSERT_TRUE(importFormPackage(dir.path(), readPackage("form_200_00_v33_r142.xml"), year2026(), &r))
        << r.error.toStdString();
    Catalogue cat;
    cat.setRoot(dir.path());
    cat.loadYear(2026);
    cat.ensureLoaded(200, 2026);
    // The field editor shows every page of every appendix, and its save of an unchanged page
    // writes what the import wrote.
    for (const Appendix &a : cat.appendices(200)) {
        FieldGrid grid(cat, FormKind::Page, 200, 2026, a.appendix);
        EXPECT_EQ(grid.pageCount(), a.pageCount);
        int rows = 0;
        for (int page = 1; page <= grid.pageCount(); ++page) {
            grid.fill(page);
            rows += grid.filledRowCount();
        }
        EXPECT_EQ(rows, int(cat.fieldDefs(FormKind::Page, 200, a.appendix).size())) << a.appendix;
    }
    auto definitionLines = [&] {
        QStringList out;
        for (const FieldDef &f : cat.fieldDefs(FormKind::Page, 200, 2))
            out << fieldDefLine(FormKind::Page, 2, f);
        return out;
    };
    const QStringList before = definitionLines();
    FieldGrid grid(cat, FormKind::Page, 200, 2026, 2);
    grid.fill(1);
    ASSERT_TRUE(grid.save());
    EXPECT_EQ(definitionLines(), before);
    cat.loadFieldDefs(200, 2026);
    EXPECT_EQ(definitionLines(), before);
    // The appendix dialog's text of a table appendix: its pages and its lines per sheet.
    const AppendixText t = appendixText(cat.appendices(200)[2]);
    EXPECT_EQ(t.pageCount(), 9);
    EXPECT_EQ(t.tableLines, QStringLiteral("15"));
    EXPECT_EQ(t.formId, QStringLiteral("form_200_02"));
}

TEST(PackageImport, EveryPageGetsItsBlankWhereTheRendererLooks)
{
    QTemporaryDir dir;
    std::mutex m;
    QStringList drawn;
    QList<std::pair<int, int>> progress;
    PackageImportOptions o = year2026();
    o.drawPage = [&](const FormPackage &, const PackageForm &form, const PackageSheet &sheet, const QString &path,
                     QString *) {
        const std::lock_guard<std::mutex> lock(m);
        drawn << form.code + u' ' + sheet.pageName;
        return test::writeFile(path, sheet.pageName.toUtf8());
    };
    o.progress = [&](int done, int total) { progress.append({done, total}); };
    PackageImportResult r;
    ASSERT_TRUE(importFormPackage(dir.path(), readPackage("form_200_00_v33_r142.xml"), o, &r)) << r.error.toStdString();
    EXPECT_EQ(drawn.size(), 28);
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), 28);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), std::make_pair(28, 28));
    const QString images = dir.path() + QStringLiteral("/Data/FImages/2026/200_2026/");
    EXPECT_EQ(test::readFile(images + QStringLiteral("00-1.gif")), QByteArray("page_200_00_01"));
    EXPECT_EQ(test::readFile(images + QStringLiteral("02-9.gif")), QByteArray("page_200_02_09"));
    EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("02-10.gif")));
}

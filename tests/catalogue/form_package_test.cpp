// The reader of the tax authority's form packages: the shipped packages as received, their
// contents, and the refusals of bad input with the file and element named.
#include "catalogue/form_package.h"
#include "support/files.h"
#include "support/qt_print.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

using namespace formia;

namespace {

QString packagesDir()
{
    // FORMIA_SOURCE is a build-time macro naming the source root, and the tests read the packages
    // from its data folder.
    return QStringLiteral(FORMIA_SOURCE "/data/official-forms");
}

int countFields(const PackageForm &form, const QString &element)
{
    // Counts the fields of the given element name over every sheet of one form; each bool
    // comparison adds 0 or 1.
    int n = 0;
    for (const PackageSheet &s : form.sheets)
        for (const PackageField &f : s.fields)
            n += f.element == element;
    return n;
}

// A small package: one page with a plain field, a table of two rows and view items.
PackageDocuments smallPackage()
{
    PackageDocuments d;
    // One page holds a numericField iin with labelCode 3, a validator and a font, plus two rows
    // that each hold a col_A field and three view items. There is also one cloneable appendix
    // 901.01 with no pages, and one CHECK script. The damage cases replace exact substrings of
    // this text, such as labelCode="3", <sheetGroup/> and the line break between the rows. Their
    // messages quote line numbers of this text, so edits here must keep both.
    d.form = R"(<?xml version="1.0" encoding="UTF-8"?>
<fno code="901.00" version="3" revisionNumber="7"><mainForm code="901.00" titleCode="1" formName="form_901_00">
<sheetGroup><sheet width="210.00" height="297.00" orientation="VERTICAL" pageName="page_901_00_01" titleCode="2" brushcolor="-1">
<fields><numericField x="10" y="20" width="30" height="5" fieldType="NUMERIC" labelCode="3" fieldName="iin" length="12" comb="true"><validateDescriptors size="1"><entry key="MANDATORY"><validateDescriptor validatorTypeName="MANDATORY" message-code="9"/></entry></validateDescriptors><font name="Arial" size="10" weight="bold"/></numericField></fields>
<rows><row><fields><textField x="1" y="50" width="40" height="5" fieldType="TEXT" fieldName="col_A" length="20"/></fields><childRow/></row>
<row><fields><textField x="1" y="55" width="40" height="5" fieldType="TEXT" fieldName="col_A" length="20"/></fields><childRow/></row></rows>
<viewItems><text viewItemType="TEXT" x="1" y="1" width="20" height="4" alignment="left" valignment="top" valueCode="4"><font color="-8289661" name="Times New Roman" size="7"/></text><rectangle viewItemType="RECTANGLE" x="1" y="1" width="5" height="5" borderColor="-16777216" borderWidth="0.5" brushColor="-1"/><circle viewItemType="CIRCLE" x="3" y="3" width="4" height="4" borderColor="-1" borderWidth="0.3"/></viewItems>
</sheet></sheetGroup>
<attachmentForms><attachmentForm cloneable="true" code="901.01" titleCode="1" formName="form_901_01"><sheetGroup/><additionalForms/></attachmentForm></attachmentForms>
</mainForm><scriptList><script field="page_901_00_01.iin" originalFieldName="null.iin" type="CHECK"><script>if @page.iin='' then res='9';</script><fields/></script></scriptList></fno>)";
    // Russian texts exist for codes 1 to 4 and a Kazakh text for code 3 only. Every titleCode,
    // labelCode and valueCode in the form must find a text here, or the read is refused as in the
    // code-with-no-text case.
    d.loc = R"(<?xml version="1.0" encoding="UTF-8"?><localizationItems>
<rus size="4"><entry key="1"><rusItem messageCode="1" message="Форма" type="HEADER"/></entry><entry key="2"><rusItem messageCode="2" message="Страница" type="LABEL"/></entry><entry key="3"><rusItem messageCode="3" message="ИИН" type="LABEL"/></entry><entry key="4"><rusItem messageCode="4" message="Текст" type="LABEL"/></entry></rus>
<kaz size="1"><entry key="3"><kazItem messageCode="3" message="ЖСН" type="LABEL"/></entry></kaz></localizationItems>)";
    d.chr = R"(<RulesDocKinds><documentKinds><documentKind code="901.00" version="3" kind="1000" inisValue="1"/></documentKinds><rules><rule name="R1" formula="@page.x"><taxYear year="2023" formula="f"/><kbks><kbk formula="101" condition="c"/></kbks></rule></rules><submissionDates><submissionDate code="901.00" subm-date="'15.02.2024'"/></submissionDates></RulesDocKinds>)";
    d.packInfo = R"(<packageInfo><serverBuildInfo buildDate="2023-03-01" buildNumber="4.0.40"/></packageInfo>)";
    return d;
}

} // namespace

TEST(FormPackage, ShippedPackagesAreAsReceived)
{
    // SHA256SUMS holds one line per file, with the hex digest as its first space-separated field
    // and the file name as its last. Nine lines are expected, so adding or changing a shipped
    // package means updating that file and this count.
    const QStringList lines = QString::fromUtf8(test::readFile(packagesDir() + QStringLiteral("/SHA256SUMS")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    for (const QString &line : lines) {
        const QString digest = line.section(u' ', 0, 0);
        const QString name = line.section(u' ', -1);
        const QByteArray bytes = test::readFile(packagesDir() + u'/' + name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), digest)
            << name.toStdString();
    }
}

TEST(FormPackage, ReadsTheRealDeclarationPackages)
{
    struct Case {
        const char *file;
        int appendices, cloneable, pages, fields, barcodes, radios, tables, scripts, rules;
    };
    const Case cases[] = {
        {"form_200_00_v33_r142.xml", 6, 3, 28, 1785, 28, 12, 19, 678, 45},
        {"form_300_00_v29_r170_loc.xml", 9, 0, 23, 1687, 23, 9, 11, 552, 4},
    };
    for (const Case &c : cases) {
        FormPackage p;
        QString error;
        ASSERT_TRUE(readFormPackage(packagesDir() + u'/' + QLatin1String(c.file), &p, &error)) << error.toStdString();
        EXPECT_TRUE(p.hasLayout);
        EXPECT_EQ(p.appendices.size(), c.appendices) << c.file;
        // A sheet counts as a table when it has any rows, and every sheet of the shipped packages
        // is expected to carry view items.
        int cloneable = 0, pages = 0, fields = 0, barcodes = 0, radios = 0, tables = 0;
        for (const PackageForm *f : p.forms()) {
            cloneable += f->cloneable;
            pages += int(f->sheets.size());
            barcodes += countFields(*f, QStringLiteral("barcode"));
            radios += countFields(*f, QStringLiteral("radioButton"));
            for (const PackageSheet &s : f->sheets) {
                fields += int(s.fields.size());
                tables += !s.rows.isEmpty();
                EXPECT_FALSE(s.viewItems.isEmpty()) << s.pageName.toStdString();
            }
        }
        EXPECT_EQ(cloneable, c.cloneable) << c.file;
        EXPECT_EQ(pages, c.pages) << c.file;
        EXPECT_EQ(fields, c.fields) << c.file;
        EXPECT_EQ(barcodes, c.barcodes) << c.file;
        EXPECT_EQ(radios, c.radios) << c.file;
        EXPECT_EQ(tables, c.tables) << c.file;
        EXPECT_EQ(p.scripts.size(), c.scripts) << c.file;
        EXPECT_EQ(p.rules.rules.size(), c.rules) << c.file;
        // Both packages are expected to carry six document kinds and build 4.0.40.
        EXPECT_EQ(p.rules.documentKinds.size(), 6);
        EXPECT_EQ(p.build.buildNumber, QStringLiteral("4.0.40"));
        // The text after << is built only when the check fails, that is when skips is non-empty,
        // so first() is never called on an empty list.
        EXPECT_TRUE(p.skips.isEmpty()) << p.skips.first().where.toStdString();
    }
}

TEST(FormPackage, TablesRowsAndTextsOfThe200)
{
    FormPackage p;
    QString error;
    ASSERT_TRUE(readFormPackage(packagesDir() + QStringLiteral("/form_200_00_v33_r142.xml"), &p, &error)) << error.toStdString();
    EXPECT_EQ(p.code, QStringLiteral("200.00"));
    EXPECT_EQ(p.version, QStringLiteral("33"));
    EXPECT_EQ(p.revision, QStringLiteral("142"));
    // A page of 200.02 is a table of 15 rows with the same column names.
    const PackageForm &a02 = p.appendices.at(1);
    EXPECT_EQ(a02.code, QStringLiteral("200.02"));
    const PackageSheet &s = a02.sheets.first();
    ASSERT_EQ(s.rows.size(), 15);
    QStringList first, last;
    // Row field lists hold indices into the sheet's fields. Comparing the sorted names of the
    // first and last rows shows that every row repeats the same columns, and the first row's
    // fields carry row 0.
    for (int i : s.rows.first().fields)
        first << s.fields[i].fieldName;
    for (int i : s.rows.last().fields)
        last << s.fields[i].fieldName;
    first.sort();
    last.sort();
    EXPECT_EQ(first, last);
    EXPECT_EQ(s.fields[s.rows.first().fields.first()].row, 0);
    // Sheet, texts and fonts as written.
    const PackageSheet &p1 = p.mainForm.sheets.first();
    EXPECT_EQ(p1.pageName, QStringLiteral("page_200_00_01"));
    EXPECT_DOUBLE_EQ(p1.widthMm, 210.0);
    // The brush colour is read as a signed integer.
    EXPECT_EQ(p1.brushColor, -3618616);
    EXPECT_EQ(p.texts.value(QStringLiteral("272192")).russian, QStringLiteral("ТЫС."));
    EXPECT_EQ(p.texts.value(QStringLiteral("272192")).kazakh, QStringLiteral("МЫҢ"));
    EXPECT_EQ(p.texts.value(QStringLiteral("272192")).type, QStringLiteral("LABEL"));
    int circles = 0;
    // Only the main form's pages are searched, and exactly one circle is expected among them.
    for (const PackageSheet &s : p.mainForm.sheets)
        for (const PackageViewItem &v : s.viewItems)
            circles += v.kind == PackageViewItem::Kind::Circle;
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(p.scripts.first().type, QStringLiteral("CHECK"));
    EXPECT_TRUE(p.scripts.first().text.startsWith(QStringLiteral("if (@row.field_200_05_A")));
}

TEST(FormPackage, RulesOnlyPackageReadsWithoutLayout)
{
    FormPackage p;
    QString error;
    ASSERT_TRUE(readFormPackage(packagesDir() + QStringLiteral("/form_910_00_v27_r133_chr.xml"), &p, &error)) << error.toStdString();
    // A package with only rules has no layout, so forms() is empty, yet its code, its rules and
    // its submission dates are still read.
    EXPECT_FALSE(p.hasLayout);
    EXPECT_TRUE(p.forms().isEmpty());
    EXPECT_EQ(p.code, QStringLiteral("910.00"));
    EXPECT_EQ(p.rules.rules.size(), 129);
    EXPECT_EQ(p.rules.submissionDates.size(), 8);
    const PackageRuleElement &r = p.rules.rules.first();
    // The first rule's third child is kbks, and its first child is expected to have a non-empty
    // formula attribute, found through packageAttribute.
    ASSERT_EQ(r.children.size(), 3);
    EXPECT_EQ(r.children[2].name, QStringLiteral("kbks"));
    EXPECT_FALSE(packageAttribute(r.children[2].children.first().attributes, u"formula").isEmpty());
}

TEST(FormPackage, SmallPackageAndItsUnknownElements)
{
    PackageDocuments d = smallPackage();
    // Inserting <note/> into the first row adds an element the reader does not know; the read
    // still succeeds and records it in skips.
    d.form.replace("<childRow/></row>\n<row>", "<childRow/><note/></row>\n<row>");
    FormPackage p;
    QString error;
    ASSERT_TRUE(readFormPackage(d, &p, &error)) << error.toStdString();
    const PackageSheet &s = p.mainForm.sheets.first();
    // There are three fields: iin on the page and one col_A from each row, so row fields live in
    // the sheet's field list too.
    ASSERT_EQ(s.fields.size(), 3);
    EXPECT_EQ(s.fields[0].length, 12);
    EXPECT_TRUE(s.fields[0].comb);
    EXPECT_EQ(s.fields[0].font.weight, QStringLiteral("bold"));
    ASSERT_EQ(s.fields[0].validators.size(), 1);
    EXPECT_EQ(s.fields[0].validators[0].key, QStringLiteral("MANDATORY"));
    EXPECT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.viewItems.size(), 3);
    // viewItems[1] is the rectangle, so view items keep their document order.
    EXPECT_EQ(s.viewItems[1].borderWidth, 0.5);
    EXPECT_TRUE(p.appendices.first().cloneable);
    EXPECT_EQ(p.texts.value(QStringLiteral("3")).kazakh, QStringLiteral("ЖСН"));
    EXPECT_EQ(p.rules.submissionDates.size(), 1);
    ASSERT_EQ(p.skips.size(), 1);
    EXPECT_TRUE(p.skips[0].where.contains(QStringLiteral("form.xml:5 <note>"))) << p.skips[0].where.toStdString();
}

TEST(FormPackage, BadInputIsRefusedWithFileAndElement)
{
    struct Case {
        const char *what;
        std::function<void(PackageDocuments &)> damage;
        const char *message; // a part of the refusal
    };
    // Builds a damage step that first asserts the search text is present. A case whose text no
    // longer matches then fails at the damage step rather than later with an unrelated message.
    auto replace = [](QByteArray PackageDocuments::*doc, const char *from, const char *to) {
        return [=](PackageDocuments &d) {
            ASSERT_TRUE((d.*doc).contains(from)) << from;
            (d.*doc).replace(from, to);
        };
    };
    const Case cases[] = {
        {"not well-formed", replace(&PackageDocuments::form, "</sheet>", "</sheeet>"), "form.xml:8: not well-formed"},
        {"truncated", [](PackageDocuments &d) { d.form.chop(200); }, "form.xml:"},
        {"missing texts", [](PackageDocuments &d) { d.loc = QByteArray(); }, "form_loc.xml: missing"},
        {"field on no page",
         replace(&PackageDocuments::form, "<attachmentForms>", "<numericField x=\"1\" fieldName=\"z\"/><attachmentForms>"),
         "form.xml:9: <numericField> a field on no page"},
        {"code with no text", replace(&PackageDocuments::form, "labelCode=\"3\"", "labelCode=\"33\""),
         "<numericField> labelCode 33 has no text"},
        {"duplicate in a row", replace(&PackageDocuments::form, "fieldName=\"col_A\" length=\"20\"/></fields><childRow/></row>\n<row>",
                                       "fieldName=\"col_A\" length=\"20\"/><textField x=\"1\" y=\"1\" width=\"1\" height=\"1\" fieldName=\"col_A\"/></fields><childRow/></row>\n<row>"),
         "duplicate field name col_A on page page_901_00_01"},
        {"row field named as a page field", replace(&PackageDocuments::form, "fieldName=\"col_A\"", "fieldName=\"iin\""),
         "duplicate field name iin on page page_901_00_01"},
        {"absurd page size", replace(&PackageDocuments::form, "width=\"210.00\"", "width=\"99999\""),
         "<sheet> width 99999 is out of range"},
        {"absurd field length", replace(&PackageDocuments::form, "length=\"12\"", "length=\"2000000000\""),
         "<numericField> length 2000000000 is out of range"},
        {"not a number", replace(&PackageDocuments::form, "x=\"10\"", "x=\"nan\""), "x \"nan\" is not a number"},
        {"a name with a separator", replace(&PackageDocuments::form, "fieldName=\"iin\"", "fieldName=\"i&#9;n\""),
         "<numericField> fieldName \"i\tn\" is not a name"},
        {"document type", [](PackageDocuments &d) { d.loc.replace("<localizationItems>", "<!DOCTYPE x [<!ENTITY a \"b\">]><localizationItems>"); },
         "form_loc.xml:1: a document type declaration is not accepted"},
        {"wrong root", replace(&PackageDocuments::chr, "RulesDocKinds", "Rules"), "form_chr.xml:1: <Rules> the root element must be"},
        {"page twice", replace(&PackageDocuments::form, "<sheetGroup/>",
                               "<sheetGroup><sheet width=\"1\" height=\"1\" pageName=\"page_901_00_01\"/></sheetGroup>"),
         "page page_901_00_01 appears twice"},
    };
    for (const Case &c : cases) {
        // Each case damages a fresh copy, so the cases do not add up.
        PackageDocuments d = smallPackage();
        c.damage(d);
        FormPackage p;
        QString error;
        // The read must fail, and the error must contain the expected part, which names the file
        // and often the line and element.
        EXPECT_FALSE(readFormPackage(d, &p, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.what << ": " << error.toStdString();
    }
}

TEST(FormPackage, FindsTheFilesOfAPackage)
{
    PackageFiles files;
    QString error;
    // Given a package's packInfo file, the form and texts files of the same base name are found
    // beside it.
    ASSERT_TRUE(findPackageFiles(packagesDir() + QStringLiteral("/form_300_00_v29_r170_packInfo.xml"), &files, &error));
    EXPECT_TRUE(files.form.endsWith(QStringLiteral("form_300_00_v29_r170.xml")));
    EXPECT_TRUE(files.loc.endsWith(QStringLiteral("_loc.xml")));
    EXPECT_EQ(packageBases(packagesDir()).size(), 3);
    // A folder of several packages names them; a folder of none says so.
    EXPECT_FALSE(findPackageFiles(packagesDir(), &files, &error));
    // The data folder holds three packages, so naming the folder itself is refused and the error
    // states the count.
    EXPECT_TRUE(error.contains(QStringLiteral("3 packages")));
    EXPECT_FALSE(findPackageFiles(packagesDir() + QStringLiteral("/nothing"), &files, &error));
}

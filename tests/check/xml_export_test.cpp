#include "check_fixture.h"
#include "support/values.h"

#include "common/clock.h"
#include "common/messages.h"
#include "project/xml_export.h"
#include "project/xml_template.h"
#include "project/xml_values.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace formia;
using namespace formia::test;

namespace {

struct Parsed {
    bool ok = false;
    QString error;
    QMultiMap<QString, QString> fields; // СОНО: field name -> text; EFNO: element -> text
    int forms = 0;
    int rows = 0;
    QString root;
};

Parsed parse(const QString &text, bool efno = false)
{
    Parsed p;
    QXmlStreamReader r(text);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (p.root.isEmpty())
            p.root = r.name().toString();
        const QString name = r.name().toString();
        if (name == u"form" || name.startsWith(u"form_"))
            ++p.forms;
        if (name == u"row")
            ++p.rows;
        if (!efno && name == u"field") {
            const QString n = r.attributes().value(QStringLiteral("name")).toString();
            p.fields.insert(n, r.readElementText());
        } else if (efno && !name.startsWith(u"form_") && !name.startsWith(u"page_") && name != u"document" &&
                   name != u"sheet") {
            p.fields.insert(name, r.readElementText());
        }
    }
    p.ok = !r.hasError();
    p.error = r.errorString();
    return p;
}

QString read(const QString &path)
{
    return QString::fromUtf8(readFile(path));
}

class XmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentDate(QDate(2025, 7, 1));
        cat.setRoot(root.path());
        cat.setTaxYear(2025);
        auto &main = addAppendix(cat, 100, 0);
        cat.appendices(100)[0].formId = QStringLiteral("form_100_00");
        cat.appendices(100)[0].pageCount = 2;
        main.push_back(Field("001", "", "N"));
        main.back().xmlTags = QStringLiteral("field_001");
        valueOf(context, main.back()).value = QStringLiteral("1500");
        main.push_back(Field("002", "", "T"));
        main.back().xmlTags = QStringLiteral("payer_name");
        main.push_back(Field("003", "", "C"));
        main.back().xmlTags = QStringLiteral("dt_main");
        valueOf(context, main.back()).value = QStringLiteral("-1");
        main.push_back(Field("004", "", "N", 2));
        main.back().decimals = 2;
        main.back().xmlTags = QStringLiteral("field_004");
        valueOf(context, main.back()).value = QStringLiteral("12,50");
        main.push_back(Field("005", "", "C", 2));
        main.back().xmlTags = QStringLiteral("dt_final");

        // An additional form with a table: columns A (total) and B, 10 lines per sheet.
        addAppendix(cat, 100, 1).push_back(Field("001", "", "N"));
        cat.appendices(100)[1].childAppendix = true;
        cat.fieldDefs(FormKind::Page, 100, 1).back().xmlTags = QStringLiteral("field_100_01_001");
        AdditionalForm &d = addAdditionalForm(cat, 100, 1, "001");
        d.tableLines = 10;
        d.formId = QStringLiteral("100_01_001");
        auto &dl = cat.fieldDefs(FormKind::Additional, 100, 1);
        dl.push_back(column("A", "N", true));
        dl.back().xmlTags = QStringLiteral("total_a/line_a");
        dl.push_back(column("B", "T", false));
        dl.back().xmlTags = QStringLiteral("line_b_#");
        for (auto &f : dl)
            f.lineKey = QStringLiteral("001");

        project = {
            {FormRef{100, 0, {}, 0}, 1}, {FormRef{100, 1, {}, 0}, 1}, {FormRef{100, 1, QStringLiteral("001"), 0}, 1}};
        options.folder = out.path();
        options.guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    }
    void TearDown() override { setCurrentDate(QDate()); }

    void writeTemplate(const char *name, const QString &text)
    {
        const QString folder = cat.fullPath(cat.formFolder(100, 0));
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    void fillTable(int lines)
    {
        ValueList a{QString::number(lines)}, b{QString()};
        for (int i = 1; i <= lines; ++i) {
            a << QString::number(i);
            b << QStringLiteral("b%1").arg(i);
        }
        valueOf(context, cat.fieldDefs(FormKind::Additional, 100, 1)[0]).values = a;
        valueOf(context, cat.fieldDefs(FormKind::Additional, 100, 1)[1]).values = b;
    }

    QTemporaryDir root, out;
    Catalogue cat;
    EngineContext context{cat};
    ProjectForms project;
    XmlExportOptions options;
    RecordingMessages sink;
    ScopedMessages scope{&sink};
};

const char *kSono = R"(<?xml version="1.0" encoding="UTF-8"?>
<fno code="100.00" version="1">
<form name="form_100_00">
<sheetGroup>
<sheet name="page_100_00_01">
<field name="field_001"/>
<field name="payer_name"/>
<field name="dt_main"/>
<field name="unknown"/>
</sheet>
<sheet name="page_100_00_02">
<field name="field_004"/>
<field name="dt_final"/>
</sheet>
</sheetGroup>
</form>
<form name="form_100_01">
<sheetGroup>
<sheet name="page_100_01_01">
<field name="field_100_01_001"/>
</sheet>
</sheetGroup>
</form>
<form name="form_100_01_001">
<sheetGroup>
<sheet name="page_100_01_001_01">
<field name="total_a"/>
<field name="line_b_1"/>
<field name="line_b_25"/>
<row>
<field name="line_a"/>
</row>
</sheet>
</sheetGroup>
</form>
</fno>
)";

TEST_F(XmlExport, SonoFieldsRowsAndEscaping)
{
    writeTemplate("100.00.sono.xml", QString::fromUtf8(kSono));
    valueOf(context, cat.fieldDefs(FormKind::Page, 100, 0)[1]).value = QStringLiteral("a&b <c> 'x'");
    fillTable(25);
    const QStringList files = exportXml(context, project, {FormRef{100, 0, {}, 0}}, options);
    ASSERT_EQ(files.size(), 1) << sink.texts().join(u'\n').toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("/100.00.xml")));
    const Parsed p = parse(read(files[0]));
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.root, QStringLiteral("fno"));
    EXPECT_EQ(p.fields.value(QStringLiteral("field_001")), QStringLiteral("1500"));
    EXPECT_EQ(p.fields.value(QStringLiteral("payer_name")), QStringLiteral("A&B <C> \"X\""));
    EXPECT_EQ(p.fields.value(QStringLiteral("dt_main")), QStringLiteral("true"));
    EXPECT_EQ(p.fields.value(QStringLiteral("dt_final")), QString());
    EXPECT_EQ(p.fields.value(QStringLiteral("field_004")), QStringLiteral("12,50"));
    EXPECT_TRUE(p.fields.contains(QStringLiteral("unknown")));
    // 25 lines at 10 per sheet: three form elements of the additional form, one row per line
    EXPECT_EQ(p.forms, 1 + 1 + 3);
    EXPECT_EQ(p.rows, 25);
    EXPECT_EQ(p.fields.count(QStringLiteral("total_a")), 3);
    EXPECT_EQ(p.fields.values(QStringLiteral("line_a")).size(), 25);
    EXPECT_EQ(p.fields.values(QStringLiteral("line_b_1")), QStringList(3, QStringLiteral("b1"))); // "#": the line
    EXPECT_TRUE(read(files[0]).contains(QStringLiteral("<field name=\"line_b_25\">b25</field>")));

    // one page for the tables, dot as decimal separator, only sheets 2-3
    options.grafsOnePage = true;
    options.dotDecimal = true;
    const Parsed one = parse(read(exportXmlItem(context, project, FormRef{100, 0, {}, 0}, options, out.path())));
    EXPECT_EQ(one.forms, 3);
    EXPECT_EQ(one.rows, 25);
    EXPECT_EQ(one.fields.value(QStringLiteral("field_004")), QStringLiteral("12.50"));
    options.grafsOnePage = false;
    options.sheetLimit = QStringLiteral("2-3");
    const Parsed limited = parse(read(exportXmlItem(context, project, FormRef{100, 0, {}, 0}, options, out.path())));
    EXPECT_EQ(limited.rows, 15);
}

// A name printed on several lines of the blank goes to the tags of its lines, cut where the
// print cuts it.
TEST_F(XmlExport, WrappedTextGivesEachLineItsTag)
{
    writeTemplate("100.00.sono.xml",
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fno>\n"
                                 "<form name=\"form_100_00\">\n<sheetGroup>\n<sheet name=\"page_100_00_01\">\n"
                                 "<field name=\"name_1\"/>\n<field name=\"name_2\"/>\n<field name=\"name_3\"/>\n"
                                 "</sheet>\n</sheetGroup>\n</form>\n</fno>\n"));
    FieldDef &name = cat.fieldDefs(FormKind::Page, 100, 0)[1];
    name.xmlTags = QStringLiteral("name_1/name_2/name_3");
    name.wrapSpec = QStringLiteral("6/0/5/5/0/5");
    valueOf(context, name).value = QStringLiteral("Восток Строй Сервис");
    const Parsed p = parse(read(exportXmlItem(context, project, FormRef{100, 0, {}, 0}, options, out.path())));
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.fields.value(QStringLiteral("name_1")), QStringLiteral("ВОСТОК"));
    EXPECT_EQ(p.fields.value(QStringLiteral("name_2")), QStringLiteral(" СТРО"));
    EXPECT_EQ(p.fields.value(QStringLiteral("name_3")), QStringLiteral("Й СЕРВИС"));
}

TEST_F(XmlExport, ValuesCannotChangeTheStructure)
{
    writeTemplate("100.00.sono.xml", QString::fromUtf8(kSono));
    valueOf(context, cat.fieldDefs(FormKind::Page, 100, 0)[1]).value =
        QStringLiteral("</field></sheet><field name=\"dt_final\">true</field>\x01]]>&amp;");
    const QString file = exportXmlItem(context, project, FormRef{100, 0, {}, 0}, options, out.path());
    const Parsed p = parse(read(file));
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.fields.count(QStringLiteral("dt_final")), 1);
    EXPECT_EQ(p.fields.value(QStringLiteral("payer_name")),
              QStringLiteral("</FIELD></SHEET><FIELD NAME=\"DT_FINAL\">TRUE</FIELD>]]>&AMP;"));
}

TEST_F(XmlExport, EfnoDocumentIdAndPages)
{
    writeTemplate("100.00.xml",
                  QStringLiteral("<!-- include=\"910\" -->\n"
                                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                 "<document type=\"100.00\" id=\"{00000000-0000-0000-0000-000000000000}\">\n"
                                 "<form_1000001000>\n<page_1000000000>\n<field_001></field_001>\n"
                                 "<payer_name/>\n<other></other>\n</page_1000000000>\n"
                                 "<page_1000001000>\n<field_004></field_004>\n<dt_final></dt_final>\n"
                                 "</page_1000001000>\n</form_1000001000>\n</document>\n"));
    options.dialect = XmlDialect::Efno;
    cat.appendices(100)[0].formId.clear();
    const QString file = exportXmlItem(context, project, FormRef{100, 0, {}, 0}, options, out.path());
    ASSERT_FALSE(file.isEmpty()) << sink.texts().join(u'\n').toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/100.00.efn")));
    const QString text = read(file);
    EXPECT_FALSE(text.contains(QStringLiteral("include=")));
    EXPECT_TRUE(text.contains(QStringLiteral("id=\"{11111111-2222-3333-4444-555555555555}\"")));
    const Parsed p = parse(text, true);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.fields.value(QStringLiteral("field_001")), QStringLiteral("1500"));
    EXPECT_EQ(p.fields.value(QStringLiteral("field_004")), QStringLiteral("12,5"));
    EXPECT_EQ(p.fields.value(QStringLiteral("dt_final")), QStringLiteral("0"));

    EXPECT_EQ(stampDocumentId(QStringLiteral("<document type=\"x\" id=\"123456789\">"), options.guid),
              QStringLiteral("<document type=\"x\" id=\"123456789\">"));
    EXPECT_NE(newDocumentGuid(), newDocumentGuid());
    EXPECT_EQ(newDocumentGuid().size(), 38);
    EXPECT_EQ(parseIncludeLine(QStringLiteral("<!-- include=\"300 910|001\" -->")), (QList<int>{300, 910, 1}));
}

TEST_F(XmlExport, IncludedDeclarationsPresentInTheProject)
{
    addAppendix(cat, 300, 0).push_back(Field("001", "", "N"));
    cat.fieldDefs(FormKind::Page, 300, 0).back().xmlTags = QStringLiteral("f300");
    valueOf(context, cat.fieldDefs(FormKind::Page, 300, 0).back()).value = QStringLiteral("3");
    project.push_back({FormRef{300, 0, {}, 0}, 1});
    writeTemplate("100.00.sono.xml",
                  QStringLiteral("<!-- include=\"300 910\" -->\n<fno>\n"
                                 "<form name=\"form_100_00\"><sheetGroup><sheet name=\"page_100_00_01\">"
                                 "<field name=\"field_001\"/></sheet></sheetGroup></form>\n"
                                 "<form name=\"form_300_00\"><sheetGroup><sheet name=\"page_300_00_01\">"
                                 "<field name=\"f300\"/></sheet></sheetGroup></form>\n"
                                 "<form name=\"form_910_00\"><sheetGroup><sheet name=\"page_910_00_01\">"
                                 "<field name=\"f910\"/></sheet></sheetGroup></form>\n</fno>\n"));
    const QString text = read(exportXmlItem(context, project, FormRef{100, 0, {}, 0}, options, out.path()));
    const Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.fields.value(QStringLiteral("f300")), QStringLiteral("3"));
    EXPECT_EQ(p.fields.value(QStringLiteral("field_001")), QStringLiteral("1500"));
    EXPECT_FALSE(text.startsWith(QStringLiteral("<!--")));
    EXPECT_TRUE(text.contains(QStringLiteral("<field name=\"f910\"/>"))); // 910 is not in the project: left as it is
}

TEST_F(XmlExport, FileNamesWithTheOptions)
{
    cat.setTaxYear(2024);
    options.taxpayerName = QStringLiteral("ТОО");
    const FormRef main{100, 0, {}, 0};
    EXPECT_EQ(xmlFileName(context, main, options), QStringLiteral("100.00.xml"));
    options.addYear = options.addName = options.addDate = true;
    EXPECT_EQ(xmlFileName(context, main, options), QStringLiteral("2024    ТОО    100.00    2025-07-01.xml"));
    options.dialect = XmlDialect::Kabinet;
    EXPECT_EQ(xmlFileName(context, main, options), QStringLiteral("2024    ТОО    100.00.kabinet    2025-07-01.xml"));
    options.addYear = options.addName = options.addDate = false;
    options.dialect = XmlDialect::Efno;
    EXPECT_EQ(xmlFileName(context, FormRef{1001, 0, {}, 0}, options), QStringLiteral("001.00.mop"));
    EXPECT_EQ(xmlFileName(context, FormRef{300, 0, {}, 0}, options), QStringLiteral("300.00.efn"));
    options.oneExtension = false;
    EXPECT_EQ(xmlFileName(context, FormRef{300, 0, {}, 0}, options), QStringLiteral("300.00.nds"));
    EXPECT_EQ(xmlFileName(context, FormRef{201, 0, {}, 0}, options), QStringLiteral("201.00.isd"));
    // a taxpayer name is one path component, never a way out of the folder
    options.addName = true;
    options.taxpayerName = QStringLiteral("../x/y");
    EXPECT_EQ(xmlFileName(context, main, options), QStringLiteral(".._x_y    100.00.efn"));
    options.foldersByYear = options.foldersByName = true;
    options.taxpayerName = QStringLiteral("..");
    EXPECT_EQ(xmlExportFolder(cat, options), QDir(out.path()).filePath(QStringLiteral("2024/_")));
}

TEST_F(XmlExport, BadTemplatesAreNamedAndTheRestIsExported)
{
    addAppendix(cat, 200, 0).push_back(Field("001", "", "N"));
    cat.fieldDefs(FormKind::Page, 200, 0).back().xmlTags = QStringLiteral("field_001");
    project.push_back({FormRef{200, 0, {}, 0}, 0});
    writeTemplate("100.00.sono.xml", QStringLiteral("<fno><form name=\"form_100_00\"><sheetGroup></form></fno>"));
    const QString folder200 = cat.fullPath(cat.formFolder(200, 0));
    QDir().mkpath(folder200);
    QFile f(QDir(folder200).filePath(QStringLiteral("200.00.sono.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<fno><form name=\"form_200_00\"><sheetGroup><sheet name=\"page_200_00_01\"><field name=\"field_001\"/>"
            "</sheet></sheetGroup></form></fno>");
    f.close();
    valueOf(context, cat.fieldDefs(FormKind::Page, 200, 0).back()).value = QStringLiteral("7");

    const std::vector<FormRef> items = xmlExportItems(cat, project);
    ASSERT_EQ(items.size(), 2u); // 100.01 is an appendix of its declaration, not listed on its own
    const QStringList files = exportXml(context, project, {items[0], items[1], FormRef{100, 5, {}, 0}}, options);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(parse(read(files[0])).fields.value(QStringLiteral("field_001")), QStringLiteral("7"));
    const QStringList texts = sink.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("100.00")) && texts[0].contains(QStringLiteral("100.00.sono.xml")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("100.05")));
}

TEST(XmlValues, FormattingByKindAndTag)
{
    struct Case {
        const char *kom;
        int dec, tag, len;
        const char *value;
        XmlDialect dialect;
        const char *expected;
    };
    const Case cases[] = {
        {"N", 0, 0, 15, "00150", XmlDialect::Sono, "150"},
        {"N", 0, 0, 15, "", XmlDialect::Sono, ""},
        {"N", 0, 833, 12, "012345678901", XmlDialect::Sono, "012345678901"},
        {"N", 2, 0, 15, "", XmlDialect::Sono, "0"},
        {"N", 2, 0, 15, "1,50", XmlDialect::Efno, "1,5"},
        {"N", 2, 20, 15, "1,50", XmlDialect::Sono, "1.50"},
        {"N", 0, 14, 1, "2", XmlDialect::Sono, "0"},
        {"N", 0, 19, 1, "1", XmlDialect::Efno, "true"},
        {"N", 2, 21, 15, "2,50", XmlDialect::Sono, "3"},
        {"N", 0, 22, 15, "", XmlDialect::Sono, "0"},
        {"N", 0, 17, 13, "0000 00 000 0", XmlDialect::Sono, "0000000000"},
        {"N", 0, 3, 2, "7", XmlDialect::Sono, "07"},
        {"N", 0, 3, 2, "7", XmlDialect::Efno, "7"},
        {"C", 0, 0, 1, "-1", XmlDialect::Efno, "1"},
        {"C", 0, 0, 1, "", XmlDialect::Sono, "false"},
        {"D", 0, 0, 8, "01.02.99", XmlDialect::Sono, "01.02.1999"},
        {"D", 0, 0, 8, "01.02.25", XmlDialect::Sono, "01.02.2025"},
        {"T", 0, 0, 40, "№ 5 ''a''", XmlDialect::Sono, "N 5 \"A\""},
    };
    FieldDef month = Field("001", "", "N");
    month.tag = FieldTag::Month;
    month.xmlTags = QStringLiteral("p_month1");
    XmlFormatOptions sono;
    EXPECT_EQ(formatXmlValue(month, QStringLiteral("03"), sono), QStringLiteral("март"));
    EXPECT_EQ(formatXmlValue(month, QStringLiteral("13"), sono), QString());
    for (const Case &c : cases) {
        FieldDef f = Field("001", "", c.kom);
        f.xmlTags = QStringLiteral("p_month");
        f.decimals = std::uint8_t(c.dec);
        f.tag = fieldTag(c.tag);
        f.length = std::int16_t(c.len);
        XmlFormatOptions o;
        o.dialect = c.dialect;
        EXPECT_EQ(formatXmlValue(f, QString::fromUtf8(c.value), o), QString::fromUtf8(c.expected))
            << c.kom << c.tag << c.value;
    }
    EXPECT_TRUE(xmlOnePageDefault(2025, {FormRef{300, 0, {}, 0}}, XmlDialect::Sono));
    EXPECT_FALSE(xmlOnePageDefault(2025, {FormRef{300, 0, {}, 0}}, XmlDialect::Efno));
    EXPECT_FALSE(xmlOnePageDefault(2025, {FormRef{110, 0, {}, 0}}, XmlDialect::Sono));
    EXPECT_EQ(sheetCount(25, 10, 0), 3);
    EXPECT_EQ(sheetCount(0, 10, 0), 1);
    EXPECT_EQ(sheetCount(5, 0, 2), 2);
    EXPECT_EQ(escapeXmlText(QStringLiteral("A&B <C>")), QStringLiteral("A&amp;B &lt;C&gt;"));
}

} // namespace

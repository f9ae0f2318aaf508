// The template reader and the export on arbitrary templates: no crash, and an escaped value is
// always plain XML text.
#include "catalogue/catalogue.h"
#include "project/xml_export.h"
#include "project/xml_template.h"
#include "project/xml_values.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

formia::Catalogue &fixture()
{
    static formia::Catalogue *c = [] {
        auto *cat = new formia::Catalogue;
        formia::Appendix p;
        p.appendix = 0;
        p.pageCount = 2;
        p.tableLines = 2;
        cat->appendices(100).push_back(p);
        formia::AdditionalForm d;
        d.appendix = 0;
        d.lineList = QStringLiteral("001");
        d.tableLines = 2;
        cat->additionalForms(100).push_back(d);
        auto &a = cat->fieldDefs(formia::FormKind::Page, 100, 0);
        formia::FieldDef f;
        f.page = 1;
        f.lineNo = QStringLiteral("001");
        f.fieldKind = formia::FieldKind::Text;
        f.xmlTags = QStringLiteral("a/b_#/c@1D");
        f.value = QStringLiteral("<&>");
        a.push_back(f);
        f.fieldKind = formia::FieldKind::Number;
        f.perSheet = f.isColumn = f.hasTotal = true;
        f.xmlTags = QStringLiteral("t/r_#");
        f.values = {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        a.push_back(f);
        f.lineKey = QStringLiteral("001");
        cat->fieldDefs(formia::FormKind::Additional, 100, 0).push_back(f);
        return cat;
    }();
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const formia::ProjectForms project{{formia::FormRef{100, 0, {}, 0}, 1},
                                       {formia::FormRef{100, 0, QStringLiteral("001"), 0}, 1}};
    formia::parseIncludeLine(text.section(u'\n', 0, 0));
    formia::stampDocumentId(text, formia::newDocumentGuid());
    formia::xmlWellFormedError(text);
    for (formia::XmlDialect d : {formia::XmlDialect::Sono, formia::XmlDialect::Efno, formia::XmlDialect::Kabinet}) {
        formia::XmlExportOptions o;
        o.dialect = d;
        o.guid = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
        o.grafsOnePage = size % 2;
        const QString doc = formia::buildXmlDocument(fixture(), project, formia::FormRef{100, 0, {}, 0}, text, {}, o);
        formia::xmlWellFormedError(doc);
    }
    const QString element = QStringLiteral("<a>") + formia::escapeXmlText(text) + QStringLiteral("</a>");
    if (!formia::xmlWellFormedError(element).isEmpty())
        std::abort();
    return 0;
}

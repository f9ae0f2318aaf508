// The template reader and the export on arbitrary templates: no crash, and an escaped value is
// always plain XML text.
#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "project/xml_export.h"
#include "project/xml_template.h"
#include "project/xml_values.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Members are built in the order they are declared, so the catalogue exists before the context is
// built over it.
struct Fixture {
    formia::Catalogue cat;
    formia::EngineContext context{cat};
};

const formia::EngineContext &fixture()
{
    // Built on the first call and never freed, so every input runs against the same catalogue and
    // values.
    static Fixture *c = [] {
        auto *fx = new Fixture;
        formia::Catalogue *cat = &fx->cat;
        // Declaration 100 gets appendix 0 with two pages and two table lines, and an additional
        // form on line list "001".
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
        // Two page fields share line "001": a text field, then a per-sheet number column with a
        // total. The second one, given a line key, is also the additional form's only field.
        auto &a = cat->fieldDefs(formia::FormKind::Page, 100, 0);
        formia::FieldDef f;
        f.page = 1;
        f.lineNo = QStringLiteral("001");
        f.fieldKind = formia::FieldKind::Text;
        f.xmlTags = QStringLiteral("a/b_#/c@1D");
        a.push_back(f);
        f.fieldKind = formia::FieldKind::Number;
        f.perSheet = f.isColumn = f.hasTotal = true;
        f.xmlTags = QStringLiteral("t/r_#");
        a.push_back(f);
        f.lineKey = QStringLiteral("001");
        cat->fieldDefs(formia::FormKind::Additional, 100, 0).push_back(f);
        const QStringList column = {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // The value lists are indexed by field position, so [0] and [1] belong to the text field
        // and the number column pushed above.
        auto &values = *fx->context.values.list(formia::FormKind::Page, 100, 0);
        // This text holds all three characters the export must escape inside XML text.
        values[0].value = QStringLiteral("<&>");
        values[1].values = column;
        (*fx->context.values.list(formia::FormKind::Additional, 100, 0))[0].values = column;
        return fx;
    }();
    return c->context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The project holds the main form of declaration 100 and its additional form for line list
    // "001".
    const formia::ProjectForms project{{formia::FormRef{100, 0, {}, 0}, 1},
                                       {formia::FormRef{100, 0, QStringLiteral("001"), 0}, 1}};
    // These results are thrown away: the calls only have to come back without crashing.
    formia::parseIncludeLine(text.section(u'\n', 0, 0));
    formia::stampDocumentId(text, formia::newDocumentGuid());
    formia::xmlWellFormedError(text);
    // The input itself is the template for each of the three dialects.
    for (formia::XmlDialect d : {formia::XmlDialect::Sono, formia::XmlDialect::Efno, formia::XmlDialect::Kabinet}) {
        formia::XmlExportOptions o;
        o.dialect = d;
        // A fixed GUID keeps the document the same from run to run for the same input.
        o.guid = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
        // The parity of the input's length picks the setting, so inputs exercise both.
        o.grafsOnePage = size % 2;
        const QString doc = formia::buildXmlDocument(fixture(), project, formia::FormRef{100, 0, {}, 0}, text, {}, o);
        // The built document need not be well formed; only the escaped text below is held to that.
        formia::xmlWellFormedError(doc);
    }
    const QString element = QStringLiteral("<a>") + formia::escapeXmlText(text) + QStringLiteral("</a>");
    // An empty error string means the element parsed, so any reported error stops the run.
    if (!formia::xmlWellFormedError(element).isEmpty())
        std::abort();
    return 0;
}

// The rule evaluator on arbitrary rule texts, over a small form with plain, sheet and table
// cells and an additional form: no crash, no hang, and a violation always has a message.
#include "catalogue/catalogue.h"
#include "project/check_expression.h"
#include "project/check_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

formia::Catalogue &fixture()
{
    static formia::Catalogue *c = [] {
        auto *cat = new formia::Catalogue;
        formia::Appendix p;
        p.appendix = 1;
        cat->appendices(100).push_back(p);
        formia::AdditionalForm d;
        d.appendix = 1;
        d.lineList = QStringLiteral("001");
        cat->additionalForms(100).push_back(d);
        auto field = [](const char *str, const char *bs, const char *kom, bool list, bool graf,
                        const QStringList &values, const char *value) {
            formia::FieldDef f;
            f.lineNo = QString::fromLatin1(str);
            f.letter = QString::fromLatin1(bs);
            f.fieldKind = formia::fieldKindFromLetter(QLatin1Char(*kom));
            f.perSheet = list;
            f.isColumn = graf;
            f.hasTotal = graf;
            f.values = values;
            f.value = QString::fromUtf8(value);
            return f;
        };
        auto &a = cat->fieldDefs(formia::FormKind::Page, 100, 1);
        a.push_back(field("001", "A", "N", false, false, {}, "16777217"));
        a.push_back(field("002", "A", "T", false, false, {}, "текст"));
        a.push_back(field("003", "", "D", false, false, {}, "01.02.2025"));
        a.push_back(field("004", "", "N", true, false, {"", "1", "", "3"}, ""));
        a.push_back(field("g", "B", "N", true, true, {"9", "4", "5"}, ""));
        auto &dl = cat->fieldDefs(formia::FormKind::Additional, 100, 1);
        for (const char *l : {"A", "B", "C"}) {
            dl.push_back(field("g", l, "N", true, true, {"3", "1", "2"}, ""));
            dl.back().lineKey = QStringLiteral("001");
        }
        return cat;
    }();
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    formia::Catalogue &cat = fixture();
    for (const formia::FormRef &form :
         {formia::FormRef{100, 1, {}, 0}, formia::FormRef{100, 1, QStringLiteral("001"), 0}}) {
        formia::RuleEvaluator ev(cat, form, true);
        ev.evaluate(text, false);
        ev.evaluate(text, true);
        ev.compare(text);
    }
    // The text as a whole control table: "/"-separated rules.
    formia::Appendix &p = cat.appendices(100)[0];
    p.checkIf = text.section(u'\n', 0, 0);
    p.checkThen = text.section(u'\n', 1, 1);
    p.checkElse = text.section(u'\n', 2);
    const formia::FormCheckResult r = formia::checkForm(cat, formia::FormRef{100, 1, {}, 0}, true);
    for (const auto &v : r.violations)
        if (v.message.isEmpty())
            std::abort();
    return 0;
}

// The rule evaluator on arbitrary rule texts, over a small form with plain, sheet and table
// cells and an additional form: no crash, no hang, and a violation always has a message.
#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "project/check_expression.h"
#include "project/check_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Fixture {
    formia::Catalogue cat;
    formia::EngineContext context{cat};
};

Fixture &fixture()
{
    // Built once by this lambda on the first call and kept for the whole process.
    static Fixture *c = [] {
        auto *fx = new Fixture;
        formia::Catalogue *cat = &fx->cat;
        formia::Appendix p;
        // One appendix 1 of declaration 100, and an additional form on it keyed "001", matching
        // the two FormRefs below.
        p.appendix = 1;
        cat->appendices(100).push_back(p);
        formia::AdditionalForm d;
        d.appendix = 1;
        d.lineList = QStringLiteral("001");
        cat->additionalForms(100).push_back(d);
        // Definitions first, then the values beside them.
        std::vector<std::pair<QStringList, QString>> pageValues, tableValues;
        // The kind comes from the first letter of kom; graf makes a field both a column and one
        // with a total.
        auto field = [](const char *str, const char *bs, const char *kom, bool list, bool graf) {
            formia::FieldDef f;
            f.lineNo = QString::fromLatin1(str);
            f.letter = QString::fromLatin1(bs);
            f.fieldKind = formia::fieldKindFromLetter(QLatin1Char(*kom));
            f.perSheet = list;
            f.isColumn = graf;
            f.hasTotal = graf;
            return f;
        };
        // Page fields: number 001A, text 002A, date 003, per-sheet number 004 and column B of line
        // g.
        auto &a = cat->fieldDefs(formia::FormKind::Page, 100, 1);
        a.push_back(field("001", "A", "N", false, false));
        a.push_back(field("002", "A", "T", false, false));
        a.push_back(field("003", "", "D", false, false));
        a.push_back(field("004", "", "N", true, false));
        a.push_back(field("g", "B", "N", true, true));
        auto &dl = cat->fieldDefs(formia::FormKind::Additional, 100, 1);
        for (const char *l : {"A", "B", "C"}) {
            dl.push_back(field("g", l, "N", true, true));
            dl.back().lineKey = QStringLiteral("001");
        }
        // Values are set by index in the order the definitions were pushed, so av[0] is 001A and
        // av[4] is the column.
        auto &av = *fx->context.values.list(formia::FormKind::Page, 100, 1);
        av[0].value = QStringLiteral("16777217");
        av[1].value = QStringLiteral("текст");
        av[2].value = QStringLiteral("01.02.2025");
        // Some sheet entries are empty, so rules also meet blank values.
        av[3].values = {"", "1", "", "3"};
        av[4].values = {"9", "4", "5"};
        // Every column of the additional form gets the same three values.
        for (formia::FieldValue &v : *fx->context.values.list(formia::FormKind::Additional, 100, 1))
            v.values = {"3", "1", "2"};
        return fx;
    }();
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Fixture &fx = fixture();
    formia::Catalogue &cat = fx.cat;
    // Each text is evaluated on the page form and on the additional form "001".
    for (const formia::FormRef &form :
         {formia::FormRef{100, 1, {}, 0}, formia::FormRef{100, 1, QStringLiteral("001"), 0}}) {
        formia::RuleEvaluator ev(fx.context, form, true);
        // Both settings of the second argument are tried, then compare runs on the same text.
        ev.evaluate(text, false);
        ev.evaluate(text, true);
        ev.compare(text);
    }
    // The text as a whole control table: "/"-separated rules.
    formia::Appendix &p = cat.appendices(100)[0];
    // The first line becomes the condition, the second the consequence, and everything after the
    // second newline the alternative; missing lines give empty parts.
    p.checkIf = text.section(u'\n', 0, 0);
    p.checkThen = text.section(u'\n', 1, 1);
    p.checkElse = text.section(u'\n', 2);
    const formia::FormCheckResult r = formia::checkForm(fx.context, formia::FormRef{100, 1, {}, 0}, true);
    // A violation without a message stops the run.
    for (const auto &v : r.violations)
        if (v.message.isEmpty())
            std::abort();
    return 0;
}

#pragma once
// A small catalogue held in memory: forms and fields are added directly, values put into the
// store as the engine would hold them.
#include "catalogue/catalogue.h"
#include "support/qt_print.h"
#include "support/records.h"

namespace formia::test {

inline FieldDef Field(const char *str, const char *bs, const char *kom, int page = 1)
{
    FieldDef f = makeField(str, bs, kom);
    f.page = std::int16_t(page);
    return f;
}

inline FieldDef column(const char *letter, const char *kom, bool total, int page = 1)
{
    FieldDef f = makeColumn(letter, kom, total);
    f.page = std::int16_t(page);
    return f;
}

// Adds an appendix (rules as "/"-terminated lists) and returns its fields.
inline std::vector<FieldDef> &addAppendix(Catalogue &c, int n, int pril, const char *ctrlIf = "",
                                          const char *ctrlThen = "", const char *ctrlElse = "")
{
    Appendix p = makeAppendix(pril);
    p.checkIf = QString::fromUtf8(ctrlIf);
    p.checkThen = QString::fromUtf8(ctrlThen);
    p.checkElse = QString::fromUtf8(ctrlElse);
    c.appendices(n).push_back(p);
    return c.fieldDefs(FormKind::Page, n, pril);
}

inline AdditionalForm &addAdditionalForm(Catalogue &c, int n, int pril, const char *lines, const char *ctrlIf = "",
                                         const char *ctrlThen = "", const char *ctrlElse = "")
{
    AdditionalForm d;
    d.appendix = std::int16_t(pril);
    d.pageCount = 1;
    d.lineList = QString::fromUtf8(lines);
    d.firstLineNo = 1;
    d.checkIf = QString::fromUtf8(ctrlIf);
    d.checkThen = QString::fromUtf8(ctrlThen);
    d.checkElse = QString::fromUtf8(ctrlElse);
    c.additionalForms(n).push_back(d);
    return c.additionalForms(n).back();
}

inline FieldDef &find(Catalogue &c, int kind, int n, int pril, const QString &strBs)
{
    for (auto &f : c.fieldDefs(formKind(kind), n, pril))
        if (f.lineNo + f.letter == strBs)
            return f;
    static FieldDef none;
    return none;
}

} // namespace formia::test

#pragma once
// A small catalogue held in memory: forms and fields are added directly, values put into the
// store as the engine would hold them.
#include "catalogue/catalogue.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace formia::test {

inline FieldDef Field(const char *str, const char *bs, const char *kom, int page = 1)
{
    FieldDef f;
    f.Page = std::int16_t(page);
    f.StrN = QString::fromUtf8(str);
    f.BS = QString::fromUtf8(bs);
    f.Kom = QString::fromUtf8(kom);
    f.Len = 15;
    return f;
}

inline FieldDef Column(const char *letter, const char *kom, bool total, int page = 1)
{
    FieldDef f = Field("g", letter, kom, page);
    f.List = true;
    f.Graf = true;
    f.Itog = total;
    return f;
}

// Adds an appendix (rules as "/"-terminated lists) and returns its fields.
inline std::vector<FieldDef> &AddPril(Catalogue &c, int n, int pril, const char *ctrlIf = "",
                                          const char *ctrlThen = "", const char *ctrlElse = "")
{
    TPril p;
    p.PrilN = std::int16_t(pril);
    p.PageKol = 1;
    p.CtrlIf = QString::fromUtf8(ctrlIf);
    p.CtrlThen = QString::fromUtf8(ctrlThen);
    p.CtrlElse = QString::fromUtf8(ctrlElse);
    c.prils(n).push_back(p);
    return c.fieldDefs(0, n, pril);
}

inline TDop &AddDop(Catalogue &c, int n, int pril, const char *lines, const char *ctrlIf = "",
                    const char *ctrlThen = "", const char *ctrlElse = "")
{
    TDop d;
    d.PrilN = std::int16_t(pril);
    d.PageKol = 1;
    d.StrNList = QString::fromUtf8(lines);
    d.GFirstN = 1;
    d.CtrlIf = QString::fromUtf8(ctrlIf);
    d.CtrlThen = QString::fromUtf8(ctrlThen);
    d.CtrlElse = QString::fromUtf8(ctrlElse);
    c.dops(n).push_back(d);
    return c.dops(n).back();
}

inline FieldDef &Find(Catalogue &c, int kind, int n, int pril, const QString &strBs)
{
    for (auto &f : c.fieldDefs(kind, n, pril))
        if (f.StrN + f.BS == strBs)
            return f;
    static FieldDef none;
    return none;
}

} // namespace formia::test

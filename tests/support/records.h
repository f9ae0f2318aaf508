#pragma once
// Catalogue records as tests build them: the fields fill in what most tests leave alone, the
// rest is set by the caller.
#include "catalogue/catalogue.h"

namespace formia::test {

// kind: the letter of "Ком" ("N", "T", "D", "C", "P"; "" for a label).
inline FieldDef makeField(const char *lineNo, const char *letter, const char *kind, int length = 15)
{
    FieldDef f;
    f.page = 1;
    f.lineNo = QString::fromUtf8(lineNo);
    f.letter = QString::fromUtf8(letter);
    f.fieldKind = fieldKindFromLetter(QLatin1Char(*kind ? *kind : 0));
    f.length = static_cast<std::int16_t>(length);
    return f;
}

// A column of a table: line "g", one value per line of every sheet.
inline FieldDef makeColumn(const char *letter, const char *kind, bool total, int length = 15)
{
    FieldDef f = makeField("g", letter, kind, length);
    f.isColumn = true;
    f.perSheet = true;
    f.hasTotal = total;
    return f;
}

inline Declaration makeDeclaration(int number, int version, const char *name = "")
{
    Declaration d;
    d.number = static_cast<std::uint16_t>(number);
    d.version = version;
    d.name = QString::fromUtf8(name);
    return d;
}

inline Appendix makeAppendix(int appendix, int pageCount = 1)
{
    Appendix p;
    p.appendix = static_cast<std::int16_t>(appendix);
    p.pageCount = static_cast<std::int16_t>(pageCount);
    return p;
}

// The index of declaration n in the catalogue's list; -1 when it is not there.
inline int declarationIndex(const Catalogue &c, int n)
{
    for (size_t i = 0; i < c.declarations().size(); ++i)
        if (c.declarations()[i].number == n)
            return int(i);
    return -1;
}

} // namespace formia::test

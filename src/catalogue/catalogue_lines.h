#pragma once
// One record line of each catalogue file, read and written. Reading never fails: a missing
// trailing field reads as empty, a number that does not parse takes its default.
#include "catalogue/catalogue_records.h"

#include <QString>

namespace formia {

DeclarationGroup parseGroupLine(const QString &line);
QString groupLine(const DeclarationGroup &g);

Declaration parseDeclarationLine(const QString &line);
QString declarationLine(const Declaration &d);

Appendix parseAppendixLine(const QString &line);
QString appendixLine(const Appendix &p);

AdditionalForm parseAdditionalFormLine(const QString &line);
QString additionalFormLine(const AdditionalForm &d);

// The appendix number of column 1 goes to *appendix (default 0).
Item parseItemLine(const QString &line, int *appendix);
QString itemLine(int appendix, const Item &p);

// A tax code section line; false for a line that holds nothing.
bool parseCodeSectionLine(const QString &line, CodeSection *r);

// Multi-line text in one record field: every line break (CR LF, CR or LF) becomes "@".
QString oneLineText(const QString &text);

} // namespace formia

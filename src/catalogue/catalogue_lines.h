#pragma once
// One record line of each catalogue file, read and written. Reading never fails: a missing
// trailing field reads as empty, a number that does not parse takes its default.
#include "catalogue/catalogue_records.h"

#include <QString>

namespace formia {

DeclarationGroup ParseGroupLine(const QString &line);
QString GroupLine(const DeclarationGroup &g);

Declaration ParseDecLine(const QString &line);
QString DecLine(const Declaration &d);

Appendix ParsePrilLine(const QString &line);
QString PrilLine(const Appendix &p);

AdditionalForm ParseDopLine(const QString &line);
QString DopLine(const AdditionalForm &d);

// The appendix number of column 1 goes to *prilN (default 0).
Item ParsePunktLine(const QString &line, int *prilN);
QString PunktLine(int prilN, const Item &p);

// A tax code section line; false for a line that holds nothing.
bool ParseRazdelLine(const QString &line, CodeSection *r);

// Multi-line text in one record field: every line break (CR LF, CR or LF) becomes "@".
QString OneLineText(const QString &text);

} // namespace formia

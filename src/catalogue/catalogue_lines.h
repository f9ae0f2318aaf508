#pragma once
// One record line of each catalogue file, read and written. Reading never fails: a missing
// trailing field reads as empty, a number that does not parse takes its default.
#include "catalogue/catalogue_records.h"

#include <QString>

namespace formia {

TGroup ParseGroupLine(const QString &line);
QString GroupLine(const TGroup &g);

TDec ParseDecLine(const QString &line);
QString DecLine(const TDec &d);

TPril ParsePrilLine(const QString &line);
QString PrilLine(const TPril &p);

TDop ParseDopLine(const QString &line);
QString DopLine(const TDop &d);

// The appendix number of column 1 goes to *prilN (default 0).
TPunkt ParsePunktLine(const QString &line, int *prilN);
QString PunktLine(int prilN, const TPunkt &p);

// A tax code section line; false for a line that holds nothing.
bool ParseRazdelLine(const QString &line, TRazdel *r);

// Multi-line text in one record field: every line break (CR LF, CR or LF) becomes "@".
QString OneLineText(const QString &text);

} // namespace formia

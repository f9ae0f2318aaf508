#pragma once
// Names of cells built from their definition: the display name of messages and of the
// overflow list, and the reference name that formulas use and changes are announced under.
#include <QString>

namespace formia {

struct CellNameParts {
    bool additional = false; // a field of an additional form (kind 1)
    int declaration = 0;
    int appendix = 0;
    QString lineKey;          // additional form: its line key, e.g. "005/006"
    QString str;              // "Стр./П"
    QString bs;               // "БС"
    bool tableColumn = false; // "Граф?" and "Лист?"
};

// 100.01.C, 100.00.001A, Д.100.02.005/006.C ("g" is left out).
QString cellDisplayName(const CellNameParts &cell);

// 100.00.001A, 100.01.gC; d100.02.005A1 for a line of an additional form, d100.02.005C for
// one of its columns.
QString formulaRefName(const CellNameParts &cell);

} // namespace formia

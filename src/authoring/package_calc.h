#pragma once
// The package's scripts as the import sees them: an inventory of the script language's
// constructs, and the calculation scripts (CALC) turned into formulas ("Откуда").
#include "catalogue/form_package.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace formia {

// How often each construct of the script language occurs in the package's scripts and in the
// formulas of its rules file, by construct ("@page.F", "@formula.csum", "+", "''", "if"...),
// sorted by construct.
QList<QPair<QString, int>> scriptConstructCounts(const FormPackage &package);

// A package field as a formula may name it.
struct ScriptCell {
    QString reference; // the cell reference of the formula language, e.g. 200.00.0012
    bool numeric = false; // N or C: its value takes part in arithmetic as it is
    bool column = false;  // a table column: a reference sums its lines
    bool perSheet = false;
    bool checkBox = false; // holds -1 or 1 when ticked, where the package's scripts read 1
};

// page.field -> its cell; the columns are keyed by the field name of their row on that page.
using ScriptCells = QHash<QString, ScriptCell>;

struct CalcTranslation {
    enum Outcome { Translated, Listed, Leftover } outcome = Listed;
    QString formula; // when Translated
    QString reason;  // when not
};

// The formula of a CALC script for its field (script.field, page.field), or why there is none.
// Leftover: the script's own page or field, or one it names, is not in the package.
CalcTranslation translateCalcScript(const PackageScript &script, const ScriptCells &cells);

} // namespace formia

#pragma once
// The checks of a tax-authority package as check rules of the imported form: each field's
// validators, and the check scripts whose shape the rule language takes (a condition over
// fields of the declaration's pages, and the code of the message to show).
#include "catalogue/form_package.h"

#include <QStringList>

namespace formia {

struct PackageCheckConversion {
    QStringList lines;        // the lines of PackageRules.txt (project/package_rules.h)
    int validators = 0;       // validator rules written
    int scripts = 0;          // CHECK scripts in the package
    int translatedScripts = 0; // of them written as rules
    QList<PackageSkip> skips; // every other CHECK script, with the reason
};

// names: the import's "cell<TAB>page.field" lines.
PackageCheckConversion convertPackageChecks(const FormPackage &package, const QStringList &names);

// The lines of PackageCharges.txt (project/package_charges.h) from the package's rules file;
// a charge whose field or due date cannot be read is listed in skips.
QStringList convertPackageCharges(const FormPackage &package, const QStringList &names, QList<PackageSkip> *skips);

// Replaces the import's placeholder entries for CHECK scripts with the conversion's own list.
void replaceCheckScriptSkips(const PackageCheckConversion &conversion, QList<PackageSkip> *skips);

} // namespace formia

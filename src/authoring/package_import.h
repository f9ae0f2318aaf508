#pragma once
// A form package of the tax authority turned into the catalogue of one reporting year: the
// declaration record, one appendix per form of the package, one field definition per package
// field, the XML template from the package's own names and the map between cells and package
// names. The import is written into a temporary folder and put in place only when all of it
// succeeded.
#include "catalogue/form_package.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace formia {

// Draws the blank of one page into imagePath (the file and folder the renderer reads for that
// page of that year and form). Set by the print layer; without it no images are drawn.
using PackagePageDrawer = std::function<bool(const FormPackage &package, const PackageForm &form, const PackageSheet &sheet, const QString &imagePath, QString *error)>;

struct PackageImportOptions {
    int year = 0;
    bool dryRun = false;
    PackagePageDrawer drawPage;
    // Called with (done, total) pages while the import runs; may be empty.
    std::function<void(int, int)> progress;
};

struct PackageImportedForm {
    QString form; // 200.00, 200.01...
    int pages = 0;
    int fields = 0; // package fields converted: a table column counts once per row
    int tables = 0; // pages with table rows
};

struct PackageImportResult {
    QList<PackageImportedForm> forms;
    QList<PackageSkip> skips;   // what could not be converted, with the reason
    QStringList droppedNames;   // page.field of an earlier import that the package no longer has
    QList<QPair<QString, int>> scriptConstructs; // construct of the script language -> occurrences
    QString error;              // set when the import failed; nothing was changed then
    bool changed = false;       // false when the catalogue already held exactly this import
};

// Imports the package into the program folder's catalogue of options.year.
bool importFormPackage(const QString &programFolder, const FormPackage &package, const PackageImportOptions &options,
                       PackageImportResult *result);

// The summary as formia-cli prints it: form<TAB>pages<TAB>fields<TAB>tables per form, then
// SCRIPT<TAB>construct<TAB>count for each construct of the script language the package uses, then
// SKIP<TAB>where<TAB>reason for each thing not converted and each field dropped since the
// last import, and the closing imported<TAB>N<TAB>skipped<TAB>M.
QList<QStringList> packageImportReport(const PackageImportResult &result);

// The map file of a form folder: "cell<TAB>page.field" lines.
inline constexpr const char *kPackageNamesFile = "PackageNames.txt";

} // namespace formia

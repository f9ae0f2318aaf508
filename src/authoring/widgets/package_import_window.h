#pragma once
// "Импорт формы из пакета…" of the debug mode: a package chosen, imported into the catalogue of
// a year with a progress bar, and the summary of the import shown in a window.
#include "authoring/package_import.h"

class QWidget;

namespace formia {

// Asks for a package file, imports it and shows the summary. False when nothing was imported
// (cancelled or refused; a refusal is shown).
bool runPackageImport(QWidget *parent, const QString &programFolder, int year, const PackagePageDrawer &drawer);

// The summary window of a finished import: the same lines formia-cli prints.
void showPackageImportSummary(QWidget *parent, const PackageImportResult &result);

} // namespace formia

#pragma once
// "Приём данных": the values of cells from a text file an accounting program wrote. The first
// line names the format (">>" and "FORMIA"); each record is "[d]NNN.PP.<cell><sep><value>", a
// line ending in "@" going on in the next. Declarations the file names are added to the
// project, the cells receive the values, and the forms touched are recalculated.
#include "catalogue/form_id.h"

#include <QDate>
#include <QString>

#include <vector>

namespace formia {

class Project;

struct AccountingImportOptions {
    QString nameSeparator = QStringLiteral("=");
    QString multiSeparator = QStringLiteral("/");
    bool recalculate = true;
    QDate today; // dates after it are dropped unless the field allows them; empty: the clock's
};

struct AccountingImportResult {
    int received = 0;            // records that found their cell
    int skipped = 0;             // records that named no cell of the project
    std::vector<FormId> touched; // the forms that received values
    std::vector<int> added;      // the declarations the file added to the project
};

// What the program tells once a file was received: the values received and the forms they went
// into, the records skipped, and the declarations the file added to the project.
QString accountingImportSummary(const AccountingImportResult &result);

// False when the file is not an import file (the message is shown; an empty file says nothing)
// or does not exist; the project is then unchanged.
bool importAccountingFile(Project &project, const QString &path, const AccountingImportOptions &options,
                          AccountingImportResult *result = nullptr);

} // namespace formia

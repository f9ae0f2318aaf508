#pragma once
// The report of a batch: per project its status, time, errors and the files it wrote, and for a
// check the declarations that are not ready. JSON for a ".json" file, tab-separated text
// otherwise; an earlier report tells --continue which projects are done.
#include "project/batch.h"

namespace formia {

// The report as text: JSON when `json`, else the project rows under a heading line and, when
// any declaration is not ready, an empty line and that table under its own heading.
QByteArray batchReportBytes(const QString &command, const BatchResult &result, bool json);
// Writes it over `file` by an atomic replace; JSON when the name ends in ".json".
bool writeBatchReport(const QString &file, const QString &command, const BatchResult &result, QString *error);
// The project rows of a report written by writeBatchReport (either form). False with *error
// when the file cannot be read or is no such report.
bool readBatchReport(const QString &file, std::vector<BatchRow> *rows, QString *error);

// --continue: the rows of `earlier` that passed and name a project of *todo are carried into
// *carried and their projects taken out of *todo.
void carryPassedRows(const std::vector<BatchRow> &earlier, QStringList *todo, std::vector<BatchRow> *carried);
// The carried rows and the new ones as one result, in path order.
BatchResult mergeBatchResults(std::vector<BatchRow> carried, BatchResult fresh);

} // namespace formia

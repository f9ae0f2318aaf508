#pragma once
// A whole project on paper as one PDF document, and the batch command that makes it.
#include "project/batch.h"

namespace formia {

class Project;

// Every declaration of the project, each form whole in blank mode, filed today, into one PDF
// that replaces `file` only once it is complete; the forms are marked printed. False with
// *error when there is nothing to print or the file could not be written.
bool printProjectPdf(Project &project, const QString &file, int *pages, QString *error);

// printProjectPdf into <folder>/<output stem>.pdf; the project is saved with its forms marked.
class PdfBatchTask : public BatchTask {
public:
    explicit PdfBatchTask(QString folder) : folder_(std::move(folder)) {}
    bool savesProject() const override { return true; }
    bool run(Project &project, const QString &outputStem, BatchRow &row) override;

private:
    QString folder_;
};

} // namespace formia

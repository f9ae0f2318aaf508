#pragma once
// The commands a batch runs on each project, the same code paths as the single-project ones:
// recalculation (saved), the check rules, the XML export (signed when asked) and cell values.
#include "project/batch.h"
#include "project/xml_export.h"

#include <QByteArray>

#include <functional>

namespace formia {

class Catalogue;
struct FieldId;

// Every form recalculated, the project saved.
class RecalcBatchTask : public BatchTask {
public:
    bool savesProject() const override { return true; }
    bool run(Project &project, const QString &outputStem, BatchRow &row) override;
};

// The whole-project check: the count, the first message, the declarations not ready.
class CheckBatchTask : public BatchTask {
public:
    bool run(Project &project, const QString &outputStem, BatchRow &row) override;
};

// The XML export of every form the export lists, into <folder>/<output stem>/.
class XmlBatchTask : public BatchTask {
public:
    // `options.folder` is the batch's output folder. With a key file, each written file is
    // signed with that key (loaded per project; signing runs one project at a time).
    XmlBatchTask(XmlExportOptions options, QString keyFile = {}, QByteArray password = {});
    bool run(Project &project, const QString &outputStem, BatchRow &row) override;

private:
    XmlExportOptions options_;
    QString keyFile_;
    QByteArray password_;
};

// A cell as the command line names it, resolved in the project's catalogue: the field and the
// list entry (-1: the whole value); false when the catalogue has no such cell.
using BatchCellResolver =
    std::function<bool(const Catalogue &cat, const QString &cell, FieldId *field, int *index, QString *name)>;

// The values of the cells: a plain field's value, a list field's entry, or all its entries
// joined with "/".
class GetBatchTask : public BatchTask {
public:
    GetBatchTask(QStringList cells, BatchCellResolver resolve) : cells_(std::move(cells)), resolve_(std::move(resolve))
    {
    }
    bool run(Project &project, const QString &outputStem, BatchRow &row) override;

private:
    QStringList cells_;
    BatchCellResolver resolve_;
};

} // namespace formia

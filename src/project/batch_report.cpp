/*
 * Turns a BatchResult into a report and back again. batchReportBytes builds JSON or tab-separated
 * text, and writeBatchReport picks between them by the file's extension and saves. readBatchReport
 * parses either form back into rows for --continue. carryPassedRows then takes projects that
 * passed out of the to-do list, and mergeBatchResults joins those carried rows with the fresh run,
 * sorted by path. The text form depends on kColumns in both directions: the writer puts these
 * columns first, and the reader recognises a report by that heading and reads each field by its
 * position.
 */
#include "project/batch_report.h"

#include "common/save_file.h"
#include "common/text.h"
#include "common/tsv_field.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace formia {

namespace {

// The fixed leading columns. readBatchReport reads fields 0 to 6 by position, so this order must
// match the indexes used there.
const QStringList kColumns = {QStringLiteral("path"),   QStringLiteral("status"),      QStringLiteral("milliseconds"),
                              QStringLiteral("errors"), QStringLiteral("first_error"), QStringLiteral("written"),
                              QStringLiteral("message")};
// Heading of the second table, which comes after an empty line. readBatchReport stops at the first
// empty line, so it never reads this table back.
const QStringList kNotReadyColumns = {QStringLiteral("path"), QStringLiteral("declaration"), QStringLiteral("errors"),
                                      QStringLiteral("first_error")};

// A field of the report; what cannot be read back stays as far as it could be.
QString unescaped(const QString &field)
{
    QString out;
    unescapeTsvField(field, &out);
    return out;
}

// The reader splits lines on newlines and fields on tabs, so the field escaping has to keep both
// out of a field's text.
QByteArray tsvLine(const QStringList &fields)
{
    QStringList escaped;
    for (const QString &f : fields)
        escaped << escapeTsvField(f);
    return escaped.join(u'\t').toUtf8() + '\n';
}

// Cells and values are paired by position in a "values" object. A missing value becomes an empty
// string, and a cell named twice keeps its later value. Every row's not-ready declarations go into
// one top-level "not_ready" array, each tagged with its row's path.
QByteArray jsonReport(const QString &command, const BatchResult &result)
{
    QJsonArray projects, notReady;
    for (const BatchRow &r : result.rows) {
        QJsonObject o{{QStringLiteral("path"), r.path},
                      {QStringLiteral("status"), batchStatusText(r.status)},
                      {QStringLiteral("message"), r.message},
                      {QStringLiteral("milliseconds"), double(r.milliseconds)},
                      {QStringLiteral("errors"), r.errors},
                      {QStringLiteral("first_error"), r.firstError},
                      {QStringLiteral("written"), QJsonArray::fromStringList(r.written)},
                      {QStringLiteral("warnings"), QJsonArray::fromStringList(r.warnings)}};
        if (!r.cells.isEmpty()) {
            QJsonObject values;
            for (qsizetype i = 0; i < r.cells.size(); ++i)
                values.insert(r.cells[i], r.values.value(i));
            o.insert(QStringLiteral("values"), values);
        }
        projects.append(o);
        for (const BatchNotReady &n : r.notReady)
            notReady.append(QJsonObject{{QStringLiteral("path"), r.path},
                                        {QStringLiteral("declaration"), n.declaration},
                                        {QStringLiteral("errors"), n.errors},
                                        {QStringLiteral("first_error"), n.firstMessage}});
    }
    // "failed" comes from BatchResult::failed(), so it also counts projects not done after a
    // cancel, not only rows present.
    const QJsonObject doc{{QStringLiteral("command"), command},
                          {QStringLiteral("total"), result.total},
                          {QStringLiteral("passed"), result.passed()},
                          {QStringLiteral("failed"), result.failed()},
                          {QStringLiteral("cancelled"), result.cancelled},
                          {QStringLiteral("projects"), projects},
                          {QStringLiteral("not_ready"), notReady}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

// The value column names come from the row with the most cells, and shorter rows are padded.
// Example: one row asked for a and b, and a failed get row has none; the heading gains a and b,
// and the failed row gets two empty fields.
QByteArray tsvReport(const BatchResult &result)
{
    // get: one more column per cell asked for.
    QStringList cells;
    for (const BatchRow &r : result.rows)
        if (r.cells.size() > cells.size())
            cells = r.cells;
    QByteArray out = tsvLine(kColumns + cells);
    bool anyNotReady = false;
    for (const BatchRow &r : result.rows) {
        QStringList values = r.values;
        while (values.size() < cells.size())
            values << QString();
        // All written files share one field, separated by newlines, which readBatchReport splits
        // again after unescaping.
        out += tsvLine(QStringList{r.path, batchStatusText(r.status), QString::number(r.milliseconds),
                                   QString::number(r.errors), r.firstError, r.written.join(u'\n'), r.message} +
                       values);
        anyNotReady = anyNotReady || !r.notReady.empty();
    }
    if (anyNotReady) {
        // The empty line that separates the tables is also where readBatchReport stops.
        out += '\n' + tsvLine(kNotReadyColumns);
        for (const BatchRow &r : result.rows)
            for (const BatchNotReady &n : r.notReady)
                out += tsvLine({r.path, QString::number(n.declaration), QString::number(n.errors), n.firstMessage});
    }
    return out;
}

// Missing keys leave the BatchRow defaults. Cells come back in the JSON object's key order, which
// QJsonObject keeps sorted, so they can differ from the order asked for. notReady is not read
// back.
BatchRow rowOfJson(const QJsonObject &o)
{
    BatchRow r;
    r.path = o.value(QStringLiteral("path")).toString();
    batchStatusOf(o.value(QStringLiteral("status")).toString(), &r.status);
    r.message = o.value(QStringLiteral("message")).toString();
    r.milliseconds = qint64(o.value(QStringLiteral("milliseconds")).toDouble());
    r.errors = o.value(QStringLiteral("errors")).toInt();
    r.firstError = o.value(QStringLiteral("first_error")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("written")).toArray())
        r.written << v.toString();
    for (const QJsonValue &v : o.value(QStringLiteral("warnings")).toArray())
        r.warnings << v.toString();
    const QJsonObject values = o.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        r.cells << it.key();
        r.values << it.value().toString();
    }
    return r;
}

} // namespace

QByteArray batchReportBytes(const QString &command, const BatchResult &result, bool json)
{
    return json ? jsonReport(command, result) : tsvReport(result);
}

bool writeBatchReport(const QString &file, const QString &command, const BatchResult &result, QString *error)
{
    // Case-insensitive, the same test readBatchReport uses, so a report always reads back in the
    // form it was written in.
    const bool json = file.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    return saveFileBytes(file, batchReportBytes(command, result, json), error);
}

bool readBatchReport(const QString &file, std::vector<BatchRow> *rows, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file + QStringLiteral(" (") + f.errorString() + u')';
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Cleared only after the file opened, so a failed open leaves *rows untouched; a failed parse
    // leaves it empty.
    rows->clear();
    if (file.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (!doc.isObject() || !doc.object().value(QStringLiteral("projects")).isArray()) {
            *error = QStringLiteral("not a batch report: ") + file;
            return false;
        }
        for (const QJsonValue &v : doc.object().value(QStringLiteral("projects")).toArray())
            rows->push_back(rowOfJson(v.toObject()));
        return true;
    }
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // Only the heading's start is compared, so a heading with extra cell columns after the fixed
    // ones still matches.
    if (lines.isEmpty() || !lines.first().startsWith(kColumns.join(u'\t'))) {
        *error = QStringLiteral("not a batch report: ") + file;
        return false;
    }
    const QStringList heading = lines.first().split(u'\t');
    // Reading stops at the first empty line: the one after the final newline, or the gap before
    // the not-ready table.
    for (qsizetype i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        // Short lines are skipped instead of failing the whole read.
        if (fields.size() < kColumns.size())
            continue;
        BatchRow r;
        r.path = unescaped(fields[0]);
        batchStatusOf(fields[1], &r.status);
        r.milliseconds = fields[2].toLongLong();
        r.errors = fields[3].toInt();
        r.firstError = unescaped(fields[4]);
        r.written = unescaped(fields[5]).split(u'\n', Qt::SkipEmptyParts);
        r.message = unescaped(fields[6]);
        // Extra fields are named by the heading column in the same position, limited by both
        // lengths.
        for (qsizetype c = kColumns.size(); c < fields.size() && c < heading.size(); ++c) {
            r.cells << unescaped(heading[c]);
            r.values << unescaped(fields[c]);
        }
        rows->push_back(r);
    }
    return true;
}

void carryPassedRows(const std::vector<BatchRow> &earlier, QStringList *todo, std::vector<BatchRow> *carried)
{
    QSet<QString> wanted(todo->begin(), todo->end());
    for (const BatchRow &r : earlier)
        if (r.passed() && wanted.remove(r.path))
            carried->push_back(r);
    todo->removeIf([&](const QString &p) { return !wanted.contains(p); });
}

BatchResult mergeBatchResults(std::vector<BatchRow> carried, BatchResult fresh)
{
    fresh.total += int(carried.size());
    for (BatchRow &r : carried)
        fresh.rows.push_back(std::move(r));
    std::stable_sort(fresh.rows.begin(), fresh.rows.end(),
                     [](const BatchRow &a, const BatchRow &b) { return a.path < b.path; });
    return fresh;
}

} // namespace formia

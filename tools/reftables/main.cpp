// reftables: writes the reference tables of the program folder (Data/ListsDBF) from their
// reviewable text sources in data/tables, through the core's own dBase writer, and reads each
// one back to check it.
#include "common/paths.h"
#include "reference/dbf_file.h"
#include "reference/reference_tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace formia;

namespace {

// Prints the message with the tool's prefix; the returned 1 becomes main's exit status.
int fail(const QString &text)
{
    std::fprintf(stderr, "reftables: %s\n", qPrintable(text));
    return 1;
}

// Lines of tab-separated values in the table's field order; "#" starts a comment line.
bool readSource(const QString &path, const ReferenceTableDef &def, QList<ReferenceRecord> *records, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Only an empty line or one starting with '#' is skipped; a line of spaces is split like
        // data and fails the count check.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList values = line.split(QLatin1Char('\t'));
        // The first bad line ends the read, for example with "3 values, the table has 4 fields".
        if (values.size() != def.fields.size()) {
            *error = QStringLiteral("%1:%2: %3 values, the table has %4 fields")
                         .arg(path)
                         .arg(i + 1)
                         .arg(values.size())
                         .arg(def.fields.size());
            return false;
        }
        records->append(values);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // If a flag is absent, indexOf gives -1 and value(0) yields the program path, so the contains
    // test below is what rejects the call.
    const QString src = args.value(args.indexOf(QStringLiteral("--src")) + 1);
    const QString dist = args.value(args.indexOf(QStringLiteral("--dist")) + 1);
    if (!args.contains(QStringLiteral("--src")) || !args.contains(QStringLiteral("--dist")))
        return fail(QStringLiteral("usage: reftables --src data/tables --dist build/dist"));
    const QString folder = joinPath(dist, QStringLiteral("Data/ListsDBF"));
    if (!QDir().mkpath(folder))
        return fail(folder + QStringLiteral(": cannot be made"));
    for (const ReferenceTableDef &def : referenceTables()) {
        // completeBaseName drops only the last suffix, so "a.b.dbf" reads "a.b.txt".
        const QString source = joinPath(src, QFileInfo(def.fileName).completeBaseName() + QStringLiteral(".txt"));
        QList<ReferenceRecord> records;
        QString error;
        if (!readSource(source, def, &records, &error))
            return fail(error);
        const QString target = joinPath(folder, def.fileName);
        // Tables go in referenceTables() order; a failure stops the run, leaving tables already
        // written in place.
        if (!ReferenceTable::write(def, target, records, &error))
            return fail(source + QStringLiteral(": ") + error);
        QList<ReferenceRecord> back;
        if (!readDbf(target, def.fields, &back, &error))
            return fail(error);
        // The unmodified values were the ones written; only the comparison uses the trimmed
        // copies.
        for (auto &r : records)
            for (auto &v : r)
                v = v.trimmed();
        // Any difference in record count, order or value fails.
        if (back != records)
            return fail(target + QStringLiteral(": does not read back as written"));
    }
    return 0;
}

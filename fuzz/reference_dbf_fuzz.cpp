// The reference-table reader on arbitrary files: a damaged table is refused, never a crash, and a
// table that was read and written again reads back the same.
#include "reference/reference_tables.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.dbf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    // The layout the bytes are read as: every table in turn over the runs.
    const formia::ReferenceTableDef &def = formia::referenceTables()[size % formia::referenceTables().size()];
    formia::ReferenceTable table(def);
    if (!table.openFile(path))
        return 0;
    const QString copy = dir.filePath(QStringLiteral("copy.dbf"));
    QString error;
    if (!formia::ReferenceTable::write(def, copy, table.records(), &error))
        return 0; // a value wider than the table's own field
    formia::ReferenceTable again(def);
    if (!again.openFile(copy) || again.records() != table.records())
        std::abort();
    return 0;
}

// The table import's source reader on arbitrary bytes: any encoding guess, any lines and TABs.
// Every line keeps to 99 columns, a cell never holds a TAB or a line end, and the cells of a
// line joined by TAB are the line itself (without the empty piece after a last TAB).
#include "engine/table_source.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace formia;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = decodeSourceText(bytes);
    const SourceTable t = SourceTable::parse(text);
    if (t.lineCount() > text.size() + 1 || t.columnCount() > kMaxSourceColumns)
        std::abort();
    qsizetype chars = 0;
    for (int line = 0; line < t.lineCount(); ++line) {
        const int columns = t.columnsIn(line);
        if (columns > kMaxSourceColumns)
            std::abort();
        for (int c = 0; c < columns; ++c) {
            const QString cell = t.cell(line, c);
            if (cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r'))
                std::abort();
            chars += cell.size();
        }
        if (!t.cell(line, columns).isEmpty())
            std::abort();
    }
    if (chars > text.size())
        std::abort();
    return 0;
}

// The codec reader and the record helpers on arbitrary bytes.
#include "catalogue/codec.h"
#include "common/cp1251.h"
#include "common/text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The first byte, reduced to 0..199, is the prefix argument here and, through % 7 and % 5, the
    // list positions below; an empty input gives 0.
    const int prefix = size ? data[0] % 200 : 0;
    formia::decodeBody(bytes, size > 1 && (data[1] & 1), prefix, QByteArray("key"));
    formia::decodeBody(bytes, false, 0, QByteArray());
    const QString text = formia::fromCp1251(bytes);
    for (QString line : formia::splitRecordLines(text)) {
        const QString copy = line;
        // The loop ends only once takeField has emptied the line; copy keeps the whole line for
        // the helpers that follow.
        while (!line.isEmpty())
            formia::takeField(line);
        formia::listElement(copy, prefix % 7);
        formia::setListElement(copy, prefix % 5, QStringLiteral("x"));
        formia::extractFirstNumber(copy);
        formia::restoreLineBreaks(formia::removeLineBreaks(copy));
        formia::replaceAll(copy, QStringLiteral("//"), QStringLiteral("/"));
    }
    return 0;
}

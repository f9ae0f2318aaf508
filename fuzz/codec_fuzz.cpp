// The codec reader and the record helpers on arbitrary bytes.
#include "catalogue/codec.h"
#include "common/cp1251.h"
#include "common/text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const int prefix = size ? data[0] % 200 : 0;
    formia::DecodeBody(bytes, size > 1 && (data[1] & 1), prefix, QByteArray("key"));
    formia::DecodeBody(bytes, false, 0, QByteArray());
    const QString text = formia::fromCp1251(bytes);
    for (QString line : formia::SplitRecordLines(text)) {
        const QString copy = line;
        while (!line.isEmpty())
            formia::TakeField(line);
        formia::ExDef(copy, prefix % 7);
        formia::SetExDef(copy, prefix % 5, QStringLiteral("x"));
        formia::ExtractFirstNumber(copy);
        formia::InsertRets(formia::RemoveRets(copy));
        formia::ReplaceAll(copy, QStringLiteral("//"), QStringLiteral("/"));
    }
    return 0;
}

// formia-cli's tab-separated field escape on arbitrary text: no control character reaches the
// output, and reading the escapes back gives the text again.
#include "common/text.h"
#include "common/tsv_field.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString escaped = formia::escapeTsvField(text);
    for (const QChar c : escaped)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            std::abort();
    QString back;
    if (!formia::unescapeTsvField(escaped, &back) || back != text)
        std::abort();
    return 0;
}

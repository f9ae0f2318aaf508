// The XML import's scanner on arbitrary text: it ends, reads nothing past the end and hands out
// names and values that are pieces of the text with their entities decoded.
#include "engine/xml_table_import.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace formia;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qsizetype total = 0;
    for (const int appendix : {0, 1})
        scanXmlForm(text, 100, appendix, [&](const XmlValue &v) {
            if (v.group < 1 || v.sheet < 1 || v.name.isEmpty())
                std::abort();
            total += v.name.size() + v.value.size();
        });
    // Decoded entities only shrink the text: everything handed out fits in it twice.
    if (total > 2 * text.size())
        std::abort();
    const QString decoded = decodeXmlEntities(text);
    if (decoded.size() > text.size())
        std::abort();
    return 0;
}

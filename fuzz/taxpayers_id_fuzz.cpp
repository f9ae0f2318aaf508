// The IIN/BIN and RNN checks and the earlier-quarter store on arbitrary text.
#include "engine/last_data.h"
#include "taxpayers/id_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    QString reason;
    if (!formia::checkIinBin(text, &reason) && reason.isEmpty())
        std::abort();
    if (!formia::checkRnn(text, &reason) && reason.isEmpty())
        std::abort();
    formia::isStoreKey(text);

    // A written store reads back to the same bytes.
    formia::LastDataStore store;
    store.parse(bytes);
    const QByteArray written = store.serialize();
    formia::LastDataStore again;
    again.parse(written);
    if (again.serialize() != written)
        std::abort();
    return 0;
}

// The deadlines reader and writer on arbitrary bytes: reading what was written gives the same
// file again, and the first column is built for every entry.
#include "reference/deadlines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    formia::Deadlines deadlines;
    deadlines.parse(bytes);
    const QByteArray written = deadlines.body();
    formia::Deadlines again;
    again.parse(written);
    if (again.body() != written)
        std::abort();
    const formia::AppendixNameLookup names = [](int n, int appendix) {
        return n % 2 ? QString::number(n * 100 + appendix) : QString();
    };
    for (int m = 1; m <= 12; ++m)
        for (const formia::Deadline &d : deadlines.month(m))
            formia::deadlineFormsText(d.forms, names);
    return 0;
}

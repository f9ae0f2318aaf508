// The taxpayer list reader and writer on arbitrary bytes: reading what was written gives the
// same list again.
#include "taxpayers/faces.h"
#include "taxpayers/requisites.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    formia::Faces faces;
    faces.parse(bytes);
    const QByteArray written = faces.serialize();
    formia::Faces again;
    again.parse(written);
    if (again.serialize() != written)
        std::abort();
    for (int i = 0; i < faces.size(); ++i)
        for (int tag = formia::tagNumber(formia::FieldTag::FirstRequisite);
             tag <= formia::tagNumber(formia::FieldTag::LastRequisite); ++tag)
            formia::requisiteValue(faces.at(i), formia::fieldTag(tag), size % 5, int(size % 40));
    return 0;
}

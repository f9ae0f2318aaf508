// Record lines of the catalogue and field files: parsing never fails, and a line written by the
// writers reads back to the same line.
#include "catalogue/catalogue_lines.h"
#include "catalogue/field_def.h"
#include "common/cp1251.h"
#include "common/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace formia;

namespace {

// Requires the writer's output to be a fixed point: the input line may change once, but writing
// what is parsed from that output must give it back unchanged.
template <typename Write> void stable(const QString &line, Write write)
{
    const QString once = write(line);
    if (write(once) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The bytes are decoded as CP1251 and then split into record lines.
    const QString body = fromCp1251(QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    for (const QString &line : splitRecordLines(body, false)) {
        stable(line, [](const QString &l) { return groupLine(parseGroupLine(l)); });
        stable(line, [](const QString &l) { return declarationLine(parseDeclarationLine(l)); });
        stable(line, [](const QString &l) { return appendixLine(parseAppendixLine(l)); });
        stable(line, [](const QString &l) { return additionalFormLine(parseAdditionalFormLine(l)); });
        stable(line, [](const QString &l) {
            int pril = 0;
            const Item p = parseItemLine(l, &pril);
            return itemLine(pril, p);
        });
        for (const FormKind kind : kFormKinds)
            stable(line, [kind](const QString &l) {
                // The text before the first "|" is the field number and the rest is the
                // definition; without a "|" the whole line is the number and the definition is
                // empty.
                const qsizetype bar = l.indexOf(QLatin1Char('|'));
                const QStringView rest = bar < 0 ? QStringView() : QStringView(l).mid(bar + 1);
                return fieldDefLine(kind, fieldInt(l.left(bar < 0 ? l.size() : bar)), parseFieldDef(rest));
            });
        CodeSection r;
        // Only parsed, so this checks just that no line makes it crash.
        parseCodeSectionLine(line, &r);
    }
    return 0;
}

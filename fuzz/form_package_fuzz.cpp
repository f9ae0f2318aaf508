// The form package reader on arbitrary documents: no crash, and a refusal always says why. The
// input is cut into the form description and its texts at the first NUL byte, so both readers
// and the check of codes against texts are reached.
#include "catalogue/form_package.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype cut = input.indexOf('\0');
    formia::PackageDocuments docs;
    docs.form = cut < 0 ? input : input.left(cut);
    docs.loc = cut < 0 ? QByteArray("<localizationItems/>") : input.mid(cut + 1);
    formia::FormPackage package;
    QString error;
    if (!formia::readFormPackage(docs, &package, &error) && error.isEmpty())
        std::abort();
    // The same bytes as a rules file and a build record.
    formia::PackageDocuments rules;
    rules.chr = input;
    rules.packInfo = input;
    if (!formia::readFormPackage(rules, &package, &error) && error.isEmpty())
        std::abort();
    return 0;
}

// Whole catalogue files of one form, plain and enciphered: a damaged file never crashes the
// loaders and never leaves more than the store can hold.
#include "catalogue/catalogue.h"
#include "catalogue/codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace formia;

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    static std::unique_ptr<Catalogue> cat;
    if (!cat) {
        for (const char *y : {"2013", "2015"})
            QDir(dir.path()).mkpath(QStringLiteral("Data/Forms/%1/100").arg(QLatin1String(y)));
        cat = std::make_unique<Catalogue>();
        cat->setRoot(dir.path());
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (int year : {2013, 2015}) {
        cat->setTaxYear(year);
        const QString folder = dir.path() + QStringLiteral("/Data/Forms/%1/100/").arg(year);
        for (const char *name : {"Prils.dat", "Dops.dat", "Punkts.dat", "Fields.dat", "DFields.dat"})
            put(folder + QLatin1String(name), bytes);
        cat->releaseUnused(100);
        cat->ensureLoaded(100, 0);
        for (const Appendix &p : cat->appendices(100))
            if (p.appendix < 0 || p.appendix > 99)
                std::abort();
        // Whatever was read writes out again.
        cat->saveFieldDefs(FormKind::Page, 100, 0);
        cat->saveFieldDefs(FormKind::Additional, 100, 0);
        cat->saveItems(100, 0);
    }
    return 0;
}

#include "catalogue/tax_year.h"

#include "common/paths.h"

#include <QDir>

namespace formia {

int LatestYear(const QString &root)
{
    const QDir forms(ResolvePath(JoinPath(root, QStringLiteral("Data/Forms"))));
    int best = 0;
    for (const QString &name : forms.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int y = name.toInt(&ok);
        if (ok && name.size() == 4 && y > best && PathExists(forms.filePath(name) + QStringLiteral("/Decs.dat")))
            best = y;
    }
    return best;
}

} // namespace formia

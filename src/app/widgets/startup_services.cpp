#include "app/widgets/startup_services.h"

#include "catalogue/tax_year.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace formia {

namespace {
bool exists(const QString &programFolder, const QString &rel)
{
    return PathExists(programFolder + rel);
}
} // namespace

void StartupServices::initialise(const QString &) {}

int StartupServices::latestYear(const QString &programFolder)
{
    const int y = LatestYear(programFolder);
    return y >= 2002 ? y : 2002;
}

YearFiles StartupServices::yearFiles(const QString &p, int year)
{
    YearFiles f;
    const QString y = QString::number(year);
    auto pick = [&](const QString &inYear, const QString &fallback) {
        if (exists(p, inYear))
            return inYear;
        f.complete = false;
        return fallback;
    };
    const QString forms = QStringLiteral("Data/Forms/") + y + u'/';
    f.groupsFile = pick(forms + QStringLiteral("Groups.dat"), QStringLiteral("Data/Groups.dat"));
    f.treeFile = pick(forms + QStringLiteral("Tree.dat"), QStringLiteral("Data/Tree.dat"));
    f.decsFile = pick(forms + QStringLiteral("Decs.dat"), QStringLiteral("Data/Decs.dat"));
    f.formsDir = pick(forms, QStringLiteral("Data/Forms/"));
    const QString kodeks = QStringLiteral("Data/NKodeks/%1/");
    f.kodeksDir = kodeks.arg(year);
    if (!exists(p, f.kodeksDir)) {
        f.complete = false;
        int k = 1;
        while (k <= 10 && !exists(p, kodeks.arg(year - k)))
            ++k;
        f.kodeksDir = kodeks.arg(year - k);
    }
    f.kodeksIni = f.kodeksDir + QStringLiteral("Kodeks.ini");
    f.imagesDir = QStringLiteral("Data/FImages/") + y + u'/';
    if (!exists(p, f.imagesDir)) {
        f.complete = false;
        if (year < 2003)
            f.imagesDir = QStringLiteral("Data/FImages/");
    }
    return f;
}

int StartupServices::normaliseYear(const QString &input, int latestYear)
{
    QString v = input.trimmed();
    bool digits = !v.isEmpty();
    for (QChar c : v)
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (!digits)
        v = QString::number(latestYear);
    if (v.size() <= 2) {
        if (v.size() == 1)
            v.prepend(u'0');
        v.prepend(v > QStringLiteral("50") ? QStringLiteral("19") : QStringLiteral("20"));
    }
    bool ok = false;
    const int year = v.toInt(&ok);
    if (!ok || year < 2002 || year > 2100)
        return 0;
    return year > latestYear ? latestYear : year;
}

void StartupServices::loadCatalogue(const QString &, int) {}

QString StartupServices::currentTaxpayer(const QString &programFolder)
{
    QFile f(ResolvePath(programFolder + QStringLiteral("Data/Faces.dat")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('|');
        if (fields.size() > 1 && fields[0].trimmed() == "+")
            return QString::fromUtf8(fields[1]).trimmed();
    }
    return {};
}

} // namespace formia

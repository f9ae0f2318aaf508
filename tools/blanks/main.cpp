// blanks --dist build/dist [--year Y] [--dpi D]
// Writes Data/FImages/<year>/<form folder>/<appendix>-<page>.gif and
// <appendix>.<line list>-<page>.gif for every page of every form of the year's catalogue.
#include "blank_page.h"
#include "grey_gif.h"

#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using namespace formia;
using namespace formia::blanks;

namespace {

QStringList titleLines(const QString &name)
{
    QStringList out;
    for (const QString &l : QString(name).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

QString code(int n, int pril)
{
    return QStringLiteral("%1.%2").arg(n > 1000 ? n - 1000 : n, 3, 10, QLatin1Char('0')).arg(pril, 2, 10, QLatin1Char('0'));
}

int drawYear(const QString &dist, int year, int dpi)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    cat.setRoot(dist);
    cat.setTaxYear(year);
    cat.LoadGroups();
    cat.LoadDecs();
    int problems = 0, written = 0;
    auto write = [&](const BlankPage &p, const QString &folder, const QString &file) {
        QDir().mkpath(folder);
        QString error;
        if (!WriteGreyGif(DrawBlank(p, dpi), folder + file, &error)) {
            std::fprintf(stderr, "blanks: %s: %s\n", qPrintable(folder + file), qPrintable(error));
            ++problems;
        }
        ++written;
    };
    const QString imagesDir = dist + QStringLiteral("/Data/FImages/%1/").arg(year);
    QDir(imagesDir).removeRecursively();
    for (const TDec &d : std::vector<TDec>(cat.decs())) {
        cat.LoadPrils(d.N, d.VerN);
        cat.LoadDops(d.N, d.VerN);
        cat.loadFieldDefs(d.N, d.VerN);
        const QString folder = imagesDir + cat.FormFolder(d.N, d.VerN).mid(cat.names().FormsDir.size());
        for (const TPril &pr : cat.prils(d.N)) {
            BlankPage p;
            p.code = code(d.N, pr.PrilN);
            p.title = titleLines(pr.Name);
            p.pageCount = pr.PageKol;
            p.landscape = pr.Orient == 1;
            p.linesPerSheet = pr.GLinesKol;
            p.rowStep = Catalogue::ExDef(pr.GPrnDY, 1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            for (const FieldDef &f : cat.fieldDefs(0, d.N, pr.PrilN))
                p.fields.push_back(&f);
            for (int page = 1; page <= pr.PageKol; ++page) {
                p.page = page;
                write(p, folder, QStringLiteral("%1-%2.gif").arg(pr.PrilN, 2, 10, QLatin1Char('0')).arg(page));
            }
        }
        for (const TDop &dp : cat.dops(d.N)) {
            BlankPage p;
            p.code = code(d.N, dp.PrilN) + QLatin1Char('.') + dp.StrNList;
            const int pi = cat.GetPrilIndex(d.N, dp.PrilN);
            p.title << QStringLiteral("ДОПОЛНИТЕЛЬНАЯ ФОРМА к строке %1.%2").arg(code(d.N, dp.PrilN), dp.StrNList);
            if (pi >= 0)
                p.title << titleLines(cat.prils(d.N)[size_t(pi)].Name);
            p.pageCount = dp.PageKol;
            p.landscape = dp.Orient == 1;
            p.linesPerSheet = dp.GLinesKol;
            p.rowStep = Catalogue::ExDef(dp.GPrnDY, 1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            p.firstLineBase = dp.GFirstN;
            for (const FieldDef &f : cat.fieldDefs(1, d.N, dp.PrilN))
                if (f.DopKey.contains(dp.StrNList))
                    p.fields.push_back(&f);
            QString key = dp.StrNList;
            key.replace(QLatin1Char('/'), QLatin1Char(','));
            for (int page = 1; page <= dp.PageKol; ++page) {
                p.page = page;
                write(p, folder, QStringLiteral("%1.%2-%3.gif").arg(dp.PrilN, 2, 10, QLatin1Char('0')).arg(key).arg(page));
            }
        }
    }
    for (const Message &m : rec.shown) {
        std::fprintf(stderr, "blanks: %d: %s\n", year, qPrintable(m.text));
        ++problems;
    }
    std::fprintf(stderr, "blanks: %d: %d pages\n", year, written);
    return problems;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString dist;
    int onlyYear = 0, dpi = 300;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dist"))
            dist = args[i + 1];
        else if (args[i] == QLatin1String("--year"))
            onlyYear = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--dpi"))
            dpi = args[i + 1].toInt();
    }
    if (dist.isEmpty() || dpi < 50) {
        std::fprintf(stderr, "usage: blanks --dist DIR [--year YEAR] [--dpi DPI]\n");
        return 1;
    }
    SetKeyMaterial(LoadKeyMaterial(dist));
    int problems = 0;
    const QDir forms(dist + QStringLiteral("/Data/Forms"));
    for (const QString &name : forms.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool ok = false;
        const int year = name.toInt(&ok);
        if (ok && name.size() == 4 && (!onlyYear || year == onlyYear))
            problems += drawYear(dist, year, dpi);
    }
    return problems == 0 ? 0 : 2;
}

// blanks --dist build/dist [--year Y] [--dpi D]
// Writes Data/FImages/<year>/<form folder>/<appendix>-<page>.gif and
// <appendix>.<line list>-<page>.gif for every page of every form of the year's catalogue.
#include "blank_page.h"
#include "grey_gif.h"

#include "authoring/package_import.h"
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

using namespace formia;
using namespace formia::blanks;

namespace {

// Splits a name into trimmed, non-empty lines, accepting CRLF or LF.
QStringList titleLines(const QString &name)
{
    QStringList out;
    for (const QString &l :
         QString(name).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

// Gives "NNN.PP" with zero padding; numbers above 1000 lose 1000, so 1910 with appendix 1 gives
// "910.01".
QString code(int n, int pril)
{
    return QStringLiteral("%1.%2")
        .arg(n > 1000 ? n - 1000 : n, 3, 10, QLatin1Char('0'))
        .arg(pril, 2, 10, QLatin1Char('0'));
}

// Draws every page of every declaration in one year's catalogue and returns the count of problems.
// These are failed GIF writes plus each message the catalogue showed while loading, which the
// recorder captures instead of showing.
int drawYear(const QString &dist, int year, int dpi)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    cat.setRoot(dist);
    cat.setTaxYear(year);
    cat.loadGroups();
    cat.loadDeclarations();
    int problems = 0, written = 0;
    // written counts attempts, including writes that failed.
    auto write = [&](const BlankPage &p, const QString &folder, const QString &file) {
        QDir().mkpath(folder);
        QString error;
        if (!writeGreyGif(drawBlank(p, dpi), folder + file, &error)) {
            std::fprintf(stderr, "blanks: %s: %s\n", qPrintable(folder + file), qPrintable(error));
            ++problems;
        }
        ++written;
    };
    const QString imagesDir = dist + QStringLiteral("/Data/FImages/%1/").arg(year);
    for (const Declaration &d : std::vector<Declaration>(cat.declarations())) {
        // A form imported from a package has the blanks its import drew from the package.
        if (QFileInfo::exists(cat.fullPath(cat.formFolder(d.number, d.version)) + QLatin1String(kPackageNamesFile)))
            continue;
        cat.loadAppendices(d.number, d.version);
        cat.loadAdditionalForms(d.number, d.version);
        cat.loadFieldDefs(d.number, d.version);
        // The output folder mirrors the form folder's path below the forms directory. It is
        // emptied first, so pages from an earlier run do not remain.
        const QString folder = imagesDir + cat.formFolder(d.number, d.version).mid(cat.names().formsDir.size());
        QDir(folder).removeRecursively();
        for (const Appendix &pr : cat.appendices(d.number)) {
            BlankPage p;
            p.code = code(d.number, pr.appendix);
            p.title = titleLines(pr.name);
            p.pageCount = pr.pageCount;
            p.landscape = pr.orientation == 1;
            p.linesPerSheet = pr.tableLines;
            // Spacing is the first list element with a decimal comma turned into a point; a value
            // that does not parse gives 0.
            p.rowStep = Catalogue::listElementFromOne(pr.printLineSpacing, 1)
                            .replace(QLatin1Char(','), QLatin1Char('.'))
                            .toDouble();
            for (const FieldDef &f : cat.fieldDefs(FormKind::Page, d.number, pr.appendix))
                p.fields.push_back(&f);
            // The same BlankPage is reused for each page with only its number changed, since
            // drawBlank picks the fields of that page by number.
            for (int page = 1; page <= pr.pageCount; ++page) {
                p.page = page;
                write(p, folder, QStringLiteral("%1-%2.gif").arg(pr.appendix, 2, 10, QLatin1Char('0')).arg(page));
            }
        }
        for (const AdditionalForm &dp : cat.additionalForms(d.number)) {
            BlankPage p;
            // Additional forms add their line list to the code. Their title starts with a caption
            // naming that line, followed by the appendix title when the appendix is found.
            p.code = code(d.number, dp.appendix) + QLatin1Char('.') + dp.lineList;
            const int pi = cat.appendixIndex(d.number, dp.appendix);
            p.title
                << QStringLiteral("ДОПОЛНИТЕЛЬНАЯ ФОРМА к строке %1.%2").arg(code(d.number, dp.appendix), dp.lineList);
            if (pi >= 0)
                p.title << titleLines(cat.appendices(d.number)[size_t(pi)].name);
            p.pageCount = dp.pageCount;
            p.landscape = dp.orientation == 1;
            p.linesPerSheet = dp.tableLines;
            p.rowStep = Catalogue::listElementFromOne(dp.printLineSpacing, 1)
                            .replace(QLatin1Char(','), QLatin1Char('.'))
                            .toDouble();
            // The table start comes from the form's first line number instead of the default 2.
            p.firstLineBase = dp.firstLineNo;
            // Only fields whose line key contains this form's line list are included.
            for (const FieldDef &f : cat.fieldDefs(FormKind::Additional, d.number, dp.appendix))
                if (f.lineKey.contains(dp.lineList))
                    p.fields.push_back(&f);
            // Slashes in the line list become commas in the file name.
            QString key = dp.lineList;
            key.replace(QLatin1Char('/'), QLatin1Char(','));
            for (int page = 1; page <= dp.pageCount; ++page) {
                p.page = page;
                write(p, folder,
                      QStringLiteral("%1.%2-%3.gif").arg(dp.appendix, 2, 10, QLatin1Char('0')).arg(key).arg(page));
            }
        }
    }
    // Each captured catalogue message is printed and counted as a problem.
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
    // With no platform set, Qt runs offscreen, so no display is needed to draw text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString dist;
    int onlyYear = 0, dpi = 300;
    const QStringList args = app.arguments();
    // Arguments are read as flag/value pairs: an unknown flag skips its value, and a last flag
    // with no value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dist"))
            dist = args[i + 1];
        else if (args[i] == QLatin1String("--year"))
            onlyYear = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--dpi"))
            dpi = args[i + 1].toInt();
    }
    // A missing --dist, or a DPI under 50 (one that does not parse reads as 0), stops with the
    // usage line.
    if (dist.isEmpty() || dpi < 50) {
        std::fprintf(stderr, "usage: blanks --dist DIR [--year YEAR] [--dpi DPI]\n");
        return 1;
    }
    setKeyMaterial(loadKeyMaterial(dist));
    int problems = 0;
    const QDir forms(dist + QStringLiteral("/Data/Forms"));
    // Years are four-digit numeric folder names under Data/Forms, in name order; --year keeps only
    // one.
    for (const QString &name : forms.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool ok = false;
        const int year = name.toInt(&ok);
        if (ok && name.size() == 4 && (!onlyYear || year == onlyYear))
            problems += drawYear(dist, year, dpi);
    }
    // Exit 2 if any year reported a problem; usage errors exit 1 above.
    return problems == 0 ? 0 : 2;
}

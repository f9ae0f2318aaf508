/*
 * Maps a reporting year to the relative names of its data files and folders, and turns typed or
 * stored years into valid ones. yearNamesFor probes the program folder for each per-year name and
 * falls back to a shared or earlier folder, clearing yearDataComplete whenever it does;
 * ownYearNames builds the same names with no probing. setTaxYearAndNames joins validation and
 * derivation for start-up, while normaliseTaxYear and the text helpers serve the year input box,
 * the status panel and the action caption.
 */
#include "catalogue/tax_year.h"

#include "common/clock.h"
#include "common/messages.h"
#include "common/paths.h"

namespace formia {

namespace {

bool existsUnder(const QString &root, const QString &relative)
{
    return pathExists(joinPath(root, relative));
}

// Returns the year's own copy under Data/Forms/<year>/ when present, else the shared copy directly
// under Data/, clearing *complete; the flag is only ever cleared here, so the caller starts it at
// true and one flag collects the result for all three files.
QString yearFile(const QString &root, int year, const QString &file, bool *complete)
{
    const QString own = QStringLiteral("Data/Forms/%1/%2").arg(year).arg(file);
    if (existsUnder(root, own))
        return own;
    *complete = false;
    return QStringLiteral("Data/") + file;
}

} // namespace

int latestInstalledYear(const QString &root)
{
    // Probes downward so the newest folder wins; years after 2030 are never found, and 2002 is
    // returned without checking its folder.
    for (int y = 2030; y >= 2003; --y)
        if (existsUnder(root, QStringLiteral("Data/Forms/%1").arg(y)))
            return y;
    return kFirstTaxYear;
}

bool taxYearValid(int year)
{
    return year >= kFirstTaxYear && year <= kLastTaxYear;
}

YearNames yearNamesFor(const QString &root, int year)
{
    YearNames n;
    bool complete = true;
    n.groupsFile = yearFile(root, year, QStringLiteral("Groups.dat"), &complete);
    n.treeFile = yearFile(root, year, QStringLiteral("Tree.dat"), &complete);
    n.declarationsFile = yearFile(root, year, QStringLiteral("Decs.dat"), &complete);

    const QString forms = QStringLiteral("Data/Forms/%1/").arg(year);
    if (existsUnder(root, forms)) {
        n.formsDir = forms;
    } else {
        n.formsDir = QStringLiteral("Data/Forms/");
        complete = false;
    }

    // The tax code of the nearest earlier year within ten years.
    n.taxCodeDir.clear();
    // Eleven candidates, from year down to year-10; for 2015 with only NKodeks/2012 present the
    // result is "Data/NKodeks/2012/" and the year is marked incomplete.
    for (int y = year; y >= year - 10; --y) {
        const QString dir = QStringLiteral("Data/NKodeks/%1/").arg(y);
        if (existsUnder(root, dir)) {
            n.taxCodeDir = dir;
            break;
        }
    }
    if (n.taxCodeDir != QStringLiteral("Data/NKodeks/%1/").arg(year)) {
        complete = false;
        // With no candidate found, the name of year-11 is used without probing it.
        if (n.taxCodeDir.isEmpty())
            n.taxCodeDir = QStringLiteral("Data/NKodeks/%1/").arg(year - 11);
    }
    n.taxCodeIni = n.taxCodeDir + QStringLiteral("Kodeks.ini");

    const QString images = QStringLiteral("Data/FImages/%1/").arg(year);
    if (existsUnder(root, images)) {
        n.imagesDir = images;
    } else {
        complete = false;
        // Years before 2003 share the common images folder; later years keep their own folder name
        // even though it is missing.
        n.imagesDir = year < 2003 ? QStringLiteral("Data/FImages/") : images;
    }
    n.yearDataComplete = complete;
    return n;
}

YearNames ownYearNames(int year)
{
    YearNames n;
    const QString forms = QStringLiteral("Data/Forms/%1/").arg(year);
    n.groupsFile = forms + QStringLiteral("Groups.dat");
    n.treeFile = forms + QStringLiteral("Tree.dat");
    n.declarationsFile = forms + QStringLiteral("Decs.dat");
    n.formsDir = forms;
    n.taxCodeDir = QStringLiteral("Data/NKodeks/%1/").arg(year);
    n.taxCodeIni = n.taxCodeDir + QStringLiteral("Kodeks.ini");
    n.imagesDir = QStringLiteral("Data/FImages/%1/").arg(year);
    return n;
}

bool setTaxYearAndNames(const QString &root, int *taxYear, YearNames *names)
{
    bool valid = taxYearValid(*taxYear);
    // The message appears only for an invalid year; the names are then derived from the current
    // calendar year that replaces it.
    if (!valid) {
        showInformation(QStringLiteral("Для работы с программой необходимо указать\r\n"
                                       "отчётный период (год). Это требуется для загрузки\r\n"
                                       "форм соответствующей версии.\r\n\r\n"
                                       "В дальнейшем, для смены отчётного года следует\r\n"
                                       "использовать пункт Меню - Файл - Отчётный год.\r\n\r\n"
                                       "Текущий отчётный год отображается в левой части\r\n"
                                       "строки состояния и в заголовке окна списка деклараций."),
                        QStringLiteral("Выбор отчётного года"));
        *taxYear = currentDate().year();
    }
    *names = yearNamesFor(root, *taxYear);
    return valid;
}

int normaliseTaxYear(const QString &typed, int current, int latest)
{
    QString text = typed.trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    // Text that is not a non-negative integer, or that carries an explicit plus sign, is replaced
    // by the latest year before the expansion below.
    if (!ok || v < 0 || text.startsWith(QLatin1Char('+')))
        text = QString::number(latest);
    // One or two digits expand to a century: "5" becomes "05" then "2005"; "51" compares greater
    // than "50", becomes "1951", fails taxYearValid and yields current; "50" becomes "2050" and is
    // clamped to latest. Longer text such as "007" is read as 7 and also yields current.
    if (text.size() <= 2) {
        if (text.size() == 1)
            text.prepend(QLatin1Char('0'));
        text.prepend(text > QLatin1String("50") ? QLatin1String("19") : QLatin1String("20"));
    }
    const int year = text.toInt();
    if (!taxYearValid(year))
        return current;
    return year > latest ? latest : year;
}

QString taxYearText(int year, bool complete)
{
    return QString::number(year) + (complete ? QString() : QStringLiteral("*"));
}

QString taxYearStatusText(int year, bool complete)
{
    return QStringLiteral("Отчётный: ") + taxYearText(year, complete) + QStringLiteral(" г.");
}

QString taxYearActionText(int year, bool complete)
{
    return QStringLiteral("Отчётный год (") + taxYearText(year, complete) + QStringLiteral(")...");
}

QString taxYearPrompt(int latest)
{
    return QStringLiteral("Укажите отчётный год (2002-") + QString::number(latest) + QStringLiteral("):");
}

} // namespace formia

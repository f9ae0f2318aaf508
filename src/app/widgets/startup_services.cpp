/*
 * Forwards each start-up request to the catalogue, reporting-year and taxpayer functions, and
 * copies their results into the seam's own types so callers see only YearFiles, ints and strings.
 */
#include "app/widgets/startup_services.h"

#include "catalogue/catalogue.h"
#include "catalogue/start_up.h"
#include "catalogue/tax_year.h"
#include "taxpayers/faces.h"

#include <QFileInfo>

namespace formia {

void StartupServices::initialise(const QString &programFolder)
{
    setProgramFolderPath(programFolder);
    initialiseYearFolders(programFolder);
}

int StartupServices::latestYear(const QString &programFolder)
{
    return latestInstalledYear(programFolder);
}

YearFiles StartupServices::yearFiles(const QString &programFolder, int year)
{
    // The year names are copied field by field; yearDataComplete becomes complete.
    const YearNames n = yearNamesFor(programFolder, year);
    YearFiles f;
    f.groupsFile = n.groupsFile;
    f.treeFile = n.treeFile;
    f.decsFile = n.declarationsFile;
    f.formsDir = n.formsDir;
    f.kodeksDir = n.taxCodeDir;
    f.kodeksIni = n.taxCodeIni;
    f.imagesDir = n.imagesDir;
    f.complete = n.yearDataComplete;
    return f;
}

int StartupServices::normaliseYear(const QString &input, int latestYear)
{
    return normaliseTaxYear(input, 0, latestYear);
}

void StartupServices::loadCatalogue(const QString &programFolder, int year)
{
    Catalogue &c = catalogue();
    // Root and tax year are set before the catalogue is released and reloaded, so the groups and
    // declarations loaded after them are read for this folder and year.
    c.setRoot(programFolder);
    c.setTaxYear(year);
    c.releaseAll();
    c.initCodeSections();
    c.loadGroups();
    c.loadDeclarations();
}

QString StartupServices::currentTaxpayer(const QString &programFolder)
{
    // A program folder without a taxpayers file simply has none yet.
    if (!QFileInfo::exists(Faces::fileName(programFolder)))
        return {};
    Faces faces;
    faces.load(programFolder);
    // With no current taxpayer currentFace gives null and the name stays empty.
    const Face *face = faces.currentFace();
    return face ? face->shortName : QString();
}

} // namespace formia

#pragma once
// What start-up needs from the catalogue, the reporting-year rules and the taxpayers, behind one
// seam: the main window calls these and nothing else of those subsystems.
#include <QString>

namespace formia {

// Per-year names, relative to the program folder ("/"-separated, folders with a trailing "/").
struct YearFiles {
    QString groupsFile, treeFile, decsFile, formsDir, kodeksDir, kodeksIni, imagesDir;
    bool complete = true; // false when any name fell back to another year or to Data/
};

class StartupServices {
public:
    virtual ~StartupServices() = default;
    // Program initialisation before any window: per-year folders copied forward and the like.
    virtual void initialise(const QString &programFolder);
    // The newest installed year; 2002 when none is installed.
    virtual int latestYear(const QString &programFolder);
    virtual YearFiles yearFiles(const QString &programFolder, int year);
    // The typed year normalised ("5" -> 2005, "50" -> 2050, above the latest year -> latest);
    // 0 when the result lies outside 2002..2100 and the year must stay as it was.
    virtual int normaliseYear(const QString &input, int latestYear);
    // Groups and declarations of the year (empty lists and a warning on failure).
    virtual void loadCatalogue(const QString &programFolder, int year);
    // The current taxpayer's short name; empty when no taxpayer is current.
    virtual QString currentTaxpayer(const QString &programFolder);
};

} // namespace formia

#pragma once
// The reporting year and the per-year names it selects. All names are relative to the program
// folder, with "/" and a trailing "/" on folders.
#include <QString>

namespace formia {

constexpr int kFirstTaxYear = 2002;
constexpr int kLastTaxYear = 2100;
// The settings default, which counts as not chosen.
constexpr int kUnsetTaxYear = 2001;

struct YearNames {
    QString groupsFile;
    QString treeFile;
    QString declarationsFile;
    QString formsDir;
    QString taxCodeDir;
    QString taxCodeIni;
    QString imagesDir;
    bool yearDataComplete = true; // false when any name fell back to another folder
};

// The newest installed year: the first of Data/Forms/2030 down to 2003 that exists, else 2002.
int latestInstalledYear(const QString &root);

bool taxYearValid(int year);

// The per-year names of a year with their fallbacks.
YearNames yearNamesFor(const QString &root, int year);

// The names of the year's own files and folders, without fallbacks (for writing a new year).
YearNames ownYearNames(int year);

// Validates *taxYear and derives the names. An invalid year is told to the user, replaced by
// the current calendar year, and false is returned: the caller then asks for a year
// (selectTaxYear without reload).
bool setTaxYearAndNames(const QString &root, int *taxYear, YearNames *names);

// The year a typed text stands for ("5" -> 2005, "51" -> 1951, not a number -> latest, later
// than latest -> latest); `current` when the result lies outside 2002..2100.
int normaliseTaxYear(const QString &typed, int current, int latest);

// "2015" or "2015*" when some per-year data fell back.
QString taxYearText(int year, bool complete);
// Status panel 0: "Отчётный: 2015* г.".
QString taxYearStatusText(int year, bool complete);
// The caption of the year action: "Отчётный год (2015*)...".
QString taxYearActionText(int year, bool complete);
// The prompt of the year input box.
QString taxYearPrompt(int latest);

} // namespace formia

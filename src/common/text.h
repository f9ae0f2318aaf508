#pragma once
// Record-line helpers shared by every line-oriented data file.
#include <QString>
#include <QStringList>

namespace formia {

// The text before the first "|" (all of line without one); with remove, that text and the "|"
// leave the line. Reading a record is repeated takeField with remove, so a missing trailing
// field reads as empty.
QString takeField(QString &line, bool remove = true);
QString takeToken(QString &line, QStringView separator, bool remove = true);

// Free text loses "|" and "@" before it is stored so that it cannot break a record.
QString removeSeparators(const QString &text);
// CR LF <-> "@": multi-line texts travel in one record line.
QString removeLineBreaks(const QString &text);
QString restoreLineBreaks(const QString &text);

// Replaces until no occurrence is left, searching again from the start each time.
QString replaceAll(const QString &text, const QString &what, const QString &with);
// One left-to-right pass; continues after each inserted text.
QString replaceEach(const QString &text, const QString &what, const QString &with);

// Per-page "/"-lists: every element is followed by "/"; element n (from 0) is the text before
// the (n+1)-th "/"; a missing element reads as empty.
QString listElement(const QString &list, int n);
int listElementInt(const QString &list, int n);
double listElementNumber(const QString &list, int n);
// Writes element n, appending "/" as needed and dropping trailing empty elements.
QString setListElement(const QString &list, int n, const QString &value);

// The lines a long text is printed on by a field's "П-носы" list (characters / cells across /
// millimetres down, per line): line j takes the next element-(3j) characters, the last line (or
// one whose count is not positive) the rest.
QStringList wrappedLines(const QString &spec, const QString &text);

// The integer of the first run of decimal digits, 0 when there is none.
int extractFirstNumber(const QString &text);

// Splits a decoded file body into its lines at CR, LF or CR LF; empty lines are skipped and,
// with skipComments, lines beginning with "//".
QStringList splitRecordLines(const QString &body, bool skipComments = true);

// A field of formia-cli's tab-separated output: a backslash doubled, TAB, CR and LF as "\t",
// "\r", "\n", other control characters (C0, DEL, C1) as "\xHH"; the rest as it is.
QString escapeTsvField(const QString &field);

// Integer of a record field; the default when it does not parse.
int fieldInt(const QString &field, int defaultValue = 0);

} // namespace formia

#pragma once
// Record-line helpers shared by every line-oriented data file.
#include <QString>
#include <QStringList>

namespace formia {

// The text before the first "|" (all of line without one); with remove, that text and the "|"
// leave the line. Reading a record is repeated TakeField with remove, so a missing trailing
// field reads as empty.
QString TakeField(QString &line, bool remove = true);
QString TakeToken(QString &line, QStringView separator, bool remove = true);

// Free text loses "|" and "@" before it is stored so that it cannot break a record.
QString RemoveSeps(const QString &text);
// CR LF <-> "@": multi-line texts travel in one record line.
QString RemoveRets(const QString &text);
QString InsertRets(const QString &text);

// Replaces until no occurrence is left, searching again from the start each time.
QString ReplaceAll(const QString &text, const QString &what, const QString &with);
// One left-to-right pass; continues after each inserted text.
QString ReplaceEach(const QString &text, const QString &what, const QString &with);

// Per-page "/"-lists: every element is followed by "/"; element n (from 0) is the text before
// the (n+1)-th "/"; a missing element reads as empty.
QString ExDef(const QString &list, int n);
int ExDefInt(const QString &list, int n);
double ExDefNumber(const QString &list, int n);
// Writes element n, appending "/" as needed and dropping trailing empty elements.
QString SetExDef(const QString &list, int n, const QString &value);

// The lines a long text is printed on by a field's "П-носы" list (characters / cells across /
// millimetres down, per line): line j takes the next element-(3j) characters, the last line (or
// one whose count is not positive) the rest.
QStringList WrappedLines(const QString &spec, const QString &text);

// The integer of the first run of decimal digits, 0 when there is none.
int ExtractFirstNumber(const QString &text);

// Splits a decoded file body into its lines at CR, LF or CR LF; empty lines are skipped and,
// with skipComments, lines beginning with "//".
QStringList SplitRecordLines(const QString &body, bool skipComments = true);

// Integer of a record field; the default when it does not parse.
int FieldInt(const QString &field, int defaultValue = 0);

} // namespace formia

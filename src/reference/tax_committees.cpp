/*
 * Keeps a program folder's tax committee list in memory, sorted by name without regard to case and
 * then by code, and writes every change to its file. Lines are read leniently into a code and a
 * name, and written back in the fixed layout of taxCommitteeLine, so the file takes that layout on
 * the first change. Add, edit and remove check their input, change the vector and put back a copy
 * when writing fails. Load sets the root that fileName and every write resolve against.
 */
#include "reference/tax_committees.h"

#include "common/paths.h"
#include "reference/text_file.h"

#include <algorithm>

namespace formia {

QString taxCommitteeLine(const TaxCommittee &c)
{
    // Five blanks, the code, eight blanks, the name; for a 4-digit code the code ends at character
    // 9, which duplicateOf relies on.
    return QStringLiteral("     ") + c.code + QStringLiteral("        ") + c.name;
}

TaxCommittee parseTaxCommitteeLine(const QString &line)
{
    // Example: "     0601        Есиль" trims to "0601        Есиль" and the blank sits at 4, so
    // the code is "0601" and the name "Есиль"; a line without any blank becomes a code with an
    // empty name.
    const QString t = line.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {t, {}};
    return {t.left(blank), t.mid(blank + 1).trimmed()};
}

QString taxCommitteeCode(const QString &line)
{
    return parseTaxCommitteeLine(line).code;
}

bool TaxCommittees::load(const QString &root)
{
    root_ = root;
    items_.clear();
    QStringList lines;
    if (!readTextLines(fileName(), &lines))
        return false;
    // A short or odd line is kept as read, so that writing the list back never drops one.
    for (const QString &line : std::as_const(lines))
        if (!line.trimmed().isEmpty())
            items_.push_back(parseTaxCommitteeLine(line));
    // The list is re-sorted whatever the file's order, so a later write stores it in name order.
    sort();
    return true;
}

QString TaxCommittees::fileName() const
{
    return resolvePath(joinPath(root_, QStringLiteral("Data/NK.lst")));
}

void TaxCommittees::sort()
{
    // A stable sort with the code as tiebreak gives committees with equal names a fixed order by
    // code.
    std::stable_sort(items_.begin(), items_.end(), [](const TaxCommittee &a, const TaxCommittee &b) {
        const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.code < b.code;
    });
}

int TaxCommittees::indexOfCode(const QString &code) const
{
    for (int i = 0; i < size(); ++i)
        if (items_[static_cast<size_t>(i)].code == code)
            return i;
    return -1;
}

bool TaxCommittees::acceptable(const QString &code, const QString &name)
{
    if (code.size() != 4 || name.trimmed().isEmpty())
        return false;
    return std::all_of(code.begin(), code.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

int TaxCommittees::duplicateOf(const QString &code, const QString &name, int editing) const
{
    const QString codePrefix = QStringLiteral("     ") + code;
    const QString trimmed = name.trimmed();
    for (int i = 0; i < size(); ++i) {
        if (i == editing)
            continue;
        const QString line = taxCommitteeLine(items_[static_cast<size_t>(i)]);
        // With code "0601" the prefix is "     0601", matched against the first nine characters of
        // each line; the name test searches the whole line, so a name such as "Есиль" also hits a
        // line named "Есильский район".
        if (line.left(9) == codePrefix || (trimmed.size() >= 4 && line.contains(trimmed, Qt::CaseInsensitive)))
            return i;
    }
    return -1;
}

QString TaxCommittees::duplicateMessage(int found) const
{
    const TaxCommittee &c = items_[static_cast<size_t>(found)];
    return QStringLiteral("Налоговый комитет с таким кодом или\r\nназванием города (района) уже присутствует\r\n"
                          "в списке налоговых комитетов.\r\n\r\nКод: ") +
           c.code + QStringLiteral(", Город (район): ") + c.name + QStringLiteral("\r\n");
}

QString TaxCommittees::duplicateCaption()
{
    return QStringLiteral("Изменение налогового комитета");
}

bool TaxCommittees::write(QString *error)
{
    QStringList lines;
    for (const TaxCommittee &c : items_)
        lines << taxCommitteeLine(c);
    return writeTextLines(fileName(), lines, error);
}

bool TaxCommittees::add(const QString &code, const QString &name, QString *message, QString *error)
{
    if (!acceptable(code, name))
        return false;
    if (const int found = duplicateOf(code, name); found >= 0) {
        if (message)
            *message = duplicateMessage(found);
        return false;
    }
    // The copy is put back when writing fails, so the list in memory keeps matching the file.
    const std::vector<TaxCommittee> before = items_;
    items_.push_back({code, name.trimmed().left(kMaxCommitteeName)});
    sort();
    if (!write(error)) {
        items_ = before;
        return false;
    }
    return true;
}

bool TaxCommittees::edit(int index, const QString &code, const QString &name, QString *message, QString *error)
{
    if (index < 0 || index >= size() || !acceptable(code, name))
        return false;
    if (const int found = duplicateOf(code, name, index); found >= 0) {
        if (message)
            *message = duplicateMessage(found);
        return false;
    }
    const std::vector<TaxCommittee> before = items_;
    // index is the position before sorting; after sort the edited committee may sit elsewhere.
    items_[static_cast<size_t>(index)] = {code, name.trimmed().left(kMaxCommitteeName)};
    sort();
    if (!write(error)) {
        items_ = before;
        return false;
    }
    return true;
}

bool TaxCommittees::remove(int index, QString *error)
{
    if (index < 0 || index >= size())
        return false;
    const std::vector<TaxCommittee> before = items_;
    // Erasing keeps the remaining order sorted, so no re-sort is needed before writing.
    items_.erase(items_.begin() + index);
    if (!write(error)) {
        items_ = before;
        return false;
    }
    return true;
}

} // namespace formia

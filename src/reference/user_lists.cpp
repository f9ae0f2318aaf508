#include "reference/user_lists.h"

#include "catalogue/catalogue.h"
#include "common/paths.h"
#include "engine/value_lists.h"
#include "engine/value_store.h"
#include "reference/text_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace formia {

namespace {

constexpr int kHeaderLines = 5;
constexpr int kCollectedRows = 1000;

bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Takes away the five header lines of a file that starts with one.
QStringList takeHeader(QStringList &lines)
{
    if (lines.isEmpty() || !lines.first().contains(QLatin1String("Copyright (c)")))
        return {};
    QStringList header = lines.mid(0, kHeaderLines);
    lines = lines.mid(kHeaderLines);
    return header;
}

bool validId(int id)
{
    return id >= kFirstListId && id <= kLastListId;
}

} // namespace

bool insertListValue(QStringList &values, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || values.size() >= kMaxListValues)
        return false;
    // lower_bound needs values already sorted by the same case-blind order; a case variant of v
    // sits exactly at the found place, so one compare finds it. Example: with "Алматы" present,
    // "алматы" lands on it and is refused.
    const auto at = std::lower_bound(values.begin(), values.end(), v, lessNoCase);
    if (at != values.end() && QString::compare(*at, v, Qt::CaseInsensitive) == 0)
        return false;
    values.insert(at, v);
    return true;
}

QStringList sortedListValues(const QStringList &values)
{
    QStringList out;
    // Building by insertion keeps the first spelling among case variants and stops adding at the
    // maximum.
    for (const QString &v : values)
        insertListValue(out, v);
    return out;
}

bool UserLists::load(const QString &root, QStringList *warnings)
{
    root_ = root;
    lists_.clear();
    indexHeader_.clear();
    QStringList lines;
    if (!readTextLines(listsFile(), &lines))
        return false;
    indexHeader_ = takeHeader(lines);
    bool ok = true;
    for (QString line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        UserList list;
        bool numeric = false;
        // Example: "705|+|Улицы" gives id 705, a separator and the name "Улицы"; the name is
        // everything after the second bar, untrimmed.
        list.id = line.section(QLatin1Char('|'), 0, 0).trimmed().toInt(&numeric);
        list.separatorAfter = line.section(QLatin1Char('|'), 1, 1).trimmed() == QLatin1String("+");
        list.name = line.section(QLatin1Char('|'), 2);
        if (!numeric || !validId(list.id) || indexOf(list.id) >= 0 || size() >= kMaxLists) {
            if (warnings)
                *warnings << QStringLiteral("%1: строка \"%2\" пропущена").arg(listsFile(), line);
            continue;
        }
        QStringList values;
        // A values file that cannot be read leaves the list empty but still loaded, and the whole
        // load reports false.
        if (!readTextLines(valuesFile(list.id), &values))
            ok = false;
        takeHeader(values);
        list.values = sortedListValues(values);
        list.count = static_cast<int>(list.values.size());
        lists_.push_back(std::move(list));
    }
    return ok;
}

QString UserLists::listsFile() const
{
    return resolvePath(joinPath(root_, QStringLiteral("Data/Lists/Lists.ini")));
}

QString UserLists::valuesFile(int id) const
{
    // Ids are padded to three digits, e.g. 705 gives "705.lst".
    return resolvePath(joinPath(root_, QStringLiteral("Data/Lists/%1.lst").arg(id, 3, 10, QLatin1Char('0'))));
}

int UserLists::indexOf(int id) const
{
    for (int i = 0; i < size(); ++i)
        if (lists_[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

const UserList *UserLists::byId(int id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &lists_[static_cast<size_t>(i)];
}

int UserLists::proposedId() const
{
    // The last list's id plus one; after a list with id 799 it offers 800, which addList refuses.
    return lists_.empty() ? kFirstListId : lists_.back().id + 1;
}

bool UserLists::writeIndex(QString *error)
{
    QStringList lines = indexHeader_;
    for (const UserList &l : lists_)
        lines << QString::number(l.id) + QLatin1Char('|') + (l.separatorAfter ? QStringLiteral("+") : QString()) +
                     QLatin1Char('|') + l.name;
    return writeTextLines(listsFile(), lines, error);
}

bool UserLists::writeValues(const UserList &list, QString *error)
{
    return writeTextLines(valuesFile(list.id), list.values, error);
}

bool UserLists::save(int n, QString *error)
{
    bool ok = writeIndex(error);
    if (n == -1) {
        for (UserList &l : lists_) {
            // The write comes before && so that one failure does not stop the other lists from
            // being written.
            ok = writeValues(l, error) && ok;
            l.count = static_cast<int>(l.values.size());
        }
    } else if (n >= 0 && n < size()) {
        ok = writeValues(at(n), error) && ok;
        at(n).count = static_cast<int>(at(n).values.size());
    }
    return ok;
}

bool UserLists::addList(int id, const QString &name, bool separatorAfter, QString *error)
{
    const QString trimmed = name.trimmed().left(kMaxListName);
    if (!validId(id) || indexOf(id) >= 0 || trimmed.isEmpty() || size() >= kMaxLists)
        return false;
    UserList list;
    list.id = id;
    list.name = trimmed;
    list.separatorAfter = separatorAfter;
    lists_.push_back(list);
    // The new list is appended, and saving it writes an empty values file for it.
    return save(size() - 1, error);
}

bool UserLists::editList(int index, int id, const QString &name, bool separatorAfter, QString *error)
{
    const QString trimmed = name.trimmed().left(kMaxListName);
    if (index < 0 || index >= size() || !validId(id) || trimmed.isEmpty())
        return false;
    // Another list may not hold the id, but the edited list may keep its own.
    const int other = indexOf(id);
    if (other >= 0 && other != index)
        return false;
    UserList &list = at(index);
    const int oldId = list.id;
    list.id = id;
    list.name = trimmed;
    list.separatorAfter = separatorAfter;
    if (!save(index, error))
        return false;
    // The values now live under the new id; the old file would hand them to a later list.
    if (oldId != id)
        QFile::remove(valuesFile(oldId));
    return true;
}

bool UserLists::removeList(int index, QString *error)
{
    if (index < 0 || index >= size())
        return false;
    // The path is taken before erasing, while at(index) still names the list; -2 then writes only
    // the index, and the file is deleted only after that succeeds.
    const QString file = valuesFile(at(index).id);
    lists_.erase(lists_.begin() + index);
    if (!save(-2, error))
        return false;
    QFile::remove(file);
    return true;
}

bool UserLists::setValues(int index, const QStringList &values, QString *error)
{
    if (index < 0 || index >= size())
        return false;
    at(index).values = sortedListValues(values);
    return save(index, error);
}

void UserLists::clearChanged()
{
    for (UserList &l : lists_)
        l.changed = false;
}

bool UserLists::saveChanged(QString *error)
{
    bool ok = true;
    for (UserList &l : lists_) {
        if (!l.changed)
            continue;
        QStringList onDisk;
        // Values on disk are merged into the list before writing; a file that cannot be read
        // leaves only the values in memory.
        if (readTextLines(valuesFile(l.id), &onDisk)) {
            takeHeader(onDisk);
            for (const QString &v : std::as_const(onDisk))
                insertListValue(l.values, v);
        }
        ok = writeValues(l, error) && ok;
        l.count = static_cast<int>(l.values.size());
    }
    return ok;
}

bool readImportLines(const QString &path, QStringList *values)
{
    QStringList lines;
    bool missing = false;
    // Unlike loading, a missing file is a failure here, since there is nothing to import.
    if (!readTextLines(path, &lines, &missing) || missing)
        return false;
    values->clear();
    // Values are only trimmed and capped here, not sorted or deduplicated.
    for (const QString &line : std::as_const(lines))
        if (const QString v = line.trimmed(); !v.isEmpty() && values->size() < kMaxListValues)
            *values << v;
    return true;
}

QChar typedListCharacter(const QString &before, QChar typed)
{
    // Example: typing "ул абая" into an empty field gives "Ул Абая".
    return before.isEmpty() || before.endsWith(QLatin1Char(' ')) ? typed.toUpper() : typed;
}

std::optional<ListCompletion> completeFromList(const QStringList &values, const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The size test skips values shorter than the text; the value keeps its list spelling, so "ас"
    // completes to "Астана" with tail "тана".
    for (const QString &v : values)
        if (v.size() >= text.size() && v.startsWith(text, Qt::CaseInsensitive))
            return ListCompletion{v, v.mid(text.size())};
    return std::nullopt;
}

std::optional<ListCompletion> completeTypedText(const QStringList &values, const QString &typed)
{
    QString text;
    // Each character is capitalised by the text rebuilt so far, as it would be in the field.
    for (const QChar c : typed)
        text += typedListCharacter(text, c);
    return completeFromList(values, text);
}

QString collectedListValue(const QString &value)
{
    QString out = value.toLower();
    bool capital = true;
    for (QChar &c : out) {
        // Example: "ул. АБАЯ-КУНАЕВА" becomes "Ул. Абая-Кунаева".
        if (capital)
            c = c.toUpper();
        // A blank, or one of ",", "-", "." (the characters between "+" and "/").
        capital = c == QLatin1Char(' ') || (c > QLatin1Char('+') && c < QLatin1Char('/'));
    }
    return out;
}

std::vector<std::pair<int, QString>> collectFormValues(UserLists &lists, const Catalogue &cat, const ValueStore &values,
                                                       const FormId &form)
{
    std::vector<std::pair<int, QString>> added;
    const auto &defs = cat.fieldDefs(form);
    for (int pos = 0; pos < static_cast<int>(defs.size()); ++pos) {
        const FieldDef &f = defs[static_cast<size_t>(pos)];
        const int id = static_cast<int>(f.tag);
        // Only fields tagged with a list id take part; on an additional form, only those whose
        // line key holds the form's.
        if (id < kFirstListId || id > kLastListId || (form.isAdditional() && !f.lineKey.contains(form.lineKey)))
            continue;
        const int index = lists.indexOf(id);
        if (index < 0)
            continue;
        // The value is fetched by the field's position in the definitions.
        const FieldValue &v = values.get(form.kind, form.declaration, form.appendix, pos);
        QStringList texts;
        // Entry 0 is skipped, and at most 1000 entries after it are taken.
        if (f.perSheet || isTableColumn(f))
            texts = v.values.mid(1, kCollectedRows);
        else
            texts << v.value;
        UserList &list = lists.at(index);
        for (const QString &t : std::as_const(texts)) {
            const QString value = collectedListValue(t.trimmed());
            // An empty or already present value is refused, so only real additions mark the list
            // changed and are reported.
            if (insertListValue(list.values, value)) {
                list.changed = true;
                added.emplace_back(id, value);
            }
        }
    }
    return added;
}

} // namespace formia

#pragma once
// User lists ("Списки"): reference values a user types again and again (towns, streets, ...).
// A field whose TAG is a list's id (701-799) is completed from the list while typed into, and
// its values are added to the list when the form is saved. The program folder keeps them in
// "Data/Lists/Lists.ini" (id|separator|name per line) and "Data/Lists/<id>.lst" (the values).
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace formia {

class Catalogue;
class ValueStore;
struct FormId;

constexpr int kFirstListId = 701;
constexpr int kLastListId = 799;
constexpr int kMaxLists = 99;
constexpr int kMaxListValues = 32767;
constexpr int kMaxListName = 30;

struct UserList {
    int id = 0;
    QString name;                // at most 30 characters; the menu item's caption
    bool separatorAfter = false; // a separator line follows its menu item
    int count = 0;               // values when last loaded or saved
    QStringList values;          // sorted without regard to case, no duplicates (same rule)
    bool changed = false;        // values were added by the last collection
};

// Inserts the trimmed value at its sorted place; false when it is empty, already there (without
// regard to case) or the list is full.
bool insertListValue(QStringList &values, const QString &value);
// Sorted without regard to case, duplicates and empty lines dropped, cut to the maximum.
QStringList sortedListValues(const QStringList &values);

class UserLists {
public:
    // Drops the lists in memory and reads the program folder's files. Missing files are empty
    // lists; a line of "Lists.ini" with an id outside 701-799 or a repeated id is skipped with a
    // warning naming the file. False only when a file exists but cannot be read.
    bool load(const QString &root, QStringList *warnings = nullptr);
    // Writes "Lists.ini"; with n = -1 also every list's values, with n >= 0 those of list n only,
    // with n < -1 none.
    bool save(int n, QString *error = nullptr);

    const std::vector<UserList> &lists() const { return lists_; }
    UserList &at(int index) { return lists_[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(lists_.size()); }
    // The position of the list with that id, -1 when none.
    int indexOf(int id) const;
    const UserList *byId(int id) const;

    // The id a new list is offered: 701, or the id of the last list + 1.
    int proposedId() const;
    // The add and edit dialogs' OK: nothing happens (false) when the id is outside 701-799 or
    // used by another list, the name is empty, or (add) 99 lists exist. Saves "Lists.ini" and the
    // list's values; a changed id renames its values file, so that a later list with the old id
    // does not inherit them.
    bool addList(int id, const QString &name, bool separatorAfter, QString *error = nullptr);
    bool editList(int index, int id, const QString &name, bool separatorAfter, QString *error = nullptr);
    // Deletes the list's values file and writes "Lists.ini"; the other lists keep their values.
    bool removeList(int index, QString *error = nullptr);
    // The one-list window's OK: the list takes the values, its count follows, and its values
    // and "Lists.ini" are written.
    bool setValues(int index, const QStringList &values, QString *error = nullptr);
    // A collection starts with no list marked changed and ends by saving the changed ones;
    // their values files are read again first, so that values another program added stay.
    void clearChanged();
    bool saveChanged(QString *error = nullptr);

    QString listsFile() const;
    QString valuesFile(int id) const;

private:
    bool writeIndex(QString *error);
    bool writeValues(const UserList &list, QString *error);

    QString root_;
    QStringList indexHeader_; // the five header lines of a file that starts with "Copyright (c)"
    std::vector<UserList> lists_;
};

// The lines of a text file as the import of a list takes them: trimmed, empty lines dropped.
bool readImportLines(const QString &path, QStringList *values);

// Completion of a field bound to a list: a typed character is upper-cased at the start of the
// text and after a blank.
QChar typedListCharacter(const QString &before, QChar typed);
// The first value, in list order, that starts with the text without regard to case, and the
// part of it that completes the text (shown selected); nothing when none matches.
struct ListCompletion {
    QString value;
    QString tail;
};
std::optional<ListCompletion> completeFromList(const QStringList &values, const QString &text);
// The text as typed character by character into a bound field, then completed.
std::optional<ListCompletion> completeTypedText(const QStringList &values, const QString &typed);

// A value as saving a form adds it: lower case, then a capital at the start and after every
// blank, ",", "-" and ".".
QString collectedListValue(const QString &value);
// Saving a form: the values of its fields bound to a list (table and sheet fields: entries 1 to
// at most 1000) are added to the lists, which are marked changed; returns (id, value) for each
// value added.
std::vector<std::pair<int, QString>> collectFormValues(UserLists &lists, const Catalogue &cat, const ValueStore &values,
                                                       const FormId &form);

} // namespace formia

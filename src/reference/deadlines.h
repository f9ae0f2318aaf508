#pragma once
// Filing deadlines ("Сроки представления ФНО"): per calendar month, which forms are due, when
// they are submitted and paid, and the articles of the tax code that say so. The program folder
// keeps them in "Data/Sroks.dat", a plain codec file with one entry per line:
// month|forms|submission|payment|submission articles|payment articles ("@" for a line break).
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace formia {

class Catalogue;

struct Deadline {
    QString forms;              // form numbers separated by commas or blanks
    QString submission;         // may hold line breaks (CR LF)
    QString payment;            // may hold line breaks (CR LF)
    QString submissionArticles; // one line
    QString paymentArticles;    // one line

    bool operator==(const Deadline &) const = default;
};

// "Январь" … "Декабрь" and "Янв" … "Дек"; month 1..12.
QString deadlineMonthName(int month);
QString deadlineMonthShort(int month);
// The month after (step 1) or before (step -1), December wrapping to January and back.
int stepMonth(int month, int step);

// The entry as the dialog's OK stores it: texts trimmed, "|" and "@" dropped (they would break
// the record), line breaks of the two deadline texts kept as CR LF, those of the one-line fields
// turned into blanks.
Deadline cleanDeadline(const Deadline &entry);

// The appendix name shown for a form number: (declaration, appendix) -> catalogue name, empty
// when the catalogue has no such appendix.
using AppendixNameLookup = std::function<QString(int declaration, int appendix)>;

// The form numbers of the forms field, as the first column shows them: zero-padded to three
// digits, ".00" after a bare declaration number.
QStringList deadlineFormNumbers(const QString &forms);
// A catalogue name as the first column shows it: line breaks as blanks, lower case with a
// capital first letter.
QString deadlineFormName(const QString &catalogueName);
// The first column of the deadlines window: "Форма " + number lines grouped by appendix name
// (groups in order of first appearance, each followed by its name, separated by an empty line).
QString deadlineFormsText(const QString &forms, const AppendixNameLookup &names);

// Appendix names read from the catalogue's form folders (the newest version of each declaration
// of the year), each declaration read once. The catalogue's lists in memory stay untouched.
class CatalogueAppendixNames {
public:
    explicit CatalogueAppendixNames(const Catalogue &cat) : cat_(cat) {}
    QString operator()(int declaration, int appendix);

private:
    const Catalogue &cat_;
    std::map<int, std::map<int, QString>> names_;
};

class Deadlines {
public:
    // Clears the lists and reads "Data/Sroks.dat" of the program folder. A missing file leaves
    // them empty without a word; a file that cannot be read gives the warning and empty lists,
    // and the lists then refuse changes, so that the unread file is never overwritten.
    bool load(const QString &root);
    // Writes every month, 1 to 12, in list order; the old file stays when the write fails.
    bool save(QString *error = nullptr);

    const std::vector<Deadline> &month(int month) const;
    int count(int month) const { return static_cast<int>(this->month(month).size()); }
    bool empty() const;

    // Each change is saved at once; when the save fails the lists stay as they were. Index from 0.
    bool add(int month, const Deadline &entry, QString *error = nullptr);
    bool edit(int month, int index, const Deadline &entry, QString *error = nullptr);
    bool remove(int month, int index, QString *error = nullptr);

    QString fileName() const;
    static QString loadFailedText();
    static QString loadFailedCaption();

    // The decoded file body (CP1251 text, or UTF-8 after a byte-order mark when a text holds a
    // character CP1251 lacks) and its reading.
    QByteArray body() const;
    void parse(const QByteArray &body);

private:
    bool changeAndSave(const std::array<std::vector<Deadline>, 12> &next, QString *error);

    QString root_;
    bool unreadable_ = false;
    std::array<std::vector<Deadline>, 12> months_;
};

} // namespace formia

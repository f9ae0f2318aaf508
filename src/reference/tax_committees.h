#pragma once
// The tax committee codes ("Коды налоговых комитетов РК") of "Data/NK.lst": one committee per
// line, 5 blanks, the 4-digit code, 8 blanks and the town (district) name. They are shown sorted
// by name and every change writes the whole list back in that order.
#include <QString>
#include <QStringList>

#include <vector>

namespace formia {

struct TaxCommittee {
    QString code; // 4 digits
    QString name; // at most 100 characters
};

constexpr int kMaxCommitteeName = 100;

// The line as the file keeps it.
QString taxCommitteeLine(const TaxCommittee &c);
// A line read leniently: the first word is the code, the rest the name.
TaxCommittee parseTaxCommitteeLine(const QString &line);
// What a picker takes from a chosen line: the text before the first blank after trimming.
QString taxCommitteeCode(const QString &line);

class TaxCommittees {
public:
    // Missing file: an empty list. False when the file exists but cannot be read.
    bool load(const QString &root);
    QString fileName() const;

    const std::vector<TaxCommittee> &items() const { return items_; }
    int size() const { return static_cast<int>(items_.size()); }
    int indexOfCode(const QString &code) const;

    // The dialog's OK needs a 4-digit code and a name that is not blank.
    static bool acceptable(const QString &code, const QString &name);
    // The duplicate of a new or edited committee (-1: none): another line with the same code, or,
    // for a name of at least 4 characters, whose text holds the name without regard to case.
    int duplicateOf(const QString &code, const QString &name, int editing = -1) const;
    // The message that names the line found.
    QString duplicateMessage(int found) const;
    static QString duplicateCaption();

    // Add and edit store nothing and say why in *message when the text is not acceptable or is a
    // duplicate; each change is written at once. *error: a write failure.
    bool add(const QString &code, const QString &name, QString *message, QString *error = nullptr);
    bool edit(int index, const QString &code, const QString &name, QString *message, QString *error = nullptr);
    bool remove(int index, QString *error = nullptr);

private:
    void sort();
    bool write(QString *error);

    QString root_;
    std::vector<TaxCommittee> items_;
};

} // namespace formia

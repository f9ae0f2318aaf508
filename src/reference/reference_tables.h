#pragma once
// The eleven reference tables (classifiers) of "Data/ListsDBF": dBase files with CP1251 text.
// A table is read whole into memory; every change writes the whole file anew beside the old
// one and renames it over it, so a failed write leaves the table as it was.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace formia {

struct ReferenceField {
    QString name; // the dBase field name: N1, N2, N3, NAME, PRIM
    bool date = false;
    int size = 0;  // characters (8 for dates)
    QString title; // the column title of the table window
};

struct ReferenceTableDef {
    int number = 0;   // 1..11, the table's identifier everywhere ("1C" bindings, menu)
    QString caption;  // the menu caption, "01. Справочник стран"
    QString fileName; // in "Data/ListsDBF"
    QList<ReferenceField> fields;

    // The window title: the caption without its number.
    QString title() const;
    // -1 when the table has no such field.
    int fieldIndex(const QString &name) const;
    // The column searched by name and drawn in bold: NAME's column.
    int searchColumn() const { return fieldIndex(QStringLiteral("NAME")); }
    // Table 11 is maintained only by a reload; its records may be deleted.
    bool editable() const { return number != 11; }
    // Codes of up to nine digits are padded with zeros to the field's length, except in table 04.
    bool padsCode() const { return number != 4; }
    // Table 03 has start and end dates and records that are no longer (or not yet) valid.
    bool hasValidity() const { return number == 3; }
};

const QList<ReferenceTableDef> &referenceTables();
// nullptr for a number that names no table.
const ReferenceTableDef *referenceTableDef(int number);
// "Data/ListsDBF" of the program folder.
QString referenceFolder(const QString &root);

// One record: the values in field order. Dates are written dd.mm.yyyy, empty when not set.
using ReferenceRecord = QStringList;

// What a record dialog gives; a field left unset keeps its value when editing.
struct ReferenceInput {
    std::optional<QString> n1;
    std::optional<QString> n2;
    std::optional<QString> n3;
    std::optional<QString> name;
};

// The code as the dialog leaves it: trimmed; digits only (empty when other characters are in
// it); up to nine digits padded with zeros to `size` unless `pad` is false.
QString normaliseCode(const QString &code, int size, bool pad);
// The name as stored: trimmed, its first character upper-cased.
QString normaliseName(const QString &name);
// The search text as the filter uses it: apostrophes dropped.
QString searchText(const QString &text);
// True when `name` contains the search text, ignoring case.
bool matchesSearch(const QString &name, const QString &search);
// A record of table 03 whose start lies after `today`, or whose end is set and lies before it.
bool isExpired(const ReferenceTableDef &def, const ReferenceRecord &record, const QDate &today);

class ReferenceTable {
public:
    explicit ReferenceTable(const ReferenceTableDef &def) : def_(&def) {}

    // Reads the table's file under the program folder. False (and unavailable) when the file
    // is missing, unreadable or damaged; error() then says so and names the file.
    bool open(const QString &root);
    // Reads any file of this table's layout.
    bool openFile(const QString &path);

    const ReferenceTableDef &def() const { return *def_; }
    bool available() const { return available_; }
    QString path() const { return path_; }
    // "Файл не найден: " + the full path, or what is wrong with the file.
    QString error() const { return error_; }
    // The records that are not marked deleted, in file order; record numbers count from 1.
    const QList<ReferenceRecord> &records() const { return records_; }
    // The indexes of the records whose NAME contains the search text, ignoring case.
    QList<int> filter(const QString &search) const;
    // The index of the first record whose field holds `value`; -1 when none.
    int find(int field, const QString &value) const;

    // The record dialog's OK. Each returns false with *error set and changes nothing when a
    // value is refused or the file cannot be written.
    bool add(const ReferenceInput &input, QString *error);
    bool edit(int index, const ReferenceInput &input, QString *error);
    bool remove(int index, QString *error);

    // The debug-mode reload from a tab-separated text file (UTF-8, else CP1251). The new table
    // is written beside the old one and replaces it only when every line was read.
    bool reload(const QString &sourceFile, QString *error);
    // Every record's N3 becomes the first two characters of its N2 (table 01).
    bool deriveN3FromN2(QString *error);

    // Writes `records` as the whole table at `path` (temporary file, then rename).
    static bool write(const ReferenceTableDef &def, const QString &path, const QList<ReferenceRecord> &records,
                      QString *error);
    // The record after the dialog's rules, or nullopt with *error set.
    std::optional<ReferenceRecord> normalised(const ReferenceRecord &base, const ReferenceInput &input,
                                              QString *error) const;

private:
    bool replaceAll(const QList<ReferenceRecord> &records, QString *error);

    const ReferenceTableDef *def_;
    bool available_ = false;
    QString path_;
    QString error_;
    QList<ReferenceRecord> records_;
    QStringList otherFields_; // fields of the file the program does not know, kept by refusing writes
};

} // namespace formia

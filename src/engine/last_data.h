#pragma once
// The store of values of earlier quarters, one file per taxpayer in "Data/SqData".
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace formia {

struct LastDataRecord {
    int year = 0;
    int quarter = 0;
    QString name;       // carry name of the cell
    QString value;      // a plain field's value
    QStringList values; // a sheet field's values: entry s - 1 holds sheet s

    bool operator==(const LastDataRecord &) const = default;
};

// year|quarter|name|value|values/ ; a missing number reads as 0, an empty last field as no values.
LastDataRecord lastDataFromLine(const QString &line);
QString lastDataToLine(const LastDataRecord &record);

// A store key names one file; anything that could lead out of the store folder is refused.
bool isStoreKey(const QString &key);
// "Data/SqData/<key>.dat" under the program folder.
QString lastDataFileName(const QString &root, const QString &key);

// The stored records (read from the file, read by previous-period references) and the
// current-period records (carried while calculating, merged into the stored ones on save).
class LastDataStore {
public:
    // Empties both lists, then reads the taxpayer's file when there is one.
    void load(const QString &root, const QString &key);
    // Merges, then writes the stored records sorted: the records this store changed (dialog
    // saves and carried values) over what the file holds now, so records of other periods and
    // other projects are never dropped. Without a usable key the records stay in memory and
    // nothing is written.
    bool save(const QString &root, const QString &key);
    void clear();

    // The file body (without the header) and back.
    void parse(const QByteArray &body);
    QByteArray serialize() const;

    const QList<LastDataRecord> &stored() const { return stored_; }
    const QList<LastDataRecord> &current() const { return current_; }

    // Index of the first record of that period and name, -1 when none.
    int findStored(int year, int quarter, const QString &name) const;
    int findCurrent(int year, int quarter, const QString &name) const;

    // The previous-quarter dialog's save of one quarter: every stored record of that period
    // and name takes the value (sheet 0: the plain value, sheet s: values entry s - 1); a new
    // record is appended only for a non-empty value.
    void setStored(int year, int quarter, const QString &name, int sheet, const QString &value);
    // Carrying one calculated value into the current-period records (sheet as above).
    void carry(int year, int quarter, const QString &name, int sheet, const QString &value);
    // Current-period records replace or join the stored ones; the current list is emptied.
    void mergeCurrent();

    // The form's period changed: current-period records of the old period move with it.
    void relabelQuarter(int year, int quarter, int newQuarter);
    void relabelYear(int year, int quarter, int newYear);

    // The sum of the stored values of one period and name (sheet as above); texts that are
    // not numbers count as 0.
    double storedSum(int year, int quarter, const QString &name, int sheet) const;
    // The largest number of sheet values among the stored records of a year whose name
    // carries that appendix number; at least 1.
    int maxStoredValues(int year, int appendix) const;

private:
    static QString recordKey(const LastDataRecord &r);

    QList<LastDataRecord> stored_;
    QList<LastDataRecord> current_;
    QSet<QString> changed_; // year|quarter|name of the records this store changed since loading
};

} // namespace formia

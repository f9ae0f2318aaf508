/*
 * Keeps one taxpayer's earlier-quarter records in memory and in a CP1251 file with one
 * "year|quarter|name|value|values/" line per record. load() empties the store and parses the file
 * into the stored list. carry() collects calculated values in a separate current list, while
 * setStored() edits stored records directly. save() merges the current list into the stored one,
 * then writes the file's records overlaid with those whose year|quarter|name key is in changed_.
 */
#include "engine/last_data.h"

#include "catalogue/codec.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "common/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace formia {

namespace {

// A field must not split the record or the line.
QString cleanField(const QString &text)
{
    // A '|' would end the field early and a line break would end the record, so the pipe is
    // dropped and any CR or LF still present becomes '@'.
    QString out = removeLineBreaks(text);
    out.remove(QLatin1Char('|'));
    out.replace(QLatin1Char('\r'), QLatin1Char('@'));
    out.replace(QLatin1Char('\n'), QLatin1Char('@'));
    return out;
}

// Sheet 0 or less writes the plain value. Sheet s pads the list with empty entries up to s and
// writes entry s - 1: a list of 1 entry and sheet 3 becomes 3 entries, with the value in entry 2.
void setEntry(LastDataRecord &r, int sheet, const QString &value)
{
    if (sheet <= 0) {
        r.value = value;
        return;
    }
    while (r.values.size() < sheet)
        r.values << QString();
    r.values[sheet - 1] = value;
}

QString entry(const LastDataRecord &r, int sheet)
{
    return sheet <= 0 ? r.value : r.values.value(sheet - 1);
}

int find(const QList<LastDataRecord> &list, int year, int quarter, const QString &name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].year == year && list[i].quarter == quarter && list[i].name == name)
            return i;
    return -1;
}

// Orders lines ignoring case, and breaks ties by a case-sensitive comparison, so lines that differ
// only in case still sort in one fixed order ("A|" before "a|").
bool linesBefore(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

LastDataRecord lastDataFromLine(const QString &line)
{
    QString rest = line;
    LastDataRecord r;
    r.year = fieldInt(takeField(rest), 0);
    r.quarter = fieldInt(takeField(rest), 0);
    r.name = takeField(rest);
    r.value = restoreLineBreaks(takeField(rest));
    QString list = takeField(rest);
    // Each entry is written followed by '/'. A missing final '/' is added, and the empty piece
    // after the last one is dropped: "1/2" and "1/2/" both give ["1", "2"], and "/" gives one
    // empty entry.
    if (!list.isEmpty()) {
        if (!list.endsWith(QLatin1Char('/')))
            list += QLatin1Char('/');
        r.values = list.split(QLatin1Char('/'));
        r.values.removeLast();
    }
    return r;
}

QString lastDataToLine(const LastDataRecord &r)
{
    QString list;
    for (const QString &v : r.values) {
        QString e = cleanField(v);
        // '/' ends an entry, so it is removed too. An empty list writes an empty last field, which
        // lastDataFromLine reads back as no values.
        e.remove(QLatin1Char('/'));
        list += e + QLatin1Char('/');
    }
    return QString::number(r.year) + QLatin1Char('|') + QString::number(r.quarter) + QLatin1Char('|') +
           cleanField(r.name) + QLatin1Char('|') + cleanField(r.value) + QLatin1Char('|') + list;
}

bool isStoreKey(const QString &key)
{
    // Refuses empty keys, ".", "..", path separators, ':' and control characters, so the key stays
    // a single file name inside Data/SqData.
    if (key.isEmpty() || key == QLatin1String(".") || key == QLatin1String(".."))
        return false;
    for (QChar c : key)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

QString lastDataFileName(const QString &root, const QString &key)
{
    return resolvePath(joinPath(root, QStringLiteral("Data/SqData/") + key + QStringLiteral(".dat")));
}

void LastDataStore::clear()
{
    stored_.clear();
    current_.clear();
    changed_.clear();
}

QString LastDataStore::recordKey(const LastDataRecord &r)
{
    return QString::number(r.year) + QLatin1Char('|') + QString::number(r.quarter) + QLatin1Char('|') + r.name;
}

void LastDataStore::parse(const QByteArray &body)
{
    stored_.clear();
    for (const QString &line : splitRecordLines(fromCp1251(body), false))
        if (!line.trimmed().isEmpty())
            stored_ << lastDataFromLine(line);
}

QByteArray LastDataStore::serialize() const
{
    QStringList lines;
    lines.reserve(stored_.size());
    for (const LastDataRecord &r : stored_)
        lines << lastDataToLine(r);
    std::sort(lines.begin(), lines.end(), linesBefore);
    QByteArray out;
    for (const QString &l : std::as_const(lines))
        out += toCp1251(l) + "\r\n";
    return out;
}

void LastDataStore::load(const QString &root, const QString &key)
{
    clear();
    // With an unusable key the store stays empty and the disk is not read. A missing file gives an
    // empty store without a warning. Any other read failure warns and also leaves the store empty.
    if (!isStoreKey(key))
        return;
    CodecStatus status = CodecStatus::Ok;
    const QByteArray body = loadAndDecode(lastDataFileName(root, key), false, 0, &status);
    if (status == CodecStatus::Missing)
        return;
    if (status != CodecStatus::Ok) {
        showWarning(QStringLiteral("Не удалось загрузить данные предыдущих кварталов."));
        return;
    }
    parse(body);
}

bool LastDataStore::save(const QString &root, const QString &key)
{
    // The merge runs before the key check, so carried values reach the stored list even when
    // nothing is written.
    mergeCurrent();
    if (!isStoreKey(key))
        return false;
    const QString folder = resolvePath(joinPath(root, QStringLiteral("Data/SqData")));
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        showError(QStringLiteral("Не удалось создать папку:\r\n") + QDir::toNativeSeparators(folder) +
                      QDir::separator() + QStringLiteral("\r\n\r\nУбедитесь в наличии прав доступа."),
                  QStringLiteral("Не удалось создать папку"));
        return false;
    }
    const QString file = lastDataFileName(root, key);
    // Nothing of this store changed: the file keeps what it holds (and is not rewritten by every
    // project of the taxpayer that is saved).
    if (changed_.isEmpty() && QFileInfo::exists(file))
        return true;
    // Projects saved at once in one process (a batch) read, merge and write one after the
    // other, so that none writes over records another has just added.
    static std::mutex storeFiles;
    const std::lock_guard<std::mutex> hold(storeFiles);
    // The file is shared by every project of the taxpayer: what is on it now (read again, as
    // another project may have written it since) keeps every record this store did not change.
    CodecStatus read = CodecStatus::Ok;
    // The list is rebuilt only when the file was read successfully. It takes the disk's records
    // whose key this store did not change, then this store's records whose key it did change. An
    // unchanged record of this store takes the disk's version, or is left out if the disk lacks
    // it. When the read fails, the stored list is written as it is.
    const QByteArray body = loadAndDecode(file, false, 0, &read);
    if (read == CodecStatus::Ok) {
        LastDataStore disk;
        disk.parse(body);
        QList<LastDataRecord> merged;
        for (const LastDataRecord &r : std::as_const(disk.stored_))
            if (!changed_.contains(recordKey(r)))
                merged << r;
        for (const LastDataRecord &r : std::as_const(stored_))
            if (changed_.contains(recordKey(r)))
                merged << r;
        stored_ = merged;
    }
    QString reason;
    const CodecStatus status = encodeAndSave(file, serialize(), 0, false, &reason);
    // changed_ is kept on failure, so a later save still overlays these records. Only an I/O
    // failure is reported to the user; other failures just return false.
    if (status == CodecStatus::Ok)
        changed_.clear();
    if (status == CodecStatus::IoFailed)
        showError(QStringLiteral("Не удалось сохранить требуемый файл:\r\n") + file + QStringLiteral("\r\n(") + reason +
                      QStringLiteral(")\r\n\r\nУбедитесь в наличии прав доступа."),
                  QStringLiteral("Ошибка сохранения файла"));
    return status == CodecStatus::Ok;
}

int LastDataStore::findStored(int year, int quarter, const QString &name) const
{
    return find(stored_, year, quarter, name);
}

int LastDataStore::findCurrent(int year, int quarter, const QString &name) const
{
    return find(current_, year, quarter, name);
}

void LastDataStore::setStored(int year, int quarter, const QString &name, int sheet, const QString &value)
{
    // Every record with this key is updated, not only the first. An empty value never creates a
    // record, and it marks the key changed only when a record existed, so clearing an existing
    // value still reaches the file.
    bool any = false;
    for (LastDataRecord &r : stored_) {
        if (r.year == year && r.quarter == quarter && r.name == name) {
            setEntry(r, sheet, value);
            any = true;
        }
    }
    if (!any && !value.isEmpty()) {
        LastDataRecord r{year, quarter, name, {}, {}};
        setEntry(r, sheet, value);
        stored_ << r;
    }
    if (any || !value.isEmpty())
        changed_.insert(recordKey(LastDataRecord{year, quarter, name, {}, {}}));
}

void LastDataStore::carry(int year, int quarter, const QString &name, int sheet, const QString &value)
{
    // Updates the first current record with this key, or appends one. Carrying sheet 2 into a new
    // record gives an empty plain value and values ["", value].
    const int i = findCurrent(year, quarter, name);
    if (i >= 0) {
        setEntry(current_[i], sheet, value);
        return;
    }
    LastDataRecord r{year, quarter, name, {}, {}};
    setEntry(r, sheet, value);
    current_ << r;
}

void LastDataStore::mergeCurrent()
{
    // Each carried key is marked changed. Only the first stored record with that key is updated,
    // and its whole values list is replaced by the carried one.
    for (const LastDataRecord &c : std::as_const(current_)) {
        changed_.insert(recordKey(c));
        const int i = findStored(c.year, c.quarter, c.name);
        if (i < 0) {
            stored_ << c;
            continue;
        }
        stored_[i].value = c.value;
        stored_[i].values = c.values;
    }
    current_.clear();
}

void LastDataStore::relabelQuarter(int year, int quarter, int newQuarter)
{
    // Only current records move; stored records of the old period keep their labels.
    for (LastDataRecord &r : current_)
        if (r.year == year && r.quarter == quarter)
            r.quarter = newQuarter;
}

void LastDataStore::relabelYear(int year, int quarter, int newYear)
{
    for (LastDataRecord &r : current_)
        if (r.year == year && r.quarter == quarter)
            r.year = newYear;
}

double LastDataStore::storedSum(int year, int quarter, const QString &name, int sheet) const
{
    double sum = 0;
    // Every matching record adds to the sum, so duplicates of one key are summed. Entries that
    // parseNumber does not accept are skipped.
    for (const LastDataRecord &r : stored_) {
        if (r.year != year || r.quarter != quarter || r.name != name)
            continue;
        bool ok = false;
        const double v = parseNumber(entry(r, sheet), &ok);
        if (ok)
            sum += v;
    }
    return sum;
}

int LastDataStore::maxStoredValues(int year, int appendix) const
{
    int most = 1;
    for (const LastDataRecord &r : stored_) {
        if (r.year != year)
            continue;
        // The appendix is the second dot-separated part, as carryName builds it: "012.03.100a" and
        // "d012.03.100a" both give 3. Names with fewer than three parts are ignored.
        const QStringList parts = r.name.split(QLatin1Char('.'));
        bool ok = false;
        if (parts.size() >= 3 && parts[1].toInt(&ok) == appendix && ok)
            most = std::max(most, int(r.values.size()));
    }
    return most;
}

} // namespace formia

/*
 * Reads and writes dBase reference tables in CP1251 through shapelib. readDbf first checks the raw
 * bytes with checkDbfHeader and only then lets shapelib open the file. It maps the requested
 * fields to indexes, checks their types, and returns the records that are not deleted, trimmed,
 * with dates as dd.MM.yyyy. writeDbf encodes and checks every value before building the table in a
 * temporary folder, then reads the result back and checks its size and header before saving the
 * bytes to the target path.
 */
#include "reference/dbf_file.h"

#include "common/clock.h"
#include "common/cp1251.h"
#include "common/save_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace formia {

namespace {

// The file header and each field descriptor are 32 bytes long.
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
// The language driver of the Windows Cyrillic code page.
constexpr const char *kCp1251Driver = "LDID/201";

// shapelib reports its errors on stderr; ours name the file instead.
void quietError(const char *) {}

SAHooks quietHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = quietError;
    return hooks;
}

unsigned readU16(const QByteArray &b, int at)
{
    // Values are little-endian: the low byte comes first.
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

unsigned readU32(const QByteArray &b, int at)
{
    return readU16(b, at) | readU16(b, at + 2) << 16;
}

QString descriptorName(const QByteArray &b, int at)
{
    // A descriptor's name is its first 11 bytes and ends at the first NUL.
    const QByteArray raw = b.mid(at, 11);
    const qsizetype end = raw.indexOf('\0');
    return QString::fromLatin1(end < 0 ? raw : raw.left(end)).trimmed();
}

QString damaged(const QString &path, const QString &reason)
{
    return QStringLiteral("Файл повреждён: %1 (%2)").arg(path, reason);
}

QString dateToDbf(const QString &text, bool *ok)
{
    *ok = true;
    // An empty date is written as 8 spaces, the width of a D field. Otherwise "dd.MM.yyyy" becomes
    // "yyyyMMdd", and text that does not parse sets ok to false.
    if (text.trimmed().isEmpty())
        return QStringLiteral("        ");
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    *ok = d.isValid();
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QString dateFromDbf(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
    // Blank or unparsable stored dates give empty text.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

bool encodeCp1251Strict(const QString &text, QByteArray *out, QString *error)
{
    for (const QChar c : text) {
        // Characters without a CP1251 code are refused, and so is NUL. The first refused character
        // is reported with its code point.
        if (unicodeToCp1251(c.unicode()) < 0 || c.unicode() == 0) {
            if (error)
                *error = QStringLiteral("Символ \"%1\" (U+%2) не может быть сохранён в справочнике")
                             .arg(c)
                             .arg(c.unicode(), 4, 16, QLatin1Char('0'));
            return false;
        }
    }
    *out = toCp1251(text);
    return true;
}

bool checkDbfHeader(const QByteArray &bytes, QString *reason)
{
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const qint64 size = bytes.size();
    // The minimum is 33 bytes: the 32-byte header plus the descriptor terminator.
    if (size < kHeaderSize + 1)
        return fail(QStringLiteral("короткий заголовок"));
    const unsigned char version = static_cast<unsigned char>(bytes[0]);
    // The low three bits of the version byte must be 3, so for example 0x03 and 0x83 both pass.
    if ((version & 0x07) != 0x03)
        return fail(QStringLiteral("не таблица dBase"));
    const qint64 records = readU32(bytes, 4);
    const qint64 headerLength = readU16(bytes, 8);
    const qint64 recordLength = readU16(bytes, 10);
    if (headerLength > size)
        return fail(QStringLiteral("заголовок длиннее файла"));
    int fields = 0;
    qint64 widths = 1; // the deletion mark
    // The loop stops at the 0x0D terminator. Each descriptor must fit inside the header length,
    // and its type must be C, D, N, F or L. Its width must not be zero, and a D field must be
    // exactly 8 wide.
    for (qint64 at = kHeaderSize;; at += kDescriptorSize) {
        if (at >= headerLength)
            return fail(QStringLiteral("нет конца описания полей"));
        if (bytes[at] == '\r')
            break;
        if (at + kDescriptorSize > headerLength)
            return fail(QStringLiteral("описание поля за концом заголовка"));
        const char type = bytes[at + 11];
        const int width = static_cast<unsigned char>(bytes[at + 16]);
        if (!QByteArrayView("CDNFL").contains(type))
            return fail(QStringLiteral("неизвестный тип поля %1").arg(QLatin1Char(type)));
        if (width == 0 || (type == 'D' && width != 8))
            return fail(QStringLiteral("неверная длина поля %1").arg(descriptorName(bytes, int(at))));
        widths += width;
        ++fields;
    }
    // shapelib counts the descriptors from the header length.
    if (fields == 0 || (headerLength - kHeaderSize - 1) / kDescriptorSize != fields)
        return fail(QStringLiteral("неверная длина заголовка"));
    // The record length is 1 plus the sum of the field widths, so widths 10 and 8 need 19.
    if (widths != recordLength)
        return fail(QStringLiteral("длина записи не равна сумме длин полей"));
    // Every counted record must lie inside the file; a trailing end-of-file byte is not required.
    if (headerLength + records * recordLength > size)
        return fail(QStringLiteral("записи за концом файла"));
    return true;
}

bool readDbf(const QString &path, const QList<ReferenceField> &fields, QList<QStringList> *records, QString *error,
             QStringList *otherFields)
{
    records->clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Файл не найден: ") + path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString reason;
    if (!checkDbfHeader(bytes, &reason)) {
        *error = damaged(path, reason);
        return false;
    }
    SAHooks hooks = quietHooks();
    // shapelib opens the file only after the bytes already read have passed checkDbfHeader.
    DBFHandle dbf = DBFOpenLL(QFile::encodeName(path).constData(), "rb", &hooks);
    if (!dbf) {
        *error = damaged(path, QStringLiteral("не открывается"));
        return false;
    }
    std::vector<int> index;
    for (const ReferenceField &f : fields) {
        const int i = DBFGetFieldIndex(dbf, f.name.toLatin1().constData());
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        const bool known = i >= 0 && DBFGetFieldInfo(dbf, i, name, &width, &decimals) != FTInvalid;
        const char type = known ? DBFGetNativeFieldType(dbf, i) : 0;
        // Each requested field must exist, as type D for date fields and C otherwise; one mismatch
        // fails the whole read.
        if (!known || type != (f.date ? 'D' : 'C')) {
            DBFClose(dbf);
            *error = damaged(path, QStringLiteral("нет поля %1").arg(f.name));
            return false;
        }
        index.push_back(i);
    }
    // otherFields receives the names of the table's fields that were not requested.
    if (otherFields) {
        otherFields->clear();
        for (int i = 0; i < DBFGetFieldCount(dbf); ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(dbf, i, name, nullptr, nullptr);
            if (std::find(index.begin(), index.end(), i) == index.end())
                *otherFields << QString::fromLatin1(name);
        }
    }
    const int count = DBFGetRecordCount(dbf);
    for (int r = 0; r < count; ++r) {
        // Deleted records are skipped, but r still counts them, so an error names the record's
        // place in the file.
        if (DBFIsRecordDeleted(dbf, r))
            continue;
        QStringList values;
        for (int k = 0; k < fields.size(); ++k) {
            const char *raw = DBFReadStringAttribute(dbf, r, index[k]);
            // One unreadable record discards every record read so far.
            if (!raw) {
                DBFClose(dbf);
                records->clear();
                *error = damaged(path, QStringLiteral("запись %1 не читается").arg(r + 1));
                return false;
            }
            const QString text = fromCp1251(QByteArrayView(raw, qsizetype(std::strlen(raw)))).trimmed();
            values << (fields[k].date ? dateFromDbf(text) : text);
        }
        records->append(values);
    }
    DBFClose(dbf);
    return true;
}

bool writeDbf(const QString &path, const QList<ReferenceField> &fields, const QList<QStringList> &records,
              QString *error)
{
    // Every value is encoded and checked first: a refused value writes nothing.
    std::vector<std::vector<QByteArray>> encoded;
    encoded.reserve(records.size());
    for (qsizetype r = 0; r < records.size(); ++r) {
        std::vector<QByteArray> row;
        for (int k = 0; k < fields.size(); ++k) {
            const ReferenceField &f = fields[k];
            // value(k) gives empty text for a column missing from a short row.
            QString text = records[r].value(k);
            if (f.date) {
                bool ok = true;
                text = dateToDbf(text, &ok);
                if (!ok) {
                    *error = QStringLiteral("Запись %1: неверная дата \"%2\" (%3)")
                                 .arg(r + 1)
                                 .arg(records[r].value(k), f.name);
                    return false;
                }
            }
            QByteArray bytes;
            QString why;
            if (!encodeCp1251Strict(text, &bytes, &why)) {
                *error = QStringLiteral("Запись %1, поле %2: %3").arg(r + 1).arg(f.name, why);
                return false;
            }
            // The limit is checked on the encoded bytes, which for CP1251 are one per character.
            if (bytes.size() > f.size) {
                *error = QStringLiteral("Запись %1: значение поля %2 длиннее %3 символов")
                             .arg(r + 1)
                             .arg(f.name)
                             .arg(f.size);
                return false;
            }
            row.push_back(bytes);
        }
        encoded.push_back(std::move(row));
    }

    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("Не удалось записать файл %1: нет временной папки").arg(path);
        return false;
    }
    const QString temp = work.filePath(QStringLiteral("table.dbf"));
    SAHooks hooks = quietHooks();
    // The table is built inside the temporary folder, which is removed when work goes out of
    // scope; the target path is written only by saveFileBytes below.
    DBFHandle dbf = DBFCreateLL(QFile::encodeName(temp).constData(), kCp1251Driver, &hooks);
    bool ok = dbf != nullptr;
    for (int k = 0; ok && k < fields.size(); ++k)
        ok = DBFAddField(dbf, fields[k].name.toLatin1().constData(), fields[k].date ? FTDate : FTString, fields[k].size,
                         0) >= 0;
    if (ok) {
        const QDate today = currentDate();
        // The year is stored as its offset from 1900.
        DBFSetLastModifiedDate(dbf, today.year() - 1900, today.month(), today.day());
    }
    for (int r = 0; ok && r < int(encoded.size()); ++r)
        for (int k = 0; ok && k < fields.size(); ++k)
            ok = DBFWriteAttributeDirectly(dbf, r, k, encoded[r][k].data()) != 0;
    if (dbf)
        DBFClose(dbf);
    QByteArray bytes;
    if (ok) {
        QFile written(temp);
        ok = written.open(QIODevice::ReadOnly);
        bytes = written.readAll();
    }
    // The whole file must be there: header, descriptors, records and the end-of-file mark.
    qint64 recordLength = 1;
    for (const ReferenceField &f : fields)
        recordLength += f.size;
    // For example, fields of 10 and 8 with 3 records give 32+64+1+19*3+1 = 155 bytes, and 154 is
    // accepted as well.
    const qint64 expected = kHeaderSize + kDescriptorSize * fields.size() + 1 + recordLength * encoded.size() + 1;
    // shapelib may leave out the end-of-file mark of an empty table.
    if (!ok || (bytes.size() != expected && bytes.size() != expected - 1) || !checkDbfHeader(bytes, nullptr)) {
        *error = QStringLiteral("Не удалось записать файл %1").arg(path);
        return false;
    }
    QString reason;
    // Only bytes that passed the size and header checks reach the target path.
    if (!saveFileBytes(path, bytes, &reason)) {
        *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace formia

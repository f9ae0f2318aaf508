/*
 * Defines the eleven reference tables (number, caption, DBF file name, fields) and reads,
 * searches, edits and reloads one table kept in a DBF file. ReferenceTable opens its file through
 * readDbf. Each change builds a full new record list, checks it, and replaceAll writes it with
 * writeDbf before storing it in records_, so memory changes only after a successful write.
 * normalised turns dialog input into a record and checks each value against CP1251 and its field
 * width. reload builds records from a tab-separated text file, with a column order per table.
 */
#include "reference/reference_tables.h"

#include "common/cp1251.h"
#include "common/paths.h"
#include "reference/dbf_file.h"

#include <QFile>
#include <QStringDecoder>

namespace formia {

namespace {

// A text field of `size` bytes; date fields below always have width 8.
ReferenceField text(const char *name, int size, const char *title)
{
    return {QString::fromLatin1(name), false, size, QString::fromUtf8(title)};
}

ReferenceField date(const char *name, const char *title)
{
    return {QString::fromLatin1(name), true, 8, QString::fromUtf8(title)};
}

QList<ReferenceTableDef> makeTables()
{
    // The caption is read as UTF-8, the file name as Latin-1.
    auto t = [](int n, const char *caption, const char *file, QList<ReferenceField> fields) {
        return ReferenceTableDef{n, QString::fromUtf8(caption), QString::fromLatin1(file), std::move(fields)};
    };
    // Shared by tables 4, 6 and 7.
    const ReferenceField code4 = text("N1", 4, "Код");
    return {
        t(1, "01. Справочник стран", "01_Stran.DBF",
          {text("N1", 3, "Код Ц"), text("N2", 3, "Код Б"), text("N3", 2, "Код 2"), text("NAME", 59, "Наименование")}),
        t(2, "02. Справочник валют", "02_Vals.DBF",
          {text("N1", 3, "Код Ц"), text("N2", 3, "Код Б"), text("NAME", 59, "Наименование")}),
        t(3, "03. Справочник ТН ВЭД", "03_TNVed.dbf",
          {text("N1", 10, "Код"), text("NAME", 250, "Наименование"), date("N2", "Дата начала"),
           date("N3", "Дата окончания")}),
        t(4, "04. Справочник полезных ископаемых", "04_UF.dbf", {code4, text("NAME", 150, "Наименование")}),
        t(5, "05. Коды бюджетной классификации", "05_KBK.dbf",
          {text("N1", 6, "Код"), text("NAME", 255, "Наименование")}),
        t(6, "06. Коды видов доходов (1010-2470)", "06_KVR1.dbf", {code4, text("NAME", 255, "Наименование")}),
        t(7, "07. Коды видов доходов (3001-3039)", "07_KVR2.dbf", {code4, text("NAME", 255, "Наименование")}),
        t(8, "08. Виды международных договоров", "08_VMD.dbf",
          {text("N1", 2, "Код"), text("NAME", 255, "Наименование")}),
        t(9, "09. Единицы измерения", "09_EdIzm.DBF",
          {text("N1", 3, "Код"), text("N2", 50, "Краткое наим."), text("NAME", 50, "Наименование")}),
        t(10, "10. Справочник ОКЭД", "10_OKED.DBF", {text("N1", 5, "Код"), text("NAME", 255, "Наименование")}),
        t(11, "11. Доходы не подлежащие налогообложению", "11_INT.DBF",
          {text("N1", 15, "Код"), text("NAME", 255, "Пояснение"), text("PRIM", 100, "Статья")}),
    };
}

// Only ASCII digits count. An empty string passes, which keeps an empty code empty in
// normaliseCode.
bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Anything that is not a valid dd.MM.yyyy date gives an empty text. A valid one is printed again
// in the same format.
QString validDateText(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The text of a reload file: UTF-8 when it reads as such, else the 8-bit code page.
QString decodeSource(const QByteArray &bytes)
{
    // The stateless decoder flags any invalid sequence, and the whole file is then read as CP1251.
    // A leading byte-order mark is dropped from UTF-8 text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromCp1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

const QList<ReferenceTableDef> &referenceTables()
{
    // Built once on the first call; the pointers referenceTableDef returns stay valid from then
    // on.
    static const QList<ReferenceTableDef> tables = makeTables();
    return tables;
}

const ReferenceTableDef *referenceTableDef(int number)
{
    for (const ReferenceTableDef &d : referenceTables())
        if (d.number == number)
            return &d;
    return nullptr;
}

QString referenceFolder(const QString &root)
{
    return resolvePath(joinPath(root, QStringLiteral("Data/ListsDBF")));
}

QString ReferenceTableDef::title() const
{
    // The caption without its number: "01. X" gives "X". A caption without ". " is returned whole.
    const qsizetype dot = caption.indexOf(QLatin1String(". "));
    return dot < 0 ? caption : caption.mid(dot + 2);
}

int ReferenceTableDef::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i;
    return -1;
}

QString normaliseCode(const QString &code, int size, bool pad)
{
    const QString c = code.trimmed();
    if (!allDigits(c))
        return QString();
    // Pads only a non-empty code of at most 9 digits that is shorter than the field: "12" with
    // size 4 gives "0012". A code with non-digits gives an empty text, which callers tell apart
    // from empty input.
    if (pad && !c.isEmpty() && c.size() <= 9 && c.size() < size)
        return c.rightJustified(size, QLatin1Char('0'));
    return c;
}

QString normaliseName(const QString &name)
{
    QString n = name.trimmed();
    if (!n.isEmpty())
        n[0] = n[0].toUpper();
    return n;
}

QString searchText(const QString &text)
{
    // Apostrophes are removed from the search text before it is matched.
    return QString(text).remove(QLatin1Char('\''));
}

bool matchesSearch(const QString &name, const QString &search)
{
    return name.contains(searchText(search), Qt::CaseInsensitive);
}

bool isExpired(const ReferenceTableDef &def, const ReferenceRecord &record, const QDate &today)
{
    if (!def.hasValidity())
        return false;
    const auto at = [&](const char *field) {
        return QDate::fromString(record.value(def.fieldIndex(QString::fromLatin1(field))),
                                 QStringLiteral("dd.MM.yyyy"));
    };
    const QDate start = at("N2");
    const QDate end = at("N3");
    // A missing or unreadable date leaves that side open. The record is expired before its start
    // day or after its end day; both days themselves count as valid.
    return (start.isValid() && start > today) || (end.isValid() && end < today);
}

bool ReferenceTable::open(const QString &root)
{
    return openFile(resolvePath(joinPath(referenceFolder(root), def_->fileName)));
}

bool ReferenceTable::openFile(const QString &path)
{
    path_ = path;
    error_.clear();
    // On failure the records are cleared and error_ is kept, so that replaceAll can report it
    // later.
    available_ = readDbf(path, def_->fields, &records_, &error_, &otherFields_);
    if (!available_)
        records_.clear();
    return available_;
}

QList<int> ReferenceTable::filter(const QString &search) const
{
    QList<int> out;
    // An empty search selects every record; otherwise the search column must contain the text,
    // case ignored.
    const int name = def_->searchColumn();
    const QString s = searchText(search);
    for (int i = 0; i < records_.size(); ++i)
        if (s.isEmpty() || records_[i].value(name).contains(s, Qt::CaseInsensitive))
            out << i;
    return out;
}

int ReferenceTable::find(int field, const QString &value) const
{
    // Exact, case-sensitive comparison; returns the first match, or -1.
    for (int i = 0; i < records_.size(); ++i)
        if (records_[i].value(field) == value)
            return i;
    return -1;
}

std::optional<ReferenceRecord> ReferenceTable::normalised(const ReferenceRecord &base, const ReferenceInput &input,
                                                          QString *error) const
{
    const ReferenceTableDef &d = *def_;
    ReferenceRecord r = base;
    // Pads a short base record with empty values, so every field index below is in range.
    while (r.size() < d.fields.size())
        r << QString();
    const int n1 = d.fieldIndex(QStringLiteral("N1"));
    const int n2 = d.fieldIndex(QStringLiteral("N2"));
    const int n3 = d.fieldIndex(QStringLiteral("N3"));
    const int name = d.fieldIndex(QStringLiteral("NAME"));
    // Each input member is optional, and an absent one keeps the base value, so edit changes only
    // the fields given.
    if (input.n1) {
        const QString c = normaliseCode(*input.n1, d.fields[n1].size, d.padsCode());
        // An empty result from non-empty input means the code holds something other than digits.
        if (c.isEmpty() && !input.n1->trimmed().isEmpty()) {
            *error = QStringLiteral("Цифровой код: только цифры");
            return std::nullopt;
        }
        r[n1] = c;
    }
    if (input.n2) {
        if (n2 < 0) {
            *error = QStringLiteral("В справочнике нет буквенного кода");
            return std::nullopt;
        }
        // In table 03, N2 is the start date; in other tables it is a letter code, stored in upper
        // case.
        if (d.fields[n2].date) {
            r[n2] = validDateText(*input.n2);
            if (r[n2].isEmpty() && !input.n2->trimmed().isEmpty()) {
                *error = QStringLiteral("Дата начала: ожидается дд.мм.гггг");
                return std::nullopt;
            }
        } else {
            r[n2] = input.n2->trimmed().toUpper();
        }
    }
    if (input.n3) {
        // Only the countries' alpha-2 code is set this way; table 03's end date is not.
        if (n3 < 0 || d.fields[n3].date) {
            *error = QStringLiteral("В справочнике нет двухбуквенного кода");
            return std::nullopt;
        }
        r[n3] = input.n3->trimmed().toUpper();
    }
    if (input.name)
        r[name] = normaliseName(*input.name);
    // The dialog's OK needs the code, the letter code (when shown) and the name.
    if (r[n1].isEmpty() || r[name].isEmpty() || (n2 >= 0 && r[n2].isEmpty())) {
        *error = QStringLiteral("Не заполнены код, буквенный код или наименование");
        return std::nullopt;
    }
    for (int k = 0; k < d.fields.size(); ++k) {
        QByteArray bytes;
        // The width is checked in CP1251 bytes. Date fields skip the check because they are stored
        // with a fixed width of 8.
        if (!encodeCp1251Strict(r[k], &bytes, error))
            return std::nullopt;
        if (!d.fields[k].date && bytes.size() > d.fields[k].size) {
            *error = QStringLiteral("\"%1\" длиннее %2 символов").arg(d.fields[k].title).arg(d.fields[k].size);
            return std::nullopt;
        }
    }
    return r;
}

bool ReferenceTable::replaceAll(const QList<ReferenceRecord> &records, QString *error)
{
    // A table whose file could not be read reports the original read error and writes nothing.
    if (!available_) {
        *error = error_;
        return false;
    }
    // Writing the table anew would drop what those fields hold.
    if (!otherFields_.isEmpty()) {
        *error = QStringLiteral("Файл %1 содержит поля, которые программа не сохраняет: %2")
                     .arg(path_, otherFields_.join(QStringLiteral(", ")));
        return false;
    }
    if (!write(*def_, path_, records, error))
        return false;
    // records_ is replaced only after the file has been written.
    records_ = records;
    return true;
}

bool ReferenceTable::add(const ReferenceInput &input, QString *error)
{
    if (!def_->editable()) {
        *error = QStringLiteral("Справочник не редактируется");
        return false;
    }
    const auto r = normalised({}, input, error);
    if (!r)
        return false;
    QList<ReferenceRecord> all = records_;
    all << *r;
    return replaceAll(all, error);
}

bool ReferenceTable::edit(int index, const ReferenceInput &input, QString *error)
{
    if (!def_->editable()) {
        *error = QStringLiteral("Справочник не редактируется");
        return false;
    }
    if (index < 0 || index >= records_.size()) {
        *error = QStringLiteral("Нет записи с номером %1").arg(index + 1);
        return false;
    }
    const auto r = normalised(records_[index], input, error);
    if (!r)
        return false;
    QList<ReferenceRecord> all = records_;
    all[index] = *r;
    return replaceAll(all, error);
}

bool ReferenceTable::remove(int index, QString *error)
{
    if (index < 0 || index >= records_.size()) {
        *error = QStringLiteral("Нет записи с номером %1").arg(index + 1);
        return false;
    }
    QList<ReferenceRecord> all = records_;
    all.removeAt(index);
    return replaceAll(all, error);
}

bool ReferenceTable::write(const ReferenceTableDef &def, const QString &path, const QList<ReferenceRecord> &records,
                           QString *error)
{
    return writeDbf(path, def.fields, records, error);
}

// Sets N3 of each record to the first two characters of N2, e.g. "ABC" gives "AB". Refused for
// tables without a text N3; the result goes through replaceAll, so the file is rewritten whole.
bool ReferenceTable::deriveN3FromN2(QString *error)
{
    const int n2 = def_->fieldIndex(QStringLiteral("N2"));
    const int n3 = def_->fieldIndex(QStringLiteral("N3"));
    if (n2 < 0 || n3 < 0 || def_->fields[n3].date) {
        *error = QStringLiteral("В справочнике нет полей N2 и N3");
        return false;
    }
    QList<ReferenceRecord> all = records_;
    for (ReferenceRecord &r : all)
        r[n3] = r[n2].left(2);
    return replaceAll(all, error);
}

bool ReferenceTable::reload(const QString &sourceFile, QString *error)
{
    QFile file(sourceFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Файл не найден.");
        return false;
    }
    // The source may be UTF-8 or CP1251; decodeSource chooses.
    const QString text = decodeSource(file.readAll());
    const ReferenceTableDef &d = *def_;
    const int n = d.number;
    QList<ReferenceRecord> all;
    int lineNo = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A blank line (the last line's end, above all) makes no empty record.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        // Joins all columns from `from` on with tabs, so a last value that holds tabs stays whole.
        const auto rest = [&](int from) { return c.mid(from).join(QLatin1Char('\t')).trimmed(); };
        ReferenceRecord r;
        // Source column orders differ by table. Table 11 reads code, article, explanation; table 9
        // reads code, name, short name. Both are stored in field order and cut to field size.
        if (n == 11) {
            r = {c.value(0).trimmed(), c.value(2).trimmed().left(255), c.value(1).trimmed().left(100)};
        } else if (n == 9) {
            r = {c.value(0).trimmed(), c.value(2).trimmed().left(50), c.value(1).trimmed().left(50)};
        } else if (n == 3) {
            QString code = c.value(0).trimmed();
            // A code of table 03 shorter than 10 gets a single leading zero: "123456789" becomes
            // "0123456789", while an 8-digit code stays one digit short.
            if (code.size() < 10)
                code.prepend(QLatin1Char('0'));
            const QString start = c.value(1).trimmed(), end = c.value(2).trimmed();
            r = {code, rest(3).left(250), validDateText(start), validDateText(end)};
            // A date text that is present but invalid stops the reload at that line, and nothing
            // is written.
            if ((!start.isEmpty() && r[2].isEmpty()) || (!end.isEmpty() && r[3].isEmpty())) {
                *error = QStringLiteral("Строка %1: неверная дата").arg(lineNo);
                return false;
            }
        } else if (d.fields.size() == 2) {
            r = {c.value(0).trimmed(), rest(1)};
        } else {
            // Countries and currencies: the fields in table order, the name last.
            for (int k = 0; k + 1 < d.fields.size(); ++k)
                r << c.value(k).trimmed();
            r << rest(d.fields.size() - 1);
        }
        // A value the field cannot hold stops the reload at its line; nothing is cut silently.
        for (int k = 0; k < d.fields.size(); ++k) {
            QByteArray bytes;
            QString why;
            if (!encodeCp1251Strict(r[k], &bytes, &why) || (!d.fields[k].date && bytes.size() > d.fields[k].size)) {
                *error = QStringLiteral("Строка %1: %2")
                             .arg(lineNo)
                             .arg(why.isEmpty() ? QStringLiteral("значение поля %1 длиннее %2 символов")
                                                      .arg(d.fields[k].name)
                                                      .arg(d.fields[k].size)
                                                : why);
                return false;
            }
        }
        all << r;
    }
    QString why;
    // The new table is written whole before it replaces the old one.
    if (!write(d, path_, all, &why)) {
        *error = why;
        return false;
    }
    // The new file holds only the defined fields, so otherFields_ is cleared. The table counts as
    // available even when its earlier open had failed.
    records_ = all;
    otherFields_.clear();
    available_ = true;
    error_.clear();
    return true;
}

} // namespace formia

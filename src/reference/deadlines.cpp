/*
 * Keeps the filing deadlines as twelve lists, one per calendar month, read from and written back
 * to a codec file of "|"-separated lines, and builds the texts the deadlines window shows. load
 * clears the lists, decodes the file through loadAndDecode and hands the bytes to parse. Each
 * change (add, edit, remove) builds a copy of all twelve lists and passes it to changeAndSave,
 * which keeps the copy only when save succeeds. body chooses CP1251 or UTF-8 after a byte-order
 * mark for the whole file, and parse reads either. A failed load sets unreadable_, which blocks
 * every later save; CatalogueAppendixNames caches appendix names per declaration.
 */
#include "reference/deadlines.h"

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_lines.h"
#include "catalogue/codec.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace formia {

namespace {

// The UTF-8 byte-order mark: body writes it in front of a UTF-8 body, and parse tests for it to
// choose between the two encodings.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// Both tables are indexed by month - 1 and are read only after validMonth, so no index outside
// 0..11 reaches them.
const char *const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char *const kShortMonths[] = {"Янв", "Фев", "Мар", "Апр", "Май", "Июн", "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};

bool validMonth(int month)
{
    return month >= 1 && month <= 12;
}

// Turns every break style into CR LF. CR LF and a lone CR first become LF, and only then each LF
// becomes CR LF; the other order would double breaks. Example: "a\rb\nc" becomes "a\nb\nc", then
// "a\r\nb\r\nc".
QString crlfBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// CR LF is replaced before the lone characters, so that one break gives one blank and not two.
QString blanksForBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A surrogate half has no CP1251 byte, and a negative result of unicodeToCp1251 means the
// character has none, so either case makes the whole text unfit.
bool fitsCp1251(const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate() || unicodeToCp1251(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace

QString deadlineMonthName(int month)
{
    return validMonth(month) ? QString::fromUtf8(kMonths[month - 1]) : QString();
}

QString deadlineMonthShort(int month)
{
    return validMonth(month) ? QString::fromUtf8(kShortMonths[month - 1]) : QString();
}

// Works in 0..11 and back. The +12 before the second % lifts the negative remainder C++ gives.
// Example: month 1, step -1: (0 - 1) % 12 = -1, +12 = 11, % 12 = 11, +1 = 12. Month 12, step 1: 12
// % 12 = 0, +1 = 1.
int stepMonth(int month, int step)
{
    return ((month - 1 + step) % 12 + 12) % 12 + 1;
}

// Trimming comes last, so leading or trailing breaks and blanks left after the separators are
// removed are dropped too.
Deadline cleanDeadline(const Deadline &e)
{
    Deadline d;
    d.forms = blanksForBreaks(removeSeparators(e.forms)).trimmed();
    d.submission = crlfBreaks(removeSeparators(e.submission)).trimmed();
    d.payment = crlfBreaks(removeSeparators(e.payment)).trimmed();
    d.submissionArticles = blanksForBreaks(removeSeparators(e.submissionArticles)).trimmed();
    d.paymentArticles = blanksForBreaks(removeSeparators(e.paymentArticles)).trimmed();
    return d;
}

QStringList deadlineFormNumbers(const QString &forms)
{
    // Any run of commas and whitespace counts as one separator; SkipEmptyParts drops the empty
    // pieces that leading or doubled separators would give.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList out;
    for (QString n : forms.split(separators, Qt::SkipEmptyParts)) {
        // rightJustified pads a shorter text and never cuts a longer one: "5" becomes "005", and
        // "12.01" stays as it is.
        n = n.rightJustified(3, QLatin1Char('0'));
        // A bare declaration number means its main form; forms from 1001 have four digits.
        const bool bare = !n.contains(QLatin1Char('.'));
        bool numeric = false;
        const int whole = n.toInt(&numeric);
        // Padding comes first, so "5" becomes "005" and then "005.00". A bare four-character
        // number gets ".00" only in 1001..1099: "1005" becomes "1005.00", while "2000" stays
        // "2000".
        if (bare && (n.size() == 3 || (n.size() == 4 && numeric && whole >= 1001 && whole <= 1099)))
            n += QStringLiteral(".00");
        out << n;
    }
    return out;
}

QString deadlineFormName(const QString &catalogueName)
{
    QString name = blanksForBreaks(catalogueName).toLower();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString deadlineFormsText(const QString &forms, const AppendixNameLookup &names)
{
    struct Group {
        QString name;
        QStringList numbers;
    };
    std::vector<Group> groups;
    for (const QString &number : deadlineFormNumbers(forms)) {
        // The declaration stands before the point (characters 1-3 for the usual three digits),
        // the appendix in the two characters after it.
        const qsizetype point = number.indexOf(QLatin1Char('.'));
        // Example: "101.02" gives declaration "101" and appendix "02", so names(101, 2). Without a
        // point the appendix is empty, toInt fails and the name stays empty.
        const QString declaration = point < 0 ? number : number.left(point);
        const QString appendix = point < 0 ? QString() : number.mid(point + 1, 2);
        bool okDeclaration = false, okAppendix = false;
        const int n = declaration.toInt(&okDeclaration);
        const int p = appendix.toInt(&okAppendix);
        // A number whose parts do not parse, or a missing lookup, gives the empty name. All such
        // numbers share one group.
        const QString name = okDeclaration && okAppendix && names ? deadlineFormName(names(n, p)) : QString();
        // The linear search keeps groups in order of first appearance. Numbers with the same name
        // join one group even when other names stand between them in the field.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.name == name; });
        if (group == groups.end()) {
            groups.push_back({name, {}});
            group = groups.end() - 1;
        }
        // A number repeated in the forms field is listed once within its group.
        if (!group->numbers.contains(number))
            group->numbers << number;
    }
    QStringList blocks;
    for (const Group &g : groups) {
        QStringList lines;
        for (const QString &number : g.numbers)
            lines << QStringLiteral("Форма ") + number;
        // The name follows its numbers. An empty name leaves an empty last line in that block.
        lines << g.name;
        blocks << lines.join(QStringLiteral("\r\n"));
    }
    return blocks.join(QStringLiteral("\r\n\r\n"));
}

// The first call for a declaration reads its file and caches the result. Later calls answer from
// the cache, even when nothing was found, because the empty map is cached as well.
QString CatalogueAppendixNames::operator()(int declaration, int appendix)
{
    auto it = names_.find(declaration);
    if (it == names_.end()) {
        std::map<int, QString> found;
        // Takes the highest version among the catalogue's declarations with this number. -1 means
        // there is none, and then no file is read.
        int version = -1;
        for (const Declaration &d : cat_.declarations())
            if (d.number == declaration && d.version > version)
                version = d.version;
        if (version >= 0) {
            const QString path = cat_.fullPath(cat_.formFolder(declaration, version) + QStringLiteral("Prils.dat"));
            CodecStatus status = CodecStatus::Ok;
            // A missing Prils.dat gives an empty body, and so no names for that declaration.
            const QByteArray body = QFile::exists(path) ? loadAndDecode(path, false, 0, &status) : QByteArray();
            for (const QString &line : splitRecordLines(fromCp1251(body))) {
                const Appendix a = parseAppendixLine(line);
                // emplace keeps the first name when an appendix number repeats in the file.
                found.emplace(a.appendix, a.name);
            }
        }
        it = names_.emplace(declaration, std::move(found)).first;
    }
    const auto name = it->second.find(appendix);
    return name == it->second.end() ? QString() : name->second;
}

QString Deadlines::fileName() const
{
    return resolvePath(joinPath(root_, QStringLiteral("Data/Sroks.dat")));
}

QString Deadlines::loadFailedText()
{
    return QStringLiteral("Не удалось загрузить список сроков\r\nпредоставления форм налоговой отчётности.");
}

QString Deadlines::loadFailedCaption()
{
    return QStringLiteral("Предупреждение");
}

// A month outside 1..12 gets an empty static list, so count is 0 and edit and remove refuse it.
const std::vector<Deadline> &Deadlines::month(int month) const
{
    static const std::vector<Deadline> none;
    return validMonth(month) ? months_[static_cast<size_t>(month - 1)] : none;
}

bool Deadlines::empty() const
{
    for (const auto &m : months_)
        if (!m.empty())
            return false;
    return true;
}

// The lists are cleared first, so afterwards they hold exactly the lines of `stored`.
void Deadlines::parse(const QByteArray &stored)
{
    for (auto &m : months_)
        m.clear();
    const bool utf8 = stored.startsWith(kUtf8Mark);
    const QString text = utf8 ? QString::fromUtf8(stored.mid(kUtf8Mark.size())) : fromCp1251(stored);
    for (QString line : splitRecordLines(text, false)) {
        if (line.trimmed().isEmpty())
            continue;
        // Fields are taken in the order month, forms, submission, payment, submission articles,
        // payment articles. A month that is not a number in 1..12 skips the whole line.
        const int month = fieldInt(takeField(line).trimmed());
        if (!validMonth(month))
            continue; // the file gives such a line no meaning
        Deadline d;
        d.forms = takeField(line);
        // The two deadline texts get back the line breaks that body flattened with oneLineText.
        d.submission = restoreLineBreaks(takeField(line));
        d.payment = restoreLineBreaks(takeField(line));
        d.submissionArticles = takeField(line);
        d.paymentArticles = takeField(line);
        months_[static_cast<size_t>(month - 1)].push_back(std::move(d));
    }
}

// Months go out 1 to 12, each in list order, so parse rebuilds the same lists in the same order.
QByteArray Deadlines::body() const
{
    QString text;
    for (int m = 1; m <= 12; ++m)
        for (const Deadline &d : months_[static_cast<size_t>(m - 1)])
            text += QString::number(m) + QLatin1Char('|') + d.forms + QLatin1Char('|') + oneLineText(d.submission) +
                    QLatin1Char('|') + oneLineText(d.payment) + QLatin1Char('|') + d.submissionArticles +
                    QLatin1Char('|') + d.paymentArticles + QStringLiteral("\r\n");
    // A Kazakh letter would be stored as "?" in CP1251.
    return fitsCp1251(text) ? toCp1251(text) : kUtf8Mark + text.toUtf8();
}

// A missing file counts as success, with empty lists and unreadable_ false, so the first save
// creates the file. Any other failed read shows the warning and sets unreadable_.
bool Deadlines::load(const QString &root)
{
    root_ = root;
    unreadable_ = false;
    for (auto &m : months_)
        m.clear();
    CodecStatus status = CodecStatus::Ok;
    const QByteArray stored = loadAndDecode(fileName(), false, 0, &status);
    if (status == CodecStatus::Missing)
        return true;
    if (status != CodecStatus::Ok) {
        unreadable_ = true;
        showWarning(loadFailedText(), loadFailedCaption());
        return false;
    }
    parse(stored);
    return true;
}

bool Deadlines::save(QString *error)
{
    // While the last load failed, no save is made, so the file that could not be read is never
    // replaced by the empty lists.
    if (unreadable_) {
        showWarning(loadFailedText(), loadFailedCaption());
        if (error)
            *error = loadFailedText();
        return false;
    }
    const QString file = fileName();
    // Creates the Data folder when it is missing. A failure here shows up as the status of
    // encodeAndSave.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString reason;
    const CodecStatus status = encodeAndSave(file, body(), 0, false, &reason);
    // Only IoFailed shows an error box. Any other non-Ok status only fills *error.
    if (status == CodecStatus::IoFailed) {
        const QString text = QStringLiteral("Не удалось сохранить требуемый файл:\r\n") + file +
                             QStringLiteral("\r\n(") + reason +
                             QStringLiteral(")\r\n\r\nУбедитесь в наличии прав доступа.");
        showError(text, QStringLiteral("Ошибка сохранения файла"));
        if (error)
            *error = text;
    } else if (status != CodecStatus::Ok && error) {
        *error = QStringLiteral("Не удалось сохранить требуемый файл:\r\n") + file;
    }
    return status == CodecStatus::Ok;
}

bool Deadlines::changeAndSave(const std::array<std::vector<Deadline>, 12> &next, QString *error)
{
    // The old lists are kept so that a failed save leaves memory matching the file.
    std::array<std::vector<Deadline>, 12> before = months_;
    months_ = next;
    if (save(error))
        return true;
    months_ = std::move(before);
    return false;
}

bool Deadlines::add(int month, const Deadline &entry, QString *error)
{
    // A month outside 1..12 is refused without touching the lists or *error.
    if (!validMonth(month))
        return false;
    auto next = months_;
    next[static_cast<size_t>(month - 1)].push_back(cleanDeadline(entry));
    return changeAndSave(next, error);
}

bool Deadlines::edit(int month, int index, const Deadline &entry, QString *error)
{
    // count(month) is 0 for a month outside 1..12, so this check also covers the month.
    if (index < 0 || index >= count(month))
        return false;
    auto next = months_;
    next[static_cast<size_t>(month - 1)][static_cast<size_t>(index)] = cleanDeadline(entry);
    return changeAndSave(next, error);
}

bool Deadlines::remove(int month, int index, QString *error)
{
    if (index < 0 || index >= count(month))
        return false;
    auto next = months_;
    auto &list = next[static_cast<size_t>(month - 1)];
    list.erase(list.begin() + index);
    return changeAndSave(next, error);
}

} // namespace formia

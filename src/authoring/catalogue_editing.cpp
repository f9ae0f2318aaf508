/*
 * Converts a declaration's catalogue records between their stored form, where lists are "/"-joined
 * strings, and the text structures that the appendix and additional-form dialogs edit, and applies
 * dialog results to a Catalogue. The sharedText and letShared templates carry the fields both
 * record kinds have, and letAppendix and letAdditionalForm add the rest. editAppendix and
 * editAdditionalForm validate the input, move the dependent field definitions, items and
 * ValueStore values between appendix slots, then save what changed. The item helpers keep an
 * owner's items together and propose the next item number, and the explanation helpers normalise
 * pasted text.
 */
#include "authoring/catalogue_editing.h"

#include "catalogue/catalogue.h"
#include "common/text.h"
#include "engine/value_lists.h"
#include "engine/value_store.h"

#include <algorithm>

namespace formia {

namespace {

// Length caps applied with left() when names and info texts are stored; longer input is cut
// without notice.
constexpr int kNameLimit = 1024;
constexpr int kAppendixInfoLimit = 4096;
constexpr int kItemInfoLimit = 16384;

// A "/"-list split into its elements; a final "/" ends the last element, it starts none.
QStringList elements(const QString &list)
{
    // "10/20/" splits to "10", "20", "" and the trailing empty element is dropped, giving two
    // elements; "10//20" keeps its empty middle one.
    if (list.isEmpty())
        return {};
    QStringList e = list.split(QLatin1Char('/'));
    if (list.endsWith(QLatin1Char('/')))
        e.removeLast();
    return e;
}

// True for trimmed text that converts fully to an int of at least 1; "0", "-3", "" and "1.5" fail.
bool wholeFromOne(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 1;
}

// The page lists as stored: every complete leading row, the final "/" dropped when there is a page.
void storePages(const std::vector<PageRow> &rows, QString *widths, QString *heights, QString *pageIds)
{
    // Only the rows pageCountOf counts are stored, so a bad width or height ends the list there
    // and the rows after it are lost.
    const int pages = pageCountOf(rows);
    QString w, h, p;
    for (int i = 0; i < pages; ++i) {
        // Values are rewritten through toInt, so " 015 " is stored as "15".
        w += QString::number(rows[i].width.trimmed().toInt()) + QLatin1Char('/');
        h += QString::number(rows[i].height.trimmed().toInt()) + QLatin1Char('/');
        // The "/" is removed from the page ID so it cannot split the stored list.
        p += removeSeparators(rows[i].pageId).remove(QLatin1Char('/')) + QLatin1Char('/');
    }
    // Every element carries a trailing "/", so one chop leaves two pages of 210 by 297 as widths
    // "210/210" and heights "297/297"; with no page all three stay empty.
    if (pages > 0) {
        w.chop(1);
        h.chop(1);
        p.chop(1);
    }
    *widths = w;
    *heights = h;
    // pageIds may be null, which is how appendices store no page IDs.
    if (pageIds)
        *pageIds = p;
}

// The three characters removed are exactly those controlTextAccepted refuses, so a cell cannot
// break the stored lists.
QString controlCell(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('/'));
    t.remove(QLatin1Char('|'));
    t.remove(QLatin1Char('@'));
    return t;
}

void storeControl(const std::vector<ControlRow> &rows, QString *conditions, QString *requirements, QString *messages)
{
    QString c, r, m;
    // At most kMaxControlRows rows are read, and rows that are empty after cleaning are skipped,
    // so gaps close up.
    const int count = std::min<int>(static_cast<int>(rows.size()), kMaxControlRows);
    for (int i = 0; i < count; ++i) {
        const ControlRow row{controlCell(rows[i].condition), controlCell(rows[i].requirement),
                             controlCell(rows[i].message)};
        if (row.empty())
            continue;
        // Unlike page lists, each element keeps its trailing "/", so two rules store as "a/b/";
        // elements() drops the final empty one on reading.
        c += row.condition + QLatin1Char('/');
        r += row.requirement + QLatin1Char('/');
        m += row.message + QLatin1Char('/');
    }
    *conditions = c;
    *requirements = r;
    *messages = m;
}

// Accepts only 0 to kAppendixSlots - 1. *n is written even when the text is refused.
bool readNumber(const QString &text, int *n)
{
    bool ok = false;
    *n = text.trimmed().toInt(&ok);
    return ok && *n >= 0 && *n < kAppendixSlots;
}

// The declaration's appendix count is the number of records with at least one page; nothing is
// changed when (n, version) has no declaration index.
void recountAppendices(Catalogue &c, int n, int version)
{
    const int di = c.declarationIndex(n, version);
    if (di < 0)
        return;
    int count = 0;
    for (const Appendix &a : c.appendices(n))
        count += a.pageCount > 0 ? 1 : 0;
    c.declarations()[di].appendixCount = static_cast<std::int16_t>(count);
}

// What both record dialogs show alike, from an appendix or additional-form record.
template <class Text, class Record> void sharedText(const Record &r, Text &t)
{
    t.number = twoDigits(r.appendix);
    t.orientation = r.orientation;
    t.tableLines = tableLinesText(r.tableLines, r.tableLinesNext);
    t.printLineSpacing = r.printLineSpacing;
    t.fitColumns = r.fitColumns;
    t.enableColumnDy = r.enableColumnDy;
    t.formId = r.formId;
    t.control = controlRowsFrom(r.checkIf, r.checkThen, r.checkElse);
}

// What both record dialogs store alike (the number only when it is one).
template <class Text, class Record> void letShared(const Text &t, Record &r)
{
    int number = 0;
    // An unreadable or out-of-range number leaves r.appendix as it was; the edit functions refuse
    // such a number before they get here.
    if (readNumber(t.number, &number))
        r.appendix = static_cast<std::int16_t>(number);
    // The stored page count matches what storePages writes: the leading valid rows only.
    r.pageCount = static_cast<std::int16_t>(t.pageCount());
    // Any orientation other than 1 is stored as 0.
    r.orientation = t.orientation == 1 ? 1 : 0;
    readTableLinesText(t.tableLines, &r.tableLines, &r.tableLinesNext);
    r.printLineSpacing = removeSeparators(t.printLineSpacing);
    // Column fitting is stored only when more than one page is valid, whatever the check box says.
    r.fitColumns = t.fitColumns && t.fitColumnsEnabled();
    r.formId = removeSeparators(t.formId.trimmed());
    storeControl(t.control, &r.checkIf, &r.checkThen, &r.checkElse);
}

} // namespace

// Stops at the first row whose width or height is not a whole number from 1, or at kMaxPageRows;
// widths 210, "x", 210 give a count of 1.
int pageCountOf(const std::vector<PageRow> &rows)
{
    int n = 0;
    while (n < static_cast<int>(rows.size()) && n < kMaxPageRows && wholeFromOne(rows[n].width) &&
           wholeFromOne(rows[n].height))
        ++n;
    return n;
}

std::vector<PageRow> pageRowsFrom(const QString &widths, const QString &heights, const QString &pageIds)
{
    const QStringList w = elements(widths), h = elements(heights);
    // Page IDs use a plain split, so fewer IDs give empty ones through value(i) and never shorten
    // the rows.
    const QStringList p = pageIds.split(QLatin1Char('/'));
    std::vector<PageRow> rows;
    for (int i = 0; i < w.size() && i < h.size() && i < kMaxPageRows; ++i)
        rows.push_back({w[i], h[i], p.value(i)});
    return rows;
}

QString tableLinesText(int lines, int linesNext)
{
    // (20, 25) gives "20/25"; (20, 0) and (20, 20) give "20".
    if (linesNext > 0 && linesNext != lines)
        return QStringLiteral("%1/%2").arg(lines).arg(linesNext);
    return QString::number(lines);
}

void readTableLinesText(const QString &text, std::int16_t *lines, std::int16_t *linesNext)
{
    QString rest = text;
    rest.replace(QLatin1Char('/'), QLatin1Char('|'));
    // Both "/" and "|" act as the divider, since "/" is turned into "|" first. Without a divider,
    // the second count equals the first.
    const bool second = rest.contains(QLatin1Char('|'));
    auto value = [](const QString &t) {
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        // Values are clamped to the int16 range; text that is not a number reads as 0.
        return ok ? static_cast<std::int16_t>(std::clamp(v, -32768, 32767)) : std::int16_t(0);
    };
    *lines = value(takeField(rest));
    *linesNext = second ? value(takeField(rest)) : *lines;
}

std::vector<ControlRow> controlRowsFrom(const QString &conditions, const QString &requirements, const QString &messages)
{
    const QStringList c = elements(conditions), r = elements(requirements), m = elements(messages);
    // The row count follows the longest of the three lists, capped at kMaxControlRows; the shorter
    // lists give empty cells.
    const qsizetype count = std::min<qsizetype>(std::max({c.size(), r.size(), m.size()}), kMaxControlRows);
    std::vector<ControlRow> rows;
    for (qsizetype i = 0; i < count; ++i)
        rows.push_back({c.value(i).trimmed(), r.value(i).trimmed(), m.value(i).trimmed()});
    return rows;
}

bool controlTextAccepted(const QString &text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char('@'));
}

bool controlRowTypingRefused(const std::vector<ControlRow> &rows, int row)
{
    // Rows outside the vector count as empty, so typing into row 5 of a 3-row table is refused,
    // while row 0 is always allowed.
    auto empty = [&](int r) { return r < 0 || r >= static_cast<int>(rows.size()) || rows[r].empty(); };
    return row > 0 && empty(row) && empty(row - 1);
}

QString controlRefusalMessage()
{
    return QStringLiteral("При заполнении таблицы контроля нельзя оставлять пустые строки");
}

bool AppendixText::lineOptionsEnabled() const
{
    // More than one line means a first count above 1 or any "/" in the text, so "1/1" also enables
    // the options.
    return tableLines.trimmed().toInt() > 1 || tableLines.contains(QLatin1Char('/'));
}

AppendixText appendixText(const Appendix &a)
{
    AppendixText t;
    sharedText(a, t);
    // Slot 0 is the main sheet, so it never shows as a child appendix.
    t.childAppendix = a.appendix != 0 && a.childAppendix;
    t.meg = a.sourceForm;
    t.name = a.name;
    t.info = a.info;
    // Appendix pages carry no IDs; pageRowsFrom gets its default empty list.
    t.pages = pageRowsFrom(a.pageWidths, a.pageHeights);
    t.imageHeight = a.imageHeight;
    t.notTableForm = a.notTableForm;
    t.notReady = a.notReady;
    return t;
}

void letAppendix(const AppendixText &t, Appendix &a)
{
    letShared(t, a);
    a.childAppendix = t.childAppendix && a.appendix != 0; // the main sheet is no appendix
    bool ok = false;
    const int meg = t.meg.trimmed().toInt(&ok);
    // The source form is kept only as a whole number from 1, rewritten as digits; anything else
    // clears it.
    a.sourceForm = ok && meg >= 1 ? QString::number(meg) : QString();
    a.name = removeSeparators(t.name).left(kNameLimit);
    a.info = removeSeparators(replaceAll(t.info, QStringLiteral("  "), QStringLiteral(" "))).left(kAppendixInfoLimit);
    storePages(t.pages, &a.pageWidths, &a.pageHeights, nullptr);
    // Both line-dependent options are dropped when the table-lines text does not allow them,
    // whatever their check boxes say.
    a.enableColumnDy = t.enableColumnDy && t.lineOptionsEnabled();
    a.notTableForm = t.notTableForm && t.lineOptionsEnabled();
    a.imageHeight = removeSeparators(t.imageHeight.trimmed());
    a.notReady = t.notReady;
}

AdditionalFormText additionalFormText(const AdditionalForm &d)
{
    AdditionalFormText t;
    sharedText(d, t);
    t.pages = pageRowsFrom(d.pageWidths, d.pageHeights, d.pageIds);
    t.lineNumbers = elements(d.lineList);
    // The first line number is shown as plain decimal, so a stored 0 shows as "0".
    t.firstLineNo = QString::number(d.firstLineNo);
    t.monthLineNo = d.monthLineNo;
    t.titledAsAppendix = d.titledAsAppendix;
    return t;
}

void letAdditionalForm(const AdditionalFormText &t, AdditionalForm &d)
{
    letShared(t, d);
    storePages(t.pages, &d.pageWidths, &d.pageHeights, &d.pageIds);
    QStringList lines;
    // Reads at most kMaxLineNumbers rows and stops at the first empty one, so rows below a gap are
    // dropped. The joined list is the form's key for its field definitions and items.
    for (int i = 0; i < t.lineNumbers.size() && i < kMaxLineNumbers; ++i) {
        const QString l = removeSeparators(t.lineNumbers[i].trimmed()).remove(QLatin1Char('/'));
        if (l.isEmpty())
            break;
        lines << l;
    }
    d.lineList = lines.join(QLatin1Char('/'));
    // Unlike an appendix, an additional form keeps enableColumnDy as checked, with no line-count
    // condition.
    d.enableColumnDy = t.enableColumnDy;
    bool ok = false;
    const int first = t.firstLineNo.trimmed().toInt(&ok);
    // Non-numeric text stores 0; numbers are clamped to the int16 range.
    d.firstLineNo = ok ? static_cast<std::int16_t>(std::clamp(first, -32768, 32767)) : std::int16_t(0);
    d.monthLineNo = removeSeparators(t.monthLineNo.trimmed());
    d.titledAsAppendix = t.titledAsAppendix;
}

namespace {

// Moves the values of a whole slot along with its definitions.
void moveSlotValues(ValueStore *values, FormKind kind, int n, int from, int to, size_t count)
{
    // Takes the values at indexes 0 to count - 1 of slot `from` and inserts them at position 0 of
    // slot `to`; nothing happens without a store or without definitions.
    if (!values || count == 0)
        return;
    std::vector<int> all(count);
    for (size_t i = 0; i < count; ++i)
        all[i] = static_cast<int>(i);
    values->insertValues(kind, n, to, 0, values->takeValues(kind, n, from, all));
}

} // namespace

EditOutcome editAppendix(Catalogue &c, int n, int version, int index, const AppendixText &t, ValueStore *values)
{
    auto &list = c.appendices(n);
    int number = -1;
    // A bad index, or a number outside 0 to kAppendixSlots - 1, is refused before anything
    // changes.
    if (index < 0 || index >= static_cast<int>(list.size()) || !readNumber(t.number, &number))
        return EditOutcome::Refused;
    const int old = list[index].appendix;
    const bool moved = number != old;
    if (moved) {
        // A number another appendix already holds refuses the change.
        if (c.appendixIndex(n, number) >= 0)
            return EditOutcome::Refused;
        // Whatever still lies under the free number would be mixed with what comes along.
        if (!c.fieldDefs(FormKind::Page, n, number).empty() || !c.fieldDefs(FormKind::Additional, n, number).empty() ||
            !c.items(n, number).empty())
            return EditOutcome::Refused;
        // Values move before the swap so that the count read is still that of the old slot; the
        // swap then puts the old slot's definitions under the new number.
        for (FormKind kind : kFormKinds) {
            moveSlotValues(values, kind, n, old, number, c.fieldDefs(kind, n, old).size());
            std::swap(c.fieldDefs(kind, n, number), c.fieldDefs(kind, n, old));
        }
        std::swap(c.items(n, number), c.items(n, old));
        // Additional forms follow through their appendix field, so they stay under the moved
        // appendix.
        for (AdditionalForm &d : c.additionalForms(n))
            if (d.appendix == old)
                d.appendix = static_cast<std::int16_t>(number);
        c.touch();
    }
    // letAppendix stores the new number itself through letShared.
    letAppendix(t, list[index]);
    recountAppendices(c, n, version);
    // Each save runs even after an earlier one failed, since ok is evaluated last. The result is
    // WriteFailed if any save failed, and the change stays in memory.
    bool ok = c.saveAppendices(n, version);
    if (moved) {
        ok = c.saveAdditionalForms(n, version) && ok;
        ok = c.saveItems(n, version) && ok;
        ok = c.saveFieldDefs(FormKind::Page, n, version) && ok;
        ok = c.saveFieldDefs(FormKind::Additional, n, version) && ok;
    }
    return ok ? EditOutcome::Stored : EditOutcome::WriteFailed;
}

int rekeyAdditionalFields(Catalogue &c, int n, int appendix, const QString &oldKey, const QString &newKey)
{
    // The run starts where firstFieldDefIndex finds the key on page 1; with no match nothing is
    // re-keyed and the catalogue is not touched.
    const int first = c.firstFieldDefIndex(FormKind::Additional, n, oldKey, 1, appendix);
    if (first < 0)
        return 0;
    auto &list = c.fieldDefs(FormKind::Additional, n, appendix);
    int count = 0;
    for (size_t i = first; i < list.size(); ++i) {
        // The first one may merely contain the key; the run goes on while the key is exact.
        if (i > static_cast<size_t>(first) && list[i].lineKey != oldKey)
            break;
        list[i].lineKey = newKey;
        ++count;
    }
    c.touch();
    return count;
}

bool additionalFormMoveAllowed(const Catalogue &c, int n, int index, int appendix, const QString &key)
{
    // The project shows additional forms under their appendix: without one the form is out of reach.
    if (c.appendixIndex(n, appendix) < 0)
        return false;
    // Refused when another form at that appendix already uses the key, or when definitions or
    // items there already carry it, since they would be merged.
    const auto &forms = c.additionalForms(n);
    for (size_t i = 0; i < forms.size(); ++i)
        if (static_cast<int>(i) != index && forms[i].appendix == appendix && forms[i].lineList == key)
            return false;
    const auto &defs = c.fieldDefs(FormKind::Additional, n, appendix);
    const auto &items = c.items(n, appendix);
    return std::none_of(defs.begin(), defs.end(), [&](const FieldDef &f) { return f.lineKey == key; }) &&
           std::none_of(items.begin(), items.end(), [&](const Item &i) { return i.ownerKey == key; });
}

int moveAdditionalFields(Catalogue &c, int n, int from, int to, const QString &key, ValueStore *values)
{
    // An empty key, or a move within one slot, moves nothing.
    if (key.isEmpty() || from == to)
        return 0;
    auto &source = c.fieldDefs(FormKind::Additional, n, from);
    auto &target = c.fieldDefs(FormKind::Additional, n, to);
    std::vector<int> positions;
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i].lineKey == key)
            positions.push_back(static_cast<int>(i));
    if (positions.empty())
        return 0;
    // Values go first, while the positions still index the source. They are inserted at the
    // target's current end, which is where the definitions are appended.
    if (values)
        values->insertValues(FormKind::Additional, n, to, static_cast<int>(target.size()),
                             values->takeValues(FormKind::Additional, n, from, positions));
    for (int p : positions)
        target.push_back(source[p]);
    // Erased from the back so the positions not yet erased stay valid: positions 1 and 3 erase 3,
    // then 1.
    for (auto p = positions.rbegin(); p != positions.rend(); ++p)
        source.erase(source.begin() + *p);
    c.touch();
    return static_cast<int>(positions.size());
}

EditOutcome editAdditionalForm(Catalogue &c, int n, int version, int index, const AdditionalFormText &t,
                               ValueStore *values)
{
    auto &list = c.additionalForms(n);
    int number = -1;
    if (index < 0 || index >= static_cast<int>(list.size()) || !readNumber(t.number, &number))
        return EditOutcome::Refused;
    const QString oldKey = list[index].lineList;
    const int oldAppendix = list[index].appendix;
    // The edit works on a copy, so a refused move leaves the record untouched.
    AdditionalForm edited = list[index];
    letAdditionalForm(t, edited);
    const QString &key = edited.lineList;
    const bool moved = edited.appendix != oldAppendix;
    if (moved && !additionalFormMoveAllowed(c, n, index, edited.appendix, key))
        return EditOutcome::Refused;
    list[index] = edited;
    // The form record is saved first; further saves run only for the lists that re-keying or
    // moving changed.
    bool ok = c.saveAdditionalForms(n, version);
    bool fields = false, items = false;
    // Re-keyed where the definitions still are, then taken along under the new key.
    if (key != oldKey && !oldKey.isEmpty()) {
        fields = rekeyAdditionalFields(c, n, oldAppendix, oldKey, key) > 0;
        // The form's items are found by the same key.
        for (Item &item : c.items(n, oldAppendix))
            if (item.ownerKey == oldKey) {
                item.ownerKey = key;
                items = true;
            }
    }
    // Runs after re-keying, so it moves the definitions and items that already carry the new key.
    if (moved && !key.isEmpty()) {
        fields = moveAdditionalFields(c, n, oldAppendix, edited.appendix, key, values) > 0 || fields;
        auto &source = c.items(n, oldAppendix);
        auto &target = c.items(n, edited.appendix);
        const auto owned = [&](const Item &i) { return i.ownerKey == key; };
        // stable_partition keeps both the remaining items and the moved ones in their order; the
        // moved run is appended to the target.
        const auto from = std::stable_partition(source.begin(), source.end(), [&](const Item &i) { return !owned(i); });
        if (from != source.end()) {
            target.insert(target.end(), from, source.end());
            source.erase(from, source.end());
            items = true;
        }
    }
    if (fields)
        ok = c.saveFieldDefs(FormKind::Additional, n, version) && ok;
    if (items)
        ok = c.saveItems(n, version) && ok;
    return ok ? EditOutcome::Stored : EditOutcome::WriteFailed;
}

// --- Items -----------------------------------------------------------------------------------

int firstOwnerItem(const std::vector<Item> &items, const QString &ownerKey)
{
    // Returns the list size when the owner has none, so first plus count in addItem points at the
    // end.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].ownerKey == ownerKey)
            return static_cast<int>(i);
    return static_cast<int>(items.size());
}

int ownerItemCount(const std::vector<Item> &items, const QString &ownerKey)
{
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [&](const Item &i) { return i.ownerKey == ownerKey; }));
}

// Greedy subtraction over the value table: 14 takes X and then IV, giving "XIV"; zero or a
// negative number gives an empty string.
QString romanNumeral(int n)
{
    static const std::pair<int, const char *> parts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                         {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                         {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    for (const auto &[value, text] : parts)
        for (; n >= value; n -= value)
            out += QLatin1String(text);
    return out;
}

namespace {

// The value of a Roman numeral written the usual way; 0 for anything else.
int romanValue(const QString &text)
{
    // The value is found by generating every numeral from 1 to 3999 and comparing, so only the
    // usual forms count: "IV" gives 4, "IIII" gives 0. No usual form is longer than 15 characters.
    if (text.isEmpty() || text.size() > 15)
        return 0;
    for (int k = 1; k < 4000; ++k)
        if (romanNumeral(k) == text)
            return k;
    return 0;
}

} // namespace

QString nextItemNumber(const QString &last, bool additionalForm)
{
    // For short numbers, a "g" number (or an empty one of an additional form) steps its second
    // character, with "@" standing in when there is none, so "" gives "gA" and "gA" gives "gB".
    // Other short numbers count on as integers: "9" gives "10", "" gives "1".
    if (last.size() < 3) {
        if (last.startsWith(QLatin1Char('g')) || (additionalForm && last.isEmpty())) {
            const QChar second = last.size() >= 2 ? last[1] : QLatin1Char('@');
            return QStringLiteral("g") + QChar(static_cast<char16_t>(second.unicode() + 1));
        }
        return QString::number(last.toInt() + 1);
    }
    // Three characters count on zero-padded: "007" gives "008".
    if (last.size() == 3)
        return QStringLiteral("%1").arg(last.toInt() + 1, 3, 10, QLatin1Char('0'));
    // Longer numbers keep their first three characters. A Roman tail steps to the next numeral, so
    // "012IV" gives "012V", and a final "1" after it is kept as a suffix, so "012IV1" gives
    // "012V1".
    const QString head = last.left(3);
    QString rest = last.mid(3), suffix;
    if (romanValue(rest) == 0 && rest.endsWith(QLatin1Char('1'))) {
        rest.chop(1);
        suffix = QStringLiteral("1");
    }
    bool ok = false;
    const int h = head.toInt(&ok);
    if (const int v = romanValue(rest); ok && h >= 0 && v > 0)
        return head + romanNumeral(v + 1) + suffix;
    // Otherwise the fourth character steps and the rest is dropped: "012a" gives "012b", and so
    // does "012ab".
    return head + QChar(static_cast<char16_t>(last[3].unicode() + 1));
}

bool explanationFocusAfter(const QString &last, bool additionalForm)
{
    // True exactly when nextItemNumber takes a branch other than the plain integer one.
    return !(last.size() < 3 && !last.startsWith(QLatin1Char('g')) && !(additionalForm && last.isEmpty()));
}

bool itemNumberPresent(const std::vector<Item> &items, const QString &ownerKey, const QString &number, int exceptIndex)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (static_cast<int>(i) != exceptIndex && items[i].ownerKey == ownerKey && items[i].lineNo == number)
            return true;
    return false;
}

bool addItem(Catalogue &c, int n, int version, int appendix, const QString &ownerKey, const QString &number,
             const QString &name, const QString &info)
{
    const QString no = number.trimmed();
    // The slot is checked before items(n, appendix) is reached.
    if (appendix < 0 || appendix >= kAppendixSlots)
        return false;
    auto &items = c.items(n, appendix);
    if (no.isEmpty() || itemNumberPresent(items, ownerKey, no))
        return false;
    // Directly after the owner's last item, so an owner's items stay together.
    const int first = firstOwnerItem(items, ownerKey);
    // Placed right after the owner's run; with no items for the owner, first is the list size and
    // the item goes at the end.
    const int at = std::min<int>(first + ownerItemCount(items, ownerKey), static_cast<int>(items.size()));
    // The number is capped at 9 characters and the name and info at their limits, after separators
    // are removed.
    items.insert(items.begin() + at,
                 Item{ownerKey, removeSeparators(no).left(9), removeSeparators(name).left(kNameLimit),
                      removeSeparators(info).left(kItemInfoLimit)});
    return c.saveItems(n, version);
}

bool editItem(Catalogue &c, int n, int version, int appendix, int index, const QString &number, const QString &name,
              const QString &info)
{
    if (appendix < 0 || appendix >= kAppendixSlots)
        return false;
    auto &items = c.items(n, appendix);
    const QString no = number.trimmed();
    if (index < 0 || index >= static_cast<int>(items.size()) || no.isEmpty() ||
        itemNumberPresent(items, items[index].ownerKey, no, index))
        return false;
    Item &item = items[index];
    item.lineNo = removeSeparators(no).left(9);
    item.name = removeSeparators(name).left(kNameLimit);
    item.info = removeSeparators(info).left(kItemInfoLimit);
    return c.saveItems(n, version);
}

bool deleteItem(Catalogue &c, int n, int version, int appendix, int index)
{
    if (appendix < 0 || appendix >= kAppendixSlots)
        return false;
    auto &items = c.items(n, appendix);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    // The remaining items keep their numbers; nothing is renumbered.
    items.erase(items.begin() + index);
    return c.saveItems(n, version);
}

QString latinLookalikes(const QString &text)
{
    // The eleven capitals map position by position, Cyrillic "А" to Latin "A" and so on; the loop
    // bound is the length of both arrays.
    static const char16_t cyrillic[] = u"АВЕКМНОРСТХ";
    static const char latin[] = "ABEKMHOPCTX";
    QString out = text;
    for (QChar &ch : out)
        for (int i = 0; i < 11; ++i)
            if (ch.unicode() == cyrillic[i])
                ch = QLatin1Char(latin[i]);
    return out;
}

namespace {

QString joinBlanksAfterBreaks(QString t)
{
    // The eight-blank indent is handled before the three-blank one, so an indented line keeps its
    // break, while a shorter indent joins the line to the one before.
    t = replaceAll(t, QStringLiteral("\r\n        "), QStringLiteral("\r\n"));
    t = replaceAll(t, QStringLiteral("\r\n   "), QStringLiteral(" "));
    return replaceAll(t, QStringLiteral("  "), QStringLiteral(" "));
}

// "100.00.001 II A" -> "100.00.001IIA": a Roman numeral after a line number belongs to it.
QString joinRomanNumerals(QString t)
{
    // Numerals for 30 down to 1, higher values tried first, so "XIV" wins over "X".
    static const QStringList numerals = [] {
        QStringList l;
        for (int k = 30; k >= 1; --k)
            l << romanNumeral(k);
        return l;
    }();
    // Starts at 9, the earliest a blank can follow a number like "100.00.001". A blank goes only
    // when the text after it starts with a numeral and the three characters before it are a
    // positive number preceded by ".".
    for (qsizetype p = 9; p < t.size(); ++p) {
        if (t[p] != QLatin1Char(' '))
            continue;
        QString numeral;
        for (const QString &r : numerals)
            if (QStringView(t).mid(p + 1).startsWith(r)) {
                numeral = r;
                break;
            }
        if (numeral.isEmpty() || p < 4 || t[p - 4] != QLatin1Char('.'))
            continue;
        bool ok = false;
        const int line = t.mid(p - 3, 3).toInt(&ok);
        if (!ok || line <= 0)
            continue;
        t.remove(p, 1);
        // The blank after the numeral also goes when a capital Latin letter follows it, which is
        // what turns "II A" into "IIA".
        const qsizetype after = p + numeral.size();
        if (after + 1 < t.size() && t[after] == QLatin1Char(' ') && t[after + 1] >= QLatin1Char('A') &&
            t[after + 1] <= QLatin1Char('Z'))
            t.remove(after, 1);
    }
    return t;
}

} // namespace

QString formatExplanation(const QString &text)
{
    QString t = text.trimmed();
    // A leading list mark such as "a) " or "12)\t" is cut, with the blanks after it, when its ")"
    // lies within the first three characters; each of the two marks is tried once.
    for (const QString &mark : {QStringLiteral(")\t"), QStringLiteral(") ")}) {
        const qsizetype at = t.indexOf(mark);
        if (at >= 0 && at <= 2) {
            t.remove(0, at + 2);
            while (!t.isEmpty() && t[0].isSpace())
                t.remove(0, 1);
        }
    }
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    // Only texts over 10 characters get their ending fixed: a final ";", or one three places from
    // the end, becomes ".", and a "." is added unless the text ends in ".", "\r" or "\n".
    if (t.size() > 10) {
        if (t.endsWith(QLatin1Char(';')))
            t[t.size() - 1] = QLatin1Char('.');
        if (t[t.size() - 3] == QLatin1Char(';'))
            t[t.size() - 3] = QLatin1Char('.');
        const QChar last = t[t.size() - 1];
        if (last != QLatin1Char('\r') && last != QLatin1Char('\n') && last != QLatin1Char('.'))
            t += QLatin1Char('.');
    }
    // Lookalikes become Latin before the Roman numerals are joined, so a Cyrillic "Х" after a line
    // number is joined as a Latin numeral.
    t = joinBlanksAfterBreaks(t);
    t = latinLookalikes(t);
    return joinRomanNumerals(t);
}

QString cleanExplanation(const QString &text)
{
    // Removes every "___" and joins blanks, without the casing, ending and Latin changes that
    // formatExplanation makes.
    return joinBlanksAfterBreaks(QString(text).remove(QStringLiteral("___")));
}

QString explanationOnClose(const QString &text)
{
    return latinLookalikes(text.trimmed());
}

} // namespace formia

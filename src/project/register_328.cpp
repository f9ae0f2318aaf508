/*
 * Builds the HTML register for declaration 328 from the 328.htm template in the declaration's form
 * folder. The goods rows come as tab-separated text from the table export of page 1; they are cut
 * to the column sizes, numbered, and four columns are summed. The per-sheet fields of appendix 4
 * become one record per sheet. fillRegisterTemplate then replaces "{{name}}" placeholders,
 * repeating each "rows tm" block once per goods row and each "rows tm4" block once per sheet.
 * Other names resolve as totals, declaration cells "P.LLL.B" or date parts of those cells.
 */
#include "project/register_328.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "engine/cell_display.h"
#include "engine/engine_context.h"
#include "engine/table_transfer.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace formia {

namespace {

constexpr int kDeclaration = 328;
const QChar kNoBreakSpace(0x00A0);

struct GoodsField {
    const char *name;
    int size;
};
// The sizes cut over-long values as the goods table holds them.
constexpr GoodsField kGoods[] = {{"A1", 6},   {"B2", 250}, {"C3", 10},  {"D4", 30},  {"E5", 20},
                                 {"F6", 30},  {"G7", 10},  {"H8", 250}, {"I9", 12},  {"J10", 60},
                                 {"K11", 30}, {"L12", 10}, {"M13", 10}, {"N14", 20}, {"O15", 20},
                                 {"P16", 20}, {"R18", 20}, {"S19", 20}, {"T20", 20}};
constexpr int kGoodsCount = int(std::size(kGoods));

// Gives the position of a column name in kGoods, or -1 for a name not listed there.
int goodsIndex(const QString &name)
{
    for (int i = 0; i < kGoodsCount; ++i)
        if (name == QLatin1String(kGoods[i].name))
            return i;
    return -1;
}

// A leading no-break space left after trimming is dropped and the rest trimmed again, then the
// value is cut to the column size.
QString cleanValue(QString v, int size)
{
    v = v.trimmed();
    if (v.startsWith(kNoBreakSpace))
        v = v.mid(1).trimmed();
    return v.left(size);
}

QString padded(const QString &v)
{
    // Numbers are left-padded with zeros to four characters: 7 gives "0007", and longer values
    // stay as they are.
    return v.size() >= 4 ? v : QString(4 - v.size(), QLatin1Char('0')) + v;
}

// A quantity without its trailing decimal zeros: "12,500" → "12,5", "3,000" → "3"; a whole
// number keeps its zeros.
QString trimQuantity(QString v)
{
    if (!v.contains(QLatin1Char(',')) && !v.contains(QLatin1Char('.')))
        return v;
    while (v.endsWith(QLatin1Char('0')))
        v.chop(1);
    if (v.endsWith(QLatin1Char(',')) || v.endsWith(QLatin1Char('.')))
        v.chop(1);
    return v;
}

QString sumText(double v, int decimals)
{
    // Totals that round to zero at two decimals print as empty. 1234.5 gives "1234,50" with two
    // decimals and "1235" with none.
    if (std::fabs(v) < 0.005)
        return {};
    if (decimals == 0)
        return QString::number(std::llround(v));
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString substitute(const QString &text, const std::function<QString(const QString &)> &value)
{
    // This matches "{{ name }}" with optional blanks around a name that contains no braces; the
    // lazy group leaves trailing blanks to the \s*.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*([^{}]*?)\\s*\\}\\}"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        QString name = m.captured(1);
        // An HTML editor may have escaped the angle brackets of DayOf<...>.
        name.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // Each value is HTML-escaped, so cell text cannot break the template's markup.
        out += value(name).toHtmlEscaped();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

const QStringList &register328GoodsFields()
{
    static const QStringList names = [] {
        QStringList n;
        for (const GoodsField &g : kGoods)
            n << QLatin1String(g.name);
        return n;
    }();
    return names;
}

void fillRegisterGoods(const QString &exportText, bool handNumbering, Register328 *r)
{
    QStringList lines = exportText.split(QLatin1Char('\n'));
    // The header row and the totals row of the export.
    lines = lines.mid(2);
    int lineNumber = 0;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QString bare = line;
        bare.remove(QLatin1Char('\t')).remove(kNoBreakSpace);
        // A line made only of tabs, no-break spaces and blanks is skipped and takes no number.
        if (bare.trimmed().isEmpty())
            continue;
        ++lineNumber;
        const QStringList cells = line.split(QLatin1Char('\t'));
        QStringList record;
        int next = 0;
        // Without hand numbering, the first column is the running count and the export's cells
        // fill the columns from B2 on. With hand numbering, the first cell supplies the number,
        // which is then padded too.
        if (!handNumbering)
            record << padded(QString::number(lineNumber));
        for (int f = record.size(); f < kGoodsCount; ++f, ++next)
            record << cleanValue(next < cells.size() ? cells[next] : QString(), kGoods[f].size);
        if (handNumbering)
            record[0] = padded(record[0]);
        // E5 loses its trailing decimal zeros. N14, O15, S19 and T20 are added to the totals
        // through cellNumber.
        record[goodsIndex(QStringLiteral("E5"))] = trimQuantity(record[goodsIndex(QStringLiteral("E5"))]);
        r->sum14 += cellNumber(record[goodsIndex(QStringLiteral("N14"))]);
        r->sum15 += cellNumber(record[goodsIndex(QStringLiteral("O15"))]);
        r->sum19 += cellNumber(record[goodsIndex(QStringLiteral("S19"))]);
        r->sum20 += cellNumber(record[goodsIndex(QStringLiteral("T20"))]);
        r->goods.push_back(record);
    }
}

QString fillRegisterTemplate(const QString &templateText, const Register328 &r,
                             const std::function<QString(const QString &name)> &variable)
{
    // A block is "<!-- rows tm -->" or "<!-- rows tm4 -->", its body, then "<!-- /rows -->". It is
    // matched lazily across lines, so the first closing marker ends it and blocks do not nest.
    static const QRegularExpression block(QStringLiteral("<!--\\s*rows\\s+(tm4?)\\s*-->(.*?)<!--\\s*/rows\\s*-->"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Sum_14 and Sum_15 print with two decimals and Sum_19 and Sum_20 as whole numbers. A tm name
    // outside its block is empty, and any other name goes to the caller's lookup if one is given.
    const auto pageValue = [&](const QString &name) -> QString {
        if (name == u"Sum_14")
            return sumText(r.sum14, 2);
        if (name == u"Sum_15")
            return sumText(r.sum15, 2);
        if (name == u"Sum_19")
            return sumText(r.sum19, 0);
        if (name == u"Sum_20")
            return sumText(r.sum20, 0);
        if (name.startsWith(QStringLiteral("tm")))
            return {};
        return variable ? variable(name) : QString();
    };
    // One pass over the template: a value put in is never read for placeholders again.
    QString out;
    qsizetype last = 0;
    auto it = block.globalMatch(templateText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += substitute(templateText.mid(last, m.capturedStart() - last), pageValue);
        // A tm4 block repeats once per sheet record and a tm block once per goods row; with zero
        // records the block vanishes.
        const bool sheets = m.captured(1) == u"tm4";
        const QString body = m.captured(2);
        const size_t count = sheets ? r.sheets.size() : r.goods.size();
        for (size_t i = 0; i < count; ++i)
            out += substitute(body, [&](const QString &name) -> QString {
                // In a sheet block, "tm4.f12_3" reads key "f12_3" of that sheet's record; in a
                // goods block, "tm.E5" reads that column. Names of the other kind fall through to
                // pageValue, which leaves them empty.
                if (sheets && name.startsWith(QStringLiteral("tm4.")))
                    return r.sheets[i].value(name.mid(4));
                if (!sheets && name.startsWith(QStringLiteral("tm."))) {
                    const int f = goodsIndex(name.mid(3));
                    return f >= 0 ? r.goods[i][f] : QString();
                }
                return pageValue(name);
            });
        last = m.capturedEnd();
    }
    out += substitute(templateText.mid(last), pageValue);
    return out;
}

QString register328TemplatePath(const EngineContext &context)
{
    const Catalogue &cat = context.cat();
    return resolvePath(
        cat.fullPath(cat.formFolder(kDeclaration, context.openVersion(kDeclaration)) + QStringLiteral("328.htm")));
}

bool registerReplacesPrinting(int declaration, int taxYear)
{
    // From tax year 2010 on, declaration 328 prints as this register.
    return declaration == kDeclaration && taxYear >= 2010;
}

namespace {

// The cell P.LLL.B of declaration 328: its stored text, a date as dd.mm.yyyy.
QString cellText(EngineContext &context, const QString &name, bool *isDate = nullptr)
{
    // "00.001.2" splits into appendix 0 and field code "0012", made by joining the line and column
    // parts. A name without exactly three parts, or with a non-numeric appendix, gives empty.
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    bool ok = false;
    const int appendix = parts[0].toInt(&ok);
    if (!ok)
        return {};
    const int pos = context.declarationFieldPosition(kDeclaration, appendix, QString(parts[1] + parts[2]));
    if (pos < 0)
        return {};
    const FieldDef &f = context.cat().fieldDefs(FormKind::Page, kDeclaration, appendix)[size_t(pos)];
    const QString value = context.values.get(FormKind::Page, kDeclaration, appendix, pos).value.trimmed();
    const bool date = f.fieldKind == FieldKind::Date;
    if (isDate)
        *isDate = date;
    // A date value that parses is rewritten by formatDate; one that does not parse is returned as
    // stored.
    if (date && !value.isEmpty())
        if (const QDate d = parseDate(value); d.isValid())
            return formatDate(d);
    return value;
}

std::vector<QHash<QString, QString>> sheetRecords(EngineContext &context)
{
    // Each per-sheet field of appendix 4 spreads its value list over the records by sheet
    // position, under the key "f<line>_<letter>"; label fields are skipped.
    constexpr int appendix = 4;
    const auto &defs = context.cat().fieldDefs(FormKind::Page, kDeclaration, appendix);
    std::vector<QHash<QString, QString>> records;
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef &f = defs[i];
        if (!f.perSheet || f.fieldKind == FieldKind::Label)
            continue;
        const QStringList &values = context.values.get(FormKind::Page, kDeclaration, appendix, int(i)).values;
        // Records grow to the longest value list, so a field with fewer sheets leaves its key
        // missing from later records.
        if (records.size() < size_t(values.size()))
            records.resize(size_t(values.size()));
        const QString name = QStringLiteral("f") + f.lineNo + QLatin1Char('_') + f.letter;
        for (qsizetype s = 0; s < values.size(); ++s)
            records[size_t(s)].insert(name, values[s].trimmed());
    }
    // The record after the last sheet is empty.
    while (!records.empty()) {
        // Every trailing record whose values are all empty is dropped, not just the last one.
        bool empty = true;
        for (const QString &v : std::as_const(records.back()))
            empty = empty && v.isEmpty();
        if (!empty)
            break;
        records.pop_back();
    }
    return records;
}

} // namespace

bool buildRegister328(EngineContext &context, const QString &tableText, QString *html)
{
    // The application date cell 00.001.2 must be filled before the template is read.
    if (cellText(context, QStringLiteral("00.001.2")).isEmpty()) {
        showWarning(QStringLiteral("Не заполнена дата заявления \"Число Месяц Год\"."));
        return false;
    }
    const QString path = register328TemplatePath(context);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showWarning(path, QStringLiteral("Файл не найден"));
        return false;
    }
    const QString templateText = QString::fromUtf8(file.readAll());
    Register328 r;
    // Page 1's hand-numbering flag decides whether the export's first column is the line number;
    // without counters, numbering is automatic.
    const FormCounters *counters = context.values.counters(FormId::page(kDeclaration, 1));
    fillRegisterGoods(tableText, counters && counters->handNumbering, &r);
    r.sheets = sheetRecords(context);
    *html = fillRegisterTemplate(templateText, r, [&context](const QString &name) -> QString {
        // DayOf<cell>, MonthOf<cell> and YearOf<cell> give the two-digit day, the two-digit month
        // or the year of a date cell, and empty when the date does not parse; a date on the fifth
        // gives "05" for DayOf.
        static const QRegularExpression datePart(QStringLiteral("^(DayOf|MonthOf|YearOf)<(.*)>$"));
        if (const QRegularExpressionMatch m = datePart.match(name); m.hasMatch()) {
            const QDate d = parseDate(cellText(context, m.captured(2)));
            if (!d.isValid())
                return {};
            if (m.captured(1) == u"DayOf")
                return QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            if (m.captured(1) == u"MonthOf")
                return QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            return QString::number(d.year());
        }
        return cellText(context, name);
    });
    return true;
}

QString register328TableText(EngineContext &context)
{
    // Every column with its headings, as the command without a dialog exports it; the text stays
    // in memory instead of passing through the user's clipboard. The range is the file's (every
    // used line): the clipboard's would drop the last goods line when "№" carries no total.
    TableExportOptions options;
    // File mode is what selects every used line along with the headings.
    options.file = true;
    return tableExportText(context, FormId::page(kDeclaration, 1), options);
}

} // namespace formia

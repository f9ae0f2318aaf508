/*
 * Turns a form's field definitions and the project's values into positioned page items for one
 * page of one sheet. The free functions split numbers, dates and texts into CellRun character
 * strings with group marks. Layouter reads the page geometry from the catalogue's appendix or
 * additional-form record. Its run() sets the margins and row spacing, works out the month for
 * sheets kept by month, then sends each field on the page to drawColumn or putValue. Those in turn
 * end in putCells, one item per character, or putBox, one text box.
 */
#include "print/page_layout.h"

#include "catalogue/catalogue.h"
#include "common/numbers.h"
#include "common/text.h"
#include "engine/engine_context.h"
#include "engine/value_lists.h"

#include <QDate>

#include <cmath>

namespace formia {

// --- Number cells -----------------------------------------------------------------------------

CellRun charCells(const QString &text, int count, int group)
{
    // A '|' after character i marks a group boundary counted from the right. With count 6 and
    // group 3, i = 3 gives (6 − 3) % 3 = 0, so the mark falls after the third character. A zero
    // group, or a group of count or more, gives no marks.
    CellRun r;
    r.chars = text;
    r.marks = QString(text.size(), QLatin1Char(' '));
    for (int i = 1; i <= text.size(); ++i)
        if (count > 0 && group > 0 && group < count && i < count && (count - i) % group == 0)
            r.marks[i - 1] = QLatin1Char('|');
    return r;
}

namespace {

QString noSpaces(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

void append(CellRun &to, const CellRun &more)
{
    to.chars += more.chars;
    to.marks += more.marks;
}

} // namespace

// The minus sign takes a cell of its own and shrinks the room for digits. rightJustified never
// truncates, so longer text overflows. For example, length 5 and "-1234" give "-" plus "1234",
// marked after the "1": "-1|234".
CellRun integerCells(int length, const QString &text)
{
    QString t = noSpaces(text);
    CellRun r;
    int rest = length;
    if (t.startsWith(QLatin1Char('-'))) {
        r.chars = QStringLiteral("-");
        r.marks = QStringLiteral(" ");
        t.remove(0, 1);
        --rest;
    }
    t = t.rightJustified(rest, QLatin1Char(' '));
    append(r, charCells(t, static_cast<int>(t.size()), 3));
    return r;
}

// Worked case: length 8, decimals 2, "1234.56". Here n = 6, the integer part is padded to "
// 1234", the thousands mark falls after the "1", the point mark after the "4", and "56" follows,
// giving 8 cells. "0" and empty input print blank cells with the point still marked.
CellRun decimalCells(int length, int decimals, const QString &text)
{
    QString t = noSpaces(text);
    if (t == QLatin1String("0"))
        t.clear();
    if (t.isEmpty()) {
        t = QStringLiteral(" ");
        if (decimals > 0)
            t += QLatin1Char('.') + QString(decimals, QLatin1Char(' '));
    }
    const int n = length - decimals; // cells of the integer part, the minus cell included
    CellRun r;
    bool minus = false;
    if (t.startsWith(QLatin1Char('-'))) {
        minus = true;
        t.remove(0, 1);
    }
    // Either a comma or a point serves as the separator; whichever is present gives the larger
    // index.
    const qsizetype point = std::max(t.indexOf(QLatin1Char(',')), t.indexOf(QLatin1Char('.')));
    QString intPart = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    // Without a separator, the whole length holds the integer, so no decimal cells are reserved.
    const int intCells = point < 0 ? length : n;
    intPart = intPart.rightJustified(intCells - (minus ? 1 : 0), QLatin1Char(' '));
    r.chars = (minus ? QStringLiteral("-") : QString()) + intPart;
    r.marks = QString(r.chars.size(), QLatin1Char(' '));
    // The integer part may be longer than its area: its last digit still lands in cell n.
    const int shift = static_cast<int>(r.chars.size()) - intCells;
    for (int j = 1; j < n; ++j)
        if ((n - j) % 3 == 0 && j - 1 + shift >= 0 && j - 1 + shift < r.marks.size())
            r.marks[j - 1 + shift] = QLatin1Char('|');
    if (point >= 0) {
        // The mark after the last integer digit shows where the decimal separator falls.
        r.marks.back() = QLatin1Char('|');
        r.chars += fraction;
        r.marks += QString(fraction.size(), QLatin1Char(' '));
    }
    return r;
}

// Values are '/'-separated lists, one entry per page or line. A plain value counts only as entry
// 0, and every other index gives 0.
double pageListNumber(const QString &list, int n)
{
    if (!list.contains(QLatin1Char('/')))
        return n == 0 ? parseNumber(list) : 0.0;
    return listElementNumber(list, n);
}

// A five-character value is read as a day count from 1899-12-30, and a non-numeric one gives
// empty. For six cells, remove(6, 2) shortens a ten-character date, so "01.02.2015" gives
// "01.02.15".
QString dateCellText(const QString &value, int length)
{
    QString v = value;
    if (v.size() == 5) {
        bool ok = false;
        const int day = v.toInt(&ok);
        v = ok ? formatDate(QDate(1899, 12, 30).addDays(day)) : QString();
    }
    if (length == 6 && v.size() == 10)
        v.remove(6, 2);
    return v;
}

// --- Page layout ------------------------------------------------------------------------------

namespace {

// A label of exactly "№", after trimming, marks the row-number column.
bool isNumberLabel(const FieldDef &f)
{
    return f.label.trimmed() == QStringLiteral("№");
}

// The defaults apply when the catalogue has no record: orientation 0, one page, first line base 2.
struct Geometry {
    int orient = 0;
    int pageKol = 1;
    int linesKol = 0;
    int firstBase = 2;
    QString printLineSpacing, blankDx, blankDy, copyDx, copyDy, monthLineNo;
};

} // namespace

// Trailing slashes are dropped, so "001/002//" matches "001/002".
QString additionalFormListKey(const QString &lineList)
{
    QString key = lineList.trimmed();
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

// An exact match on appendix and whole key wins. Otherwise the catalogue lookup is used with only
// the first line of the key.
int additionalFormRecordIndex(const Catalogue &cat, int formN, int appendix, const QString &lineKey)
{
    const auto &additionalForms = cat.additionalForms(formN);
    const QString key = lineKey.trimmed();
    for (int k = 0; k < static_cast<int>(additionalForms.size()); ++k)
        if (additionalForms[k].appendix == appendix && additionalFormListKey(additionalForms[k].lineList) == key)
            return k;
    return cat.additionalFormIndex(formN, appendix, lineKey.section(QLatin1Char('/'), 0, 0));
}

namespace {

// Only additional-form records supply firstBase and monthLineNo; appendix pages keep the defaults
// for both.
Geometry geometryOf(const Catalogue &cat, const PageRequest &req)
{
    Geometry g;
    auto take = [&g](const auto &r) {
        g.orient = r.orientation;
        g.pageKol = r.pageCount;
        g.linesKol = r.tableLines;
        g.printLineSpacing = r.printLineSpacing;
        g.blankDx = r.blankDx;
        g.blankDy = r.blankDy;
        g.copyDx = r.copyDx;
        g.copyDy = r.copyDy;
    };
    if (req.lineKey.isEmpty()) {
        const int i = cat.appendixIndex(req.formN, req.appendix);
        if (i >= 0)
            take(cat.appendices(req.formN)[i]);
        return g;
    }
    const auto &additionalForms = cat.additionalForms(req.formN);
    const int i = additionalFormRecordIndex(cat, req.formN, req.appendix, req.lineKey);
    if (i >= 0) {
        take(additionalForms[i]);
        g.firstBase = additionalForms[i].firstLineNo;
        g.monthLineNo = additionalForms[i].monthLineNo;
    }
    return g;
}

// Cell width and step of forms whose blanks use other cells.
void applyCellOverrides(const PageRequest &r, int year, const FieldDef &f, double *width, double *step)
{
    // The rules run in order and later ones overwrite earlier ones. Only form 590, appendix 3,
    // from 2009 reaches the per-page and per-letter rules below the return.
    const int n = r.formN, p = r.appendix;
    if (n == 1 && p >= 10) {
        *width = 4;
        *step = 4.5;
    }
    if (n == 500 && year > 2017 && f.fieldKind == FieldKind::Marks)
        *step = 5.7;
    if ((n == 1016 || n == 1007) && year == 2018)
        *step = 5.48;
    if (n == 1023 && p > 0 && year > 2018)
        *step = 5.39;
    if (n != 590 || p != 3 || year < 2009)
        return;
    *width = 4;
    *step = 5;
    const QString letter = f.letter.trimmed();
    if (year == 2009 && f.isColumn) {
        if (f.page == 2) {
            *width = 3;
            *step = 4.35;
        } else if (f.page == 3) {
            *width = 4;
            *step = 4.75;
        }
    }
    if (year > 2009 && f.isColumn && f.page >= 2 && f.page <= 5) {
        if (f.page == 2 || f.page == 4 || f.page == 5) {
            *width = 3;
            *step = 4.35;
        }
        // Letter "F" or page 3 overrides the values just set for pages 2, 4 and 5.
        if (letter == QLatin1String("F") || f.page == 3) {
            *width = 4;
            *step = 4.75;
        }
        // This check comes last in the block, so letter "R" wins over both earlier rules.
        if (letter == QLatin1String("R") ||
            (year <= 2011 &&
             (letter == QLatin1String("O") || letter == QLatin1String("P") || letter == QLatin1String("S")))) {
            *width = 3.5;
            *step = 4.46;
        }
    }
    // From 2012 these letters override everything above, whether or not the field is a column.
    if (year > 2011) {
        if (letter == QLatin1String("O") || letter == QLatin1String("S")) {
            *width = 4;
            *step = 4.75;
        } else if (letter == QLatin1String("T") || letter == QLatin1String("U") || letter == QLatin1String("V")) {
            *width = 3.5;
            *step = 4.46;
        }
    }
}

// Single use: run() moves out_ away, so a second call would not repeat the layout. The object
// holds references to the context, the request and the settings, which layOutPage keeps alive by
// using a temporary within one expression. width_ and step_ are reset for every field.
class Layouter {
public:
    Layouter(const EngineContext &context, const PageRequest &req, const PrintSettings &s)
        : cat_(context.cat()), values_(context.values), req_(req), s_(s), g_(geometryOf(cat_, req)),
          kind_(req.lineKey.isEmpty() ? FormKind::Page : FormKind::Additional)
    {
    }

    PageLayout run();

private:
    void putValue(const FieldDef &f, QString value, double x, double y, bool tableColumn);
    void putCells(const CellRun &run, double x, double y, bool bold = false);
    void putWrapped(const QString &spec, const QString &text, double x, double y);
    void putMarks(const FieldDef &f, const QString &value, double x, double y);
    void putBox(const FieldDef &f, const QString &text, int rows, double x, double y);
    QPointF offsets() const;
    bool onScreenWithoutBlank() const { return !req_.toPrinter && !req_.blankMode; }
    QString plainValue(const FieldDef &f) const;
    void drawColumn(const FieldDef &f);
    // The project's value of the field at that position of the form's list.
    const FieldValue &valueAt(size_t position) const
    {
        return values_.get(kind_, req_.formN, req_.appendix, static_cast<int>(position));
    }
    // Entry i of the field being laid out.
    QString entry(int i) const { return valueEntry(valueAt(static_cast<size_t>(field_)), i); }

    const Catalogue &cat_;
    const ValueStore &values_;
    const PageRequest &req_;
    const PrintSettings &s_;
    Geometry g_;
    FormKind kind_;
    PageLayout out_;
    double width_ = 4, step_ = 5;
    double left_ = 0, top_ = 0, rowDY_ = 0;
    int field_ = -1;
    int numberCount_ = -1; // rows of the numbered column to number; -1: no limit
    // Once a column with a total has been seen, it stays true for every later column and shifts
    // its dy indexing.
    bool totalSeen_ = false;
    // 0 means no month was found; otherwise the month whose part of a '|' list a total row shows.
    int month_ = 0;
};

// Blank mode uses the per-page copy offsets from the geometry; otherwise the printer settings for
// the page's orientation apply. run() sets landscape before anything is placed.
QPointF Layouter::offsets() const
{
    if (req_.blankMode)
        return {pageListNumber(g_.copyDx, req_.page), pageListNumber(g_.copyDy, req_.page)};
    return out_.landscape ? QPointF(s_.landscapeDX, s_.landscapeDY) : QPointF(s_.portraitDX, s_.portraitDY);
}

// Character i is placed at x + i · step_, so with step 5 the third character lands at x + 10. The
// mark's right edge is the end of that step.
void Layouter::putCells(const CellRun &run, double x, double y, bool bold)
{
    const QPointF o = offsets();
    for (int i = 0; i < run.chars.size(); ++i) {
        PageItem it;
        it.kind = PageItem::Cell;
        const double cx = x + i * step_ + o.x(), cy = y + o.y();
        it.rect = QRectF(cx, cy, width_, s_.cellHeight);
        it.text = run.chars.mid(i, 1);
        it.mark = run.marks.size() > i && run.marks[i] == QLatin1Char('|');
        it.markRight = cx + step_;
        it.bold = bold;
        it.field = field_;
        out_.items.push_back(it);
    }
}

// Appending '/' makes spec a list even when it has no slash. Entries 3j + 1 and 3j + 2 hold the x
// and y shift applied after line j; the x shift counts cell steps, and the y shift is added as is.
void Layouter::putWrapped(const QString &spec, const QString &text, double x, double y)
{
    double dx = 0, dy = 0;
    const QString list = spec + QLatin1Char('/');
    const QStringList lines = wrappedLines(spec, text);
    for (int j = 0; j < lines.size(); ++j) {
        putCells(charCells(lines[j], 0, 0), x + dx * step_, y + dy);
        dx += pageListNumber(list, 3 * j + 1);
        dy += pageListNumber(list, 3 * j + 2);
    }
}

// spec is "perRow/rowDY", with defaults of 999 per row and a row spacing of 9. Each number c is
// looked up in the value as a two-digit code: "01|03|" with length 3 gives X, blank, X. Numbers
// without an appendix are skipped and take no cell, except in hand-marked fields.
void Layouter::putMarks(const FieldDef &f, const QString &value, double x, double y)
{
    const QString spec = f.wrapSpec;
    int perRow = 999;
    double rowDY = 9;
    if (!spec.trimmed().isEmpty()) {
        const qsizetype slash = spec.indexOf(QLatin1Char('/'));
        const QString a = slash < 0 ? spec : spec.left(slash);
        bool ok = false;
        const int n = a.trimmed().toInt(&ok);
        if (ok && n > 0)
            perRow = n;
        if (slash >= 0) {
            const double d = parseNumber(spec.mid(slash + 1), &ok);
            if (ok)
                rowDY = d;
        }
    }
    int inRow = 0;
    double cx = x, cy = y;
    for (int c = 1; c <= f.length; ++c) {
        if (f.tag != FieldTag::MarkByHand && cat_.appendixIndex(req_.formN, c) < 0)
            continue;
        const QString code = QStringLiteral("%1|").arg(c, 2, 10, QLatin1Char('0'));
        putCells({value.contains(code) ? QStringLiteral("X") : QStringLiteral(" "), QStringLiteral(" ")}, cx, cy, true);
        cx += step_;
        if (++inRow >= perRow) {
            inRow = 0;
            cx = x;
            cy += rowDY;
        }
    }
}

// Characters per row are the length divided by rows. Fonts above 8 keep about 85% of that and lose
// one row beyond 4 rows. Without a paper length, the width is 2 · length + 2.1, so a length of 20
// gives 42.1. For right alignment, x is the right edge.
void Layouter::putBox(const FieldDef &f, const QString &text, int rows, double x, double y)
{
    PageItem it;
    it.kind = PageItem::Box;
    it.rows = std::max(1, rows);
    it.charsPerRow = f.length / it.rows;
    if (s_.fontSize > 8) {
        it.charsPerRow = static_cast<int>(std::lround(0.85 * it.charsPerRow));
        if (it.rows > 4)
            --it.rows;
    }
    const double w = f.paperLength > 0 ? f.paperLength : 2.0 * f.length + 2.1;
    const QPointF o = offsets();
    const bool right = f.alignment.trimmed() == QLatin1String("R");
    it.rect = QRectF(right ? x - w : x, y, w, it.rows * s_.cellHeight).translated(o);
    it.text = text;
    it.rightAlign = right;
    it.group = f.decimals > 0;
    it.clipLength = it.rows == 1 && f.paperLength > 0 ? f.paperLength : 0;
    it.frame = onScreenWithoutBlank();
    it.field = field_;
    out_.items.push_back(it);
}

// Dispatches on the field kind. Text is cut to its length, and dates pass through dateCellText
// first.
void Layouter::putValue(const FieldDef &f, QString value, double x, double y, bool tableColumn)
{
    const FieldKind kind = f.fieldKind;
    const bool hasDefault = !f.predefined.isEmpty();
    const QString vyr = f.alignment.trimmed().toUpper();
    const int len = f.length;
    if (kind == FieldKind::Text && len > 0)
        value = value.left(len);
    if (kind == FieldKind::Date)
        value = dateCellText(value, len);

    if (kind == FieldKind::Number) {
        // Pre-printed values are not printed onto a paper blank.
        if (hasDefault && (!isNumberLabel(f) || !tableColumn) && req_.toPrinter)
            return;
        value = noSpaces(value);
        if (vyr.isEmpty() || vyr == QLatin1String("L") || vyr == QLatin1String("C")) {
            // A centred sheet number or count takes the request's sheet values, zero-padded: sheet
            // 3 at length 3 gives "003". Under hand numbering, sheet numbers use the stored value
            // instead.
            const bool sheetTag = vyr == QLatin1String("C") &&
                                  ((isSheetNumber(f.tag) && !req_.handNumbering) || f.tag == FieldTag::SheetCount);
            if (sheetTag) {
                QString t;
                if (f.tag == FieldTag::SheetNumber || f.tag == FieldTag::SheetNumberSingle)
                    t = QString::number(req_.sheet);
                else if (f.tag == FieldTag::SheetCount)
                    t = QString::number(req_.sheetCount);
                if (!t.isEmpty())
                    t = t.rightJustified(len, QLatin1Char('0'));
                if (f.printInCells || (len < 5 && cat_.taxYear() == 2002))
                    putCells(charCells(t, 0, 0), x, y);
                else
                    putBox(f, t, 1, x + 1, y);
                return;
            }
            if (f.printInCells) {
                QString t = value;
                // Commas are removed so that no cell is spent on a separator.
                t.remove(QLatin1Char(','));
                putCells(charCells(t.leftJustified(len, QLatin1Char(' ')), 0, 0), x, y);
            } else {
                putBox(f, value.leftJustified(len, QLatin1Char(' ')), 1, x + 1, y);
            }
            return;
        }
        if (vyr == QLatin1String("R")) {
            // Zero prints nothing, except for a VAT rate. Otherwise the value is formatted with
            // the field's decimals.
            if (f.decimals > 0 || !f.printInCells) {
                value.replace(QLatin1Char('.'), QLatin1Char(','));
                bool ok = false;
                const double v = parseNumber(value, &ok);
                if (!ok || (v == 0 && f.tag != FieldTag::VatRate))
                    value.clear();
                else
                    value = formatNumber(v, f.decimals);
                if (f.printInCells)
                    putCells(decimalCells(len, f.decimals, value), x, y);
                else
                    putBox(f, value.leftJustified(len, QLatin1Char(' ')), 1, x + 1, y);
            } else {
                putCells(integerCells(len, value), x, y);
            }
        }
        return;
    }

    if (kind == FieldKind::Date || kind == FieldKind::Text) {
        if (hasDefault)
            return;
        // Upper case is skipped only for requisites when keepRequisiteCase is on.
        if (!(s_.keepRequisiteCase && isRequisite(f.tag)))
            value = value.toUpper();
        // Each of the four person requisites can be switched off by its own entry in
        // printTag822to825.
        if (f.tag >= FieldTag::RequisitePerson1 && f.tag <= FieldTag::RequisitePerson4 &&
            !s_.printTag822to825[tagNumber(f.tag) - tagNumber(FieldTag::RequisitePerson1)])
            return;
        if ((kind == FieldKind::Text && !f.printInCells) ||
            (kind == FieldKind::Date && !f.printInCells && f.tag < FieldTag::Rnn)) {
            putBox(f, value, f.printedLineCount(), x + 1, y);
            return;
        }
        if (kind == FieldKind::Date)
            value.remove(QLatin1Char('.'));
        if (!f.wrapSpec.trimmed().isEmpty()) {
            putWrapped(f.wrapSpec, value.leftJustified(len, QLatin1Char(' ')), x, y);
        } else if (kind == FieldKind::Text) {
            putCells(charCells(value.leftJustified(len, QLatin1Char(' ')), 0, 0), x, y);
        } else if (len == 8) {
            putCells(charCells(value.left(6).trimmed().leftJustified(6, QLatin1Char(' ')), 6, 2), x, y);
            putCells(charCells(value.mid(6, 2), 0, 0), x + 6 * step_, y);
        } else {
            putCells(charCells(value.left(6).trimmed().leftJustified(6, QLatin1Char(' ')), 6, 2), x, y);
        }
        return;
    }

    if (kind == FieldKind::Check) {
        const QString v = value.isEmpty() ? f.predefined : value;
        // Only "-1" prints an X; an empty value falls back to the predefined one.
        putCells({v == QLatin1String("-1") ? QStringLiteral("X") : QStringLiteral(" "), QStringLiteral(" ")}, x, y,
                 true);
        return;
    }
    if (kind == FieldKind::Marks)
        putMarks(f, value, x, y);
}

// Per-sheet values, and sheet numbers under hand numbering, take the entry indexed by the sheet.
// Predefined marks swap '/' for '|' to match the codes putMarks looks for.
QString Layouter::plainValue(const FieldDef &f) const
{
    const bool sheetNumberTag = isSheetNumber(f.tag);
    if (f.perSheet || (sheetNumberTag && req_.handNumbering))
        return entry(req_.sheet);
    if (f.tag == FieldTag::FilingDate)
        return s_.printDate ? req_.filingDate.trimmed() : QString();
    if (f.fieldKind == FieldKind::Marks && !f.predefined.isEmpty()) {
        QString v = f.predefined;
        return v.replace(QLatin1Char('/'), QLatin1Char('|'));
    }
    return valueAt(static_cast<size_t>(field_)).value;
}

// Lays out one sheet's rows. With 10 lines on sheet 2 and no total, rows run 11–20 with k = 1–10.
// A total adds row 10 as k = 0, the total row, which skips the extraBase shift.
void Layouter::drawColumn(const FieldDef &f)
{
    const int lines = req_.linesPerSheet > 0 ? req_.linesPerSheet : g_.linesKol;
    const int t = f.hasTotal ? 1 : 0;
    const bool numberCol = isNumberLabel(f);
    const int base = g_.firstBase > 2 ? g_.firstBase - 1 : 0;
    const int extraBase = g_.firstBase - 2;
    double extra = 0;
    int k = 1 - t;
    for (int row = (req_.sheet - 1) * lines + 1 - t; row <= req_.sheet * lines; ++row, ++k) {
        // The columnDy shifts add up row after row. Once a total column has been seen, indexing
        // starts one row earlier.
        const int dyIndex = totalSeen_ ? k - 1 : k - 2;
        if (dyIndex >= 0)
            extra += pageListNumber(f.columnDy, dyIndex);
        const bool totalRow = t == 1 && k == 0;
        const double y = k * rowDY_ + top_ + f.paperY + extra + (totalRow ? 0 : extraBase * rowDY_);
        const double x = left_ + f.paperX;
        QString value;
        if (numberCol && !req_.handNumbering) {
            // For example, firstBase 5 gives base 4, so row 1 without a total is numbered 5. A
            // predefined value containing "//" adds its length minus 2.
            int number = totalRow ? base + 1 : row + base + t;
            if (f.predefined.contains(QStringLiteral("//")))
                number += static_cast<int>(f.predefined.size()) - 2;
            if (numberCount_ < 0 || row <= numberCount_)
                value = QString::number(number).rightJustified(f.length, QLatin1Char('0'));
            if (totalRow && !req_.preview)
                value.clear();
        } else if (totalRow) {
            // The numbering column shows no total while numbered by hand.
            if (!numberCol)
                value = entry(0);
            // For sheets kept by month, the total shows the month's part of a '|' list.
            if (month_ > 0 && !g_.monthLineNo.isEmpty())
                value = value.section(QLatin1Char('|'), month_ - 1, month_ - 1);
            if (req_.sheet > 1 && f.totalOnFirstPageOnly())
                value.clear();
        } else {
            value = entry(row);
        }
        putValue(f, value, x, y, true);
    }
}

// Margins come from the blank lists, entry page − 1, only outside blank mode. Row spacing falls
// back to entry 0 when the list has too few entries: "8/7" on page 3 has 1 slash, fewer than 2, so
// it uses 8.
PageLayout Layouter::run()
{
    out_.landscape = pageLandscape(cat_, req_);
    if (!req_.blankMode) {
        left_ = pageListNumber(g_.blankDx, req_.page - 1);
        top_ = pageListNumber(g_.blankDy, req_.page - 1);
    }
    out_.marginLeft = left_;
    out_.marginTop = top_;
    {
        const int slashes = static_cast<int>(g_.printLineSpacing.count(QLatin1Char('/')));
        rowDY_ = pageListNumber(g_.printLineSpacing, slashes < req_.page - 1 ? 0 : req_.page - 1);
    }

    const bool dop = !req_.lineKey.isEmpty();
    const auto &fields = cat_.fieldDefs(dop ? FormKind::Additional : FormKind::Page, req_.formN, req_.appendix);
    auto ours = [&](const FieldDef &f) { return !dop || f.lineKey == req_.lineKey; };

    // The month of this sheet in additional forms kept by month: three marks after the month field.
    if (dop && !g_.monthLineNo.isEmpty()) {
        // The three own fields after the month field are weighted 1, 2 and 3. Values -1, -1 and 0
        // give m = -3, so month_ is 3.
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto &f = fields[i];
            if (!ours(f) || f.lineNo != g_.monthLineNo || !f.letter.isEmpty())
                continue;
            int m = 0, weight = 1;
            for (size_t j = i + 1; j < fields.size() && weight <= 3; ++j) {
                if (!ours(fields[j]))
                    continue;
                const auto &c = fields[j];
                const QString v = c.perSheet ? valueEntry(valueAt(j), req_.sheet) : valueAt(j).value;
                m += weight++ * fieldInt(v, 0);
            }
            month_ = -m;
            break;
        }
    }

    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (!ours(f))
            continue;
        field_ = static_cast<int>(i);
        // The cell size is reset for every field before the overrides, so one field's override
        // never carries over to the next.
        width_ = s_.cellWidth;
        step_ = s_.cellStep;
        applyCellOverrides(req_, cat_.taxYear(), f, &width_, &step_);
        // These run before the page check, so a page-1 number column, or any column with a total,
        // affects the columns on other pages too.
        if (f.isColumn && f.perSheet && f.fieldKind == FieldKind::Number && isNumberLabel(f) && f.page == 1)
            numberCount_ = fieldInt(entry(0), 0);
        if (f.isColumn && f.hasTotal)
            totalSeen_ = true;
        // Skips fields on other pages, labels, and fields with neither coordinate positive.
        if (f.page != req_.page || f.fieldKind == FieldKind::Label || (f.paperX <= 0 && f.paperY <= 0))
            continue;
        out_.hasCoordinates = true;
        if (f.isColumn)
            drawColumn(f);
        else
            putValue(f, plainValue(f), left_ + f.paperX, top_ + f.paperY, false);
    }
    return std::move(out_);
}

} // namespace

bool pageLandscape(const Catalogue &cat, const PageRequest &req)
{
    // Form 500, appendix 1, tax years 2005–2008: every page after the first is landscape, whatever
    // the record says.
    if (req.formN == 500 && req.appendix == 1 && cat.taxYear() >= 2005 && cat.taxYear() <= 2008 && req.page != 1)
        return true;
    // Orientation 1 means landscape; a missing record gives 0, portrait.
    return geometryOf(cat, req).orient == 1;
}

PageLayout layOutPage(const EngineContext &context, const PageRequest &req, const PrintSettings &settings)
{
    return Layouter(context, req, settings).run();
}

} // namespace formia

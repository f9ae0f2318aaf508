#include "print/page_layout.h"

#include "catalogue/catalogue.h"
#include "common/numbers.h"
#include "common/text.h"

#include <QDate>

#include <cmath>

namespace formia {

// --- Number cells -----------------------------------------------------------------------------

CellRun CharCells(const QString &text, int count, int group)
{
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

CellRun IntegerCells(int length, const QString &text)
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
    append(r, CharCells(t, static_cast<int>(t.size()), 3));
    return r;
}

CellRun DecimalCells(int length, int decimals, const QString &text)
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
    const qsizetype point = std::max(t.indexOf(QLatin1Char(',')), t.indexOf(QLatin1Char('.')));
    QString intPart = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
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
        r.marks.back() = QLatin1Char('|');
        r.chars += fraction;
        r.marks += QString(fraction.size(), QLatin1Char(' '));
    }
    return r;
}

double PageListNumber(const QString &list, int n)
{
    if (!list.contains(QLatin1Char('/')))
        return n == 0 ? ParseNumber(list) : 0.0;
    return ExDefNumber(list, n);
}

QString DateCellText(const QString &value, int length)
{
    QString v = value;
    if (v.size() == 5) {
        bool ok = false;
        const int day = v.toInt(&ok);
        v = ok ? FormatDate(QDate(1899, 12, 30).addDays(day)) : QString();
    }
    if (length == 6 && v.size() == 10)
        v.remove(6, 2);
    return v;
}

// --- Page layout ------------------------------------------------------------------------------

namespace {

bool isNumberLabel(const FieldDef &f)
{
    return f.Label.trimmed() == QStringLiteral("№");
}

QString listEntry(const FieldDef &f, int i)
{
    return i >= 0 && i < f.Values.size() ? f.Values[i] : QString();
}

struct Geometry {
    int orient = 0;
    int pageKol = 1;
    int linesKol = 0;
    int firstBase = 2;
    QString GPrnDY, BlankDX, BlankDY, CopyDX, CopyDY, MonthStrN;
};

} // namespace

QString DopListKey(const QString &strNList)
{
    QString key = strNList.trimmed();
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

int DopRecordIndex(const Catalogue &cat, int formN, int prilN, const QString &dopKey)
{
    const auto &dops = cat.dops(formN);
    const QString key = dopKey.trimmed();
    for (int k = 0; k < static_cast<int>(dops.size()); ++k)
        if (dops[k].PrilN == prilN && DopListKey(dops[k].StrNList) == key)
            return k;
    return cat.GetDopIndex(formN, prilN, dopKey.section(QLatin1Char('/'), 0, 0));
}

namespace {

Geometry geometryOf(const Catalogue &cat, const PageRequest &req)
{
    Geometry g;
    auto take = [&g](const auto &r) {
        g.orient = r.Orient;
        g.pageKol = r.PageKol;
        g.linesKol = r.GLinesKol;
        g.GPrnDY = r.GPrnDY;
        g.BlankDX = r.BlankDX;
        g.BlankDY = r.BlankDY;
        g.CopyDX = r.CopyDX;
        g.CopyDY = r.CopyDY;
    };
    if (req.dopKey.isEmpty()) {
        const int i = cat.GetPrilIndex(req.formN, req.prilN);
        if (i >= 0)
            take(cat.prils(req.formN)[i]);
        return g;
    }
    const auto &dops = cat.dops(req.formN);
    const int i = DopRecordIndex(cat, req.formN, req.prilN, req.dopKey);
    if (i >= 0) {
        take(dops[i]);
        g.firstBase = dops[i].GFirstN;
        g.MonthStrN = dops[i].MonthStrN;
    }
    return g;
}

// Cell width and step of forms whose blanks use other cells.
void applyCellOverrides(const PageRequest &r, int year, const FieldDef &f, double *width, double *step)
{
    const int n = r.formN, p = r.prilN;
    if (n == 1 && p >= 10) {
        *width = 4;
        *step = 4.5;
    }
    if (n == 500 && year > 2017 && f.Kom == QLatin1String("P"))
        *step = 5.7;
    if ((n == 1016 || n == 1007) && year == 2018)
        *step = 5.48;
    if (n == 1023 && p > 0 && year > 2018)
        *step = 5.39;
    if (n != 590 || p != 3 || year < 2009)
        return;
    *width = 4;
    *step = 5;
    const QString letter = f.BS.trimmed();
    if (year == 2009 && f.Graf) {
        if (f.Page == 2) {
            *width = 3;
            *step = 4.35;
        } else if (f.Page == 3) {
            *width = 4;
            *step = 4.75;
        }
    }
    if (year > 2009 && f.Graf && f.Page >= 2 && f.Page <= 5) {
        if (f.Page == 2 || f.Page == 4 || f.Page == 5) {
            *width = 3;
            *step = 4.35;
        }
        if (letter == QLatin1String("F") || f.Page == 3) {
            *width = 4;
            *step = 4.75;
        }
        if (letter == QLatin1String("R") ||
            (year <= 2011 && (letter == QLatin1String("O") || letter == QLatin1String("P") ||
                              letter == QLatin1String("S")))) {
            *width = 3.5;
            *step = 4.46;
        }
    }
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

class Layouter {
public:
    Layouter(const Catalogue &cat, const PageRequest &req, const PrintSettings &s)
        : cat_(cat), req_(req), s_(s), g_(geometryOf(cat, req))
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

    const Catalogue &cat_;
    const PageRequest &req_;
    const PrintSettings &s_;
    Geometry g_;
    PageLayout out_;
    double width_ = 4, step_ = 5;
    double left_ = 0, top_ = 0, rowDY_ = 0;
    int field_ = -1;
    int numberCount_ = -1; // rows of the numbered column to number; -1: no limit
    bool itogSeen_ = false;
    int month_ = 0;
};

QPointF Layouter::offsets() const
{
    if (req_.blankMode)
        return {PageListNumber(g_.CopyDX, req_.page), PageListNumber(g_.CopyDY, req_.page)};
    return out_.landscape ? QPointF(s_.landscapeDX, s_.landscapeDY) : QPointF(s_.portraitDX, s_.portraitDY);
}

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

void Layouter::putWrapped(const QString &spec, const QString &text, double x, double y)
{
    double dx = 0, dy = 0;
    const QString list = spec + QLatin1Char('/');
    const QStringList lines = WrappedLines(spec, text);
    for (int j = 0; j < lines.size(); ++j) {
        putCells(CharCells(lines[j], 0, 0), x + dx * step_, y + dy);
        dx += PageListNumber(list, 3 * j + 1);
        dy += PageListNumber(list, 3 * j + 2);
    }
}

void Layouter::putMarks(const FieldDef &f, const QString &value, double x, double y)
{
    const QString spec = f.Perenos;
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
            const double d = ParseNumber(spec.mid(slash + 1), &ok);
            if (ok)
                rowDY = d;
        }
    }
    int inRow = 0;
    double cx = x, cy = y;
    for (int c = 1; c <= f.Len; ++c) {
        if (f.Tag != 16 && cat_.GetPrilIndex(req_.formN, c) < 0)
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

void Layouter::putBox(const FieldDef &f, const QString &text, int rows, double x, double y)
{
    PageItem it;
    it.kind = PageItem::Box;
    it.rows = std::max(1, rows);
    it.charsPerRow = f.Len / it.rows;
    if (s_.fontSize > 8) {
        it.charsPerRow = static_cast<int>(std::lround(0.85 * it.charsPerRow));
        if (it.rows > 4)
            --it.rows;
    }
    const double w = f.BLen > 0 ? f.BLen : 2.0 * f.Len + 2.1;
    const QPointF o = offsets();
    const bool right = f.Vyr.trimmed() == QLatin1String("R");
    it.rect = QRectF(right ? x - w : x, y, w, it.rows * s_.cellHeight).translated(o);
    it.text = text;
    it.rightAlign = right;
    it.group = f.Dec > 0;
    it.clipLength = it.rows == 1 && f.BLen > 0 ? f.BLen : 0;
    it.frame = onScreenWithoutBlank();
    it.field = field_;
    out_.items.push_back(it);
}

void Layouter::putValue(const FieldDef &f, QString value, double x, double y, bool tableColumn)
{
    const QString kom = f.Kom.trimmed().toUpper();
    const bool hasDefault = !f.Predef.isEmpty();
    const QString vyr = f.Vyr.trimmed().toUpper();
    const int len = f.Len;
    if (kom == QLatin1String("T") && len > 0)
        value = value.left(len);
    if (kom == QLatin1String("D"))
        value = DateCellText(value, len);

    if (kom == QLatin1String("N")) {
        // Pre-printed values are not printed onto a paper blank.
        if (hasDefault && (!isNumberLabel(f) || !tableColumn) && req_.toPrinter)
            return;
        value = noSpaces(value);
        if (vyr.isEmpty() || vyr == QLatin1String("L") || vyr == QLatin1String("C")) {
            const bool sheetTag = vyr == QLatin1String("C") &&
                                  (((f.Tag == 8 || f.Tag == 108 || f.Tag == 208) && !req_.handNumbering) || f.Tag == 9);
            if (sheetTag) {
                QString t;
                if (f.Tag == 8 || f.Tag == 208)
                    t = QString::number(req_.sheet);
                else if (f.Tag == 9)
                    t = QString::number(req_.sheetCount);
                if (!t.isEmpty())
                    t = t.rightJustified(len, QLatin1Char('0'));
                if (f.Kl || (len < 5 && cat_.taxYear() == 2002))
                    putCells(CharCells(t, 0, 0), x, y);
                else
                    putBox(f, t, 1, x + 1, y);
                return;
            }
            if (f.Kl) {
                QString t = value;
                t.remove(QLatin1Char(','));
                putCells(CharCells(t.leftJustified(len, QLatin1Char(' ')), 0, 0), x, y);
            } else {
                putBox(f, value.leftJustified(len, QLatin1Char(' ')), 1, x + 1, y);
            }
            return;
        }
        if (vyr == QLatin1String("R")) {
            if (f.Dec > 0 || !f.Kl) {
                value.replace(QLatin1Char('.'), QLatin1Char(','));
                bool ok = false;
                const double v = ParseNumber(value, &ok);
                if (!ok || (v == 0 && f.Tag != 15))
                    value.clear();
                else
                    value = FormatNumber(v, f.Dec);
                if (f.Kl)
                    putCells(DecimalCells(len, f.Dec, value), x, y);
                else
                    putBox(f, value.leftJustified(len, QLatin1Char(' ')), 1, x + 1, y);
            } else {
                putCells(IntegerCells(len, value), x, y);
            }
        }
        return;
    }

    if (kom == QLatin1String("D") || kom == QLatin1String("T")) {
        if (hasDefault)
            return;
        if (!(s_.keepRequisiteCase && f.Tag >= 801 && f.Tag <= 850))
            value = value.toUpper();
        if (f.Tag >= 822 && f.Tag <= 825 && !s_.printTag822to825[f.Tag - 822])
            return;
        if ((kom == QLatin1String("T") && !f.Kl) || (kom == QLatin1String("D") && !f.Kl && f.Tag < 1)) {
            putBox(f, value, f.St > 0 ? f.St : 1, x + 1, y);
            return;
        }
        if (kom == QLatin1String("D"))
            value.remove(QLatin1Char('.'));
        if (!f.Perenos.trimmed().isEmpty()) {
            putWrapped(f.Perenos, value.leftJustified(len, QLatin1Char(' ')), x, y);
        } else if (kom == QLatin1String("T")) {
            putCells(CharCells(value.leftJustified(len, QLatin1Char(' ')), 0, 0), x, y);
        } else if (len == 8) {
            putCells(CharCells(value.left(6).trimmed().leftJustified(6, QLatin1Char(' ')), 6, 2), x, y);
            putCells(CharCells(value.mid(6, 2), 0, 0), x + 6 * step_, y);
        } else {
            putCells(CharCells(value.left(6).trimmed().leftJustified(6, QLatin1Char(' ')), 6, 2), x, y);
        }
        return;
    }

    if (kom == QLatin1String("C")) {
        const QString v = value.isEmpty() ? f.Predef : value;
        putCells({v == QLatin1String("-1") ? QStringLiteral("X") : QStringLiteral(" "), QStringLiteral(" ")}, x, y, true);
        return;
    }
    if (kom == QLatin1String("P"))
        putMarks(f, value, x, y);
}

QString Layouter::plainValue(const FieldDef &f) const
{
    const bool sheetNumberTag = f.Tag == 8 || f.Tag == 108 || f.Tag == 208;
    if (f.List || (sheetNumberTag && req_.handNumbering))
        return listEntry(f, req_.sheet);
    if (f.Tag == 840)
        return s_.printDate ? req_.filingDate.trimmed() : QString();
    if (f.Kom.trimmed().toUpper() == QLatin1String("P") && !f.Predef.isEmpty()) {
        QString v = f.Predef;
        return v.replace(QLatin1Char('/'), QLatin1Char('|'));
    }
    return f.Value;
}

void Layouter::drawColumn(const FieldDef &f)
{
    const int lines = req_.linesPerSheet > 0 ? req_.linesPerSheet : g_.linesKol;
    const int t = f.Itog ? 1 : 0;
    const bool numberCol = isNumberLabel(f);
    const int base = g_.firstBase > 2 ? g_.firstBase - 1 : 0;
    const int extraBase = g_.firstBase - 2;
    double extra = 0;
    int k = 1 - t;
    for (int row = (req_.sheet - 1) * lines + 1 - t; row <= req_.sheet * lines; ++row, ++k) {
        const int dyIndex = itogSeen_ ? k - 1 : k - 2;
        if (dyIndex >= 0)
            extra += PageListNumber(f.GrafaDY, dyIndex);
        const bool totalRow = t == 1 && k == 0;
        const double y = k * rowDY_ + top_ + f.BumY + extra + (totalRow ? 0 : extraBase * rowDY_);
        const double x = left_ + f.BumX;
        QString value;
        if (numberCol && !req_.handNumbering) {
            int number = totalRow ? base + 1 : row + base + t;
            if (f.Predef.contains(QStringLiteral("//")))
                number += static_cast<int>(f.Predef.size()) - 2;
            if (numberCount_ < 0 || row <= numberCount_)
                value = QString::number(number).rightJustified(f.Len, QLatin1Char('0'));
            if (totalRow && !req_.preview)
                value.clear();
        } else if (totalRow) {
            // The numbering column shows no total while numbered by hand.
            if (!numberCol)
                value = listEntry(f, 0);
            if (month_ > 0 && !g_.MonthStrN.isEmpty())
                value = value.section(QLatin1Char('|'), month_ - 1, month_ - 1);
            if (req_.sheet > 1 && f.St == 3)
                value.clear();
        } else {
            value = listEntry(f, row);
        }
        putValue(f, value, x, y, true);
    }
}

PageLayout Layouter::run()
{
    out_.landscape = g_.orient == 1;
    if (req_.formN == 500 && req_.prilN == 1 && cat_.taxYear() >= 2005 && cat_.taxYear() <= 2008 && req_.page != 1)
        out_.landscape = true;
    if (!req_.blankMode) {
        left_ = PageListNumber(g_.BlankDX, req_.page - 1);
        top_ = PageListNumber(g_.BlankDY, req_.page - 1);
    }
    out_.marginLeft = left_;
    out_.marginTop = top_;
    {
        const int slashes = static_cast<int>(g_.GPrnDY.count(QLatin1Char('/')));
        rowDY_ = PageListNumber(g_.GPrnDY, slashes < req_.page - 1 ? 0 : req_.page - 1);
    }

    const bool dop = !req_.dopKey.isEmpty();
    const auto &fields = cat_.fieldDefs(dop ? 1 : 0, req_.formN, req_.prilN);
    auto ours = [&](const FieldDef &f) { return !dop || f.DopKey == req_.dopKey; };

    // The month of this sheet in additional forms kept by month: three marks after the month field.
    if (dop && !g_.MonthStrN.isEmpty()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto &f = fields[i];
            if (!ours(f) || f.StrN != g_.MonthStrN || !f.BS.isEmpty())
                continue;
            int m = 0, weight = 1;
            for (size_t j = i + 1; j < fields.size() && weight <= 3; ++j) {
                if (!ours(fields[j]))
                    continue;
                const auto &c = fields[j];
                const QString v = c.List ? listEntry(c, req_.sheet) : c.Value;
                m += weight++ * FieldInt(v, 0);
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
        width_ = s_.cellWidth;
        step_ = s_.cellStep;
        applyCellOverrides(req_, cat_.taxYear(), f, &width_, &step_);
        if (f.Graf && f.List && f.Kom.trimmed() == QLatin1String("N") && isNumberLabel(f) && f.Page == 1)
            numberCount_ = FieldInt(listEntry(f, 0), 0);
        if (f.Graf && f.Itog)
            itogSeen_ = true;
        if (f.Page != req_.page || f.Kom.trimmed().isEmpty() || (f.BumX <= 0 && f.BumY <= 0))
            continue;
        out_.hasCoordinates = true;
        if (f.Graf)
            drawColumn(f);
        else
            putValue(f, plainValue(f), left_ + f.BumX, top_ + f.BumY, false);
    }
    return std::move(out_);
}

} // namespace

PageLayout LayOutPage(const Catalogue &cat, const PageRequest &req, const PrintSettings &settings)
{
    return Layouter(cat, req, settings).run();
}

} // namespace formia

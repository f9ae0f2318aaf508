/*
 * Paints a computed PageLayout onto a QPainter in device pixels. Millimetre positions become
 * pixels through devicePixel, text uses printFont sized from points and dpi, and colours derive
 * from the catalogue's form colour. paintPageItems hands each item to ItemPainter: cells are drawn
 * as one centred character each, and boxes row by row with optional grouping, right alignment and
 * clipping. paintColourArea and paintImageProblem draw the backgrounds used when no blank picture
 * is shown.
 */
#include "print/page_renderer.h"

#include "catalogue/catalogue.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace formia {

// Rounds to the nearest pixel before subtracting offset. Example: 5 mm at 300 dpi is 59.06, which
// gives 59.
int devicePixel(double mm, double dpi, int offset)
{
    return static_cast<int>(std::nearbyint(mm * (dpi / 25.4))) - offset;
}

QFont printFont(double points, double dpi, bool bold)
{
    // Liberation Sans has the metrics of the fonts the blanks were laid out for.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    // Example: 10 points at 300 dpi is 41.67, so 42 pixels; the size is never below 1. Kerning is
    // off, so a character's advance does not depend on its neighbour.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpi / 72.0))));
    f.setBold(bold);
    f.setKerning(false);
    return f;
}

// Scales each channel and caps it at 255. Example: factor 0.8 turns 200 into 160.
QColor divColor(const QColor &c, double factor)
{
    auto one = [factor](int v) { return std::min(255, static_cast<int>(std::lround(v * factor))); };
    return QColor(one(c.red()), one(c.green()), one(c.blue()));
}

// An unknown declaration gets light grey.
QColor formColour(const Catalogue &cat, int formN, int version)
{
    const int i = cat.declarationIndex(formN, version);
    if (i < 0)
        return QColor(192, 192, 192);
    // Catalogue colours are kept as 0x00BBGGRR.
    const std::uint32_t c = cat.declarations()[i].lightColour;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

double pageFontPoints(const PageRequest &req, const PrintSettings &s)
{
    if (!req.hq)
        return s.fontSize;
    // High quality uses fixed sizes: 8 points for appendices 10 and up of form 1, otherwise 10.
    // Without it the user's size applies.
    return req.formN == 1 && req.appendix >= 10 ? 8 : 10;
}

void paintColourArea(QPainter &p, const QSize &page, const PageLayout &layout, int formN, const PaintOptions &o)
{
    p.fillRect(QRect(QPoint(0, 0), page), Qt::white);
    const int l = devicePixel(layout.marginLeft, o.dpiX), t = devicePixel(layout.marginTop, o.dpiY);
    // The right and bottom insets mirror the left and top margins.
    const QRect area(QPoint(l, t), QPoint(page.width() - l - 1, page.height() - t - 1));
    p.setPen(Qt::white);
    p.setBrush(o.formColour);
    p.drawRect(area);
    if (formN <= 9)
        return;
    // Forms above 9 get four dark squares, 25 pixels at 96 dpi (78 at 300), set inside the area's
    // corners.
    const int side = static_cast<int>(std::lround(25 * o.dpiX / 96));
    const QColor dark(51, 51, 51);
    p.setPen(QPen(dark, std::max(1.0, 4 * o.dpiX / 96)));
    p.setBrush(dark);
    const int r = area.right() - side, b = area.bottom() - side;
    for (const QPoint &c : {area.topLeft(), QPoint(r, area.top()), QPoint(area.left(), b), QPoint(r, b)})
        p.drawRect(QRect(c, QSize(side, side)));
}

void paintImageProblem(QPainter &p, const QString &why, const QString &path, const PaintOptions &o)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(14 * o.dpiY / 72))));
    p.setFont(f);
    p.setPen(QColor(192, 192, 192));
    // Positions are given in 96-dpi pixels and scaled to the target, e.g. 30 becomes 93 at 300
    // dpi.
    const double k = o.dpiX / 96;
    const int asc = p.fontMetrics().ascent();
    p.drawText(QPoint(static_cast<int>(30 * k), static_cast<int>(30 * k) + asc), why);
    p.drawText(QPoint(static_cast<int>(30 * k), static_cast<int>(55 * k) + asc), path);
}

namespace {

// Inserts a space every three digits before the comma, working leftwards and never before the
// first digit. Example: "1234567,89" → "1 234 567,89"; "-123456" → "-123 456". A lone "0" prints
// nothing.
QString grouped(const QString &text)
{
    QString t = text.trimmed();
    if (t == QLatin1String("0"))
        return {};
    qsizetype end = t.indexOf(QLatin1Char(','));
    if (end < 0)
        end = t.size();
    qsizetype start = 0;
    while (start < end && !t[start].isDigit())
        ++start;
    for (qsizetype i = end - 3; i > start; i -= 3)
        t.insert(i, QLatin1Char(' '));
    return t;
}

class ItemPainter {
public:
    ItemPainter(QPainter &p, const PrintSettings &s, const PaintOptions &o) : p_(p), s_(s), o_(o)
    {
        ink_ = s.blue ? QColor(0, 0, 128) : QColor(Qt::black);
        // The form colour at 80%, used for frames and group marks.
        dark_ = divColor(o.formColour, 0.8);
    }
    int x(double mm) const { return devicePixel(mm, o_.dpiX, o_.offsetX); }
    int y(double mm) const { return devicePixel(mm, o_.dpiY, o_.offsetY); }
    QRect rect(const QRectF &r) const
    {
        return QRect(QPoint(x(r.left()), y(r.top())), QPoint(x(r.right()), y(r.bottom())));
    }
    void cell(const PageItem &it);
    void box(const PageItem &it);

private:
    void font(bool bold) { p_.setFont(printFont(o_.fontPoints, o_.dpiY, bold)); }
    QPainter &p_;
    const PrintSettings &s_;
    const PaintOptions &o_;
    QColor ink_, dark_;
};

void ItemPainter::cell(const PageItem &it)
{
    const QRect r = rect(it.rect);
    if (o_.frames) {
        p_.setPen(dark_);
        p_.setBrush(Qt::white);
        p_.drawRect(r.adjusted(0, 0, -1, -1));
        if (it.mark)
            p_.fillRect(QRect(QPoint(r.right() + 1, r.top()), QPoint(x(it.markRight) - 1, r.bottom() - 1)), dark_);
    }
    if (it.text.trimmed().isEmpty())
        return;
    font(it.bold);
    const QFontMetrics fm = p_.fontMetrics();
    // Centres the character by font metrics. The clip one pixel inside the cell keeps wide glyphs
    // off the frame.
    const int dx = (r.width() - fm.horizontalAdvance(it.text)) / 2;
    const int dy = (r.height() - fm.height()) / 2;
    p_.save();
    p_.setClipRect(r.adjusted(1, 1, -1, -1));
    p_.setPen(ink_);
    p_.drawText(QPoint(r.left() + dx, r.top() + dy + fm.ascent()), it.text);
    p_.restore();
}

void ItemPainter::box(const PageItem &it)
{
    const QRect frame = rect(it.rect);
    if (it.frame) {
        p_.setPen(dark_);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    font(it.bold);
    const QFontMetrics fm = p_.fontMetrics();
    // The pixel height of one cell row, measured from the box top so rounding matches the cells.
    const int cellH = y(it.rect.top() + s_.cellHeight) - y(it.rect.top());
    QString rest = it.text;
    int top = frame.top();
    const int anchor = it.rightAlign ? frame.right() : frame.left();
    for (int row = 0; row < it.rows && !rest.isEmpty(); ++row) {
        // Each row takes charsPerRow characters (all the remaining text when it is 0). Drawing
        // stops when the text runs out or the rows are used up.
        QString line = it.charsPerRow > 0 ? rest.left(it.charsPerRow) : rest;
        rest.remove(0, line.size());
        const bool single = it.rows == 1;
        if (it.group)
            line = grouped(line);
        if (it.rightAlign)
            line = line.trimmed();
        const int w = fm.horizontalAdvance(QLatin1Char('W'));
        // Applies only to one-row boxes. Characters are dropped from the end until the text plus
        // one 'W' of spare width fits inside clipLength less 1 mm.
        if (single && it.clipLength > 0) {
            const int limit = x(it.rect.left() + it.clipLength - 1) - x(it.rect.left());
            while (!line.isEmpty() && fm.horizontalAdvance(line) + w > limit)
                line.chop(1);
        }
        // Right-aligned text ends one 'W' width left of the frame edge; left-aligned text starts
        // one pixel inside.
        const int tx = it.rightAlign ? anchor - fm.horizontalAdvance(line) - w : anchor + 1;
        // A single row is centred within one cell height; multiple rows are stacked by font height
        // from the top.
        const int ty = single ? top + (cellH - fm.height()) / 2 : top + 1;
        const QRect clip(QPoint(frame.left(), single ? top : top),
                         QPoint(frame.right(), (single ? top + cellH : top + fm.height()) - 1));
        p_.save();
        p_.setClipRect(clip);
        p_.setPen(ink_);
        p_.drawText(QPoint(tx, ty + fm.ascent()), line);
        p_.restore();
        top += fm.height();
    }
}

} // namespace

void paintPageItems(QPainter &p, const PageLayout &layout, const PrintSettings &s, const PaintOptions &o)
{
    ItemPainter ip(p, s, o);
    for (const PageItem &it : layout.items) {
        if (it.kind == PageItem::Cell)
            ip.cell(it);
        else
            ip.box(it);
    }
}

} // namespace formia

/*
 * Renders one form page as a greyscale A4 image from its field definitions. drawBlank sizes the
 * image from the orientation and DPI, then draws in fixed passes through a Canvas that turns
 * millimetres into pixels. The passes are the outer frame and heading, then one label per line
 * number gathered in a map, then grey section bands placed against the lowest printed cell seen so
 * far, and last the cells of every printed field, with table columns repeated for each sheet row.
 * The helpers decide which fields have a paper position and lay out cells by field kind, and
 * cellsWidth gives the width used to frame column headers.
 */
#include "blank_page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <map>

namespace formia::blanks {

namespace {

// Wraps a QPainter on the target image with a millimetre-to-pixel scale. Every drawing method
// takes millimetres from the page's top-left corner and rounds each corner to whole pixels
// separately, so neighbouring shapes line up on the same pixel edges.
class Canvas {
public:
    // scale_ is pixels per millimetre: at 300 dpi it is 300/25.4 ≈ 11.81, so a 5 mm cell is 59 px.
    Canvas(QImage *img, int dpi) : p_(img), scale_(dpi / 25.4)
    {
        // Lines stay unsmoothed so cell borders are crisp on the grey image, while text stays
        // smoothed.
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
        // Line width grows with resolution: 300 dpi gives round(2.0) = 2 px, and anything under
        // 225 dpi gets 1 px.
        line_ = QPen(QColor(40, 40, 40), std::max(1.0, std::round(dpi / 150.0)));
        // Mitered joins keep rectangle corners square at thicker widths.
        line_.setJoinStyle(Qt::MiterJoin);
    }

    // Rounds to the nearest pixel; e.g. 2.5 mm at 300 dpi is 29.53, which becomes 30.
    int px(double mm) const { return int(std::lround(mm * scale_)); }

    // One empty box, by default the standard cell; cells placed kCellStep apart leave a 1 mm gap
    // between them.
    void cell(double x, double y, double w = kCellWidth, double h = kCellHeight)
    {
        p_.setPen(line_);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRect(QPoint(px(x), px(y)), QPoint(px(x + w), px(y + h))));
    }

    // A filled round mark of radius 0.35 mm, at least 1 px (4 px at 300 dpi), used for date
    // separators and digit groups.
    void dot(double x, double y)
    {
        p_.setPen(Qt::NoPen);
        p_.setBrush(QColor(40, 40, 40));
        const int r = std::max(1, px(0.35));
        p_.drawEllipse(QPoint(px(x), px(y)), r, r);
    }

    // A horizontal rule for values written by hand.
    void underline(double x0, double x1, double y)
    {
        p_.setPen(line_);
        p_.drawLine(px(x0), px(y), px(x1), px(y));
    }

    // Text into a box in millimetres; shrinks the font until it fits.
    void text(const QString &t, double x, double y, double w, double h, double sizeMm, int flags, bool bold = false)
    {
        // Empty text and boxes of zero or negative size draw nothing, so the fitting loop never
        // measures against an empty rectangle.
        if (t.isEmpty() || w <= 0 || h <= 0)
            return;
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(bold);
        // The box comes from rounded pixel corners, the same way cell() places its rectangles.
        const QRectF r(px(x), px(y), px(x + w) - px(x), px(y + h) - px(y));
        // Tries sizes from sizeMm down in 0.2 mm steps and stops at the first that fits with half
        // a pixel of slack. If none fits, the smallest size tried is kept and the text may
        // overflow the box.
        for (double s = sizeMm; s >= 1.2; s -= 0.2) {
            f.setPixelSize(std::max(1, px(s)));
            const QRectF need = QFontMetricsF(f).boundingRect(r, flags | Qt::TextWordWrap, t);
            if (need.width() <= r.width() + 0.5 && need.height() <= r.height() + 0.5)
                break;
        }
        p_.setFont(f);
        p_.setPen(Qt::black);
        // Word wrap is added both when measuring and when drawing, so the fitted size still holds.
        p_.drawText(r, flags | Qt::TextWordWrap, t);
    }

    // A grey-filled box drawn behind section headers.
    void band(double x, double y, double w, double h)
    {
        p_.setPen(line_);
        p_.setBrush(QColor(225, 225, 225));
        p_.drawRect(QRect(QPoint(px(x), px(y)), QPoint(px(x + w), px(y + h))));
    }

    void frame(double x, double y, double w, double h)
    {
        p_.setPen(line_);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRect(QPoint(px(x), px(y)), QPoint(px(x + w), px(y + h))));
    }

private:
    QPainter p_;
    double scale_;
    // One pen shared by cells, frames, bands and rules.
    QPen line_;
};

// A field is on paper when it is not a label and has a positive coordinate; a field at (0, 0)
// counts as not printed.
bool printed(const FieldDef &f)
{
    return f.fieldKind != FieldKind::Label && (f.paperX > 0 || f.paperY > 0);
}

// CRLF becomes a space, then runs of whitespace collapse, so multi-line labels fit one-line boxes.
QString oneLine(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s.simplified();
}

// The cells of one printed value at (x, y); the same layout the renderer prints into.
void drawCells(Canvas &c, const FieldDef &f, double x, double y)
{
    const FieldKind kom = f.fieldKind;
    // A checkbox is a single cell.
    if (kom == FieldKind::Check) {
        c.cell(x, y);
        return;
    }
    if (kom == FieldKind::Marks) {
        // Without a wrap spec all mark cells stay in one row; "count/dy" wraps after count cells,
        // with rows dy mm apart. E.g. "5/9" with length 12 gives rows of 5, 5 and 2.
        int perRow = 999;
        double dy = 9;
        if (f.wrapSpec.contains(QLatin1Char('/'))) {
            perRow = std::max(1, f.wrapSpec.section(QLatin1Char('/'), 0, 0).toInt());
            dy = f.wrapSpec.section(QLatin1Char('/'), 1, 1).toDouble();
        }
        for (int i = 0; i < f.length; ++i) {
            const double cx = x + (i % perRow) * kCellStep, cy = y + (i / perRow) * dy;
            c.cell(cx, cy);
            // Each mark cell gets its two-digit number (01, 02, ...) in a 3 mm strip just above
            // it.
            c.text(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), cx, cy - 3.2, kCellWidth, 3, 2.2,
                   Qt::AlignCenter);
        }
        return;
    }
    if (!f.printInCells) { // a box of "Ст?" lines, "Б.Дл" long (or two millimetres a character)
        // At least one rule is drawn even when the row count is zero, each at the bottom of a
        // cell-high row.
        const int rows = std::max(1, int(f.st));
        // Without a paper length the width is 2 mm per character plus 2.1, so length 10 gives 22.1
        // mm.
        const double w = f.paperLength > 0 ? f.paperLength : 2.0 * f.length + 2.1;
        // Right-aligned fields end at x instead of starting there.
        const double x0 = f.alignment == QLatin1String("R") ? x - w : x;
        for (int r = 1; r <= rows; ++r)
            c.underline(x0, x0 + w, y + r * kCellHeight);
        return;
    }
    if (kom == FieldKind::Date) {
        // Dates have eight cells only for length 8; any other length gives six.
        const int n = f.length == 8 ? 8 : 6;
        for (int i = 0; i < n; ++i)
            c.cell(x + i * kCellStep, y);
        // Dots sit midway in the 1 mm gap after the second and after the fourth cell, 0.5 mm above
        // the cell bottom.
        for (int i : {2, 4})
            if (i < n)
                c.dot(x + i * kCellStep - (kCellStep - kCellWidth) / 2, y + kCellHeight - 0.5);
        return;
    }
    if (f.wrapSpec.contains(QLatin1Char('/'))) { // wrapped text: pieces of cells on several rows
        // The spec is read as count/dx/dy triples. Each piece draws count cells, then moves the
        // next piece by dx cells and dy mm, both added up. A count of zero, one that does not
        // parse, or one above what remains takes all remaining cells. E.g. "10/0/6/10" with length
        // 20 puts 10 cells on the first row and 10 more 6 mm lower.
        const QStringList s = f.wrapSpec.split(QLatin1Char('/'));
        int left = f.length;
        double dx = 0, dy = 0;
        for (int j = 0; j < s.size() && left > 0; j += 3) {
            int n = s.value(j).toInt();
            if (n <= 0 || n > left)
                n = left;
            for (int i = 0; i < n; ++i)
                c.cell(x + (dx + i) * kCellStep, y + dy);
            left -= n;
            dx += s.value(j + 1).toDouble();
            dy += s.value(j + 2).toDouble();
        }
        return;
    }
    // Plain cells in one row. With group marks, length 10 gets dots after cells 1, 4 and 7 (j = 7,
    // 4, 1).
    for (int i = 0; i < f.length; ++i)
        c.cell(x + i * kCellStep, y);
    // Group marks of sums: a dot after every third cell counted from the right.
    if (kom == FieldKind::Number && f.alignment == QLatin1String("R") && f.groupDigits && f.decimals == 0)
        for (int j = f.length - 3; j > 0; j -= 3)
            c.dot(x + j * kCellStep - (kCellStep - kCellWidth) / 2, y + kCellHeight - 0.5);
}

// The horizontal extent of a field's first row, as drawCells lays it out; a wrapped field counts
// only the cells of its first piece.
double cellsWidth(const FieldDef &f)
{
    if (f.fieldKind == FieldKind::Check)
        return kCellWidth;
    if (!f.printInCells)
        return f.paperLength > 0 ? f.paperLength : 2.0 * f.length + 2.1;
    if (f.fieldKind == FieldKind::Date)
        return (f.length == 8 ? 8 : 6) * kCellStep;
    if (f.wrapSpec.contains(QLatin1Char('/')))
        return f.wrapSpec.section(QLatin1Char('/'), 0, 0).toInt() * kCellStep;
    return f.length * kCellStep;
}

} // namespace

// A4 at the given DPI, e.g. portrait at 300 dpi is 2480 x 3508 px.
QImage drawBlank(const BlankPage &page, int dpi)
{
    const double wMm = page.landscape ? 297 : 210, hMm = page.landscape ? 210 : 297;
    QImage img(int(std::lround(wMm * dpi / 25.4)), int(std::lround(hMm * dpi / 25.4)), QImage::Format_Grayscale8);
    img.fill(Qt::white);
    Canvas c(&img, dpi);

    // Furniture: frame, heading, form code and page number.
    c.frame(4, 3, wMm - 8, hMm - 6);
    // The code box sits in the top-right corner, 40 x 6 mm and 8 mm in from the right edge.
    c.frame(wMm - 48, 4, 40, 6);
    c.text(page.code, wMm - 48, 4, 40, 6, 3.6, Qt::AlignCenter, true);
    // The heading spans from 12 mm to just left of the code box and is 14 mm tall; section bands
    // start below it at 19 mm.
    c.text(page.title.join(QLatin1Char('\n')), 12, 4, wMm - 64, 14, 3.6, Qt::AlignHCenter | Qt::AlignTop, true);
    c.text(QStringLiteral("Страница %1 из %2").arg(page.page).arg(page.pageCount), wMm - 60, hMm - 9, 52, 5, 2.6,
           Qt::AlignRight | Qt::AlignVCenter);
    c.text(QStringLiteral("Демонстрационный бланк"), 8, hMm - 9, 80, 5, 2.6, Qt::AlignLeft | Qt::AlignVCenter);

    // Line labels: one per line number, beside (or above) the first printed cell of the line.
    struct Line {
        // Coordinates of 1e9 mean no printed cell yet. owner is the field whose label became the
        // line's text.
        QString label;
        double x = 1e9, y = 1e9;
        const FieldDef *owner = nullptr;
    };
    // The map finds a line by number, and order keeps the first-seen file order for drawing.
    std::map<QString, Line> lines;
    std::vector<QString> order;
    for (const FieldDef *f : page.fields) {
        // Only this page's non-column fields with a line number take part.
        if (f->page != page.page || f->isColumn || f->lineNo.isEmpty())
            continue;
        auto it = lines.find(f->lineNo);
        if (it == lines.end()) {
            it = lines.emplace(f->lineNo, Line{}).first;
            order.push_back(f->lineNo);
        }
        Line &l = it->second;
        // The first non-checkbox field with a label names the line; later labels on the same line
        // are ignored.
        if (l.label.isEmpty() && !f->label.isEmpty() && f->fieldKind != FieldKind::Check) {
            l.label = oneLine(f->label);
            l.owner = f;
        }
        // The leftmost x and the topmost y are tracked separately, so they can come from different
        // fields. A checkbox counts as if it stood 5.5 mm higher.
        if (printed(*f) && f->fieldKind != FieldKind::Check) {
            l.x = std::min(l.x, f->paperX);
            l.y = std::min(l.y, f->paperY);
        } else if (printed(*f)) {
            l.y = std::min(l.y, f->paperY - 5.5);
            l.x = std::min(l.x, f->paperX);
        }
    }
    // Three-character line numbers get the first six characters of the code in front: "910.00" and
    // "001" give "910.00.001".
    const QString prefix = page.code.left(6);
    for (const QString &strn : order) {
        const Line &l = lines[strn];
        // A line whose fields are all unprinted keeps the sentinel and gets no label.
        if (l.y > 1e8)
            continue;
        const QString number = strn.size() == 3 ? prefix + QLatin1Char('.') + strn : strn;
        // The label goes left of the cells unless another line's cells share the row.
        bool rowFree = l.x - 2 >= 60;
        // The left side stays free only when the cells start at 62 mm or later and no other line's
        // printed non-column field lies left of them within one cell height of the row.
        for (const FieldDef *o : page.fields)
            if (rowFree && o->page == page.page && printed(*o) && !o->isColumn && o->lineNo != strn &&
                o->paperX < l.x && std::abs(o->paperY - l.y) < kCellHeight)
                rowFree = false;
        // Left layout: a framed 20 mm number at 6 mm, then the text from 28 mm up to 2 mm before
        // the cells.
        if (rowFree) {
            c.frame(6, l.y, 20, kCellHeight);
            c.text(number, 6, l.y, 20, kCellHeight, 2.6, Qt::AlignCenter);
            c.text(l.label, 28, l.y - 1, l.x - 30, kCellHeight + 2, 2.8, Qt::AlignLeft | Qt::AlignVCenter);
        } else { // no room on the left: number and text above the cells
            // Layout above the cells: the text starts 10 mm left of them (never before 6 mm) and
            // 6.5 mm higher. It is at most 85 mm wide and never runs past the right frame.
            const double x = std::max(6.0, l.x - 10);
            c.text(number + QStringLiteral("  ") + l.label, x, l.y - 6.5, std::min(wMm - 8 - x, 85.0), 6, 2.6,
                   Qt::AlignLeft | Qt::AlignBottom);
        }
    }

    // Section headers (labels across the page): a grey band above the section's first printed
    // line, where the space between the sections allows it.
    double bottom = 19; // below the heading
    // Fields are walked in file order, and bottom tracks the lowest printed non-column cell seen
    // so far.
    for (size_t i = 0; i < page.fields.size(); ++i) {
        const FieldDef &f = *page.fields[i];
        if (f.page != page.page)
            continue;
        if (printed(f) && !f.isColumn) {
            bottom = std::max(bottom, f.paperY + kCellHeight);
            continue;
        }
        // Only labels with text, no line number and an x of zero count as section headers.
        if (f.fieldKind != FieldKind::Label || !f.lineNo.isEmpty() || f.labelX != 0 || f.label.trimmed().isEmpty())
            continue;
        double top = 1e9;
        // Looks for the next printed field after the header. A column's top is 9 mm above its
        // paperY, and a numbered line uses its label's top. A non-checkbox line whose cells start
        // before 62 mm is raised another 6.5 mm, because its text goes above the cells.
        for (size_t j = i + 1; j < page.fields.size(); ++j) {
            const FieldDef &g = *page.fields[j];
            if (g.page == page.page && printed(g)) {
                top = g.isColumn ? g.paperY - 9 : g.paperY;
                if (!g.lineNo.isEmpty() && lines.count(g.lineNo))
                    top = std::min(top, lines[g.lineNo].y);
                if (!g.isColumn && g.paperX - 2 < 60 && g.fieldKind != FieldKind::Check)
                    top -= 6.5; // the line's text stands above its cells
                break;
            }
        }
        // The 5 mm band needs its top 6.5 mm above that point and at least 0.5 mm below bottom.
        // E.g. bottom 40 and top 50 give a band top of 43.5 ≥ 40.5, so the band is drawn.
        if (top < 1e8 && top - 6.5 >= bottom + 0.5) {
            c.band(6, top - 6.5, wMm - 12, 5);
            c.text(oneLine(f.label), 6, top - 6.5, wMm - 12, 5, 2.8, Qt::AlignCenter, true);
        }
    }

    // Any column with a total on this page moves every column header to sit over the total row
    // rather than row 1.
    bool pageHasTotals = false;
    for (const FieldDef *f : page.fields)
        pageHasTotals |= f->page == page.page && f->isColumn && f->hasTotal;
    for (const FieldDef *fp : page.fields) {
        const FieldDef &f = *fp;
        if (f.page != page.page)
            continue;
        if (!printed(f))
            continue;
        if (f.isColumn) {
            // Row k lies k steps below paperY plus (firstLineBase − 2) more steps, and row 0 (the
            // total row) lies at paperY itself. E.g. step 6 with firstLineBase 5 puts row 1 at
            // paperY + 24.
            const int t = f.hasTotal ? 1 : 0;
            const bool numbering = oneLine(f.label) == QStringLiteral("№");
            const double s = page.rowStep;
            const double w = cellsWidth(f);
            for (int k = 1 - t; k <= page.linesPerSheet; ++k) {
                const double y = k * s + f.paperY + (k == 0 ? 0 : (page.firstLineBase - 2) * s);
                if (k == 0 && numbering) // the number is not printed on the total row
                    c.text(QStringLiteral("Итого"), f.paperX - 0.5, y, w + 0.5, kCellHeight, 2.4, Qt::AlignCenter);
                else
                    drawCells(c, f, f.paperX, y);
            }
            // The 8 mm header box ends 1 mm above the first drawn row: paperY when the page has
            // totals, otherwise one step lower.
            const double top = f.paperY + (pageHasTotals ? 0 : s) - 9;
            c.frame(f.paperX - 0.5, top, w + 0.5, 8);
            c.text(oneLine(f.label), f.paperX - 0.5, top, w + 0.5, 8, 2.4, Qt::AlignCenter);
            continue;
        }
        // Other fields get their cells at their own place, then a caption chosen by case.
        drawCells(c, f, f.paperX, f.paperY);
        const QString label = oneLine(f.label);
        // Checkbox text goes right of the box, 28 mm wide.
        if (f.fieldKind == FieldKind::Check) {
            c.text(label, f.paperX + kCellStep, f.paperY - 0.5, 28, kCellHeight + 1, 2.4,
                   Qt::AlignLeft | Qt::AlignVCenter);
        } else if (f.lineNo.isEmpty() && !label.isEmpty()) { // sheet number and count
            // Right-aligned in the 11.5 mm just left of the cells.
            c.text(label, f.paperX - 12, f.paperY, 11.5, kCellHeight, 2.6, Qt::AlignRight | Qt::AlignVCenter);
        } else if (lines.count(f.lineNo) && lines[f.lineNo].owner == fp && f.paperY > lines[f.lineNo].y + 0.01) {
            // The line's own value below its parts: the total of the line.
            c.text(QStringLiteral("Итого"), f.paperX - 16, f.paperY, 15, kCellHeight, 2.4,
                   Qt::AlignRight | Qt::AlignVCenter);
        } else if (!f.letter.isEmpty() && lines.count(f.lineNo) && lines[f.lineNo].owner != fp) {
            // A lettered part of a line goes to the left margin only when the same free-row test
            // as for line labels passes. Otherwise a label of up to 14 characters, or else just
            // the letter, goes right-aligned just before the cells.
            bool rowFree = f.paperX - 2 >= 60;
            for (const FieldDef *o : page.fields)
                if (rowFree && o != fp && o->page == page.page && printed(*o) && !o->isColumn && o->paperX < f.paperX &&
                    std::abs(o->paperY - f.paperY) < kCellHeight)
                    rowFree = false;
            if (rowFree) { // the part of a line: its letter and text under the line's text
                c.text(f.letter, 28, f.paperY, 6, kCellHeight, 2.6, Qt::AlignLeft | Qt::AlignVCenter, true);
                c.text(label, 35, f.paperY - 1, f.paperX - 37, kCellHeight + 2, 2.6, Qt::AlignLeft | Qt::AlignVCenter);
            } else {
                const QString t = label.size() <= 14 ? label : f.letter;
                c.text(t, f.paperX - 16, f.paperY, 15, kCellHeight, 2.4, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    }
    return img;
}

} // namespace formia::blanks

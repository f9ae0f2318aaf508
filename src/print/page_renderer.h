#pragma once
// Paints a laid-out page onto any QPaintDevice: the screen, a QImage, a QPrinter, a QPdfWriter.
// Paper millimetres become device pixels as round(mm × dpi ÷ 25.4) − device offset, rounding
// half to even.
#include "print/page_layout.h"

#include <QColor>
#include <QFont>
#include <QSize>

class QPainter;

namespace formia {

int devicePixel(double mm, double dpi, int offset = 0);

// The metric-compatible substitute of the print fonts, sized in points for a device resolution.
QFont printFont(double points, double dpi, bool bold = false);

// Each RGB component multiplied by `factor`, rounded, capped at 255.
QColor divColor(const QColor &c, double factor);

// The colour of a declaration's form area; silver when there is no declaration.
QColor formColour(const Catalogue &cat, int formN, int version);

struct PaintOptions {
    double dpiX = 300, dpiY = 300;
    int offsetX = 0, offsetY = 0;
    QColor formColour = QColor(192, 192, 192);
    double fontPoints = 10;
    bool blue = false;
    bool frames = false; // cells framed and group marks filled (screen without the blank)
};

// The font size of a page: the setting at screen resolution, 10 points in 300-dpi rendering
// (8 for appendices 10 and higher of form 001).
double pageFontPoints(const PageRequest &req, const PrintSettings &s);

// White paper with the coloured form area inside the page margins (the preview without the
// image); forms numbered above 9 get the four corner squares.
void paintColourArea(QPainter &p, const QSize &page, const PageLayout &layout, int formN, const PaintOptions &o);
// The note shown instead of a page whose image is missing or unreadable.
void paintImageProblem(QPainter &p, const QString &why, const QString &path, const PaintOptions &o);
// Every value of the page.
void paintPageItems(QPainter &p, const PageLayout &layout, const PrintSettings &s, const PaintOptions &o);

} // namespace formia

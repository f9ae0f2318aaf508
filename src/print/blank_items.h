#pragma once
// The printed furniture of an official page (texts, rectangles, circles, in millimetres) drawn
// into a page image the renderer and the print jobs take as the blank of that page.
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <vector>

class QImage;
class QPainter;

namespace formia {

struct BlankItem {
    enum class Kind { Text, Rectangle, Circle };
    Kind kind = Kind::Rectangle;
    QRectF box; // millimetres from the top-left corner of the sheet

    // Text: wrapped in its box.
    QString text;
    int alignment = 0; // Qt::AlignmentFlag bits, horizontal and vertical
    QString fontName;  // as the package names it; substituted by blankFontFamily
    double fontPoints = 10;
    bool bold = false;
    bool italic = false;
    QRgb color = 0xFF000000;

    // Rectangle and circle: no fill when !filled; no border when the width is 0.
    bool filled = false;
    QRgb brush = 0xFFFFFFFF;
    QRgb border = 0xFF000000;
    double borderMm = 0;
};

// The resolution page images are drawn at: wide enough to be read as a 300-dpi scan.
constexpr int kBlankDpi = 300;

// The Debian font drawn for a font the packages name: the metric-compatible Liberation faces for
// Times New Roman and Arial (and their PostScript names), Liberation Sans for any other sans
// face such as Myriad Pro.
QString blankFontFamily(const QString &packageFont);

// A colour of the packages: a signed 32-bit ARGB number ("-1" is opaque white).
QRgb packageColour(qint64 argb);

// The items painted in order onto `painter`, whose device has `dpi` pixels per inch.
void paintBlankItems(QPainter &painter, const std::vector<BlankItem> &items, double dpi);

// A white sheet of `paperMm` at `dpi` with the items painted in order.
QImage drawBlankItems(const std::vector<BlankItem> &items, const QSizeF &paperMm, int dpi = kBlankDpi);

// A drawn page in 256 colours: greys by their level (every second one), other colours to the
// nearest of a small colour cube.
QImage blankPaletteImage(const QImage &image);

// Writes a drawn page as the GIF page image (few colours; written through a temporary file).
bool writeBlankImage(const QImage &image, const QString &path, QString *error);

} // namespace formia

#include "print/blank_items.h"

#include "print/gif_support.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace formia {

QString blankFontFamily(const QString &packageFont)
{
    const QString f = packageFont.simplified().remove(u' ').toLower();
    if (f.startsWith(u"times"))
        return QStringLiteral("Liberation Serif");
    if (f.startsWith(u"couriernew"))
        return QStringLiteral("Liberation Mono");
    if (f.contains(u"narrow"))
        return QStringLiteral("Liberation Sans Narrow");
    return QStringLiteral("Liberation Sans");
}

QRgb packageColour(qint64 argb)
{
    return static_cast<QRgb>(static_cast<quint32>(argb));
}

namespace {

QFont itemFont(const BlankItem &it, double dpi)
{
    QFont f(blankFontFamily(it.fontName));
    f.setStyleHint(f.family().contains(u"Serif") ? QFont::Serif : QFont::SansSerif);
    f.setPixelSize(std::max(1, int(std::lround(it.fontPoints * dpi / 72.0))));
    f.setBold(it.bold);
    f.setItalic(it.italic);
    return f;
}

} // namespace

void paintBlankItems(QPainter &p, const std::vector<BlankItem> &items, double dpi)
{
    const double scale = dpi / 25.4;
    auto px = [scale](const QRectF &mm) {
        return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const BlankItem &it : items) {
        const QRectF r = px(it.box);
        if (it.kind == BlankItem::Kind::Text) {
            if (it.text.isEmpty())
                continue;
            p.setFont(itemFont(it, dpi));
            p.setPen(QColor::fromRgba(it.color));
            // Wrapped in its box; a text longer than the box goes on below it, as on paper.
            p.drawText(r, it.alignment | Qt::TextWordWrap | Qt::TextDontClip, it.text);
            continue;
        }
        // Boxes are drawn sharp (and several times faster); circles and text smoothed.
        p.setRenderHint(QPainter::Antialiasing, it.kind == BlankItem::Kind::Circle);
        if (it.borderMm > 0) {
            QPen pen(QColor::fromRgba(it.border), it.borderMm * scale);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(it.filled ? QBrush(QColor::fromRgba(it.brush)) : QBrush(Qt::NoBrush));
        if (it.kind == BlankItem::Kind::Circle)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
    p.restore();
}

QImage drawBlankItems(const std::vector<BlankItem> &items, const QSizeF &paperMm, int dpi)
{
    QImage image(int(std::lround(paperMm.width() * dpi / 25.4)), int(std::lround(paperMm.height() * dpi / 25.4)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QPainter p(&image);
    paintBlankItems(p, items, dpi);
    p.end();
    return image;
}

namespace {

// A page in 256 colours. The furniture of the forms is grey, and smoothed text shades between
// its ink and the paper, so greys get 128 entries (every second level, white and black exact)
// and are mapped by their level; other colours go to the nearest of a 5×5×5 cube or a grey
// through a table of 15-bit colours.
struct Palette {
    QList<QRgb> colours;
    std::vector<uchar> nearest; // by 15-bit colour, for the colours that are not grey
};

constexpr int kGreys = 128;

int greyIndex(int level)
{
    return std::min(kGreys - 1, (level + 1) / 2);
}

Palette makePalette()
{
    QList<QRgb> palette;
    for (int i = 0; i < kGreys; ++i) {
        const int v = i == kGreys - 1 ? 255 : i * 2;
        palette << qRgb(v, v, v);
    }
    for (int r = 0; r < 5; ++r)
        for (int g = 0; g < 5; ++g)
            for (int b = 0; b < 5; ++b)
                palette << qRgb(r * 255 / 4, g * 255 / 4, b * 255 / 4);
    std::vector<uchar> nearest(1 << 15);
    for (int key = 0; key < (1 << 15); ++key) {
        const int r = ((key >> 10) & 31) * 255 / 31, g = ((key >> 5) & 31) * 255 / 31, b = (key & 31) * 255 / 31;
        int best = 0, bestD = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
            const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        nearest[size_t(key)] = uchar(best);
    }
    while (palette.size() < 256)
        palette << qRgb(255, 255, 255);
    return {palette, std::move(nearest)};
}

} // namespace

QImage blankPaletteImage(const QImage &image)
{
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    static const Palette table = makePalette();
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table.colours);
    out.setDotsPerMeterX(rgb.dotsPerMeterX());
    out.setDotsPerMeterY(rgb.dotsPerMeterY());
    // Most of a page is runs of one colour: the last colour's index is kept.
    QRgb last = 0xFFFFFFFF;
    uchar lastIndex = uchar(greyIndex(255));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            if (src[x] != last) {
                last = src[x];
                const int r = qRed(last), g = qGreen(last), b = qBlue(last);
                const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
                lastIndex = hi - lo <= 6 ? uchar(greyIndex((r + g + b) / 3))
                                         : table.nearest[size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
            }
            dst[x] = lastIndex;
        }
    }
    return out;
}

bool writeBlankImage(const QImage &image, const QString &path, QString *error)
{
    return writeGif(blankPaletteImage(image), path, error);
}

} // namespace formia

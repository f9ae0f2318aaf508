/*
 * Writes an image as a single-frame GIF with a fixed 16-step grey palette. The image is converted
 * to 8-bit grey, and each pixel is rounded to the nearest step and written row by row. giflib's
 * message for any failure goes into error, which must not be null.
 */
#include "grey_gif.h"

#include <gif_lib.h>

#include <QFile>

#include <vector>

namespace formia::blanks {

bool writeGreyGif(const QImage &image, const QString &path, QString *error)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int err = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &err);
    if (!gif) {
        *error = QString::fromUtf8(GifErrorString(err));
        return false;
    }
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        // Entry i is grey i × 17, so the 16 entries span 0 to 255.
        const auto v = static_cast<GifByteType>(i * 17);
        colours[i] = {v, v, v};
    }
    ColorMapObject *map = GifMakeMapObject(16, colours);
    bool ok = EGifPutScreenDesc(gif, grey.width(), grey.height(), 4, 15, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, grey.width(), grey.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(grey.width()));
    for (int y = 0; ok && y < grey.height(); ++y) {
        const uchar *src = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[static_cast<size_t>(x)] = static_cast<GifPixelType>((src[x] + 8) / 17);
        ok = EGifPutLine(gif, row.data(), grey.width()) == GIF_OK;
    }
    if (!ok)
        *error = QString::fromUtf8(GifErrorString(gif->Error));
    GifFreeMapObject(map);
    // The file is closed even after a failed write; a close error replaces the message only when
    // nothing failed before.
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        *error = QString::fromUtf8(GifErrorString(err));
        ok = false;
    }
    return ok;
}

} // namespace formia::blanks

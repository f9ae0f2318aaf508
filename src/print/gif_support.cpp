/*
 * Encodes an image as an 8-bit GIF with giflib into memory, then writes the bytes with
 * saveFileBytes, turning each failure into a message for the user.
 */
#include "print/gif_support.h"

#include "common/save_file.h"

#include <gif_lib.h>

namespace formia {

QString gifLibraryVersion()
{
    return QStringLiteral("%1.%2.%3").arg(GIFLIB_MAJOR).arg(GIFLIB_MINOR).arg(GIFLIB_RELEASE);
}

namespace {

int appendBytes(GifFileType *gif, const GifByteType *data, int len)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), len);
    return len;
}

bool encode(const QImage &source, QByteArray *out)
{
    // Converts to indexed colours without dithering; a page that is already Indexed8 keeps its
    // colour table, so its palette indices survive.
    QImage img = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (img.isNull())
        return false;
    ColorMapObject *map = GifMakeMapObject(256, nullptr);
    if (!map)
        return false;
    const QList<QRgb> table = img.colorTable();
    // The global map always has 256 entries; indices past the image's table are filled with black.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                          static_cast<GifByteType>(qBlue(c))};
    }
    int err = 0;
    // Output goes to the callback, which appends to `out` through UserData, so nothing is written
    // to disk here.
    GifFileType *gif = EGifOpen(out, appendBytes, &err);
    bool ok = gif != nullptr;
    ok = ok && EGifPutScreenDesc(gif, img.width(), img.height(), 8, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < img.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(img.constScanLine(y)), img.width()) == GIF_OK;
    // Closed even after a failed line so giflib frees its state; a failed close also fails the
    // encode.
    if (gif && EGifCloseFile(gif, &err) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok;
}

} // namespace

bool writeGif(const QImage &image, const QString &path, QString *error)
{
    QByteArray bytes;
    if (image.isNull() || !encode(image, &bytes)) {
        if (error)
            *error = QStringLiteral("Не удалось записать изображение.");
        return false;
    }
    QString reason;
    if (!saveFileBytes(path, bytes, &reason)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(" (") + reason +
                     QStringLiteral("). Убедитесь в наличии прав доступа.");
        return false;
    }
    return true;
}

} // namespace formia

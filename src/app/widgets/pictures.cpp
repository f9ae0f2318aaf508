/*
 * Icons for the window list and the tool bar come from the current application style's standard
 * pixmaps, picked by a picture number or a button name; greyPixmap turns any pixmap into shades of
 * grey.
 */
#include "app/widgets/pictures.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>

namespace formia {

QIcon windowPicture(int number)
{
    // Any number not listed below gets the plain file icon, as 4 does explicitly; 26 and 27 share
    // one picture.
    QStyle::StandardPixmap p = QStyle::SP_FileIcon;
    switch (number) {
    case 1: p = QStyle::SP_DirOpenIcon; break;
    case 3: p = QStyle::SP_FileDialogDetailedView; break;
    case 4: p = QStyle::SP_FileIcon; break;
    case 24: p = QStyle::SP_MessageBoxInformation; break;
    case 26:
    case 27: p = QStyle::SP_FileDialogContentsView; break;
    case 42: p = QStyle::SP_FileDialogListView; break;
    default: break;
    }
    return QApplication::style()->standardIcon(p);
}

QIcon buttonGlyph(const QString &b)
{
    // A name not matched by any branch below keeps the file icon.
    QStyle::StandardPixmap p = QStyle::SP_FileIcon;
    if (b == u"sb_Decs")
        p = QStyle::SP_FileDialogListView;
    else if (b == u"sb_LoadProject")
        p = QStyle::SP_DialogOpenButton;
    else if (b == u"sb_SaveProject")
        p = QStyle::SP_DialogSaveButton;
    else if (b == u"sb_XML")
        p = QStyle::SP_DriveNetIcon;
    else if (b == u"sb_CheckAll")
        p = QStyle::SP_DialogApplyButton;
    else if (b == u"sb_Kodeks")
        p = QStyle::SP_FileDialogContentsView;
    else if (b == u"sb_Help")
        p = QStyle::SP_BrowserReload;
    else if (b == u"sb_PrevW")
        p = QStyle::SP_ArrowLeft;
    else if (b == u"sb_NextW")
        p = QStyle::SP_ArrowRight;
    return QApplication::style()->standardIcon(p);
}

QPixmap greyPixmap(const QPixmap &pixmap)
{
    // Converting to ARGB32 first lets every scan line be read as an array of QRgb, so each pixel
    // is rewritten in place whatever the source format was, and its alpha is carried over
    // unchanged.
    QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}

} // namespace formia

#pragma once
// Page images of the blanks: where they live, what they are called, and reading them safely.
#include <QImage>
#include <QString>
#include <QStringList>

namespace formia {

class Catalogue;

// The file name of a page image inside its form folder:
//   appendix        "01-2.gif" (with a source appendix `meg` of "3": "03.1-2.gif");
//   additional form "02.001,002-1.gif" for the line key "001/002".
// `lineKey` empty means an appendix page.
QString pageImageFileName(int appendix, const QString &meg, const QString &lineKey, int page);

// The form folder of the page images, relative to the program folder, with a trailing "/":
// "Data/FImages/2015/100_2015/", in the group folder for forms from 1001, " eng" for the
// English variant when `english`.
QString pageImageFolder(const Catalogue &cat, int formN, int version, bool english);

struct PageImageQuery {
    int formN = 0;
    int version = 0;
    int appendix = 0;
    QString lineKey; // empty for an appendix
    int page = 1;
};

// Every name tried for a page, in order, relative to the program folder: the own name, then the
// fallbacks (first line of the key, folder without the variant, without " eng", key without
// capital Latin letters), each built on the one before.
QStringList pageImageCandidates(const Catalogue &cat, const PageImageQuery &q);

// The full path of the first candidate that exists (found without regard to case); the full
// path of the own name when none exists.
QString findPageImageFile(const Catalogue &cat, const PageImageQuery &q, bool *exists = nullptr);

// Largest page picture accepted, per side and in bytes of the decoded image.
constexpr int kMaxPageImageSide = 20000;
constexpr int kMaxPageImageMegabytes = 256;

// Reads a page picture within the limits above. On failure `error` says why ("not found",
// damaged, too large) and a null image is returned.
QImage loadPageImage(const QString &path, QString *error);

// The resolution a page picture was scanned at: wide pictures are 300 dpi, others 96.
int pageImageDpi(const QImage &image);

} // namespace formia

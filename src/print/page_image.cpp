/*
 * Names, locates and decodes the page images of blanks. pageImageFileName builds a file name from
 * the appendix, its source appendix or line key, and the page. pageImageCandidates joins that name
 * with folderOf into an ordered list of fallbacks. findPageImageFile resolves each fallback
 * through Catalogue::fullPath and returns the first that exists. loadPageImage checks the header
 * size against fixed limits before decoding, and keeps the last decoded image per thread so
 * repeated loads of an unchanged file skip decoding.
 */
#include "print/page_image.h"

#include "catalogue/catalogue.h"
#include "common/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace formia {

namespace {

// Pads to at least two digits: 3 gives "03", while 123 stays "123".
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A numeric source appendix is padded ("3" gives "03"); a non-numeric one is kept, trimmed.
QString megName(const QString &meg)
{
    bool ok = false;
    const int n = meg.trimmed().toInt(&ok);
    return ok ? two(n) : meg.trimmed();
}

// Slashes would act as path separators, so "001/002" becomes "001,002".
QString keyName(const QString &key)
{
    QString k = key;
    return k.replace(QLatin1Char('/'), QLatin1Char(','));
}

// Only ASCII A–Z counts; an empty key is false.
bool endsInCapitalLatin(const QString &key)
{
    return !key.isEmpty() && key.back() >= u'A' && key.back() <= u'Z';
}

// Removes every ASCII capital, not only the trailing ones: "012AB" gives "012".
QString withoutCapitalLatin(QString key)
{
    key.removeIf([](QChar c) { return c >= u'A' && c <= u'Z'; });
    return key;
}

} // namespace

// The line key wins over meg, and meg over the plain appendix. For example, appendix 2 with meg
// "3" on page 1 gives "03.1-1.gif".
QString pageImageFileName(int appendix, const QString &meg, const QString &lineKey, int page)
{
    QString head;
    if (!lineKey.isEmpty())
        head = two(appendix) + QLatin1Char('.') + keyName(lineKey);
    else if (!meg.trimmed().isEmpty())
        head = megName(meg) + QStringLiteral(".1");
    else
        head = two(appendix);
    return head + QLatin1Char('-') + QString::number(page) + QStringLiteral(".gif");
}

namespace {

// For example, form 7 gives imagesDir + group folder + "007". "_" and the version are added only
// when asked for and normalVersion is positive, then " eng", then a trailing slash.
QString folderOf(const Catalogue &cat, int formN, int version, bool english, bool withVersion)
{
    QString f =
        cat.names().imagesDir + cat.groupFolder(formN) + QStringLiteral("%1").arg(formN, 3, 10, QLatin1Char('0'));
    const int v = normalVersion(version);
    if (withVersion && v > 0)
        f += QLatin1Char('_') + QString::number(v);
    if (english)
        f += QStringLiteral(" eng");
    return f + QLatin1Char('/');
}

// Additional forms have no source appendix. An appendix missing from the catalogue also gives an
// empty meg, so the plain appendix name is used.
QString megOf(const Catalogue &cat, const PageImageQuery &q)
{
    if (!q.lineKey.isEmpty())
        return {};
    const int i = cat.appendixIndex(q.formN, q.appendix);
    return i >= 0 ? cat.appendices(q.formN)[i].sourceForm : QString();
}

} // namespace

QString pageImageFolder(const Catalogue &cat, int formN, int version, bool english)
{
    return folderOf(cat, formN, version, english, true);
}

// Each add() builds on the current key, english and withVersion values, so every fallback keeps
// the reductions made before it. Duplicate paths are dropped, so the list can be shorter than
// five.
QStringList pageImageCandidates(const Catalogue &cat, const PageImageQuery &q)
{
    QString key = q.lineKey;
    // Form 101 keeps one picture for the additional forms of all lines of these appendices.
    if (!key.isEmpty() && q.formN == 101 && cat.taxYear() > 2008 &&
        (q.appendix == 3 || (q.appendix == 4 && cat.taxYear() >= 2010))) {
        // For example, the key "002/003" becomes "001/001".
        key.replace(QStringLiteral("002"), QStringLiteral("001"));
        key.replace(QStringLiteral("003"), QStringLiteral("001"));
    }
    const QString meg = megOf(cat, q);
    bool english = cat.english();
    bool withVersion = true;
    QStringList out;
    auto add = [&] {
        const QString p =
            folderOf(cat, q.formN, q.version, english, withVersion) + pageImageFileName(q.appendix, meg, key, q.page);
        if (!out.contains(p))
            out << p;
    };
    add();
    // For example, "001/002" is reduced to its first line, "001".
    if (!key.isEmpty() && key.contains(QLatin1Char('/'))) {
        key = key.left(key.indexOf(QLatin1Char('/')));
        add();
    }
    withVersion = false;
    add();
    if (english) {
        english = false;
        add();
    }
    // By this point the version is already gone and " eng" is too, so this last candidate has
    // neither.
    if (!key.isEmpty() && endsInCapitalLatin(key)) {
        key = withoutCapitalLatin(key);
        add();
    }
    return out;
}

// Tries every candidate in order and stops at the first regular file.
QString findPageImageFile(const Catalogue &cat, const PageImageQuery &q, bool *exists)
{
    const QStringList names = pageImageCandidates(cat, q);
    for (const QString &n : names) {
        const QString full = cat.fullPath(n);
        if (QFileInfo(full).isFile()) {
            if (exists)
                *exists = true;
            return full;
        }
    }
    if (exists)
        *exists = false;
    // names is never empty: the first add() always appends to an empty list.
    return cat.fullPath(names.front());
}

// Checks run in order: the file exists, the header size is readable, the size is within the
// limits, the cache holds the image, and only then the full decode.
QImage loadPageImage(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Изображение бланка не найдено:"));
    QImageReader reader(path);
    // QImageReader takes this limit in megabytes and refuses larger decodes itself.
    reader.setAllocationLimit(kMaxPageImageMegabytes);
    // size() reads only the header, so oversized pictures are rejected before any pixel memory is
    // allocated.
    const QSize size = reader.size();
    if (!size.isValid())
        return fail(QStringLiteral("Изображение бланка повреждено:"));
    // Assumes 4 bytes per pixel, computed in 64 bits. For example, 10000 × 8000 × 4 = 320,000,000
    // bytes exceeds 256 MiB (268,435,456 bytes), so that picture is rejected.
    if (size.width() > kMaxPageImageSide || size.height() > kMaxPageImageSide ||
        qint64(size.width()) * size.height() * 4 > qint64(kMaxPageImageMegabytes) * 1024 * 1024)
        return fail(QStringLiteral("Изображение бланка слишком велико:"));
    // The page shown last stays decoded: redrawing it (offsets, sheets, blank mode) and
    // printing it do not read the file again while it is unchanged.
    struct Last {
        QString path;
        QDateTime modified;
        qint64 bytes = -1;
        QImage image;
    };
    // One cache per thread, keyed on path, modification time and byte size. A file replaced with
    // the same time and size returns the cached image.
    static thread_local Last last;
    const QFileInfo info(path);
    if (last.path == path && last.modified == info.lastModified() && last.bytes == info.size() &&
        !last.image.isNull()) {
        if (error)
            error->clear();
        return last.image;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return fail(QStringLiteral("Изображение бланка повреждено:"));
    // The cache is updated only after a successful decode, so a failed read leaves the previous
    // entry in place.
    last = {path, info.lastModified(), info.size(), image};
    if (error)
        error->clear();
    return image;
}

// An A4 page is about 2480 px wide at 300 dpi and about 794 px at 96 dpi, so 2000 separates the
// two.
int pageImageDpi(const QImage &image)
{
    return image.width() > 2000 ? 300 : 96;
}

} // namespace formia

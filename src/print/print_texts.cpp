/*
 * Builds the preview captions, print job titles and page letters, decides whether a form's preview
 * starts at 300 dpi, and shows the missing-print-coordinates notice. The notice is guarded by a
 * file-level flag that tellNoPrintCoordinates sets and resetNoPrintCoordinatesMessage clears, so
 * it appears at most once between resets.
 */
#include "print/print_texts.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "print/page_image.h"
#include "print/page_layout.h"

namespace formia {

namespace {

QString formNumber(int formN, int appendix)
{
    // The form number is zero-padded to three digits and the appendix to two: 100 and 1 give
    // "100.01".
    return QStringLiteral("%1.%2").arg(formN, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
}

QString keyText(const QString &key)
{
    QString k = key;
    // A multi-line key such as "001/002" becomes "001, 002".
    return k.replace(QLatin1Char('/'), QStringLiteral(", "));
}

bool noCoordinatesShown = false;

} // namespace

QString previewCaption(int formN, int appendix, const QString &lineKey)
{
    QString c = QStringLiteral("Предварительный просмотр - ");
    // The key "000" means an additional form to the whole form, so its caption has no line suffix.
    if (lineKey.isEmpty())
        c += QStringLiteral("Форма ");
    else if (lineKey == QLatin1String("000"))
        c += QStringLiteral("Дополнительная форма к форме ");
    else if (lineKey.contains(QLatin1Char('/')))
        c += QStringLiteral("Дополнительная форма к строкам ");
    else
        c += QStringLiteral("Дополнительная форма к строке ");
    c += formNumber(formN, appendix);
    if (!lineKey.isEmpty() && lineKey != QLatin1String("000"))
        c += QLatin1Char('.') + keyText(lineKey);
    return c;
}

QString printJobTitle(int formN, int appendix, const QString &lineKey, bool english)
{
    QString t = (english ? QStringLiteral("Form ") : QStringLiteral("Форма ")) + formNumber(formN, appendix);
    // Unlike the caption, the job title adds the key even when it is "000".
    if (!lineKey.isEmpty())
        t += QLatin1Char('.') + keyText(lineKey);
    return t;
}

QString pageLetter(int page)
{
    // Pages 1 to 26 map to A to Z. Any other page, such as 27 or 0, is shown as its number.
    return page >= 1 && page <= 26 ? QString(QChar(u'A' + (page - 1))) : QString::number(page);
}

bool useHqPreview(const Catalogue &cat, int formN, int version, int appendix, const QString &lineKey)
{
    if (formN < 11 || formN > 999 || cat.taxYear() <= 2009)
        return false;
    bool exists = false;
    // Only whether the page 1 image exists matters here. The found path is ignored.
    findPageImageFile(cat, {formN, version, appendix, lineKey, 1}, &exists);
    return exists;
}

bool tellNoPrintCoordinates(const PageLayout &layout, const PageRequest &req, bool printing)
{
    // The notice is skipped if the layout has coordinates, while printing, after it has already
    // been shown, or for forms 1000 and above.
    if (layout.hasCoordinates || printing || noCoordinatesShown || req.formN >= 1000)
        return false;
    // The flag is set before the message box opens.
    noCoordinatesShown = true;
    showInformation(QStringLiteral("Для данного бланка не заданы координаты печати.\r\n"
                                   "При необходимости, координаты можно указать\r\n"
                                   "самостоятельно (см. соответствующий раздел справки)"),
                    QStringLiteral("Нет координат печати"));
    return true;
}

void resetNoPrintCoordinatesMessage()
{
    noCoordinatesShown = false;
}

} // namespace formia

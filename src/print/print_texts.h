#pragma once
// Captions and messages of the preview and the print job that do not need a window.
#include <QString>

namespace formia {

class Catalogue;
struct PageLayout;
struct PageRequest;

// "Предварительный просмотр - Форма 100.01", "... - Дополнительная форма к строке 100.02.005", ...
QString previewCaption(int formN, int appendix, const QString &lineKey);
// The print job: "Форма 100.01" ("Form 100.01" for the English forms), additional forms with
// ".001, 002".
QString printJobTitle(int formN, int appendix, const QString &lineKey, bool english);
// Pages of additional forms are shown as letters: 1 = "A", 2 = "B", ...
QString pageLetter(int page);

// The preview starts at 300 dpi for forms 011-999 of years after 2009 whose page 1 image exists.
bool useHqPreview(const Catalogue &cat, int formN, int version, int appendix, const QString &lineKey);

// Tells "Нет координат печати" once per program run, for a page without print coordinates of a
// form below 1000 while not printing. True when the message was shown.
bool tellNoPrintCoordinates(const PageLayout &layout, const PageRequest &req, bool printing);
// Lets the message be shown again (tests).
void resetNoPrintCoordinatesMessage();

} // namespace formia

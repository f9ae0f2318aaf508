/*
 * Builds the items painted on a page blank from one sheet of a form package, and renders them
 * twice. One copy goes to the page image path at the blank resolution through writeBlankImage. The
 * other is a palette PNG at the form window's resolution, written beside it. packagePageItems
 * fixes the painting order: field boxes, then shapes, then texts. drawPackagePage creates the
 * target folder, draws and writes both files, and reports the first failure through error.
 * screenBlankPath derives the screen copy's name from the page image path.
 */
#include "print/package_page.h"

#include "catalogue/form_package.h"
#include "common/save_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace formia {

namespace {

// The boxes of the fields are drawn as the package's own cells are: white with a grey frame.
constexpr QRgb kCellFrame = 0xFF808080;
// Frame width in millimetres; it is also the width of each comb wall.
constexpr double kCellFrameMm = 0.3;

// An unknown horizontal value falls back to left and an unknown vertical value to top; "middle"
// and "center" both give vertical centring.
int textAlignment(const PackageViewItem &v)
{
    int a = Qt::AlignLeft;
    if (v.alignment == u"center")
        a = Qt::AlignHCenter;
    else if (v.alignment == u"right")
        a = Qt::AlignRight;
    if (v.valignment == u"middle" || v.valignment == u"center")
        a |= Qt::AlignVCenter;
    else if (v.valignment == u"bottom")
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// Only visible, non-barcode fields with a positive width and height get a box.
bool boxed(const PackageField &f)
{
    return f.isVisible && f.fieldType != u"BARCODE" && f.width > 0 && f.height > 0;
}

// One framed, filled rectangle per field. A comb field also gets length − 1 walls: width 40 and
// length 4 give step 10, with walls at x + 10, x + 20 and x + 30.
void addFieldBox(std::vector<BlankItem> &items, const PackageField &f)
{
    BlankItem box;
    box.box = QRectF(f.x, f.y, f.width, f.height);
    box.filled = true;
    box.border = kCellFrame;
    box.borderMm = kCellFrameMm;
    items.push_back(box);
    // A single cell needs no walls.
    if (!f.comb || f.length <= 1)
        return;
    // A comb field holds one character per cell: thin walls between the cells.
    const double step = f.width / f.length;
    for (int i = 1; i < f.length; ++i) {
        BlankItem wall;
        // Each wall is centred on the cell boundary by moving its left edge back half a frame
        // width, 0.15 mm.
        wall.box = QRectF(f.x + i * step - kCellFrameMm / 2, f.y, kCellFrameMm, f.height);
        wall.filled = true;
        wall.brush = kCellFrame;
        items.push_back(wall);
    }
}

// Circle kind maps to a circle and every other kind to a rectangle. The fill is on only when the
// package gives a brush colour, and the border falls back to opaque black when no border colour is
// given.
BlankItem shapeItem(const PackageViewItem &v)
{
    BlankItem it;
    it.kind = v.kind == PackageViewItem::Kind::Circle ? BlankItem::Kind::Circle : BlankItem::Kind::Rectangle;
    it.box = QRectF(v.x, v.y, v.width, v.height);
    it.filled = v.hasBrushColor;
    it.brush = packageColour(v.brushColor);
    it.border = v.hasBorderColor ? packageColour(v.borderColor) : 0xFF000000;
    it.borderMm = v.borderWidth;
    return it;
}

// The text is looked up by value code in the package. Font size and colour override the BlankItem
// defaults only when the package gives a positive size or a colour.
BlankItem textItem(const FormPackage &package, const PackageViewItem &v)
{
    BlankItem it;
    it.kind = BlankItem::Kind::Text;
    it.box = QRectF(v.x, v.y, v.width, v.height);
    it.text = package.russian(v.valueCode);
    it.alignment = textAlignment(v);
    it.fontName = v.font.name;
    if (v.font.size > 0)
        it.fontPoints = v.font.size;
    it.bold = v.font.weight == u"bold";
    it.italic = v.font.posture == u"italic";
    if (v.font.hasColor)
        it.color = packageColour(v.font.color);
    return it;
}

} // namespace

// Three separate passes keep boxes under shapes and shapes under texts, however the file
// interleaves them. Within shapes and within texts, file order is kept.
std::vector<BlankItem> packagePageItems(const FormPackage &package, const PackageSheet &sheet)
{
    std::vector<BlankItem> items;
    for (const PackageField &f : sheet.fields)
        if (boxed(f))
            addFieldBox(items, f);
    for (const PackageViewItem &v : sheet.viewItems)
        if (v.kind != PackageViewItem::Kind::Text)
            items.push_back(shapeItem(v));
    for (const PackageViewItem &v : sheet.viewItems)
        if (v.kind == PackageViewItem::Kind::Text)
            items.push_back(textItem(package, v));
    return items;
}

bool drawPackagePage(const FormPackage &package, const PackageForm &form, const PackageSheet &sheet,
                     const QString &imagePath, QString *error)
{
    Q_UNUSED(form);
    // Each side independently falls back to A4 in millimetres when the sheet gives no positive
    // size.
    const QSizeF paper(sheet.widthMm > 0 ? sheet.widthMm : 210, sheet.heightMm > 0 ? sheet.heightMm : 297);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(imagePath).absolutePath())) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку ") + QFileInfo(imagePath).absolutePath() +
                     QStringLiteral(". Убедитесь в наличии прав доступа.");
        return false;
    }
    const std::vector<BlankItem> items = packagePageItems(package, sheet);
    // If the main image fails, writeBlankImage has set error and the screen copy is not attempted.
    if (!writeBlankImage(drawBlankItems(items, paper), imagePath, error))
        return false;
    // The screen copy is encoded into memory first, so that a write failure can be reported with
    // saveFileBytes' reason.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: the copy is read once per page shown, and written for every page of
    // every import.
    blankPaletteImage(drawBlankItems(items, paper, kFormWindowDpi)).save(&buffer, "PNG", 80);
    QString reason;
    const QString screen = screenBlankPath(imagePath);
    // When this write fails, the page image already written stays on disk and false is returned.
    if (!saveFileBytes(screen, png, &reason)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + screen + QStringLiteral(" (") + reason +
                     QStringLiteral("). Убедитесь в наличии прав доступа.");
        return false;
    }
    return true;
}

// completeBaseName drops only the last suffix, so "a.b.gif" gives "a.b.screen.png" in the same
// folder.
QString screenBlankPath(const QString &pageImagePath)
{
    const QFileInfo info(pageImagePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".screen.png");
}

} // namespace formia

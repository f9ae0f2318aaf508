// Blanks drawn from a form package's page: fonts, colours, painting order, cells, the GIF.
#include "catalogue/form_package.h"
#include "print/package_page.h"
#include "print/page_image.h"

#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace formia;

namespace {

TEST(BlankFonts, PackageFontsGetTheirDebianSubstitutes)
{
    const struct {
        const char *package, *family;
    } cases[] = {
        {"Times New Roman", "Liberation Serif"}, {"TimesNewRomanPSMT", "Liberation Serif"},
        {"Arial", "Liberation Sans"},            {"ArialMT", "Liberation Sans"},
        {"Myriad Pro", "Liberation Sans"},       {"Arial Narrow", "Liberation Sans Narrow"},
        {"", "Liberation Sans"},
    };
    for (const auto &c : cases) {
        const QString family = blankFontFamily(QString::fromUtf8(c.package));
        EXPECT_EQ(family, QString::fromUtf8(c.family)) << c.package;
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family) << "not installed: " << c.family;
    }
}

TEST(BlankColours, SignedArgbNumbers)
{
    EXPECT_EQ(packageColour(-1), 0xFFFFFFFFu);
    EXPECT_EQ(packageColour(-16777216), 0xFF000000u);
    EXPECT_EQ(packageColour(-8355712), 0xFF808080u);
    EXPECT_EQ(packageColour(-3618616), 0xFFC8C8C8u);
}

PackageViewItem rectangle(double x, double y, double w, double h, qint64 brush)
{
    PackageViewItem v;
    v.kind = PackageViewItem::Kind::Rectangle;
    v.x = x, v.y = y, v.width = w, v.height = h;
    v.brushColor = brush;
    v.hasBrushColor = true;
    v.borderColor = -13421773;
    v.hasBorderColor = true;
    return v;
}

PackageField field(const char *type, double x, double y, double w, int length, bool comb)
{
    PackageField f;
    f.fieldType = QString::fromLatin1(type);
    f.fieldName = QStringLiteral("f");
    f.x = x, f.y = y, f.width = w, f.height = 5;
    f.length = length;
    f.comb = comb;
    return f;
}

// A page with a white "1" on a black square that the file lists after the text, a comb field of
// four cells, a hidden field and a barcode.
struct SmallPackage {
    FormPackage package;
    PackageSheet sheet;
    SmallPackage()
    {
        package.texts.insert(QStringLiteral("10"), {QStringLiteral("1"), QStringLiteral("1"), {}});
        PackageViewItem one;
        one.kind = PackageViewItem::Kind::Text;
        one.x = 10, one.y = 10, one.width = 10, one.height = 10;
        one.valueCode = QStringLiteral("10");
        one.alignment = QStringLiteral("center");
        one.valignment = QStringLiteral("middle");
        one.font.name = QStringLiteral("Times New Roman");
        one.font.size = 26;
        one.font.color = -1;
        one.font.hasColor = true;
        sheet.viewItems << one << rectangle(10, 10, 10, 10, -16777216);
        sheet.fields << field("NUMERIC", 40, 10, 19, 4, true);
        PackageField hidden = field("TEXT", 40, 30, 20, 4, false);
        hidden.isVisible = false;
        sheet.fields << hidden << field("BARCODE", 40, 50, 60, 0, false);
        sheet.widthMm = 297;
        sheet.heightMm = 210;
    }
};

TEST(PackagePageItems, FieldBoxesThenShapesThenTexts)
{
    const SmallPackage p;
    const std::vector<BlankItem> items = packagePageItems(p.package, p.sheet);
    // The comb field's box and its three walls, the square, the text; nothing for the hidden
    // field or the barcode.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].box, QRectF(40, 10, 19, 5));
    EXPECT_NEAR(items[1].box.center().x(), 40 + 19.0 / 4, 1e-9);
    EXPECT_EQ(items[4].kind, BlankItem::Kind::Rectangle);
    EXPECT_EQ(items[4].brush, 0xFF000000u);
    EXPECT_EQ(items[5].kind, BlankItem::Kind::Text);
    EXPECT_EQ(items[5].text, QStringLiteral("1"));
    EXPECT_EQ(items[5].alignment, int(Qt::AlignHCenter | Qt::AlignVCenter));
}

TEST(PackagePageDrawing, GifAtThreeHundredDpiWithTheTextOverItsSquareAndAScreenCopy)
{
    const SmallPackage p;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data/FImages/2026/200_2026/00-1.gif"));
    QString error;
    ASSERT_TRUE(drawPackagePage(p.package, {}, p.sheet, path, &error)) << qPrintable(error);
    const QImage image = loadPageImage(path, &error);
    ASSERT_FALSE(image.isNull()) << qPrintable(error);
    // A landscape A4 read back as a 300-dpi page.
    EXPECT_EQ(image.size(), QSize(3508, 2480));
    EXPECT_EQ(pageImageDpi(image), 300);
    auto at = [&](double xMm, double yMm) {
        return image.pixel(int(std::lround(xMm * 300 / 25.4)), int(std::lround(yMm * 300 / 25.4))) & 0xFFFFFF;
    };
    EXPECT_EQ(at(11, 11), 0x000000u); // the square
    int white = 0;                     // the "1" inside it
    for (double x = 13; x < 17; x += 0.1)
        white += at(x, 15) == 0xFFFFFFu;
    EXPECT_GT(white, 3);
    EXPECT_EQ(at(40.05, 12), 0x808080u); // the field's frame
    EXPECT_EQ(at(41, 12), 0xFFFFFFu);    // and its white cell
    EXPECT_EQ(at(40 + 19.0 / 4, 12), 0x808080u); // a wall between two cells
    EXPECT_EQ(at(50, 32), 0xFFFFFFu);    // no box for the hidden field

    // The form window's copy at 96 dpi beside it.
    EXPECT_EQ(screenBlankPath(path), dir.filePath(QStringLiteral("Data/FImages/2026/200_2026/00-1.screen.png")));
    EXPECT_EQ(QImage(screenBlankPath(path)).size(), QSize(1123, 794));
}

} // namespace

// The shipped demo form set, as the build wrote it into the program folder: every file decodes
// under its year's rules, every formula, carried line and check rule names a cell that exists,
// every page has its fields, and every printed cell lies on the paper.
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "common/cp1251.h"
#include "common/text.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>

using namespace formia;

namespace {

// Both years the build ships. Each is loaded once for the whole suite.
const int kYears[] = {2025, 2026};

// One row of Fields.dat (kind 0, declaration fields) or DFields.dat (kind 1, additional-form
// fields). Only the columns the tests use are kept.
struct Def {
    int kind = 0;
    int pril = 0;
    QString key, str, bs, label, kom, formula, dy, xml;
    int page = 0, len = 0, tag = 0, blen = 0;
    double bx = 0, by = 0;
    bool cells = false, sheet = false, graf = false;
    QString wrap;
};

// orient non-zero means landscape, 297 × 210 mm. lines is the number before the first '/' of the
// lines column. rowStep is the table row pitch in mm, and the ctrl texts hold the '/'-separated
// check rules.
struct Sheet { // one appendix or additional form
    int pages = 0;
    int orient = 0;
    int lines = 0;
    double rowStep = 0;
    QString ctrlIf, ctrlThen, ctrlElse;
    int base = 2; // first-line base of printed tables
};

// One declaration of one year: its folder, all field rows of both kinds, and its sheets and items.
struct FormData {
    int number = 0;
    QString folder;
    std::vector<Def> defs;
    std::map<int, Sheet> appendices;
    std::map<QString, Sheet> additionalForms; // by line list, appendix number in front: "0:006"
    QStringList items;                        // appendix|owner|StrN
};

// The year, file kind and form number select the codec options. The scope uses the options' key
// when they carry one and the working key otherwise. A missing file is accepted, but any other
// codec status fails.
QStringList decode(const QString &path, CodecFileKind kind, int year, int form = 0)
{
    const CodecOptions o = codecOptionsFor(kind, year, form);
    KeyScope scope(o.key.isEmpty() ? workingKey() : o.key);
    CodecStatus st;
    const QByteArray body = loadAndDecode(path, o.encipher, o.prefixLength, &st);
    EXPECT_TRUE(st == CodecStatus::Ok || st == CodecStatus::Missing) << qPrintable(path);
    // Groups and Decs files are split with the second argument set, and all other kinds without
    // it.
    return splitRecordLines(fromCp1251(body), kind == CodecFileKind::Groups || kind == CodecFileKind::Decs);
}

// The kind flag picks the file kind and is stored in every Def.
std::vector<Def> loadDefs(const QString &path, int kind, int year, int form)
{
    std::vector<Def> defs;
    for (const QString &line : decode(path, kind ? CodecFileKind::DFields : CodecFileKind::Fields, year, form)) {
        const QStringList c = line.split(QLatin1Char('|'));
        EXPECT_EQ(c.size(), 35) << qPrintable(path) << ": " << qPrintable(line);
        // A row with the wrong column count is reported and dropped, so the indexes below never
        // run past the list.
        if (c.size() != 35)
            continue;
        Def d;
        d.kind = kind;
        d.pril = c[0].toInt();
        d.key = c[1];
        d.page = c[2].toInt();
        d.str = c[3];
        d.bs = c[4];
        d.label = c[5];
        d.kom = c[8];
        d.len = c[11].toInt();
        d.tag = c[16].toInt();
        d.bx = QString(c[17]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        d.by = QString(c[18]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        d.cells = c[19] == QLatin1String("+");
        d.blen = c[20].toInt();
        d.formula = c[22];
        d.dy = c[23];
        d.wrap = c[24];
        d.sheet = c[28] == QLatin1String("+");
        d.graf = c[29] == QLatin1String("+");
        d.xml = c[33];
        defs.push_back(d);
    }
    return defs;
}

// Reads the year's group names and declaration list, then each declaration's sheets, items and
// both field files from its folder.
std::vector<FormData> loadYear(int year)
{
    const QString root = QStringLiteral(FORMIA_DIST "/Data/Forms/") + QString::number(year);
    std::map<int, QString> groupNames;
    for (const QString &line : decode(root + QStringLiteral("/Groups.dat"), CodecFileKind::Groups, year)) {
        const QStringList c = line.split(QLatin1Char('|'));
        groupNames[c[0].toInt()] = c.value(1);
    }
    std::vector<FormData> forms;
    for (const QString &line : decode(root + QStringLiteral("/Decs.dat"), CodecFileKind::Decs, year)) {
        const QStringList c = line.split(QLatin1Char('|'));
        FormData f;
        f.number = c[1].toInt();
        f.folder = root + QLatin1Char('/');
        // Numbers 1001 and above sit one level deeper, in their group's folder.
        if (f.number >= 1001)
            f.folder += groupNames[c[0].toInt()] + QLatin1Char('/');
        // The number is padded to three digits, so 91 gives 091_ followed by column 10 of the row.
        f.folder += QStringLiteral("%1_%2").arg(f.number, 3, 10, QLatin1Char('0')).arg(c[10]);
        for (const QString &p : decode(f.folder + QStringLiteral("/Prils.dat"), CodecFileKind::Prils, year)) {
            const QStringList a = p.split(QLatin1Char('|'));
            EXPECT_EQ(a.size(), 24) << qPrintable(p);
            // Braced in Sheet's member order: pages, orient, lines, rowStep, then the three rule
            // texts. base keeps its default 2.
            Sheet s{a[1].toInt(),
                    a[2].toInt(),
                    a[3].section(QLatin1Char('/'), 0, 0).toInt(),
                    QString(a[4]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                    a[16],
                    a[17],
                    a[18]};
            f.appendices[a[0].toInt()] = s;
        }
        for (const QString &p : decode(f.folder + QStringLiteral("/Dops.dat"), CodecFileKind::Dops, year)) {
            const QStringList a = p.split(QLatin1Char('|'));
            EXPECT_EQ(a.size(), 22) << qPrintable(p);
            Sheet s{a[1].toInt(),
                    a[2].toInt(),
                    a[5].section(QLatin1Char('/'), 0, 0).toInt(),
                    QString(a[7]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                    a[16],
                    a[17],
                    a[18]};
            // Only additional forms carry a first-line base. Appendices keep 2.
            s.base = a[6].toInt();
            // The key is the appendix and the line list, as in "0:006".
            f.additionalForms[a[0] + QLatin1Char(':') + a[3]] = s;
        }
        for (const QString &p : decode(f.folder + QStringLiteral("/Punkts.dat"), CodecFileKind::Punkts, year)) {
            const QStringList a = p.split(QLatin1Char('|'));
            EXPECT_GE(a.size(), 5);
            EXPECT_FALSE(a.value(4).trimmed().isEmpty()) << "item without explanation: " << qPrintable(p);
            // Stored as appendix|owner|line so a field can be matched with one string compare.
            f.items << a[0] + QLatin1Char('|') + a[1] + QLatin1Char('|') + a[2];
        }
        for (int kind : {0, 1}) {
            const auto defs =
                loadDefs(f.folder + (kind ? QStringLiteral("/DFields.dat") : QStringLiteral("/Fields.dat")), kind, year,
                         f.number);
            f.defs.insert(f.defs.end(), defs.begin(), defs.end());
        }
        forms.push_back(f);
    }
    return forms;
}

// Both years are decoded once in SetUpTestSuite and shared read-only by every test through the
// static map.
class DemoForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before any file is decoded, because decode() scopes on the working key when the
        // options carry none.
        setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
        for (int y : kYears)
            years_[y] = loadYear(y);
    }
    static std::map<int, std::vector<FormData>> years_;

    // Linear search over the year's declarations, or nullptr when none has that number.
    const FormData *form(int year, int number) const
    {
        for (const auto &f : years_.at(year))
            if (f.number == number)
                return &f;
        return nullptr;
    }

    // The definition a reference names (formula or rule syntax, without index and filter).
    const Def *resolve(int year, const QString &ref) const
    {
        // An optional d marks an additional-form cell, followed by a 3–4 digit form, a 2-digit
        // appendix and the rest naming the cell.
        static const QRegularExpression re(QStringLiteral("^(d?)(\\d{3,4})\\.(\\d\\d)\\.(.+)$"));
        const auto m = re.match(ref);
        if (!m.hasMatch())
            return nullptr;
        const FormData *f = form(year, m.captured(2).toInt());
        if (!f)
            return nullptr;
        const int pril = m.captured(3).toInt();
        const QString rest = m.captured(4);
        for (const Def &d : f->defs) {
            if (d.pril != pril)
                continue;
            if (m.captured(1).isEmpty()) {
                if (d.kind == 0 && d.str + d.bs == rest)
                    return &d;
            } else if (d.kind == 1 && d.key.section(QLatin1Char('/'), 0, 0) == rest.left(3)) {
                const QString r = rest.mid(3);
                if ((d.graf && d.bs == r) || (d.str.size() == 3 && d.bs + QString::number(d.str.toInt()) == r))
                    return &d;
            }
        }
        return nullptr;
    }

    // Every cell reference of a formula or rule text.
    static QStringList references(const QString &text)
    {
        // Stops at any character outside the class, so an index or filter after a reference is not
        // captured. Duplicates are kept in text order.
        static const QRegularExpression re(QStringLiteral("d?\\d{3,4}\\.\\d\\d\\.[0-9A-Z_g]+"));
        QStringList out;
        for (auto it = re.globalMatch(text); it.hasNext();)
            out << it.next().captured(0);
        return out;
    }
};

// Filled by SetUpTestSuite.
std::map<int, std::vector<FormData>> DemoForms::years_;

TEST_F(DemoForms, BothYearsListTheFiveForms)
{
    for (int y : kYears) {
        std::set<int> numbers;
        for (const auto &f : years_.at(y)) {
            numbers.insert(f.number);
            EXPECT_FALSE(f.defs.empty()) << f.number << " " << y;
            // Every declaration must have its main sheet, appendix 0.
            EXPECT_TRUE(f.appendices.count(0)) << f.number << " " << y;
        }
        EXPECT_EQ(numbers, (std::set<int>{200, 300, 328, 910, 1001})) << y;
    }
}

TEST_F(DemoForms, EveryReferenceNamesAnExistingCell)
{
    for (int y : kYears) {
        for (const auto &f : years_.at(y)) {
            for (const Def &d : f.defs) {
                // Each reference inside a formula must resolve in the same year.
                for (const QString &ref : references(d.formula))
                    EXPECT_NE(resolve(y, ref), nullptr)
                        << y << " " << qPrintable(ref) << " in " << qPrintable(d.formula);
                // Previous-period references name carried lines.
                static const QRegularExpression carry(QStringLiteral("\\[([^,\\]]+)"));
                // The text after '[' up to ',' or ']' names a cell. It must resolve, and its dy
                // column must be "+". ASSERT ends the test at the first unresolved one.
                for (auto it = carry.globalMatch(d.formula); it.hasNext();) {
                    const Def *c = resolve(y, it.next().captured(1));
                    ASSERT_NE(c, nullptr) << qPrintable(d.formula);
                    EXPECT_EQ(c->dy, QLatin1String("+")) << qPrintable(d.formula);
                }
                // Bare letters in column formulas of additional forms name columns of the same form.
                if (d.kind == 1 && d.graf && !d.formula.isEmpty()) {
                    static const QRegularExpression letter(QStringLiteral("[A-Z]"));
                    // Every capital letter in such a formula must be a column of the same
                    // additional form.
                    for (auto it = letter.globalMatch(d.formula); it.hasNext();) {
                        const QString l = it.next().captured(0);
                        bool found = false;
                        for (const Def &o : f.defs)
                            found |= o.kind == 1 && o.key == d.key && o.graf && o.bs == l;
                        EXPECT_TRUE(found) << qPrintable(l) << " in " << qPrintable(d.formula);
                    }
                }
            }
            auto checkRules = [&](const Sheet &s, const QString &what) {
                // Rules are '/'-separated, so the if, then and else lists must have the same
                // count. References are checked in the if and then texts only.
                const int n = int(s.ctrlThen.count(QLatin1Char('/')));
                EXPECT_GT(n, 0) << f.number << " " << qPrintable(what) << " has no check rules";
                EXPECT_EQ(s.ctrlIf.count(QLatin1Char('/')), n);
                EXPECT_EQ(s.ctrlElse.count(QLatin1Char('/')), n);
                for (const QString &ref : references(s.ctrlIf + s.ctrlThen))
                    EXPECT_NE(resolve(y, ref), nullptr)
                        << y << " rule of " << qPrintable(what) << ": " << qPrintable(ref);
            };
            for (const auto &[n, s] : f.appendices)
                if (!(f.number == 1001 && n == 2)) // registration data: filled from requisites only
                    checkRules(s, QStringLiteral("appendix %1").arg(n));
            for (const auto &[k, s] : f.additionalForms)
                checkRules(s, k);
        }
    }
}

TEST_F(DemoForms, PagesHaveFieldsAndPrintedCellsLieOnThePaper)
{
    // Width per the field's layout: cells give len × 5 mm, otherwise blen or 2 × len + 2.1. A
    // single C cell is 5 mm, a wrap uses its first segment, and a D date in cells is 8 cells.
    // Example: 12 cells at bx 140 end at 200 mm, inside the 205 mm a portrait page allows.
    const double cell = 5.0; // the default step of the print settings
    for (int y : kYears) {
        for (const auto &f : years_.at(y)) {
            for (const Def &d : f.defs) {
                const Sheet *s = nullptr;
                if (d.kind == 0) {
                    ASSERT_TRUE(f.appendices.count(d.pril)) << f.number << " appendix " << d.pril;
                    s = &f.appendices.at(d.pril);
                } else {
                    const QString k = QString::number(d.pril) + QLatin1Char(':') + d.key;
                    ASSERT_TRUE(f.additionalForms.count(k)) << f.number << " additional form " << qPrintable(k);
                    s = &f.additionalForms.at(k);
                }
                // A field may not sit on a page beyond the sheet's page count.
                EXPECT_LE(d.page, s->pages) << f.number << " " << qPrintable(d.label);
                // Fields without a print kind or a position are not printed and so are not
                // measured.
                if (d.kom.isEmpty() || (d.bx <= 0 && d.by <= 0))
                    continue;
                const double width = s->orient ? 297 : 210, height = s->orient ? 210 : 297;
                double w = d.cells ? d.len * cell : (d.blen > 0 ? d.blen : 2 * d.len + 2.1);
                if (d.kom == QLatin1String("C"))
                    w = cell;
                if (!d.wrap.isEmpty() && d.wrap.contains(QLatin1Char('/')))
                    w = d.wrap.section(QLatin1Char('/'), 0, 0).toInt() * cell;
                if (d.kom == QLatin1String("D") && d.cells)
                    w = 8 * cell;
                double h = cell;
                // A table column reaches down over all its lines.
                if (d.graf)
                    h += s->lines * s->rowStep;
                // A 5 mm margin is kept on the right and at the bottom.
                EXPECT_LE(d.bx + w, width - 5)
                    << y << " " << f.number << "." << d.pril << " " << qPrintable(d.str + d.bs);
                EXPECT_LE(d.by + h, height - 5)
                    << y << " " << f.number << "." << d.pril << " " << qPrintable(d.str + d.bs);
            }
            // Only appendices are checked for empty pages.
            for (const auto &[n, s] : f.appendices)
                for (int p = 1; p <= s.pages; ++p) {
                    bool any = false;
                    for (const Def &d : f.defs)
                        any |= d.kind == 0 && d.pril == n && d.page == p;
                    EXPECT_TRUE(any) << f.number << "." << n << " page " << p << " is empty";
                }
        }
    }
}

TEST_F(DemoForms, EveryNumberedLineHasAnItem)
{
    for (int y : kYears)
        for (const auto &f : years_.at(y))
            for (const Def &d : f.defs) {
                // Only whole numbered lines with a print kind need an item. Column cells carry a
                // letter and are skipped.
                if (d.str.isEmpty() || !d.bs.isEmpty() || d.kom.isEmpty())
                    continue;
                const QString owner = d.kind ? d.key : QString();
                const QString item = QString::number(d.pril) + QLatin1Char('|') + owner + QLatin1Char('|') + d.str;
                EXPECT_TRUE(f.items.contains(item)) << y << " " << f.number << ": no item " << qPrintable(item);
            }
}

TEST_F(DemoForms, TemplatesNameOnlyExistingTags)
{
    static const QRegularExpression field(QStringLiteral("<field name=\"([^\"]+)\""));
    for (int y : kYears)
        for (const auto &f : years_.at(y)) {
            std::set<QString> tags;
            for (const Def &d : f.defs) {
                // A '#' stands for a two-digit position, one tag per character of the field. A
                // length of 3 yields the 01, 02 and 03 variants.
                if (d.xml.contains(QLatin1Char('#'))) {
                    for (int i = 1; i <= d.len; ++i)
                        tags.insert(QString(d.xml).replace(QLatin1Char('#'),
                                                           QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))));
                } else if (!d.xml.isEmpty()) {
                    tags.insert(d.xml);
                }
            }
            const QStringList templates = QDir(f.folder).entryList({QStringLiteral("*.xml")});
            // Every folder must ship at least one .sono. template.
            EXPECT_FALSE(templates.filter(QStringLiteral(".sono.")).isEmpty()) << f.number;
            // Matches only empty element pairs, the slots the export fills.
            static const QRegularExpression element(QStringLiteral("<([A-Za-z0-9_]+)></\\1>"));
            for (const QString &t : templates) {
                QFile file(f.folder + QLatin1Char('/') + t);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                // Templates other than .sono. and .kabinet. are document templates and are checked
                // by their empty elements. The other two kinds are checked by their field names.
                if (!t.contains(QLatin1String(".sono.")) && !t.contains(QLatin1String(".kabinet."))) {
                    EXPECT_TRUE(text.contains(QStringLiteral("<document type=\""))) << qPrintable(t);
                    for (auto it = element.globalMatch(text); it.hasNext();) {
                        const QString tag = it.next().captured(1);
                        EXPECT_TRUE(tags.count(tag)) << y << " " << qPrintable(t) << ": " << qPrintable(tag);
                    }
                    continue;
                }
                EXPECT_TRUE(text.contains(QStringLiteral("<fno code=\""))) << qPrintable(t);
                for (auto it = field.globalMatch(text); it.hasNext();) {
                    const QString tag = it.next().captured(1);
                    EXPECT_TRUE(tags.count(tag)) << y << " " << qPrintable(t) << ": " << qPrintable(tag);
                }
            }
        }
}

TEST_F(DemoForms, YearsDifferWhereTheLawChanged)
{
    auto formula = [&](int year, const char *ref) {
        const Def *d = resolve(year, QString::fromLatin1(ref));
        return d ? d->formula : QStringLiteral("<none>");
    };
    EXPECT_EQ(formula(2025, "910.00.004"), QStringLiteral("910.00.001*3/100"));
    EXPECT_EQ(formula(2026, "910.00.004"), QStringLiteral("910.00.001*4/100"));
    EXPECT_NE(resolve(2025, QStringLiteral("910.00.007")), nullptr);
    EXPECT_EQ(resolve(2026, QStringLiteral("910.00.007")), nullptr); // no social tax from 2026
    EXPECT_EQ(formula(2025, "300.00.004"), QStringLiteral("300.00.001*12/100"));
    EXPECT_EQ(formula(2026, "300.00.004"), QStringLiteral("300.00.001*16/100"));
    EXPECT_EQ(formula(2025, "200.02.004"), QStringLiteral("200.02.003*11/100"));
    EXPECT_EQ(formula(2026, "200.02.004"), QStringLiteral("200.02.003*6/100"));
}

} // namespace

namespace {

// A page image as grey levels, read with giflib (the Qt reader is slow on 300 dpi pages).
QImage readGif(const QString &path)
{
    int err = 0;
    // A failed open returns a null image, which the caller asserts against.
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(path).constData(), &err);
    if (!gif)
        return {};
    QImage img;
    // Only the first image is read, with its local colour map if it has one and the global map
    // otherwise.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage &si = gif->SavedImages[0];
        const ColorMapObject *map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
        img = QImage(si.ImageDesc.Width, si.ImageDesc.Height, QImage::Format_Grayscale8);
        for (int y = 0; y < img.height(); ++y) {
            uchar *dst = img.scanLine(y);
            const GifByteType *src = si.RasterBits + size_t(y) * size_t(img.width());
            for (int x = 0; x < img.width(); ++x) {
                // The index is taken modulo the map size so it never reads past the map.
                const GifColorType c = map->Colors[src[x] % map->ColorCount];
                // Weights 11 + 16 + 5 = 32, so pure white stays 255 and black 0.
                dst[x] = uchar((c.Red * 11 + c.Green * 16 + c.Blue * 5) / 32);
            }
        }
    }
    // Closed on every path once the open succeeded.
    DGifCloseFile(gif, &err);
    return img;
}

// Cells of one printed value, in millimetres: the layout the renderer prints into.
std::vector<QRectF> printCells(const Def &d, double x, double y)
{
    std::vector<QRectF> out;
    // Each box is 4 mm wide on a 5 mm pitch and 5 mm high.
    auto row = [&](double x0, double y0, int n) {
        for (int i = 0; i < n; ++i)
            out.emplace_back(x0 + 5.0 * i, y0, 4.0, 5.0);
    };
    // Fields not printed in cells have no boxes to check.
    if (!d.cells)
        return out;
    if (d.kom == QLatin1String("C"))
        row(x, y, 1);
    else if (d.kom == QLatin1String("D"))
        row(x, y, d.len == 8 ? 8 : 6);
    else if (d.wrap.contains(QLatin1Char('/'))) {
        const QStringList s = d.wrap.split(QLatin1Char('/'));
        int left = d.len;
        double dx = 0, dy = 0;
        // The wrap holds triples: cells in the segment, x shift in cells, y shift in mm. For
        // "10/0/6" and len 14, 10 cells go at (x, y), then the missing count takes the remaining 4
        // at (x, y + 6). Shifts accumulate.
        for (int j = 0; j < s.size() && left > 0; j += 3) {
            int n = s.value(j).toInt();
            if (n <= 0 || n > left)
                n = left;
            row(x + 5.0 * dx, y + dy, n);
            left -= n;
            dx += s.value(j + 1).toDouble();
            dy += s.value(j + 2).toDouble();
        }
    } else
        row(x, y, d.len);
    return out;
}

} // namespace

// Every page has its image where the page-image lookup looks, and each cell the renderer prints
// into is drawn there: a frame around a white inside.
TEST_F(DemoForms, PageImagesHaveTheCellsAtThePrintPositions)
{
    // 300 dpi gives 11.81 px per mm, so 210 mm is 2480 px and 297 mm is 3508 px.
    const double dpi = 300, k = dpi / 25.4;
    auto px = [&](double mm) { return int(std::lround(mm * k)); };
    // Pixels outside the image count as white, so a cell at the edge fails as missing its frame
    // and does not crash.
    auto grey = [](const QImage &img, int x, int y) { return img.valid(x, y) ? int(img.constScanLine(y)[x]) : 255; };
    // The frame line may sit up to 2 px to either side of the computed edge.
    auto dark = [&](const QImage &img, int x, int y) {
        for (int dx = -2; dx <= 2; ++dx)
            if (grey(img, x + dx, y) < 128)
                return true;
        return false;
    };
    auto darkV = [&](const QImage &img, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            if (grey(img, x, y + dy) < 128)
                return true;
        return false;
    };
    int checked = 0;
    for (int y : kYears) {
        const QString formsRoot = QStringLiteral(FORMIA_DIST "/Data/Forms/%1/").arg(y);
        const QString imagesRoot = QStringLiteral(FORMIA_DIST "/Data/FImages/%1/").arg(y);
        for (const auto &f : years_.at(y)) {
            // The image folder mirrors the form folder under FImages, such as
            // …/FImages/2026/200_x/.
            const QString folder = imagesRoot + f.folder.mid(formsRoot.size()) + QLatin1Char('/');
            auto checkPage = [&](const QString &file, const Sheet &s, int page, auto belongs) {
                const QImage img = readGif(folder + file);
                ASSERT_FALSE(img.isNull()) << qPrintable(folder + file);
                EXPECT_EQ(img.width(), px(s.orient ? 297 : 210)) << qPrintable(file);
                EXPECT_EQ(img.height(), px(s.orient ? 210 : 297)) << qPrintable(file);
                for (const Def &d : f.defs) {
                    if (d.page != page || !belongs(d) || d.kom.isEmpty() || (d.bx <= 0 && d.by <= 0))
                        continue;
                    // A table column is checked on each of its lines. With by 100, rowStep 8, base
                    // 2 and 3 lines, the rows are at 108, 116 and 124 mm. Base 3 shifts each row
                    // down by one step.
                    std::vector<double> rows{d.by};
                    if (d.graf) {
                        rows.clear();
                        for (int r = 1; r <= s.lines; ++r)
                            rows.push_back(r * s.rowStep + d.by + (s.base - 2) * s.rowStep);
                    }
                    for (double rowY : rows)
                        for (const QRectF &c : printCells(d, d.bx, rowY)) {
                            const int x0 = px(c.left()), x1 = px(c.right()), y0 = px(c.top()), y1 = px(c.bottom());
                            const int xc = (x0 + x1) / 2, yc = (y0 + y1) / 2;
                            auto where = [&] {
                                return QStringLiteral("%1 %2 %3%4 at %5,%6 mm")
                                    .arg(y)
                                    .arg(file, d.str, d.bs)
                                    .arg(c.left())
                                    .arg(c.top())
                                    .toStdString();
                            };
                            // Left and right edges are checked at mid height, top and bottom at
                            // mid width.
                            EXPECT_TRUE(dark(img, x0, yc) && dark(img, x1, yc)) << where();
                            EXPECT_TRUE(darkV(img, xc, y0) && darkV(img, xc, y1)) << where();
                            // The inside is sampled every 3 px, 4 px in from the frame. The first
                            // dark sample fails the cell once and leaves both loops.
                            for (int yy = y0 + 4; yy <= y1 - 4; yy += 3)
                                for (int xx = x0 + 4; xx <= x1 - 4; xx += 3)
                                    if (grey(img, xx, yy) < 200) {
                                        ADD_FAILURE() << "cell not empty inside: " << where();
                                        yy = y1;
                                        break;
                                    }
                            ++checked;
                        }
                }
            };
            // Appendix pages are named by two-digit appendix and page: appendix 1, page 2 is
            // 01-2.gif.
            for (const auto &[n, s] : f.appendices)
                for (int p = 1; p <= s.pages; ++p)
                    checkPage(QStringLiteral("%1-%2.gif").arg(n, 2, 10, QLatin1Char('0')).arg(p), s, p,
                              [n = n](const Def &d) { return d.kind == 0 && d.pril == n; });
            // Additional-form pages add the line list with '/' written as ',': key "0:006", page 1
            // is 00.006-1.gif.
            for (const auto &[key, s] : f.additionalForms) {
                const int pril = key.section(QLatin1Char(':'), 0, 0).toInt();
                const QString lines = key.section(QLatin1Char(':'), 1);
                for (int p = 1; p <= s.pages; ++p)
                    checkPage(QStringLiteral("%1.%2-%3.gif")
                                  .arg(pril, 2, 10, QLatin1Char('0'))
                                  .arg(QString(lines).replace(QLatin1Char('/'), QLatin1Char(',')))
                                  .arg(p),
                              s, p, [pril, lines](const Def &d) {
                                  return d.kind == 1 && d.pril == pril && d.key.contains(lines);
                              });
            }
        }
    }
    // Both years together must have had more than 1000 cells checked.
    EXPECT_GT(checked, 1000);
}

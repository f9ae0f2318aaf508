/*
 * Converts the settings record between its fixed-size byte image and Config, and loads and saves
 * it as a file. One template, visit, lists every field with its offset, default and range, and is
 * driven either by a Reader, which decodes and replaces each out-of-range value with the default,
 * or by a Writer, which encodes into a byte buffer. Encoding starts from the record's raw bytes,
 * so bytes that no field covers keep what was read. decodeConfig adds checks that a single field
 * range can't express, and normaliseConfig is a separate step for the caller to apply after
 * loading.
 */
#include "settings/config.h"

#include "common/save_file.h"

#include "common/cp1251.h"
#include "common/messages.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace formia {

namespace {

// 80-bit extended: sign, 15-bit exponent (bias 16383), 64-bit mantissa with an explicit integer bit.
double fromExtended(const uchar *p)
{
    // Bytes 0..7 hold the mantissa with the least significant byte first; walking from byte 7 down
    // puts byte 0 in the low bits.
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | p[i];
    // Bytes 8..9 hold the sign bit and the exponent.
    const int se = p[8] | (p[9] << 8);
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    double value;
    // An all-ones exponent is infinity when only the integer bit is set (shifting it out leaves
    // zero), and NaN otherwise. For finite values, 1.0 is stored with exponent 16383 and mantissa
    // 2^63, and 2^63 · 2^(16383−16383−63) = 1. Exponent 0 is scaled as exponent 1.
    // double(mantissa) rounds the 64 bits to 53.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) ? std::nan("") : INFINITY;
    else
        value = std::ldexp(double(mantissa), (exponent ? exponent : 1) - 16383 - 63);
    return negative ? -value : value;
}

void toExtended(double d, uchar *p)
{
    quint64 mantissa = 0;
    int exponent = 0;
    // signbit keeps the sign of −0 as well, which the zero branch below then stores with all other
    // bits zero.
    const bool negative = std::signbit(d);
    if (std::isnan(d)) {
        exponent = 0x7FFF;
        // The integer bit plus the top fraction bit, which fromExtended reads back as NaN because
        // shifting out the integer bit leaves a non-zero value.
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(d)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (d != 0) {
        int e = 0;
        // frexp gives 0.5 <= m < 1, so m·2^64 puts the leading bit at bit 63, the explicit integer
        // bit. For d = 1: m = 0.5, e = 1, mantissa 2^63, exponent 1 − 1 + 16383 = 16383.
        const double m = std::frexp(std::fabs(d), &e); // 0.5 <= m < 1
        mantissa = quint64(std::ldexp(m, 64));
        exponent = e - 1 + 16383;
    }
    // Mantissa first, low byte first, then the sign and exponent in bytes 8..9, mirroring
    // fromExtended.
    for (int i = 0; i < 8; ++i)
        p[i] = uchar(mantissa >> (8 * i));
    const int se = exponent | (negative ? 0x8000 : 0);
    p[8] = uchar(se);
    p[9] = uchar(se >> 8);
}

template <class T> T getLE(const uchar *p)
{
    T v;
    std::memcpy(&v, p, sizeof v); // the record is little-endian, as is every machine we build for
    return v;
}

// Writes the native byte order as is, under the same assumption as getLE.
template <class T> void putLE(uchar *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Reads a field, validates it, falls back to its default.
class Reader {
public:
    // Keeps only a pointer, so the buffer must outlive the reader and hold kConfigSize bytes;
    // decodeConfig checks the size before building one.
    explicit Reader(const QByteArray &b) : p_(reinterpret_cast<const uchar *>(b.constData())) {}

    // Only 0 and 1 are accepted; any other byte gives the default.
    void boolean(int off, bool &v, bool def)
    {
        const uchar b = p_[off];
        v = b <= 1 ? b == 1 : def;
    }
    void byte(int off, quint8 &v, quint8 def, int lo, int hi)
    {
        const uchar b = p_[off];
        v = b >= lo && b <= hi ? b : def;
    }
    void int16(int off, qint16 &v, qint16 def, int lo, int hi)
    {
        const qint16 x = getLE<qint16>(p_ + off);
        v = x >= lo && x <= hi ? x : def;
    }
    // Zero counts as unset and gives the default; no other check is made.
    void uint16(int off, quint16 &v, quint16 def)
    {
        const quint16 x = getLE<quint16>(p_ + off);
        v = x ? x : def;
    }
    // Taken as stored, with no check; the only int32 fields are the overflow window's, which
    // normaliseConfig brings inside the screen.
    void int32(int off, qint32 &v, qint32) { v = getLE<qint32>(p_ + off); }
    // Only 24-bit values are kept; a non-zero high byte gives the default.
    void colour(int off, quint32 &v, quint32 def)
    {
        const quint32 x = getLE<quint32>(p_ + off);
        v = x <= 0xFFFFFF ? x : def;
    }
    // NaN and infinity fail isfinite, so they take the default just like values outside lo..hi.
    void extended(int off, double &v, double def, double lo, double hi)
    {
        const double x = fromExtended(p_ + off);
        v = std::isfinite(x) && x >= lo && x <= hi ? x : def;
    }
    void date(int off, double &v, double def)
    {
        const double x = getLE<double>(p_ + off);
        v = std::isfinite(x) ? x : def;
    }
    // A length byte followed by up to `capacity` cp1251 bytes, so the field spans capacity + 1
    // bytes. For example, printFontName at 114 with capacity 100 ends at 214, just before
    // printFontSize at 215. A length over the capacity gives the default.
    void string(int off, int capacity, QString &v, const QString &def)
    {
        const int n = p_[off];
        v = n <= capacity ? fromCp1251(QByteArrayView(p_ + off + 1, n)) : def;
    }

private:
    const uchar *p_;
};

// Writes each value at its offset and ignores the default and range arguments; these are only
// there so that its signatures match Reader's and visit can drive either.
class Writer {
public:
    explicit Writer(QByteArray &b) : p_(reinterpret_cast<uchar *>(b.data())) {}

    void boolean(int off, const bool &v, bool) { p_[off] = v ? 1 : 0; }
    void byte(int off, const quint8 &v, quint8, int, int) { p_[off] = v; }
    void int16(int off, const qint16 &v, qint16, int, int) { putLE(p_ + off, v); }
    void uint16(int off, const quint16 &v, quint16) { putLE(p_ + off, v); }
    void int32(int off, const qint32 &v, qint32) { putLE(p_ + off, v); }
    void colour(int off, const quint32 &v, quint32) { putLE(p_ + off, v); }
    void extended(int off, const double &v, double, double, double) { toExtended(v, p_ + off); }
    void date(int off, const double &v, double) { putLE(p_ + off, v); }
    // Bytes past the length stay as they were, so an unchanged record is written back unchanged.
    void string(int off, int capacity, const QString &v, const QString &)
    {
        // The cut is made in bytes after encoding, so the length fits the prefix byte and never
        // runs into the next field.
        const QByteArray b = toCp1251(v).left(capacity);
        p_[off] = uchar(b.size());
        std::memcpy(p_ + off + 1, b.constData(), size_t(b.size()));
    }

private:
    uchar *p_;
};

// The layout: one line per field, offset and range beside it.
template <class V, class C> void visit(V &v, C &c, const Config &d)
{
    // C is Config for a Reader and const Config for a Writer, and d supplies the defaults. Offsets
    // that no line names, such as 54..55 or 281..536, are never touched, so they keep whatever raw
    // held.
    v.boolean(0, c.fullScreen, d.fullScreen);
    v.extended(8, c.printOffsetX[0], d.printOffsetX[0], -100, 100);
    v.extended(18, c.printOffsetX[1], d.printOffsetX[1], -100, 100);
    v.extended(32, c.printOffsetY[0], d.printOffsetY[0], -100, 100);
    v.extended(42, c.printOffsetY[1], d.printOffsetY[1], -100, 100);
    v.boolean(52, c.fitDopColumns, d.fitDopColumns);
    v.boolean(53, c.commonColors, d.commonColors);
    v.colour(56, c.lightColor, d.lightColor);
    v.colour(60, c.darkColor, d.darkColor);
    v.colour(64, c.selectColor, d.selectColor);
    v.boolean(69, c.showTips, d.showTips);
    v.boolean(70, c.upperCase, d.upperCase);
    v.extended(72, c.cellWidth, d.cellWidth, 0.5, 50);
    v.extended(88, c.cellHeight, d.cellHeight, 0.5, 50);
    v.extended(104, c.cellDistance, d.cellDistance, 0.5, 50);
    v.string(114, 100, c.printFontName, d.printFontName);
    v.byte(215, c.printFontSize, d.printFontSize, 5, 14);
    v.boolean(216, c.printBlack, d.printBlack);
    v.date(224, c.defaultsDate, d.defaultsDate);
    v.boolean(232, c.showToolbar, d.showToolbar);
    v.boolean(233, c.buttonCaptions, d.buttonCaptions);
    v.string(234, 15, c.toolbarDock, d.toolbarDock);
    v.string(250, 15, c.tipsDock, d.tipsDock);
    v.boolean(266, c.showFormCaptions, d.showFormCaptions);
    v.boolean(267, c.showStatusBar, d.showStatusBar);
    v.boolean(268, c.useNonPrintable, d.useNonPrintable);
    v.boolean(269, c.useLists, d.useLists);
    v.byte(270, c.dopLineSpacing, d.dopLineSpacing, 10, 50);
    v.boolean(271, c.closeOnDraft, d.closeOnDraft);
    v.boolean(272, c.warnOverflow, d.warnOverflow);
    v.boolean(273, c.showFillInfo, d.showFillInfo);
    v.byte(274, c.transient274, d.transient274, 0, 255);
    v.int16(276, c.treeInfoHeight, d.treeInfoHeight, 0, 4000);
    v.int16(278, c.fillStateLowerHeight, d.fillStateLowerHeight, 0, 4000);
    v.boolean(280, c.confirmAddForms, d.confirmAddForms);
    v.string(537, 255, c.lastProjectFolder, d.lastProjectFolder);
    v.boolean(793, c.colourButtons, d.colourButtons);
    v.boolean(794, c.firstLineHeaders, d.firstLineHeaders);
    v.string(795, 255, c.lastTableFolder, d.lastTableFolder);
    // Four flags in consecutive bytes, 1051 to 1054.
    for (int i = 0; i < 4; ++i)
        v.boolean(1051 + i, c.transient1051[i], d.transient1051[i]);
    v.boolean(1055, c.shadeInactive, d.shadeInactive);
    v.boolean(1056, c.printSubmitDate, d.printSubmitDate);
    v.int16(1058, c.demoDelay, d.demoDelay, 1, 9);
    v.byte(1060, c.demoRepeat, d.demoRepeat, 0, 1);
    v.boolean(1061, c.demoVoice, d.demoVoice);
    v.boolean(1062, c.showBackground, d.showBackground);
    v.byte(1063, c.transient1063, d.transient1063, 0, 255);
    v.int16(1064, c.editorFrozenColumns, d.editorFrozenColumns, 0, 40);
    v.boolean(1066, c.autoScrollV, d.autoScrollV);
    v.boolean(1067, c.autoScrollH, d.autoScrollH);
    v.boolean(1068, c.manualRequisites, d.manualRequisites);
    v.string(1069, 255, c.xmlExportFolder, d.xmlExportFolder);
    v.boolean(1330, c.xmlPointSeparator, d.xmlPointSeparator);
    v.int16(1332, c.mainCurrency, d.mainCurrency, 0, 32767);
    v.boolean(1334, c.dopHints, d.dopHints);
    v.string(1335, 3, c.importNameSep, d.importNameSep);
    v.string(1339, 3, c.importLineSep, d.importLineSep);
    v.string(1343, 255, c.importFile, d.importFile);
    v.string(1599, 255, c.lastProject, d.lastProject);
    v.boolean(1855, c.autoloadLast, d.autoloadLast);
    v.boolean(1856, c.autoNextLine, d.autoNextLine);
    v.string(1857, 255, c.printToFileFolder, d.printToFileFolder);
    v.boolean(2113, c.cursorToStart, d.cursorToStart);
    v.uint16(2114, c.taxYear, d.taxYear);
    v.boolean(2116, c.xmlSingleExt, d.xmlSingleExt);
    v.boolean(2117, c.clearBeforeImport, d.clearBeforeImport);
    v.boolean(2118, c.showWinsBar, d.showWinsBar);
    v.int32(2120, c.oorLeft, d.oorLeft);
    v.int32(2124, c.oorTop, d.oorTop);
    v.int32(2128, c.oorWidth, d.oorWidth);
    v.int32(2132, c.oorHeight, d.oorHeight);
}

// The byte range 5..14 given in visit still admits 11 and 13; this list turns those away as well.
bool validFontSize(int size)
{
    for (int s : {5, 6, 7, 8, 9, 10, 12, 14})
        if (s == size)
            return true;
    return false;
}

bool validDock(const QString &name)
{
    for (const char *d : {"", "MenuDock", "LeftDock", "RightDock", "BottomDock"})
        if (name == QLatin1String(d))
            return true;
    return false;
}

} // namespace

// Starts from the struct's initialisers and the machine's folders, then encodes them into a zeroed
// raw buffer, so a default Config already carries a full record.
Config defaultConfig(const ConfigDefaults &defaults)
{
    Config c;
    c.lastProjectFolder = defaults.documentsFolder;
    c.lastTableFolder = defaults.documentsFolder;
    c.xmlExportFolder = defaults.documentsFolder + QStringLiteral("Export/");
    c.printToFileFolder = defaults.documentsFolder + QStringLiteral("Print/");
    // Stored as a day count from the same base as the record's date field; an invalid date leaves
    // 0.
    if (defaults.programDate.isValid())
        c.defaultsDate = double(QDate(1899, 12, 30).daysTo(defaults.programDate));
    c.raw = QByteArray(kConfigSize, '\0');
    Writer w(c.raw);
    visit(w, c, c);
    return c;
}

bool decodeConfig(const QByteArray &bytes, const ConfigDefaults &defaults, Config &config)
{
    // Defaults go into config first, so a false return leaves config at the defaults.
    const Config d = defaultConfig(defaults);
    config = d;
    if (bytes.size() < kConfigSize)
        return false;
    // Exactly kConfigSize bytes are kept as raw; anything past them is ignored.
    config.raw = bytes.left(kConfigSize);
    Reader r(config.raw);
    visit(r, config, d);
    // These checks run after visit, because a single field range can't express a list of sizes, a
    // set of dock names or a blank font name.
    if (!validFontSize(config.printFontSize))
        config.printFontSize = d.printFontSize;
    if (!validDock(config.toolbarDock))
        config.toolbarDock = d.toolbarDock;
    if (!validDock(config.tipsDock))
        config.tipsDock = d.tipsDock;
    if (config.printFontName.trimmed().isEmpty())
        config.printFontName = d.printFontName;
    return true;
}

QByteArray encodeConfig(const Config &config)
{
    // A raw buffer of any other size, such as an empty one, is replaced by zeros before the fields
    // are written over it.
    QByteArray bytes = config.raw.size() == kConfigSize ? config.raw : QByteArray(kConfigSize, '\0');
    Writer w(bytes);
    visit(w, config, config);
    return bytes;
}

void normaliseConfig(Config &c, int screenWidth, int screenHeight)
{
    c.transient274 = 0;
    for (bool &b : c.transient1051)
        b = true;
    c.transient1063 = 0;
    // The width is fixed and the height raised to at least 250 before clamping, so both clamps use
    // the final size. With screenWidth 1024 and oorLeft 2000, min(2000, 914) gives 914. A screen
    // narrower than the window gives 0.
    c.oorWidth = 110;
    c.oorHeight = std::max(c.oorHeight, 250);
    c.oorLeft = std::max(0, std::min(c.oorLeft, screenWidth - c.oorWidth));
    c.oorTop = std::max(0, std::min(c.oorTop, screenHeight - c.oorHeight));
}

ConfigLoad loadConfigFile(const QString &path, const ConfigDefaults &defaults, Config &config)
{
    config = defaultConfig(defaults);
    QFile f(path);
    if (!f.exists())
        return ConfigLoad::Missing;
    QByteArray bytes;
    // If the file can't be opened, bytes stays empty and decoding fails, so the file is reported
    // as damaged rather than missing.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(kConfigSize);
    if (!decodeConfig(bytes, defaults, config)) {
        showWarning(QStringLiteral("Не удалось загрузить настройки,\r\nлибо они загружены не полностью.\r\n\r\n"
                                   "Проверьте настройки программы."),
                    QStringLiteral("Восстановлены настройки по умолчанию"));
        config = defaultConfig(defaults);
        return ConfigLoad::Damaged;
    }
    return ConfigLoad::Loaded;
}

bool saveConfigFile(const QString &path, const Config &config)
{
    // The whole record is encoded and written in one call; on failure the user is warned here and
    // the caller only sees false.
    if (!saveFileBytes(path, encodeConfig(config))) {
        showWarning(QStringLiteral("Не удалось сохранить файл конфигурации."));
        return false;
    }
    return true;
}

} // namespace formia

/*
 * Checks the fixed-size binary settings record: encodeConfig lays a Config out as kConfigSize
 * bytes at fixed offsets, and decodeConfig reads them back and keeps the bytes it read in raw.
 * Encoding writes over raw, so bytes no field owns survive a round trip, and a value out of its
 * range is replaced by its default. loadConfigFile and saveConfigFile add file handling and user
 * messages, and normaliseConfig fits the overflow window to a given screen. The currency list and
 * the extra INI settings file, which keeps sections it does not know, are tested here too.
 */
#include "common/messages.h"
#include "settings/config.h"
#include "settings/config_dop.h"
#include "settings/currency_list.h"
#include "support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace formia;
using namespace formia::test;

namespace {

// Of these, only the documents folder is checked: it prefixes the default project, export and
// print folders.
ConfigDefaults testDefaults()
{
    return {QStringLiteral("/opt/formia/"), QStringLiteral("/home/u/Documents/Formia/"), QDate(2025, 3, 1)};
}

// Copies sizeof(T) bytes from the offset, so no alignment is needed. The caller keeps the offset
// within b. Host byte order matches the record's low-byte-first order only on a little-endian
// host.
template <class T> T at(const QByteArray &b, int off)
{
    T v;
    std::memcpy(&v, b.constData() + off, sizeof v);
    return v;
}

// Every field away from its default.
Config changedConfig()
{
    // Every field below must differ from its default, so that the round trip shows each one is
    // written. Fractions such as 3.125 and -0.75 are exact in binary, so they compare equal after
    // the extended-precision round trip.
    Config c = defaultConfig(testDefaults());
    c.fullScreen = true;
    c.printOffsetX[0] = -1.5;
    c.printOffsetX[1] = 2.25;
    c.printOffsetY[0] = 3.125;
    c.printOffsetY[1] = -0.75;
    c.fitDopColumns = false;
    c.commonColors = true;
    c.lightColor = 0x123456;
    c.darkColor = 0x010203;
    c.selectColor = 0xABCDEF;
    c.showTips = true;
    c.upperCase = true;
    c.cellWidth = 4.5;
    c.cellHeight = 6.0;
    c.cellDistance = 5.5;
    c.printFontName = QStringLiteral("Liberation Sans Narrow");
    c.printFontSize = 12;
    c.printBlack = false;
    c.defaultsDate = 45000.5;
    c.showToolbar = false;
    c.buttonCaptions = false;
    c.toolbarDock = QStringLiteral("LeftDock");
    // An empty dock name must also survive the round trip.
    c.tipsDock = QString();
    c.showFormCaptions = false;
    c.showStatusBar = false;
    c.useNonPrintable = true;
    c.useLists = false;
    c.dopLineSpacing = 33;
    c.closeOnDraft = false;
    c.warnOverflow = false;
    c.showFillInfo = false;
    c.treeInfoHeight = 200;
    c.fillStateLowerHeight = 99;
    c.confirmAddForms = false;
    c.lastProjectFolder = QStringLiteral("/home/u/Проекты/");
    c.colourButtons = false;
    c.firstLineHeaders = true;
    c.lastTableFolder = QStringLiteral("/tmp/t/");
    c.shadeInactive = false;
    c.printSubmitDate = false;
    c.demoDelay = 3;
    c.demoRepeat = 1;
    c.demoVoice = false;
    c.showBackground = false;
    c.editorFrozenColumns = 4;
    c.autoScrollV = false;
    c.autoScrollH = false;
    c.manualRequisites = true;
    c.xmlExportFolder = QStringLiteral("/x/Экспорт/");
    c.xmlPointSeparator = true;
    c.mainCurrency = 2;
    c.dopHints = false;
    c.importNameSep = QStringLiteral(":");
    c.importLineSep = QStringLiteral(";;");
    c.importFile = QStringLiteral("/d/F100.txt");
    c.lastProject = QStringLiteral("/home/u/Проекты/ИП Иванов");
    c.autoloadLast = true;
    c.autoNextLine = true;
    c.printToFileFolder = QStringLiteral("/p/");
    c.cursorToStart = true;
    c.taxYear = 2024;
    c.xmlSingleExt = false;
    c.clearBeforeImport = true;
    c.showWinsBar = false;
    c.oorLeft = 11;
    c.oorTop = 22;
    c.oorWidth = 110;
    c.oorHeight = 300;
    return c;
}

} // namespace

TEST(Config, DefaultRecordLayout)
{
    const QByteArray b = encodeConfig(defaultConfig(testDefaults()));
    ASSERT_EQ(b.size(), kConfigSize);
    EXPECT_EQ(b[52], 1);
    EXPECT_EQ(at<quint32>(b, 56), 0xF0F0F0u);
    EXPECT_EQ(at<quint32>(b, 60), 0x555555u);
    // 4.0 as 80-bit extended: mantissa 0x8000000000000000, exponent 0x4001.
    EXPECT_EQ(b.mid(72, 10).toHex(), QByteArray("00000000000000800140"));
    // Strings are stored as a length byte followed by the characters, and the slot has room past
    // the length.
    EXPECT_EQ(b.mid(114, 6), QByteArray("\x05"
                                        "Arial"));
    EXPECT_EQ(b[215], 8);
    EXPECT_EQ(b.mid(234, 9), QByteArray("\x08"
                                        "MenuDock"));
    EXPECT_EQ(b.mid(250, 11), QByteArray("\x0A"
                                         "BottomDock"));
    EXPECT_EQ(b[270], 20);
    EXPECT_EQ(at<qint16>(b, 276), 122);
    EXPECT_EQ(at<qint16>(b, 278), 135);
    EXPECT_EQ(at<qint16>(b, 1332), 1);
    EXPECT_EQ(b.mid(1335, 2), QByteArray("\x01="));
    // The two bytes at 2114 hold taxYear, whose default is 2001.
    EXPECT_EQ(at<quint16>(b, 2114), 2001);
    EXPECT_EQ(at<qint32>(b, 2120), 30);
    EXPECT_EQ(at<qint32>(b, 2132), 240);
    // Defaults for projects and output are under the documents folder.
    Config c;
    ASSERT_TRUE(decodeConfig(b, testDefaults(), c));
    EXPECT_TRUE(c.lastProjectFolder.startsWith(QStringLiteral("/home/u/Documents/Formia/")));
    EXPECT_TRUE(c.xmlExportFolder.startsWith(QStringLiteral("/home/u/Documents/Formia/")));
    EXPECT_TRUE(c.printToFileFolder.startsWith(QStringLiteral("/home/u/Documents/Formia/")));
}

TEST(Config, EveryFieldSurvivesSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Nalog.ini"));
    const Config c = changedConfig();
    ASSERT_TRUE(saveConfigFile(path, c));
    // The file is always exactly one record long.
    EXPECT_EQ(QFileInfo(path).size(), kConfigSize);

    Config r;
    ASSERT_EQ(loadConfigFile(path, testDefaults(), r), ConfigLoad::Loaded);
    // A second encoding of what was read gives the same bytes: no field was lost or clamped.
    EXPECT_EQ(encodeConfig(r), readFile(path));
    EXPECT_EQ(r.printOffsetY[0], 3.125);
    EXPECT_EQ(r.printFontName, QStringLiteral("Liberation Sans Narrow"));
    EXPECT_EQ(r.lastProject, QStringLiteral("/home/u/Проекты/ИП Иванов"));
    EXPECT_EQ(r.toolbarDock, QStringLiteral("LeftDock"));
    EXPECT_EQ(r.tipsDock, QString());
    EXPECT_EQ(r.taxYear, 2024);
    EXPECT_EQ(r.oorHeight, 300);
    EXPECT_EQ(r.importLineSep, QStringLiteral(";;"));
    EXPECT_EQ(r.defaultsDate, 45000.5);
    EXPECT_FALSE(r.showWinsBar);
    EXPECT_TRUE(r.clearBeforeImport);
}

TEST(Config, UnownedBytesAreKept)
{
    QByteArray b = encodeConfig(defaultConfig(testDefaults()));
    // These offsets lie in gaps between fields. Bytes 120–122 follow the five characters of
    // "Arial" inside its slot.
    for (int off : {1, 7, 28, 54, 68, 71, 82, 217, 275, 1057, 1326, 2119})
        b[off] = char(0xA5);
    b.replace(281, 6, QByteArray("\x05hello")); // the unused string
    b.replace(114 + 6, 3, QByteArray("zzz"));   // bytes past the font name's length
    Config c;
    ASSERT_TRUE(decodeConfig(b, testDefaults(), c));
    c.taxYear = 2025;
    QByteArray expected = b;
    // Only taxYear changed, so only its two bytes differ, low byte first: 2025 is written as 0xE9
    // then 0x07.
    expected[2114] = char(2025 & 0xFF);
    expected[2115] = char(2025 >> 8);
    EXPECT_EQ(encodeConfig(c), expected);
}

TEST(Config, OutOfRangeFieldsTakeTheirDefaults)
{
    struct Case {
        const char *name;
        int offset;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"boolean 7", 52, QByteArray("\x07")},
        {"font size 11", 215, QByteArray("\x0B")},
        {"line spacing 60", 270, QByteArray("\x3C")},
        {"string longer than its capacity", 234, QByteArray("\x20")},
        {"unknown dock", 234,
         QByteArray("\x04"
                    "Nope")},
        {"extended NaN", 72, QByteArray::fromHex("0000000000000000FF7F").replace(7, 1, "\xC0")},
        {"cell width 0", 72, QByteArray(10, '\0')},
        {"colour above 24 bits", 56, QByteArray::fromHex("000000FF")},
        {"tax year 0", 2114, QByteArray(2, '\0')},
    };
    const Config d = defaultConfig(testDefaults());
    const QByteArray good = encodeConfig(d);
    // decodeConfig still succeeds on each bad value, and only the affected field falls back.
    for (const Case &k : cases) {
        QByteArray b = good;
        b.replace(k.offset, k.bytes.size(), k.bytes);
        Config c;
        ASSERT_TRUE(decodeConfig(b, testDefaults(), c)) << k.name;
        // Bytes left in raw past a string's new length would otherwise survive, as the previous
        // test shows, and make the comparison fail.
        c.raw = good; // compare the fields only
        EXPECT_EQ(encodeConfig(c), good) << k.name;
    }
}

TEST(Config, ShortOrMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Nalog.ini"));
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Config c;
    // A missing file is reported as Missing and shows no message.
    EXPECT_EQ(loadConfigFile(path, testDefaults(), c), ConfigLoad::Missing);
    EXPECT_TRUE(rec.shown.empty());

    QByteArray b = encodeConfig(changedConfig());
    b.chop(1);
    ASSERT_TRUE(writeFile(path, b));
    // One byte short is Damaged: one message is shown and the defaults are taken, such as 2001 and
    // not full screen.
    EXPECT_EQ(loadConfigFile(path, testDefaults(), c), ConfigLoad::Damaged);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Восстановлены настройки по умолчанию"));
    EXPECT_EQ(c.taxYear, 2001);
    EXPECT_FALSE(c.fullScreen);
    ASSERT_TRUE(saveConfigFile(path, c));
    EXPECT_EQ(QFileInfo(path).size(), kConfigSize);

    // Saving does not create folders, so the write fails and shows a message.
    EXPECT_FALSE(saveConfigFile(dir.filePath(QStringLiteral("no/such/Nalog.ini")), c));
    EXPECT_EQ(rec.texts().last(), QStringLiteral("Не удалось сохранить файл конфигурации."));
}

TEST(Config, NormalisePlacesTheOverflowWindowOnTheScreen)
{
    Config c = defaultConfig(testDefaults());
    c.oorHeight = 100;
    c.oorLeft = -20;
    c.oorTop = 5000;
    c.oorWidth = 400;
    c.transient274 = 9;
    c.transient1051[2] = false;
    // Height 100 comes out as 250 and width 400 as 110. Left -20 is clamped to 0, and top is
    // clamped so that top + 250 = 1024, giving 774. The transient fields are reset.
    normaliseConfig(c, 1280, 1024);
    EXPECT_EQ(c.oorHeight, 250);
    EXPECT_EQ(c.oorWidth, 110);
    EXPECT_EQ(c.oorLeft, 0);
    EXPECT_EQ(c.oorTop, 1024 - 250);
    EXPECT_EQ(c.transient274, 0);
    EXPECT_TRUE(c.transient1051[2]);
}

TEST(Settings, CurrencyList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Valuta.lst"));
    ASSERT_TRUE(writeFile(path, "RUB\r\n"));
    CurrencyList l;
    l.load(path);
    // KZT and USD are present after load even though the file lists only RUB, and codes are
    // sorted.
    EXPECT_EQ(l.codes(), QStringList({"KZT", "RUB", "USD"}));
    // Codes are stored in upper case, so "EUR" is then a duplicate. A code of two letters is
    // refused.
    EXPECT_TRUE(l.add(QStringLiteral("eur")));
    EXPECT_FALSE(l.add(QStringLiteral("EUR")));
    EXPECT_FALSE(l.add(QStringLiteral("EU")));
    // KZT and USD cannot be removed in any case. Other codes are removed ignoring case.
    EXPECT_FALSE(l.remove(QStringLiteral("KZT")));
    EXPECT_FALSE(l.remove(QStringLiteral("usd")));
    EXPECT_TRUE(l.remove(QStringLiteral("rub")));
    ASSERT_TRUE(l.save(path));
    CurrencyList r;
    r.load(path);
    EXPECT_EQ(r.codes(), QStringList({"EUR", "KZT", "USD"}));
}

TEST(Settings, ConfigDopRoundTripKeepsForeignKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NalogDop.ini"));
    // Known keys live in [xmlSave], and any other section must be written back unchanged.
    ASSERT_TRUE(writeFile(path, "[Other]\r\nX=5\r\n[xmlSave]\r\nOpenFolder=0\r\nAddDate=1\r\n"));
    ExtraConfig c = loadExtraConfig(path);
    EXPECT_FALSE(c.openFolder);
    EXPECT_TRUE(c.addDate);
    EXPECT_FALSE(c.sign);
    c.sign = true;
    c.keyPath = QStringLiteral("/home/u/ключ.p12");
    ASSERT_TRUE(saveExtraConfig(path, c));
    const ExtraConfig r = loadExtraConfig(path);
    EXPECT_TRUE(r.sign);
    EXPECT_EQ(r.keyPath, c.keyPath);
    EXPECT_TRUE(readFile(path).contains("[Other]\r\nX=5"));
    // Booleans are written as 1 or 0.
    EXPECT_TRUE(readFile(path).contains("Sign=1"));
    // The download page: the built-in address is not written, another one is kept.
    EXPECT_EQ(r.downloadPage, defaultDownloadPage());
    EXPECT_FALSE(readFile(path).contains("DownloadPage"));
    c.downloadPage = QStringLiteral("https://mirror.example.kz/formia/");
    ASSERT_TRUE(saveExtraConfig(path, c));
    EXPECT_EQ(loadExtraConfig(path).downloadPage, c.downloadPage);
}

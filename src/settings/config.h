#pragma once
// The settings record Config: one binary record of 2136 bytes, little-endian, read and written
// byte for byte so that settings files of every version stay readable. Bytes that no field owns
// are kept as read.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace formia {

constexpr int kConfigSize = 2136;

// What the defaults depend on: the folders of this machine and the program file's date.
struct ConfigDefaults {
    QString programFolder;   // with a trailing "/"
    QString documentsFolder; // the user's folder for projects and output, with a trailing "/"
    QDate programDate;
};

struct Config {
    bool fullScreen = false;                          // 0
    double printOffsetX[2] = {0, 0};                  // 8: landscape, portrait (mm)
    double printOffsetY[2] = {0, 0};                  // 32
    bool fitDopColumns = true;                        // 52
    bool commonColors = false;                        // 53
    quint32 lightColor = 0xF0F0F0;                    // 56, BGR as stored
    quint32 darkColor = 0x555555;                     // 60
    quint32 selectColor = 0xC0C0C0;                   // 64
    bool showTips = false;                            // 69
    bool upperCase = false;                           // 70
    double cellWidth = 4.0;                           // 72 (mm)
    double cellHeight = 5.0;                          // 88
    double cellDistance = 5.0;                        // 104
    QString printFontName = QStringLiteral("Arial");  // 114, capacity 100
    quint8 printFontSize = 8;                         // 215
    bool printBlack = true;                           // 216
    double defaultsDate = 0;                          // 224, days since 30.12.1899; not read
    bool showToolbar = true;                          // 232
    bool buttonCaptions = true;                       // 233
    QString toolbarDock = QStringLiteral("MenuDock"); // 234, capacity 15
    QString tipsDock = QStringLiteral("BottomDock");  // 250, capacity 15
    bool showFormCaptions = true;                     // 266
    bool showStatusBar = true;                        // 267
    bool useNonPrintable = false;                     // 268
    bool useLists = true;                             // 269
    quint8 dopLineSpacing = 20;                       // 270 (pixels, 10..50)
    bool closeOnDraft = true;                         // 271
    bool warnOverflow = true;                         // 272
    bool showFillInfo = true;                         // 273
    quint8 transient274 = 0;                          // 274
    qint16 treeInfoHeight = 122;                      // 276
    qint16 fillStateLowerHeight = 135;                // 278
    bool confirmAddForms = true;                      // 280
    QString lastProjectFolder;                        // 537
    bool colourButtons = true;                        // 793
    bool firstLineHeaders = false;                    // 794
    QString lastTableFolder;                          // 795
    bool transient1051[4] = {true, true, true, true};
    bool shadeInactive = true;                   // 1055
    bool printSubmitDate = true;                 // 1056
    qint16 demoDelay = 5;                        // 1058
    quint8 demoRepeat = 0;                       // 1060
    bool demoVoice = true;                       // 1061
    bool showBackground = true;                  // 1062
    quint8 transient1063 = 0;                    // 1063
    qint16 editorFrozenColumns = 0;              // 1064
    bool autoScrollV = true;                     // 1066
    bool autoScrollH = true;                     // 1067
    bool manualRequisites = false;               // 1068
    QString xmlExportFolder;                     // 1069
    bool xmlPointSeparator = false;              // 1330
    qint16 mainCurrency = 1;                     // 1332
    bool dopHints = true;                        // 1334
    QString importNameSep = QStringLiteral("="); // 1335, capacity 3
    QString importLineSep = QStringLiteral("/"); // 1339, capacity 3
    QString importFile;                          // 1343
    QString lastProject;                         // 1599, without extension
    bool autoloadLast = false;                   // 1855
    bool autoNextLine = false;                   // 1856
    QString printToFileFolder;                   // 1857
    bool cursorToStart = false;                  // 2113
    quint16 taxYear = 2001;                      // 2114; 2001 = not chosen yet
    bool xmlSingleExt = true;                    // 2116
    bool clearBeforeImport = false;              // 2117
    bool showWinsBar = true;                     // 2118
    qint32 oorLeft = 30;                         // 2120
    qint32 oorTop = 130;                         // 2124
    qint32 oorWidth = 110;                       // 2128
    qint32 oorHeight = 240;                      // 2132

    QByteArray raw; // the record as read (kConfigSize bytes); unowned bytes are written back from it
};

// Every field at its default.
Config defaultConfig(const ConfigDefaults &defaults);

// Decodes a record; each field that is out of its range takes its default. `bytes` must hold at
// least kConfigSize bytes (false otherwise, and `config` is the defaults).
bool decodeConfig(const QByteArray &bytes, const ConfigDefaults &defaults, Config &config);
QByteArray encodeConfig(const Config &config);

// The normalisation after loading: transient fields take their load values, the overflow window
// is put inside the screen.
void normaliseConfig(Config &config, int screenWidth, int screenHeight);

enum class ConfigLoad { Missing, Loaded, Damaged };
// Reads "Data/Nalog.ini" (the path given); a missing file gives the defaults silently, a short or
// unreadable one warns and gives the defaults.
ConfigLoad loadConfigFile(const QString &path, const ConfigDefaults &defaults, Config &config);
// Writes the record (through a temporary file); warns on failure.
bool saveConfigFile(const QString &path, const Config &config);

} // namespace formia

#pragma once
// The layout of one page of a form on paper: which text goes into which character cell or box,
// in millimetres from the top-left corner of the sheet. Pure: no device, no fonts.
#include <QRectF>
#include <QString>

#include <vector>

namespace formia {

class Catalogue;
class EngineContext;

// The print settings the layout reads (kept by the settings of the program).
struct PrintSettings {
    double cellWidth = 4;  // "Ширина ячейки", mm
    double cellHeight = 5; // "Высота ячейки"
    double cellStep = 5;   // "Расстояние между ячейками", left edge to left edge
    int fontSize = 8;      // "Размер шрифта", points at 96 dpi
    bool blue = false;     // navy instead of black
    // "Общее смещение (мм)" for printing onto a paper blank, per orientation.
    double portraitDX = 0, portraitDY = 0, landscapeDX = 0, landscapeDY = 0;
    bool printDate = false;         // print the filing date (TAG 840)
    bool keepRequisiteCase = false; // TAG 801-850 keep their letter case
    bool printTag822to825[4] = {true, true, true, true};
};

// What page of which form, for which sheet, and how it is drawn.
struct PageRequest {
    int formN = 0;
    int version = 0;
    int appendix = 0;
    QString lineKey; // empty for an appendix; "000" for the form of the whole appendix
    int page = 1;
    int sheet = 1;
    int sheetCount = 1;
    int linesPerSheet = 0; // 0: the record's lines per sheet
    bool handNumbering = false;
    QString filingDate;     // dd.mm.yyyy
    bool blankMode = true;  // over the page image; off: over the coloured form area
    bool drawImage = true;  // blank mode: draw the page image (off: white paper of its size)
    bool toPrinter = false; // drawn directly onto a pre-printed paper blank
    bool preview = true;    // false during a print job
    bool hq = true;         // 300-dpi rendering (font size 10)
};

// One thing to draw.
struct PageItem {
    enum Kind { Cell, Box };
    Kind kind = Cell;
    QRectF rect;       // Cell: the cell; Box: the frame (rows × cell height), offsets applied
    QString text;      // Cell: one character (blank for an empty cell); Box: the whole text
    bool mark = false; // Cell: a group mark after the cell, up to markRight
    double markRight = 0;
    bool bold = false;
    // Box only.
    int rows = 1;
    int charsPerRow = 0;
    bool rightAlign = false; // the text ends at rect.right()
    bool group = false;      // digits grouped by three before ","
    double clipLength = 0;   // > 0: the text is shortened to end before x + clipLength - 1 mm
    bool frame = false;      // a frame is drawn (screen without the blank)
    int field = -1;          // index of the field definition
};

struct PageLayout {
    std::vector<PageItem> items;
    bool hasCoordinates = false; // some field of the page has print coordinates
    bool landscape = false;
    double marginLeft = 0, marginTop = 0; // mm, of the coloured form area
};

// The line list of an additional-form record as a key: trimmed, without trailing "/".
QString additionalFormListKey(const QString &lineList);
// The record of an additional form: the one whose line list is the key, else the one of the key's
// first line; -1 when there is none.
int additionalFormRecordIndex(const Catalogue &cat, int formN, int appendix, const QString &lineKey);

// The page lies in landscape (its record's orientation, or a form's own exception).
bool pageLandscape(const Catalogue &cat, const PageRequest &req);
PageLayout layOutPage(const EngineContext &context, const PageRequest &req, const PrintSettings &settings);

// Character cells of the number primitives: chars[i] goes into cell i+1, marks[i] is '|' when
// cell i+1 carries a group mark, else ' '.
struct CellRun {
    QString chars;
    QString marks;
};
CellRun charCells(const QString &text, int count, int group);
CellRun integerCells(int length, const QString &text);
CellRun decimalCells(int length, int decimals, const QString &text);

// Element n (from 0) of a per-page "/"-list as a number; a list without "/" is its element 0.
double pageListNumber(const QString &list, int n);

// The text a date cell value has after the day-number rule ("45366" -> "15.03.2024").
QString dateCellText(const QString &value, int length);

} // namespace formia

#pragma once
// Draws the blank of one page from the field definitions: what the official scan would show.
// Cells are drawn exactly where the renderer prints: x = "БумX", y = "БумY" in millimetres
// from the top-left corner, 4 x 5 mm cells every 5 mm (the default print settings).
#include "catalogue/field_def.h"

#include <QImage>
#include <QStringList>

#include <vector>

namespace formia::blanks {

struct BlankPage {
    QString code;      // "910.00", "300.00.006"
    QStringList title; // heading lines
    int page = 1;
    int pageCount = 1;
    bool landscape = false;
    int linesPerSheet = 0;                // table lines on one sheet
    double rowStep = 0;                   // millimetres between table lines
    int firstLineBase = 2;                // 2 for appendices, GFirstN for additional forms
    std::vector<const FieldDef *> fields; // the definitions of the form, in file order
};

constexpr double kCellWidth = 4.0;
constexpr double kCellHeight = 5.0;
constexpr double kCellStep = 5.0;

QImage drawBlank(const BlankPage &page, int dpi);

} // namespace formia::blanks

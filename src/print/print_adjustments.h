#pragma once
// The print adjustments kept in the catalogue record of a form: the data offset of each page
// relative to its image (CopyDX, CopyDY) and the paper margins of each page (BlankDX, BlankDY).
#include <QChar>
#include <QString>

#include <vector>

namespace formia {

class Catalogue;

// The offset step of one press: 0.5 mm, 5 mm with Shift, 0.1 mm with Ctrl.
double offsetStep(bool shift, bool ctrl);

// Adds `deltaMm` to element `page` of a data-offset list (the element of page p is element p).
QString shiftPageOffset(const QString &list, int page, double deltaMm);

// The margins of pages 1..n as a per-page list ("10/12,5/"). Every element keeps its "/", so
// the last page reads back as written.
QString pageMarginsList(const std::vector<double> &margins);
// The margins of pages 1..pageCount read from a per-page list (missing elements are 0).
std::vector<double> pageMargins(const QString &list, int pageCount);

// The four lists of a form's catalogue record (an appendix, or the record of an additional form);
// null when the catalogue has no record for it.
struct FormAdjustments {
    QString *copyDX = nullptr, *copyDY = nullptr, *blankDX = nullptr, *blankDY = nullptr;
    bool found() const { return copyDX != nullptr; }
};
FormAdjustments adjustmentsOf(Catalogue &cat, int formN, int appendix, const QString &lineKey);
// Writes the appendix list (or the additional-form list) of the form's declaration.
bool saveAdjustments(Catalogue &cat, int formN, int version, const QString &lineKey);

// The print dialog shows an offset of one orientation in four boxes: a negative x in "Левее" as a
// positive number, a positive x in "Правее", likewise y in "Выше" / "Ниже"; the box not in use is 0.
struct OffsetBoxes {
    double left = 0, right = 0, up = 0, down = 0;
};
OffsetBoxes offsetBoxesOf(double dx, double dy);
// Leaving a box: its value (negated for "Левее" and "Выше") becomes the offset when it is not 0 or
// when the opposite box is 0; else the offset stays.
double offsetFromBox(double current, double box, double opposite, bool negative);
// A key typed into an offset box or a margin cell: ".", "/", "<", ">", "?", "Б", "Ю", "б", "ю" are
// typed as ","; digits and "," pass ("-" too in margin cells); anything else gives a null QChar.
QChar printBoxKey(QChar typed, bool minus);
// Millimetres with two decimals and a decimal comma ("0,00").
QString millimetreText(double mm);
// The number in a box or cell ("12,5"; empty is 0).
double millimetreValue(const QString &text);

} // namespace formia

#pragma once
// The print adjustments kept in the catalogue record of a form: the data offset of each page
// relative to its image (CopyDX, CopyDY) and the paper margins of each page (BlankDX, BlankDY).
#include <QString>

#include <vector>

namespace formia {

// The offset step of one press: 0.5 mm, 5 mm with Shift, 0.1 mm with Ctrl.
double OffsetStep(bool shift, bool ctrl);

// Adds `deltaMm` to element `page` of a data-offset list (the element of page p is element p).
QString ShiftPageOffset(const QString &list, int page, double deltaMm);

// The margins of pages 1..n as a per-page list ("10/12,5/"). Every element keeps its "/", so
// the last page reads back as written.
QString PageMarginsList(const std::vector<double> &margins);
// The margins of pages 1..pageCount read from a per-page list (missing elements are 0).
std::vector<double> PageMargins(const QString &list, int pageCount);

} // namespace formia

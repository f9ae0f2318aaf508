#pragma once
// The blank behind the inputs of one page panel: the page header, labels, section headers, item
// number boxes, line letters and column headings, all drawn from the field definitions. The page
// images are laid out for paper (print positions), not for the screen positions of the inputs,
// so the window draws the blank itself; pageImageFile is for the print preview. A form imported
// from a package is the exception: its page images are drawn with a screen copy at the window's
// positions, and the window shows that copy instead.
#include <QColor>
#include <QString>

class QWidget;

namespace formia {

class FormState;

// The page image file of a page, empty when the form has none.
QString pageImageFile(const FormState &form, int page);
// The size of a page panel from the record's page sizes (a missing entry counts 0).
int pagePanelWidth(const FormState &form, int page);
int pagePanelHeight(const FormState &form, int page);

// Creates the blank's controls in the panel (all with tag -1).
void drawBlank(QWidget *panel, const FormState &form, int page, QColor formColor, QColor textColor);

} // namespace formia

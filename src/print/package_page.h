#pragma once
// The blank of an official page drawn from its form package: the page's printed items and the
// boxes of its fields, as the page image the renderer, the preview and the print jobs read.
#include "print/blank_items.h"

#include <QString>

#include <vector>

namespace formia {

struct FormPackage;
struct PackageForm;
struct PackageSheet;

// What a page shows, in painting order: the boxes of the visible fields (white, the cells of a
// comb field divided), then the rectangles and circles in file order, then the texts in file
// order (Russian, from the package's texts), so that a text is never hidden under a box the file
// lists after it, such as white numbers on black squares.
std::vector<BlankItem> packagePageItems(const FormPackage &package, const PackageSheet &sheet);

// The page's items drawn at kBlankDpi on a sheet of the page's size, written as a GIF at
// imagePath (its folder made when missing), and at the form window's 96 dpi beside it
// (screenBlankPath), which the window shows behind its inputs. The import's page drawer.
bool drawPackagePage(const FormPackage &package, const PackageForm &form, const PackageSheet &sheet,
                     const QString &imagePath, QString *error);

// The screen copy of a page image: "01-2.gif" → "01-2.screen.png". Decoding the 300-dpi picture
// for every page shown would cost the window more than building the page.
QString screenBlankPath(const QString &pageImagePath);

} // namespace formia

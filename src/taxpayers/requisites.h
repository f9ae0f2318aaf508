#pragma once
// What a requisite cell (TAG 801-850) receives from a taxpayer. Filling the cells of a
// declaration is the project model's; this is the value of one cell.
#include "catalogue/field_codes.h"

#include <QString>

namespace formia {

struct Face;

// The text for a field with that TAG, its "Ст?" value and its length. Empty when the TAG does
// not apply to the taxpayer's type or names no requisite. TAG 840 is today's date.
QString requisiteValue(const Face &face, FieldTag tag, int st = 0, int length = 0);

// The k-th word (from 1) of a text, words separated by blanks; empty when there is none.
QString nthWord(const QString &text, int k);

// The status bar text of the current taxpayer: blanks + short name, at most 15 characters.
QString faceStatusText(const Face &face);

} // namespace formia

#pragma once
// Pictures of the window list and the tool bar, drawn from the style's standard icons.
#include <QIcon>

namespace formia {

QIcon windowPicture(int number);
// A glyph for a tool bar button by its component name ("sb_Decs" ...).
QIcon buttonGlyph(const QString &button);
// The picture in shades of grey, alpha kept.
QPixmap greyPixmap(const QPixmap &pixmap);

} // namespace formia

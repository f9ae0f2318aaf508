#pragma once
// Pictures of the window list and the tool bar, drawn from the style's standard icons.
#include <QIcon>

namespace formia {

QIcon WindowPicture(int number);
// A glyph for a tool bar button by its component name ("sb_Decs" ...).
QIcon ButtonGlyph(const QString &button);
// The picture in shades of grey, alpha kept.
QPixmap GreyPixmap(const QPixmap &pixmap);

} // namespace formia

#pragma once
// The fonts printed forms need: the files of the program's Fonts folder are registered for this
// process only; classic faces missing on the machine get metric-compatible substitutes.
#include <QString>
#include <QStringList>

namespace formia {

// Registers Fonts/*.ttf; warns and stops at the first file that cannot be registered.
bool installFonts(const QString &programFolder);
// Arial, Arial Narrow, Tahoma and Verdana mapped to what is installed when they are absent.
void installFontSubstitutes();
// The substitutes tried for a face, best first (empty when none are needed).
QStringList fontSubstitutesFor(const QString &family);

} // namespace formia

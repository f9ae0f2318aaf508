#pragma once
// Documents, help pages and web addresses open in the desktop's own programs.
#include <QString>

class QTextBrowser;

namespace formia {

bool openUrl(const QString &url);
bool openDocument(const QString &path);
// "Help/index.htm" of the program folder in the program's help window, at "#anchor" when the
// anchor is not empty; false when there is no help page.
bool openHelp(const QString &programFolder, const QString &anchor = {});
// The help window (made when needed).
QTextBrowser *helpWindow();

} // namespace formia

#pragma once
// Documents, help pages and web addresses open in the desktop's own programs.
#include <QString>

namespace formia {

bool openUrl(const QString &url);
bool openDocument(const QString &path);
// "Help/index.htm" of the program folder, with "#anchor" when the anchor is not empty.
bool openHelp(const QString &programFolder, const QString &anchor = {});

} // namespace formia

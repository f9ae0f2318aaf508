#pragma once
// Documents, help pages and web addresses open in the desktop's own programs.
#include <QString>

namespace formia {

bool OpenUrl(const QString &url);
bool OpenDocument(const QString &path);
// "Help/index.htm" of the program folder, with "#anchor" when the anchor is not empty.
bool OpenHelp(const QString &programFolder, const QString &anchor = {});

} // namespace formia

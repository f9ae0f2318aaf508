#pragma once
// The Windows Cyrillic code page at the edge of every 8-bit file.
#include <QByteArray>
#include <QString>

namespace formia {

QString fromCp1251(QByteArrayView bytes);
// Characters that have no CP1251 byte become '?'.
QByteArray toCp1251(QStringView text);
// The Unicode character of one CP1251 byte (0x0098, undefined in the code page, maps to U+0098).
char16_t cp1251ToUnicode(unsigned char byte);
// -1 when the character has no CP1251 byte.
int unicodeToCp1251(char16_t ch);

} // namespace formia

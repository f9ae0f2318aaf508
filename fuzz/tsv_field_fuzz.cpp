// formia-cli's tab-separated field escape on arbitrary text: no control character reaches the
// output, and reading the escapes back gives the text again.
#include "common/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString unescape(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            std::abort(); // a lone backslash at the end is never written
        const QChar c = s[i];
        if (c == u'\\')
            out += u'\\';
        else if (c == u't')
            out += u'\t';
        else if (c == u'r')
            out += u'\r';
        else if (c == u'n')
            out += u'\n';
        else if (c == u'x' && i + 2 < s.size()) {
            bool ok = false;
            out += QChar(char16_t(s.mid(i + 1, 2).toUInt(&ok, 16)));
            if (!ok)
                std::abort();
            i += 2;
        } else {
            std::abort();
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString escaped = formia::escapeTsvField(text);
    for (const QChar c : escaped)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            std::abort();
    if (unescape(escaped) != text)
        std::abort();
    return 0;
}

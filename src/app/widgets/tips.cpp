/*
 * Holds the tips as a list with a current index that stays in range while there are tips and is -1
 * when there are none. load and save read and write the file as CP1251 lines, and tipMarkupToHtml
 * turns one tip's markup into rich text.
 */
#include "app/widgets/tips.h"

#include "common/save_file.h"

#include "common/cp1251.h"

#include <QFile>

namespace formia {

bool Tips::load(const QString &path)
{
    tips_.clear();
    index_ = -1;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A CR before the LF is dropped and blank or whitespace-only lines are skipped, so count
    // covers real tips only.
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            tips_ << fromCp1251(line);
    }
    if (!tips_.isEmpty())
        index_ = 0;
    return true;
}

bool Tips::save(const QString &path) const
{
    QByteArray out;
    for (const QString &t : tips_)
        out += toCp1251(t) + "\r\n";
    return saveFileBytes(path, out);
}

void Tips::next()
{
    if (!tips_.isEmpty())
        index_ = index_ + 1 >= count() ? 0 : index_ + 1;
}

void Tips::previous()
{
    if (!tips_.isEmpty())
        index_ = index_ <= 0 ? count() - 1 : index_ - 1;
}

void Tips::add(const QString &text)
{
    tips_ << text;
    index_ = count() - 1;
}

bool Tips::edit(const QString &text)
{
    if (!valid() || text.trimmed().isEmpty())
        return false;
    tips_[index_] = text;
    return true;
}

bool Tips::removeCurrent()
{
    if (!valid())
        return false;
    tips_.removeAt(index_);
    // Removing the last tip steps the index back: three tips at index 2 leave index 1; removing
    // the only tip leaves -1.
    if (index_ >= count())
        index_ = count() - 1;
    return true;
}

QString tipMarkupToHtml(const QString &text)
{
    // Example: "a~b~@c" gives "a<b>b</b><br>c". "<", ">" and "&" are escaped so tip text is never
    // read as markup, and an unclosed "~" is closed at the end.
    QString html;
    bool bold = false;
    for (QChar c : text) {
        if (c == u'~') {
            html += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
            bold = !bold;
        } else if (c == u'@') {
            html += QStringLiteral("<br>");
        } else if (c == u'<') {
            html += QStringLiteral("&lt;");
        } else if (c == u'>') {
            html += QStringLiteral("&gt;");
        } else if (c == u'&') {
            html += QStringLiteral("&amp;");
        } else {
            html += c;
        }
    }
    if (bold)
        html += QStringLiteral("</b>");
    return html;
}

} // namespace formia

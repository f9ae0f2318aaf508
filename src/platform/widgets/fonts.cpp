/*
 * Makes the printed forms' fonts available: installFonts registers the TTF files of the program's
 * Fonts folder with the process font database, and installFontSubstitutes maps four classic faces
 * the system lacks to the substitutes from fontSubstitutesFor that are installed, kept in its
 * order.
 */
#include "platform/widgets/fonts.h"

#include "common/messages.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace formia {

QStringList fontSubstitutesFor(const QString &family)
{
    // Compared in lower case, so "ARIAL" and "Arial" get the same list; an unknown face gets an
    // empty one.
    const QString f = family.toLower();
    if (f == u"arial")
        return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    if (f == u"arial narrow")
        return {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")};
    if (f == u"tahoma")
        return {QStringLiteral("Wine Tahoma"), QStringLiteral("DejaVu Sans")};
    if (f == u"verdana")
        return {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    return {};
}

bool installFonts(const QString &programFolder)
{
    const QDir fonts(programFolder + QStringLiteral("Fonts"));
    // Both spellings of the extension are listed; an empty or missing folder yields true.
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.TTF")}, QDir::Files);
    for (const QString &name : files) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(name)) < 0) {
            showWarning(QStringLiteral("Программе не удалось автоматически установить необходимые шрифты.\r\n\r\n"
                                       "Если эта ошибка появляется постоянно при запуске программы, удалите "
                                       "файлы шрифтов из папки ") +
                            programFolder + QStringLiteral("Fonts/*.ttf"),
                        QStringLiteral("Не удалось установить шрифты"));
            // Fonts registered before the failing file stay registered.
            return false;
        }
    }
    return true;
}

void installFontSubstitutes()
{
    const QStringList installed = QFontDatabase::families();
    for (const char *face : {"Arial", "Arial Narrow", "Tahoma", "Verdana"}) {
        const QString family = QLatin1String(face);
        if (installed.contains(family, Qt::CaseInsensitive))
            continue;
        QStringList present;
        for (const QString &s : fontSubstitutesFor(family))
            if (installed.contains(s, Qt::CaseInsensitive))
                present << s;
        // A face with none of its substitutes installed gets no mapping and is left to Qt's
        // default matching.
        if (!present.isEmpty())
            QFont::insertSubstitutions(family, present);
    }
}

} // namespace formia

/*
 * Builds and decodes the node texts and form addresses of the project tree. A root text gives a
 * declaration number from its first word and a version from its brackets. An appendix node starts
 * with a two-digit number and two blanks. An additional-form node starts with a DDD.PP.lines key
 * ended by a double blank. Builders and parsers come in pairs (makeAdditionalKey with
 * parseAdditionalKey, formAddress with parseFormAddress), so a change to one side must be matched
 * in the other.
 */
#include "project/project_texts.h"

namespace formia {

QString stateCaption(int state)
{
    switch (state) {
    case StEmpty: return QStringLiteral("Пустая");
    case StDraft: return QStringLiteral("Черновик");
    case StFilled: return QStringLiteral("Заполнена");
    case StPrinted: return QStringLiteral("Напечатана");
    case StNone: return QStringLiteral("*** НЕТ ***");
    default: return {};
    }
}

QString rootFirstWord(const QString &text)
{
    const qsizetype sp = text.indexOf(QLatin1Char(' '));
    return sp < 0 ? text : text.left(sp);
}

int rootDeclaration(const QString &text)
{
    const QString word = rootFirstWord(text);
    bool ok = false;
    int n = word.toInt(&ok);
    if (!ok)
        return 0;
    // Short words stand for forms from 1001: "5" gives 1005, while "005" or "328" keep their
    // value.
    if (word.size() <= 2)
        n += 1000;
    return n;
}

int rootVersion(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return 0;
    const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return 0;
    // A bracket text that is not a number gives 0, the same as having no brackets: "[ 1 ]" gives 1
    // and "[x]" gives 0.
    return text.mid(open + 1, close - open - 1).trimmed().toInt();
}

int appendixNodeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.left(2).toInt(&ok);
    return ok ? n : -1;
}

QString appendixDisplayName(const QString &catalogueName)
{
    QString s = catalogueName;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.remove(QLatin1Char('_'));
    s = s.toLower();
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s.trimmed();
}

QString appendixNodeText(int appendix, const QString &catalogueName)
{
    // Example: appendix 3 and catalogue name "ЛИСТ_А" give "03  Листа", with the double blank that
    // separates number and name.
    return QStringLiteral("%1  ").arg(appendix, 2, 10, QLatin1Char('0')) + appendixDisplayName(catalogueName);
}

QString formNumberText(int declaration, int appendix)
{
    // Declaration 328 and appendix 1 give "328.01"; a declaration from 1001 prints four digits,
    // which parseAdditionalKey detects by the dot position.
    return QStringLiteral("%1.%2").arg(declaration, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
}

QString makeAdditionalKey(int declaration, int appendix, const QString &lineList)
{
    QString lines = lineList;
    // The line list "3/5" becomes "3, 5", so the key reads "328.01.3, 5"; parseAdditionalKey turns
    // ", " back into "/".
    lines.replace(QLatin1String("/"), QLatin1String(", "));
    return formNumberText(declaration, appendix) + QLatin1Char('.') + lines;
}

QString additionalNodeKey(const QString &text)
{
    // The text is cut at the double blank that additionalNodeText puts between key and title; a
    // text without one is all key.
    const qsizetype p = text.indexOf(QLatin1String("  "));
    return p < 0 ? text : text.left(p);
}

QString additionalNodeText(const QString &key, const QString &title)
{
    return key + QLatin1String("  ") + title;
}

bool parseAdditionalKey(const QString &key, int *declaration, int *appendix, QString *lineList)
{
    // Three digits, or four for the forms from 1001.
    const int width = key.size() > 4 && key[4] == QLatin1Char('.') ? 4 : 3;
    // A key needs the dot after the number, two appendix digits and a second dot: "328.01.3"
    // passes with width 3 and "1005.02.1" with width 4; the line list after the second dot may be
    // empty.
    if (key.size() < width + 4 || key[width] != QLatin1Char('.') || key[width + 3] != QLatin1Char('.'))
        return false;
    bool okN = false, okP = false;
    const int n = key.left(width).toInt(&okN);
    const int p = key.mid(width + 1, 2).toInt(&okP);
    if (!okN || !okP)
        return false;
    if (declaration)
        *declaration = n;
    if (appendix)
        *appendix = p;
    if (lineList) {
        QString lines = key.mid(width + 4);
        lines.replace(QLatin1String(", "), QLatin1String("/"));
        *lineList = lines;
    }
    return true;
}

QString formAddress(int declaration, int appendix, const QString &lineList)
{
    QString a = formNumberText(declaration, appendix);
    if (!lineList.isEmpty())
        a += QLatin1Char('.') + lineList;
    return a;
}

bool parseFormAddress(const QString &address, int *declaration, int *appendix, QString *lineList)
{
    const qsizetype dot1 = address.indexOf(QLatin1Char('.'));
    // Any number of declaration digits may come before the first dot, but exactly two appendix
    // digits follow it; "328.01" ends there, and "328.01.4" carries the line list "4".
    if (dot1 < 1 || address.size() < dot1 + 3)
        return false;
    const qsizetype after = dot1 + 3;
    if (address.size() > after && address[after] != QLatin1Char('.'))
        return false;
    bool okN = false, okP = false;
    const int n = address.left(dot1).toInt(&okN);
    const int p = address.mid(dot1 + 1, 2).toInt(&okP);
    if (!okN || !okP || n < 0 || n > 1099 || p < 0)
        return false;
    const QString lines = address.size() > after ? address.mid(after + 1) : QString();
    // A trailing dot with nothing after it is not an address.
    if (address.size() > after && lines.isEmpty())
        return false;
    *declaration = n;
    *appendix = p;
    if (lineList)
        *lineList = lines;
    return true;
}

} // namespace formia

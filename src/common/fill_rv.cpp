/*
 * Converts catalogue explanation text into HTML paragraphs with bold phrases and links, and reads
 * those links back. markExplanationPhrases turns line breaks into "@" and wraps fixed phrases in
 * "~"; explanationHtml then finds the earliest "@", "~", tax code word or form reference, escapes
 * the plain text before it and emits a paragraph break, bold run or anchor. parseRichViewLink
 * recognises the anchors by their scheme prefix.
 */
#include "common/fill_rv.h"

#include "common/text.h"

#include <QStringList>

namespace formia {

namespace {

// explanationHtml writes these prefixes into hrefs and parseRichViewLink matches them again, so
// both sides depend on the same strings.
const QString kArticleScheme = QStringLiteral("formia-article:");
const QString kSectionScheme = QStringLiteral("formia-section:");
const QString kFormScheme = QStringLiteral("formia-form:");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A tax code reference at `at`: the length of the word (up to its blank), 0 when none.
int kodeksWordAt(const QString &t, qsizetype at)
{
    static const QStringList starts = {QStringLiteral("стать"), QStringLiteral("Стать"), QStringLiteral("раздел"),
                                       QStringLiteral("Раздел")};
    // A match must start a word: a letter just before it rules it out.
    if (at > 0 && t[at - 1].isLetter())
        return 0;
    for (const QString &s : starts) {
        if (!t.mid(at, s.size()).startsWith(s))
            continue;
        qsizetype end = at + s.size();
        while (end < t.size() && t[end].isLetter())
            ++end;
        // The word runs to its last letter and needs one blank and a digit after it; otherwise
        // this position holds no reference.
        if (end + 1 < t.size() && t[end] == u' ' && isDigit(t[end + 1]))
            return int(end - at);
        return 0;
    }
    return 0;
}

// A form reference DDD.PP at `at` (a number above 0, a point, two digits); its full length
// including the cell part, 0 when none.
int formRefAt(const QString &t, qsizetype at, int declaration, int appendix)
{
    if (at + 6 > t.size() || (at > 0 && isDigit(t[at - 1])))
        return 0;
    for (int i : {0, 1, 2, 4, 5})
        if (!isDigit(t[at + i]))
            return 0;
    if (t[at + 3] != u'.')
        return 0;
    const int n = t.mid(at, 3).toInt();
    const int p = t.mid(at + 4, 2).toInt();
    // Declaration 0 and the form the window itself shows make no link; with the default -1 every
    // number above 0 qualifies.
    if (n <= 0 || (n == declaration && p == appendix))
        return 0;
    qsizetype end = at + 6;
    // The cell part takes characters from "." to "9" and capital Latin letters, and a final point
    // is dropped as sentence end: "200.01.005A." gives 11.
    while (end < t.size() && ((t[end] >= u'.' && t[end] <= u'9') || (t[end] >= u'A' && t[end] <= u'Z')))
        ++end;
    if (end > at + 6 && t[end - 1] == u'.')
        --end;
    return int(end - at);
}

} // namespace

QString markExplanationPhrases(const QString &text)
{
    static const QStringList phrases = {
        QStringLiteral("не заполняется"),       QStringLiteral("не заполняются"),
        QStringLiteral("предназначена для"),    QStringLiteral("предназначено для"),
        QStringLiteral("При перерегистрации"),  QStringLiteral("B случае"),
        QStringLiteral("за исключением"),       QStringLiteral("заполняется в случае"),
        QStringLiteral("заполняются в случае"), QStringLiteral("заполняется отдельно"),
        QStringLiteral("заполняются отдельно"),
    };
    QString t = text;
    // CRLF is replaced first so it becomes one "@", not two.
    t.replace(QLatin1String("\r\n"), QLatin1String("@"));
    t.replace(QLatin1Char('\r'), QLatin1Char('@'));
    t.replace(QLatin1Char('\n'), QLatin1Char('@'));
    for (const QString &ph : phrases) {
        for (qsizetype at = t.indexOf(ph); at >= 0; at = t.indexOf(ph, at + 1)) {
            const bool start = at == 0 || t[at - 1] == u' ' || t[at - 1] == u'.' || t[at - 1] == u'@';
            const qsizetype end = at + ph.size();
            // A phrase already inside "~" is skipped, so running this step twice adds no second
            // pair.
            if (!start || (end < t.size() && t[end] == u'~') || (at > 0 && t[at - 1] == u'~'))
                continue;
            // The closing mark goes in first so `at` still marks the phrase start; the next search
            // begins past it.
            t.insert(end, QLatin1Char('~'));
            t.insert(at, QLatin1Char('~'));
            at += 1;
        }
    }
    return t;
}

QString explanationHtml(const QString &text, int declaration, int appendix)
{
    const QString t = markExplanationPhrases(text);
    QString html = QStringLiteral("<p>");
    qsizetype i = 0;
    while (i < t.size()) {
        // The earliest marker decides; the text before it is plain.
        qsizetype at = i;
        int kw = 0, form = 0;
        for (; at < t.size(); ++at) {
            const QChar c = t[at];
            if (c == u'@' || c == u'~')
                break;
            // Tax code words are tried at every position, form references only where a digit
            // stands.
            if ((kw = kodeksWordAt(t, at)) > 0)
                break;
            if (isDigit(c) && (form = formRefAt(t, at, declaration, appendix)) > 0)
                break;
        }
        html += escaped(t.mid(i, at - i));
        if (at >= t.size())
            break;
        const QChar c = t[at];
        if (c == u'@') {
            html += QStringLiteral("</p><p>");
            i = at + 1;
        } else if (c == u'~') {
            // An unclosed "~" makes the rest of the text bold.
            qsizetype close = t.indexOf(u'~', at + 1);
            if (close < 0)
                close = t.size();
            html += QStringLiteral("<b>") + escaped(t.mid(at + 1, close - at - 1)) + QStringLiteral("</b>");
            i = close + 1;
        } else if (kw > 0) {
            const QString word = t.mid(at, kw);
            // The lowercased first letter picks the article scheme or the section scheme.
            const QString &scheme = word.at(0).toLower() == u'с' ? kArticleScheme : kSectionScheme;
            // The word and its first number make one link, every further number its own.
            qsizetype p = at + kw + 1;
            qsizetype numEnd = p;
            while (numEnd < t.size() && isDigit(t[numEnd]))
                ++numEnd;
            html += QStringLiteral("<a href=\"") + scheme + t.mid(p, numEnd - p) + QStringLiteral("\">") +
                    escaped(t.mid(at, numEnd - at)) + QStringLiteral("</a>");
            p = numEnd;
            for (;;) {
                qsizetype q = p;
                // At most six separator characters (blanks, commas, hyphens and two listed
                // letters) may stand between numbers: "12, 14-15" after the word yields links 12,
                // 14 and 15, separators kept as plain text.
                while (q < t.size() && q - p < 6 && !isDigit(t[q]) &&
                       (t[q] == u' ' || t[q] == u',' || t[q] == u'-' || t[q] == u'и' || t[q] == u'л'))
                    ++q;
                // Without separators followed by a digit the run ends and scanning resumes at p as
                // plain text.
                if (q >= t.size() || q == p || !isDigit(t[q]))
                    break;
                qsizetype e = q;
                while (e < t.size() && isDigit(t[e]))
                    ++e;
                html += escaped(t.mid(p, q - p)) + QStringLiteral("<a href=\"") + scheme + t.mid(q, e - q) +
                        QStringLiteral("\">") + t.mid(q, e - q) + QStringLiteral("</a>");
                p = e;
            }
            i = p;
        } else {
            const QString ref = t.mid(at, form);
            html += QStringLiteral("<a href=\"") + kFormScheme + escaped(ref) + QStringLiteral("\">") + escaped(ref) +
                    QStringLiteral("</a>");
            i = at + form;
        }
    }
    html += QStringLiteral("</p>");
    return html;
}

RichViewLink parseRichViewLink(const QString &href)
{
    RichViewLink link;
    if (href.startsWith(kArticleScheme) || href.startsWith(kSectionScheme)) {
        link.kind = href.startsWith(kArticleScheme) ? RichViewLink::Article : RichViewLink::Section;
        link.number = extractFirstNumber(href);
    } else if (href.startsWith(kFormScheme)) {
        const QString ref = href.mid(kFormScheme.size());
        bool okN = false, okP = false;
        link.declaration = ref.left(3).toInt(&okN);
        link.appendix = ref.mid(4, 2).toInt(&okP);
        // A malformed target leaves kind None; for "200.01.005A" the cell is "005A", skipping the
        // point after the appendix.
        if (okN && okP && ref.size() >= 6 && ref[3] == u'.') {
            link.kind = RichViewLink::Form;
            link.cell = ref.mid(7);
        }
    }
    return link;
}

} // namespace formia

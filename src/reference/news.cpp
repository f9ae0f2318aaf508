/*
 * Parses news lines "IIII=T|C|text", splits their text into display lines and bold runs, and keeps
 * track of the items already seen. News reads the program folder's News.txt and the local folder's
 * OldNews.txt through readTextLines. unseen filters the first by the ids in the second.
 * acknowledge appends the shown items to the seen list and only then deletes News.txt. history
 * parses the seen list. Both views list the newest item first by reversing the file order.
 */
#include "reference/news.h"

#include "common/paths.h"
#include "reference/text_file.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace formia {

namespace {

const QString kMop = QStringLiteral("МОП: ");

bool startsWithLink(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Walks the lines from last to first, so the newest comes first; lines that parseNewsLine rejects
// are skipped.
std::vector<NewsItem> parsedNewestFirst(const QStringList &lines)
{
    std::vector<NewsItem> items;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (auto item = parseNewsLine(*it))
            items.push_back(*item);
    return items;
}

} // namespace

QString newsIconCaption(int icon)
{
    // The icon digit is the index; any value outside 0..kNewsIcons-1 gets an empty caption.
    static const char *captions[kNewsIcons] = {"- добавлено", "- изменено/исправлено",
                                               "- функция удалена/больше не используется"};
    return icon >= 0 && icon < kNewsIcons ? QString::fromUtf8(captions[icon]) : QString();
}

std::optional<NewsItem> parseNewsLine(const QString &text)
{
    const QString line = text.trimmed();
    // The minimum length guarantees that the indexes 4 to 8 checked below exist.
    if (line.size() < 11 || line.startsWith(QLatin1Char('>')))
        return std::nullopt;
    if (line[4] != u'=' || line[6] != u'|' || line[8] != u'|')
        return std::nullopt;
    if (line[5] != u'0' && line[5] != u'1')
        return std::nullopt;
    NewsItem item;
    item.line = line;
    item.id = line.left(4);
    item.type = line[5].digitValue();
    // A non-digit icon is kept as -1 instead of rejecting the line.
    item.icon = line[7].isDigit() ? line[7].digitValue() : -1;
    item.earlier = line.endsWith(QLatin1Char('%'));
    return item;
}

QStringList newsTextLines(const NewsItem &item)
{
    // mid(9) drops the nine characters "IIII=T|C|".
    QString text = item.line.mid(9);
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    // The prefix goes after a leading "~", so the mark stays first and the prefix is bold with the
    // rest of the line: "~New" becomes "~МОП: New".
    if (item.type == 1)
        text.insert(text.startsWith(QLatin1Char('~')) ? 1 : 0, kMop);
    return text.split(QLatin1Char('@'));
}

std::vector<NewsRun> newsLineRuns(const QString &line)
{
    std::vector<NewsRun> runs;
    // A line starting with "~" is one bold run of everything after it; any further "~" in it stays
    // as text.
    if (line.startsWith(QLatin1Char('~'))) {
        runs.push_back({line.mid(1), true});
        return runs;
    }
    // Words keep the blanks in front of them, so that the runs joined give the line back.
    int start = 0;
    while (start < line.size()) {
        // Each pass takes the blanks and then one word; start..end covers both, so no character is
        // lost.
        int space = start;
        while (space < line.size() && line[space] == u' ')
            ++space;
        int end = space;
        while (end < line.size() && line[end] != u' ')
            ++end;
        // The "~" is removed from the word at the offset space - start, and the blanks before it
        // stay. Neighbouring runs of the same weight merge: "a b ~c" gives "a b" plain and " c"
        // bold.
        const bool bold = space < line.size() && line[space] == u'~';
        QString word = line.mid(start, end - start);
        if (bold)
            word.remove(space - start, 1);
        if (!runs.empty() && runs.back().bold == bold)
            runs.back().text += word;
        else
            runs.push_back({word, bold});
        start = end;
    }
    return runs;
}

bool isNewsLinkLine(const QString &line)
{
    return startsWithLink(line);
}

QString newsPlainText(const NewsItem &item)
{
    QStringList lines;
    for (const QString &line : newsTextLines(item)) {
        QString plain;
        for (const NewsRun &run : newsLineRuns(line))
            plain += run.text;
        lines << plain;
    }
    return lines.join(QLatin1Char('\n'));
}

// Only the first link line counts: if it is invalid, the result is empty even when a later line
// holds a good address. The address is the text up to the first blank.
QUrl newsLink(const NewsItem &item)
{
    for (const QString &line : newsTextLines(item)) {
        const QString text = line.trimmed();
        if (!startsWithLink(text))
            continue;
        const QUrl url(text.section(QLatin1Char(' '), 0, 0), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // The URL is parsed in strict mode and must have a host and the scheme http or https.
        if (url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https"))
            return url;
        return {};
    }
    return {};
}

News::News(QString programFolder, QString localFolder)
    : program_(std::move(programFolder)), local_(std::move(localFolder))
{
    // With no local folder both files lie in the program folder's Data folder.
    if (local_.isEmpty())
        local_ = program_;
}

QString News::newsFile() const
{
    // Plain concatenation: the folder must end with "/".
    return resolvePath(program_ + QStringLiteral("Data/News.txt"));
}

QString News::seenFile() const
{
    return resolvePath(local_ + QStringLiteral("Data/OldNews.txt"));
}

bool News::hasNews() const
{
    return QFile::exists(newsFile());
}

bool News::hasHistory() const
{
    return QFile::exists(seenFile());
}

QStringList News::seenLines() const
{
    QStringList lines;
    readTextLines(seenFile(), &lines);
    return lines;
}

// Seen ids are the text before the first "=" of each seen line, without parseNewsLine's checks. A
// line starting with "=" gives no id.
std::vector<NewsItem> News::unseen() const
{
    QSet<QString> seen;
    for (const QString &line : seenLines()) {
        const QString t = line.trimmed();
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0)
            seen.insert(t.left(eq));
    }
    QStringList candidates;
    readTextLines(newsFile(), &candidates);
    // The file's order is oldest first; an id repeated further down counts once.
    std::vector<NewsItem> items;
    for (const QString &line : candidates) {
        auto item = parseNewsLine(line);
        if (!item || seen.contains(item->id))
            continue;
        // Adding the id to `seen` makes a later line of News.txt with the same id skip.
        seen.insert(item->id);
        items.push_back(*item);
    }
    std::reverse(items.begin(), items.end());
    return items;
}

bool News::acknowledge(const std::vector<NewsItem> &shown, QString *reason) const
{
    QStringList lines = seenLines();
    // Lines longer than 10 characters get one "%", and only if they lack it. Shorter lines, which
    // parseNewsLine ignores anyway, stay as they are.
    for (QString &line : lines)
        if (line.size() > 10 && !line.endsWith(QLatin1Char('%')))
            line += QLatin1Char('%');
    // Shown newest first, stored in the order they came.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        lines << it->line;
    if (!writeTextLines(seenFile(), lines, reason))
        return false;
    QFile::remove(newsFile()); // may fail on a read-only program folder; the items count as seen
    return true;
}

// Includes the items of earlier batches, those ending with "%", along with the newest.
std::vector<NewsItem> News::history() const
{
    return parsedNewestFirst(seenLines());
}

} // namespace formia

/*
 * Serves the tax code viewer: load reads the year's "Kodeks.ini" into the title and the sections,
 * and every other TaxCode method works from the root_, dir_ and sections_ it sets. Each section's
 * HTML document is found by documentPath, read up to a size cap, and reduced by plainText to text
 * for heading lookups and searches. Article ranges come in plain or chapter form ("3-24"), and
 * sectionsHolding, taxCodeArticles and adjacentArticle all read them through chapterForm and
 * wholeNumber. taxCodeLinkTarget maps a link's text to a section or an article. TaxCodeHistory
 * moves "section|article|position" entries between two capped lists.
 */
#include "reference/tax_code.h"

#include "common/paths.h"
#include "common/text.h"
#include "reference/text_file.h"

#include <QFile>
#include <QRegularExpression>

namespace formia {

namespace {

// A damaged or huge document is read up to here.
constexpr qint64 kMaxDocumentBytes = 8 * 1024 * 1024;

// The trimmed text as an int, else 0: " 12 " gives 12, while "12a" and "" give 0, which no range
// with key > 0 can hold.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "3-24": the chapter and the number, false without a "-".
bool chapterForm(const QString &article, int *chapter, int *number)
{
    // Only the first dash splits, so in "3-24-1" the number part "24-1" fails toInt and becomes 0.
    const qsizetype dash = article.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    *chapter = wholeNumber(article.left(dash));
    *number = wholeNumber(article.mid(dash + 1));
    return true;
}

// The leading decimal digits of a text as a number, 0 when it starts with none.
int leadingNumber(const QString &text, bool *any = nullptr)
{
    int n = 0;
    qsizetype i = 0;
    // The < 128 test keeps to ASCII '0'..'9', so the subtraction of '0' is right; other scripts'
    // digits stop the scan.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        n = n * 10 + (text[i].unicode() - '0');
    // Tells "0" (true) apart from text with no leading digit (false); both return 0.
    if (any)
        *any = i > 0;
    return n;
}

QString plainText(const QString &html)
{
    QString text = html;
    // Tags go first, then the named entities, and "&amp;" last, so "&amp;lt;" ends as "&lt;"
    // rather than "<".
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    static const std::pair<const char *, const char *> entities[] = {
        {"&nbsp;", " "},  {"&lt;", "<"},    {"&gt;", ">"},    {"&quot;", "\""},
        {"&laquo;", "«"}, {"&raquo;", "»"}, {"&mdash;", "—"}, {"&ndash;", "–"}};
    for (const auto &[name, value] : entities)
        text.replace(QLatin1String(name), QString::fromUtf8(value));
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    // Each numeric reference becomes its single UTF-16 unit ("&#65;" gives "A"); the next match
    // starts one past the replaced character.
    for (auto m = numeric.match(text); m.hasMatch(); m = numeric.match(text, m.capturedStart() + 1))
        text.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUInt())));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString readDocument(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most kMaxDocumentBytes are decoded as UTF-8; an unopenable file gives empty text, so
    // heading checks and searches simply find nothing there.
    return QString::fromUtf8(f.read(kMaxDocumentBytes));
}

} // namespace

void TaxCode::load(const QString &root, const QString &codeDir)
{
    // The sections are cleared and the title reset before reading, so a failed read leaves an
    // empty code with the default title, not the previous year's.
    root_ = root;
    dir_ = codeDir;
    sections_.clear();
    title_ = QStringLiteral("Налоговый Кодекс Республики Казахстан");
    QStringList lines;
    bool missing = false;
    if (!readTextLines(resolvePath(joinPath(root, codeDir + QStringLiteral("Kodeks.ini"))), &lines, &missing) ||
        missing || lines.isEmpty())
        return;
    // The first line is the title; a blank first line keeps the default.
    if (!lines.first().trimmed().isEmpty())
        title_ = lines.first().trimmed();
    for (const QString &line : lines.mid(1)) {
        // Lines read number|first|last|name; the name is rejoined from field 3 on, so a "|" inside
        // it survives.
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 4 || f[0].trimmed().isEmpty())
            continue;
        sections_.push_back(
            {f[0].trimmed(), f[1].trimmed(), f[2].trimmed(), f.mid(3).join(QLatin1Char('|')).trimmed()});
    }
}

int TaxCode::sectionIndex(const QString &number) const
{
    // An exact string match, so "1" does not find section "01".
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i)
        if (sections_[static_cast<size_t>(i)].number == number)
            return i;
    return -1;
}

QString TaxCode::documentPath(int section) const
{
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return {};
    // dir_ is concatenated directly with the number, so it needs its trailing separator, as in
    // "Data/NKodeks/2025/".
    return resolvePath(joinPath(root_, dir_ + sections_[static_cast<size_t>(section)].number + QStringLiteral(".htm")));
}

QString TaxCode::searchableText(int section) const
{
    return plainText(readDocument(documentPath(section))).toLower();
}

std::vector<int> TaxCode::sectionsHolding(const QString &article) const
{
    std::vector<int> out;
    int chapter = 0, number = 0;
    const bool chaptered = chapterForm(article, &chapter, &number);
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
        const TaxCodeSection &s = sections_[static_cast<size_t>(i)];
        int firstChapter = 0, first = 0, lastChapter = 0, last = 0;
        // A chapter-form section holds only chapter-form articles of its chapter within its
        // numbers: "3-26" lies in "3-24" … "3-30", while "26" and "4-26" do not.
        if (chapterForm(s.firstArticle, &firstChapter, &first)) {
            // Whole-number ranges would read "3-24" as 0 and hold none of the chapter's articles.
            chapterForm(s.lastArticle, &lastChapter, &last);
            if (chaptered && chapter == firstChapter && number >= first && number <= last)
                out.push_back(i);
            continue;
        }
        // A plain section compares the part before a dash: "12-1" gives key 12. A key of 0 (not a
        // number) matches nothing.
        const int key = chaptered ? wholeNumber(article.section(QLatin1Char('-'), 0, 0)) : wholeNumber(article);
        if (key >= wholeNumber(s.firstArticle) && key <= wholeNumber(s.lastArticle) && key > 0)
            out.push_back(i);
    }
    return out;
}

int TaxCode::findArticle(const QString &article, QString *heading) const
{
    const QString h = articleHeading(article);
    // The heading is handed back even when no section holds the article.
    if (heading)
        *heading = h;
    const std::vector<int> holding = sectionsHolding(article);
    // Each candidate document is read in turn; the match is case-sensitive on the plain text.
    for (int i : holding)
        if (plainText(readDocument(documentPath(i))).contains(h))
            return i;
    return holding.empty() ? -1 : holding.front();
}

bool TaxCode::adjacentArticle(int section, const QString &article, bool next, int *toSection, QString *toArticle) const
{
    const int count = static_cast<int>(sections_.size());
    if (section < 0 || section >= count)
        return false;
    const QStringList articles = taxCodeArticles(sections_[static_cast<size_t>(section)]);
    // -1 when the article is not in the section's list.
    const int at = static_cast<int>(articles.indexOf(article.trimmed()));
    if (next) {
        if (at >= 0 && at == articles.size() - 1) {
            if (section + 1 >= count)
                return false;
            // From the last article on to the next section's first; that is empty when the next
            // section lists no articles.
            const QStringList following = taxCodeArticles(sections_[static_cast<size_t>(section + 1)]);
            *toSection = section + 1;
            *toArticle = following.value(0);
            return true;
        }
        // With at == -1 this takes articles[0], so an unlisted article is followed by the
        // section's first.
        if (articles.isEmpty())
            return false;
        *toSection = section;
        *toArticle = articles[at + 1];
        return true;
    }
    if (at > 0) {
        *toSection = section;
        *toArticle = articles[at - 1];
        return true;
    }
    // At the first article, or an unlisted one, the step back goes to the previous section's last
    // article.
    if (section == 0)
        return false;
    const QStringList previous = taxCodeArticles(sections_[static_cast<size_t>(section - 1)]);
    *toSection = section - 1;
    *toArticle = previous.isEmpty() ? QString() : previous.last();
    return true;
}

int TaxCode::searchFrom(int from, const QString &text) const
{
    // Trimmed and lower-cased to compare with searchableText; a blank search reads no files.
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty())
        return -1;
    // A negative `from` starts at 0. Each call reads and decodes every section's document afresh.
    for (int i = std::max(from, 0); i < static_cast<int>(sections_.size()); ++i)
        if (searchableText(i).contains(wanted))
            return i;
    return -1;
}

QStringList taxCodeArticles(const TaxCodeSection &section)
{
    QStringList out;
    int chapter = 0, first = 0, lastChapter = 0, last = 0;
    if (chapterForm(section.firstArticle, &chapter, &first)) {
        // Only the last article's number bounds the list; its chapter is not compared.
        chapterForm(section.lastArticle, &lastChapter, &last);
        for (int n = first; n <= last; ++n)
            out << QString::number(chapter) + QLatin1Char('-') + QString::number(n);
        return out;
    }
    // A range whose first is not a positive number gives an empty list.
    for (int n = wholeNumber(section.firstArticle); n <= wholeNumber(section.lastArticle) && n > 0; ++n)
        out << QString::number(n);
    return out;
}

QString articleHeading(const QString &article)
{
    if (article.contains(QLatin1Char('-')))
        return QStringLiteral("Статья ") + article.trimmed() + QLatin1Char('.');
    // Without a dash the number is normalised: "007" gives "Статья 7.", and text that is no number
    // gives "Статья 0.".
    return QStringLiteral("Статья ") + QString::number(wholeNumber(article)) + QLatin1Char('.');
}

TaxCodeLink taxCodeLinkTarget(const QString &visibleText)
{
    const int n = extractFirstNumber(visibleText);
    if (n <= 0)
        return {};
    // "аздел" matches the lower-cased word in any case ending; the section is zero-padded, so 3
    // gives "03".
    if (visibleText.toLower().contains(QStringLiteral("аздел")))
        return {TaxCodeLink::Kind::Section, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))};
    const QString ns = QString::number(n);
    // Just past the first occurrence of the number's digits.
    const qsizetype after = visibleText.indexOf(ns) + ns.size();
    if (after < visibleText.size() && visibleText[after] == QLatin1Char('-')) {
        const QString rest = visibleText.mid(after + 1);
        bool twoDigits = false;
        // E.g. "статьи 12-1": rest is "1", so digitFollows is true and m is 1, giving "12-1". For
        // "статья 12-100 …", the three digits form 100 and the text runs on, so the link falls
        // back to "12".
        const int m = leadingNumber(rest.left(2).trimmed(), &twoDigits);
        const bool digitFollows = !rest.isEmpty() && rest[0] >= QLatin1Char('1') && rest[0] <= QLatin1Char('9');
        bool threeDigits = false;
        leadingNumber(rest.left(3), &threeDigits);
        const bool threeIsNumber = rest.size() >= 3 && threeDigits && leadingNumber(rest.left(3)) >= 100;
        const bool endsSoon = visibleText.size() < after + 4;
        if ((digitFollows || (twoDigits && m > 0)) && (!threeIsNumber || endsSoon) && m > 0)
            return {TaxCodeLink::Kind::Article, ns + QLatin1Char('-') + QString::number(m)};
    }
    return {TaxCodeLink::Kind::Article, ns};
}

QString TaxCodeHistory::entry(const State &s)
{
    return s.section + QLatin1Char('|') + s.article + QLatin1Char('|') + QString::number(s.position);
}

TaxCodeHistory::State TaxCodeHistory::parse(const QString &entry)
{
    QString line = entry;
    State s;
    s.section = takeField(line);
    s.article = takeField(line);
    // A position that is not a number becomes 0.
    s.position = takeField(line).toInt();
    return s;
}

void TaxCodeHistory::append(bool back, const State &state)
{
    // A state without a section is never recorded.
    if (state.section.isEmpty())
        return;
    QStringList &list = back ? back_ : forward_;
    const QString e = entry(state);
    // Entries stay unique: a repeated state takes its old entry out and nothing is prepended.
    if (list.removeAll(e) > 0)
        return;
    list.prepend(e);
    // The oldest entries beyond ten are dropped.
    while (list.size() > 10)
        list.removeLast();
}

bool TaxCodeHistory::go(QStringList &from, bool toBack, int i, const State &current, State *target)
{
    if (i < 0 || i >= from.size())
        return false;
    // Copied by value, so removeOne can find it after append has run.
    const QString taken = from[i];
    // The current state goes to the opposite list first, following append's rules for duplicates.
    append(toBack, current);
    from.removeOne(taken);
    *target = parse(taken);
    return true;
}

bool TaxCodeHistory::goBack(int i, const State &current, State *target)
{
    return go(back_, false, i, current, target);
}

bool TaxCodeHistory::goForward(int i, const State &current, State *target)
{
    return go(forward_, true, i, current, target);
}

std::vector<ReferenceDocument> loadReferenceDocuments(const QString &root)
{
    std::vector<ReferenceDocument> out;
    QStringList lines;
    // A missing or unreadable list gives no documents.
    if (!readTextLines(resolvePath(joinPath(root, QStringLiteral("Data/Docs/Docs.ini"))), &lines))
        return out;
    for (QString line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        // Each non-blank line gives the file, then the title, both trimmed.
        const QString file = takeField(line).trimmed();
        out.push_back({file, takeField(line).trimmed()});
    }
    return out;
}

} // namespace formia

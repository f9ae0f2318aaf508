#pragma once
// News ("Новые возможности"): the changes an update brought, shown once after it is installed.
// "Data/News.txt" of the program folder arrives with an update; the items seen so far are kept
// in "Data/OldNews.txt" of the local folder. A line is "IIII=T|C|text": a 4-character id, the
// type (0 general, 1 about the МОП forms), the icon digit and the text, in which "@" breaks the
// line, "~" starts a bold word or line and a line starting "http://" or "https://" is a link.
// A seen line of an earlier batch ends with "%".
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace formia {

struct NewsItem {
    QString line;         // as read, trimmed
    QString id;           // characters 1-4
    int type = 0;         // 0 or 1
    int icon = -1;        // the icon digit, -1 when it is not a digit
    bool earlier = false; // the line ends with "%"
};

// The legend's icons, in the order of their digits: added, changed/fixed, removed.
constexpr int kNewsIcons = 3;
QString newsIconCaption(int icon);

// Nullopt for the lines the news ignore: shorter than 11 characters after trimming, starting
// with ">", without "=", "|", "|" at characters 5, 7 and 9, or of a type other than 0 and 1.
std::optional<NewsItem> parseNewsLine(const QString &line);

// The text as shown: without the id, type and icon (the first 9 characters) and a trailing "%",
// "МОП: " in front for type 1 (after a leading "~"); one entry per line ("@").
QStringList newsTextLines(const NewsItem &item);
// The same without the "~" marks, lines joined by "\n".
QString newsPlainText(const NewsItem &item);
// A line of the text that starts "http://" or "https://" as an address to open; an invalid
// address, or one that turns out to have another scheme, is none.
QUrl newsLink(const NewsItem &item);
// A text line's words: those starting with "~" are bold (a line starting with "~" is bold as a
// whole); the marks removed.
struct NewsRun {
    QString text;
    bool bold = false;
};
std::vector<NewsRun> newsLineRuns(const QString &line);
bool isNewsLinkLine(const QString &line);

class News {
public:
    // `programFolder` holds "Data/News.txt", `localFolder` "Data/OldNews.txt" (both with a
    // trailing "/"; the local folder is the program folder when no other is used).
    News(QString programFolder, QString localFolder);

    QString newsFile() const;
    QString seenFile() const;
    bool hasNews() const;    // "Data/News.txt" exists
    bool hasHistory() const; // "Data/OldNews.txt" exists

    // The items of "News.txt" not seen yet, newest (last line) first. A repeated id counts once.
    std::vector<NewsItem> unseen() const;
    // "OK" of the news window: the seen lines are marked as an earlier batch, the items shown
    // are appended, the seen list is written, and then "News.txt" is deleted. The seen list goes
    // first, so that news that cannot be deleted are not shown again. False (with the reason)
    // when the seen list cannot be written; "News.txt" then stays.
    bool acknowledge(const std::vector<NewsItem> &shown, QString *reason = nullptr) const;
    // The seen items, newest first.
    std::vector<NewsItem> history() const;

private:
    QStringList seenLines() const;
    QString program_;
    QString local_;
};

} // namespace formia

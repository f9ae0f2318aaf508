#pragma once
// The tax code of the reporting year and the reference documents, as the viewer reads them: the
// sections of "Kodeks.ini" with their article ranges, one HTML document per section whose
// article headings read "Статья " + number + ".", the rule that turns a link's visible text into
// a section or an article, the viewer's history, and the search over later sections.
#include <QString>
#include <QStringList>

#include <vector>

namespace formia {

struct TaxCodeSection {
    QString number;       // "01"
    QString firstArticle; // "1", or in chapter form "3-24"
    QString lastArticle;
    QString name;
};

class TaxCode {
public:
    // codeDir: the tax code folder of the year relative to root ("Data/NKodeks/2025/"). A missing
    // "Kodeks.ini" is a code without sections and with the default title; malformed lines are
    // skipped.
    void load(const QString &root, const QString &codeDir);

    QString title() const { return title_; }
    const std::vector<TaxCodeSection> &sections() const { return sections_; }
    int sectionIndex(const QString &number) const;
    // The section's document ("<dir>/<number>.htm"); it may not exist.
    QString documentPath(int section) const;
    // The document's text as searched: tags dropped, entities decoded, lower case; empty when
    // the file is missing. At most a few MiB are read.
    QString searchableText(int section) const;

    // The sections whose range holds the article, in their order. A plain range compares whole
    // numbers ("12-1" counts as 12); a range in chapter form ("3-24" … "3-30") holds the
    // articles of that chapter whose number lies within it.
    std::vector<int> sectionsHolding(const QString &article) const;
    // Where "Статья <article>." is: the first section holding the article whose document has the
    // heading, else the first section holding it (shown without the heading); -1 when none.
    int findArticle(const QString &article, QString *heading = nullptr) const;
    // The article after (next) or before the one shown in a section, running on into the
    // adjacent section (its first or last article); false at either end of the code. An article
    // that is not in the section's list counts as standing before its first.
    bool adjacentArticle(int section, const QString &article, bool next, int *toSection, QString *toArticle) const;
    // The section from `from` on (itself first, then the later ones) whose text holds `text`
    // (plain text, without regard to case); -1 when none. Earlier sections are not searched.
    int searchFrom(int from, const QString &text) const;

private:
    QString root_;
    QString dir_;
    QString title_;
    std::vector<TaxCodeSection> sections_;
};

// The articles of a section: chapter + "-" + n for a range in chapter form, else the numbers.
QStringList taxCodeArticles(const TaxCodeSection &section);
// The heading an article is found by: "Статья 12." ("007" looks for "Статья 7."), "Статья 3-24.".
QString articleHeading(const QString &article);

// What a link's visible text names: "раздел 3" the section "03", "статьи 12-1" the article
// "12-1", "статья 12" the article "12"; nothing without a positive number.
struct TaxCodeLink {
    enum class Kind { None, Section, Article };
    Kind kind = Kind::None;
    QString target;
};
TaxCodeLink taxCodeLinkTarget(const QString &visibleText);

// Back and forward lists of a viewer: entries "section|article|position", most recent first,
// at most 10 each. An entry already listed is taken out of the list and nothing is added.
class TaxCodeHistory {
public:
    struct State {
        QString section;
        QString article;
        int position = 0;
    };
    void append(bool back, const State &state);
    const QStringList &backList() const { return back_; }
    const QStringList &forwardList() const { return forward_; }
    // Going back to entry i: the current state goes to the forward list, the entry leaves the
    // back list and is returned; going forward exchanges the lists. False when there is no entry i.
    bool goBack(int i, const State &current, State *target);
    bool goForward(int i, const State &current, State *target);
    static QString entry(const State &s);
    static State parse(const QString &entry);

private:
    bool go(QStringList &from, bool toBack, int i, const State &current, State *target);
    QStringList back_;
    QStringList forward_;
};

// The reference documents of "Data/Docs/Docs.ini" (file|title per line).
struct ReferenceDocument {
    QString file;
    QString title;
};
std::vector<ReferenceDocument> loadReferenceDocuments(const QString &root);

} // namespace formia

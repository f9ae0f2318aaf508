#pragma once
// The tax code window ("Налоговый Кодекс", TNKodeks_f) and the reference documents window
// ("Справочники и правила", TKodeks_f): read-only HTML documents in a QTextBrowser. What a
// section holds, where an article is, what a link names and the history are TaxCode's rules.
#include "reference/tax_code.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QTextBrowser;
class QToolButton;

namespace formia {

class TaxCodeWindow : public QWidget {
    Q_OBJECT
public:
    TaxCodeWindow(const QString &root, const QString &codeDir, int taxYear, QWidget *parent = nullptr);

    const TaxCode &code() const { return code_; }
    const TaxCodeHistory &history() const { return history_; }
    QTextBrowser *view() const { return view_; }
    QComboBox *sectionBox() const { return sections_; }
    QComboBox *articleBox() const { return articles_; }
    QComboBox *textBox() const { return text_; }
    QLabel *sectionLine() const { return sectionLine_; }
    // The section shown, "" when none.
    QString currentSection() const;

    // A section chosen: with history (the selector itself) the state before goes to the back list.
    void selectSection(int index, bool withHistory);
    // Goes to an article: the sections whose range holds it are looked through for its heading.
    bool findArticle(const QString &article);
    void nextArticle();
    void previousArticle();
    void nextSection();
    void previousSection();
    // "Искать": the text downwards in the section, then in the later sections.
    bool search();
    void goBack(int entry = 0);
    void goForward(int entry = 0);
    // A link with this visible text: a section or an article of this window, or (newWindow) of
    // a new one through openNew.
    void followLink(const QString &visibleText, bool newWindow);

    // Opens a new tax code window and lets it follow the link (Shift with a link).
    std::function<void(const QString &visibleText)> openNew;
    // "Закон о введении в действие НК" (the 2010 code only).
    std::function<void()> openRules;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TaxCodeHistory::State state() const;
    void rememberState();
    void loadSection(int index);
    void updateHistoryButtons();
    void stepArticle(bool next);
    void goTo(bool back, int entry);
    bool findHeading(const QString &heading);
    QString anchorTextAt(const QPoint &pos) const;

    TaxCode code_;
    TaxCodeHistory history_;
    TaxCodeHistory::State previous_;
    QTextBrowser *view_;
    QComboBox *sections_;
    QComboBox *articles_;
    QComboBox *text_;
    QLabel *sectionLine_;
    QToolButton *back_;
    QToolButton *forward_;
    bool choosing_ = false; // the selector is being filled or set by a command
};

class ReferenceDocumentsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReferenceDocumentsWindow(const QString &root, QWidget *parent = nullptr);

    QComboBox *documentBox() const { return documents_; }
    QComboBox *textBox() const { return text_; }
    QTextBrowser *view() const { return view_; }
    void showDocument(int index);
    bool search();

    // A link of a document, by its visible text (a tax code article or section).
    std::function<void(const QString &visibleText, bool newWindow)> followLink;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString root_;
    std::vector<ReferenceDocument> docs_;
    QComboBox *documents_;
    QComboBox *text_;
    QTextBrowser *view_;
};

// The visible text of the link at a point of a view; empty when there is none.
QString linkTextAt(const QTextBrowser *view, const QPoint &viewportPos);

} // namespace formia

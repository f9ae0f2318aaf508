/*
 * Two document viewers share the helpers at the top of this file: TaxCodeWindow, which browses a
 * code split into sections and articles, and ReferenceDocumentsWindow, which shows one chosen
 * document at a time. Documents are read as HTML with a size cap and shown in QTextBrowsers that
 * share one stylesheet. Those browsers never open links themselves. A click is caught in
 * eventFilter, and the visible text of a reference is passed to followLink; only http and https
 * addresses go to the system browser. TaxCodeWindow keeps a back and forward history of states
 * (section, article, scroll position) in history_. previous_ holds the state that the next history
 * entry will record.
 */
#include "reference/widgets/tax_code_window.h"

#include "common/widgets/balloon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace formia {

namespace {

// The byte cap of documentHtml: a longer file is cut to its first 8 MiB, which can end in the
// middle of a tag or a multibyte character.
constexpr qint64 kMaxDocumentBytes = 8 * 1024 * 1024;
// The number of texts kept in each search combo's drop-down list by rememberSearch.
constexpr int kMaxSearchHistory = 20;

// Returns the file's bytes as UTF-8 text, or an empty string when the file can't be opened.
// loadSection then keeps the old view, while showDocument shows the empty string and so leaves the
// view blank.
QString documentHtml(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.read(kMaxDocumentBytes)) : QString();
}

// The text and paragraph styles of the documents, as classes of one stylesheet that every
// document of both windows is shown with.
const char *const kDocumentStyles = "body { font-family: Arial; font-size: 11pt; }"
                                    ".normal { font-family: Arial; font-size: 11pt; }"
                                    ".heading { font-weight: bold; }"
                                    ".subheading { font-weight: bold; color: navy; }"
                                    ".keywords { font-style: italic; color: red; }"
                                    ".jump, a { text-decoration: underline; color: blue; }"
                                    ".hardheading, p.h { font-size: 12pt; font-weight: bold; }"
                                    ".oem { font-family: monospace; background-color: white; }"
                                    ".striked { text-decoration: line-through; }"
                                    ".newtext { color: #00aa00; }"
                                    "p, .simple { text-indent: 20px; text-align: justify; }"
                                    ".left { text-indent: 20px; margin-top: 80px; margin-bottom: 40px; }"
                                    ".center { text-align: center; }"
                                    ".tablejust { margin-left: 4px; margin-right: 4px; text-align: justify; }"
                                    ".tableleft { margin-left: 4px; margin-right: 4px; }";

QTextBrowser *newDocumentView(QWidget *parent)
{
    auto *view = new QTextBrowser(parent);
    view->document()->setDefaultStyleSheet(QString::fromLatin1(kDocumentStyles));
    view->setObjectName(QStringLiteral("RV"));
    // Links act through their visible text only; nothing is opened as a file or a program.
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->document()->setDocumentMargin(22);
    return view;
}

// Puts the text at the top of an editable combo's history.
void rememberSearch(QComboBox *box, const QString &text)
{
    // The text is removed before it is inserted, so it appears only once. With the list [a, b, c]
    // and the text b, index 1 is removed and the list becomes [b, a, c].
    const int at = box->findText(text);
    if (at >= 0)
        box->removeItem(at);
    box->insertItem(0, text);
    // At the cap, adding a new text gives 21 entries, and the oldest one at the bottom is dropped.
    while (box->count() > kMaxSearchHistory)
        box->removeItem(box->count() - 1);
    // Selecting row 0 makes the edit line show the text just searched.
    box->setCurrentIndex(0);
}

// A link with an http or https address opens in the browser; true when it was one.
bool openWebLink(const QUrl &url)
{
    // A relative target, a file or any other scheme returns false and opens nothing.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

// With MenuButtonPopup, a click on the main part emits clicked for a one-step move, and the arrow
// shows the menu that updateHistoryButtons fills with every reachable entry.
QToolButton *historyButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setMenu(new QMenu(b));
    return b;
}

} // namespace

// Maps the viewport point to a text position and scans the fragments of that block for an anchor
// that covers it. The end bound is inclusive, so a point just after a link's last character still
// matches. Where two links touch, the earlier fragment wins. The result is empty when no link is
// there.
QString linkTextAt(const QTextBrowser *view, const QPoint &viewportPos)
{
    const QTextCursor cursor = view->cursorForPosition(viewportPos);
    const int position = cursor.position();
    for (QTextBlock::iterator it = cursor.block().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.isValid() && f.charFormat().isAnchor() && position >= f.position() &&
            position <= f.position() + f.length())
            return f.text();
    }
    return {};
}

namespace {

// A mouse release on a reference of the text (not a web address) follows it; Shift opens it apart.
bool clickedLink(QTextBrowser *view, QEvent *event, const std::function<void(const QString &, bool)> &follow)
{
    // Presses, moves and every other event return false, so the browser still handles them; only
    // the release acts.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QString text = linkTextAt(view, mouse->position().toPoint());
    // An href starting with http is left to the browser, whose anchorClicked then reaches
    // openWebLink. Consuming the release here would keep that signal from firing.
    if (text.isEmpty() || view->anchorAt(mouse->position().toPoint()).startsWith(QLatin1String("http")))
        return false;
    // The event is consumed, so the browser emits no anchorClicked for a reference that was
    // followed.
    follow(text, mouse->modifiers() & Qt::ShiftModifier);
    return true;
}

} // namespace

// code_ is loaded before the section combo is filled from it. The constructor ends by showing
// section 0 without recording history.
TaxCodeWindow::TaxCodeWindow(const QString &root, const QString &codeDir, int taxYear, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TNKodeks_f"));
    code_.load(root, codeDir);
    setWindowTitle(code_.title());

    back_ = historyButton(this, "BackCmd", QStringLiteral("Назад"), QStringLiteral("Вернуться назад (BackSpace)"));
    forward_ = historyButton(this, "ForwardCmd", QStringLiteral("Вперёд"),
                             QStringLiteral("Вернуться вперёд (Shift+BackSpace)"));
    // The main part of each button moves one step (entry 0); the menu entries pass their own
    // index.
    connect(back_, &QToolButton::clicked, this, [this] { goBack(0); });
    connect(forward_, &QToolButton::clicked, this, [this] { goForward(0); });

    sections_ = new QComboBox(this);
    sections_->setObjectName(QStringLiteral("cb_Razdel"));
    sections_->setToolTip(QStringLiteral("Выберите номер раздела (Ctrl+Shift+PageDown/PageUp)"));
    sections_->setMaxVisibleItems(25);
    for (const TaxCodeSection &s : code_.sections())
        sections_->addItem(s.number);
    // choosing_ is set around each call of setCurrentIndex made by the code itself, so only a
    // user's choice here records a history entry. Without the guard, selectSection would re-enter
    // itself.
    connect(sections_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!choosing_)
            selectSection(i, true);
    });
    // Backspace in this combo is taken in eventFilter to step to the previous section.
    sections_->installEventFilter(this);

    articles_ = new QComboBox(this);
    articles_->setObjectName(QStringLiteral("cb_Statya"));
    articles_->setEditable(true);
    articles_->lineEdit()->setMaxLength(6);
    articles_->setToolTip(QStringLiteral("Выберите или введите номер статьи и нажмите Enter"));
    // activated fires only on a user's pick, not on setCurrentText, so filling or updating the
    // combo from code doesn't start a search.
    connect(articles_, &QComboBox::activated, this, [this](int i) { findArticle(articles_->itemText(i)); });
    // Enter typed in the article box is handled in eventFilter with findArticle, not by the combo.
    articles_->lineEdit()->installEventFilter(this);

    auto *prev = new QToolButton(this);
    prev->setObjectName(QStringLiteral("PrevStatya"));
    prev->setArrowType(Qt::LeftArrow);
    prev->setToolTip(QStringLiteral("Перейти к предыдущей статье"));
    connect(prev, &QToolButton::clicked, this, &TaxCodeWindow::previousArticle);
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("NextStatya"));
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(QStringLiteral("Перейти к следующей статье"));
    connect(next, &QToolButton::clicked, this, &TaxCodeWindow::nextArticle);

    text_ = new QComboBox(this);
    text_->setObjectName(QStringLiteral("cb_Text"));
    text_->setEditable(true);
    text_->lineEdit()->setMaxLength(200);
    text_->setToolTip(QStringLiteral("Введите текст для поиска и нажмите кнопку \"Искать\" (Enter)"));
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    text_->lineEdit()->installEventFilter(this);
    auto *find = new QPushButton(QStringLiteral("Искать"), this);
    find->setObjectName(QStringLiteral("sb_Find"));
    find->setToolTip(
        QStringLiteral("Искать введённый текст или номер статьи в тексте ткущего раздела Кодекса (Enter)"));
    connect(find, &QPushButton::clicked, this, &TaxCodeWindow::search);

    auto *bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(new QLabel(QStringLiteral("   Раздел: "), this));
    bar->addWidget(sections_);
    bar->addWidget(new QLabel(QStringLiteral("   Статья: "), this));
    bar->addWidget(articles_);
    bar->addWidget(prev);
    bar->addWidget(next);
    bar->addWidget(new QLabel(QStringLiteral("   Текст: "), this));
    bar->addWidget(text_, 1);
    bar->addWidget(find);

    sectionLine_ = new QLabel(QStringLiteral(" >> Загрузка раздела..."), this);
    sectionLine_->setObjectName(QStringLiteral("l_RazdelName"));
    QFont bold = sectionLine_->font();
    bold.setBold(true);
    sectionLine_->setFont(bold);
    sectionLine_->setStyleSheet(QStringLiteral("color: grey"));
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(sectionLine_, 1);
    // The link is added only for the 2010 tax year. Without an openRules handler, clicking it does
    // nothing.
    if (taxYear == 2010) {
        auto *rules = new QLabel(QStringLiteral("<a href=\"#\">Закон о введении в действие НК</a>"), this);
        rules->setObjectName(QStringLiteral("l_ZVD"));
        connect(rules, &QLabel::linkActivated, this, [this] {
            if (openRules)
                openRules();
        });
        lineRow->addWidget(rules);
    }

    view_ = newDocumentView(this);
    // Key presses are filtered on the view itself, while mouse releases on links are filtered on
    // its viewport, because mouse events go to the viewport.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // Only http(s) links reach this signal, because clickedLink consumes the others first.
    connect(view_, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { openWebLink(url); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addLayout(lineRow);
    layout->addWidget(view_, 1);

    // WidgetWithChildrenShortcut fires a key only while focus is inside this window, so several
    // open windows don't compete for the same keys.
    auto shortcut = [this](const QKeySequence &key, std::function<void()> run) {
        auto *a = new QAction(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, std::move(run));
        addAction(a);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { previousArticle(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { nextArticle(); });
    // Only Shift+Backspace is an action here. Plain Backspace would also fire in the edit boxes,
    // so it is caught in the view's eventFilter instead.
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_Backspace), [this] { goForward(0); });
    // When the window is hosted in an MDI frame, the frame is closed, not just the widget inside
    // it.
    shortcut(QKeySequence(Qt::Key_Escape), [this] {
        if (auto *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });

    // Sets the buttons' enabled state and menus from history_ before the first navigation.
    updateHistoryButtons();
    // The guard keeps this first setCurrentIndex from reaching selectSection and recording
    // history.
    if (!code_.sections().empty()) {
        choosing_ = true;
        sections_->setCurrentIndex(0);
        choosing_ = false;
        loadSection(0); // the state shown at opening is not in the history
    }
    resize(900, 640);
}

// Returns the number of the section selected in the combo, or an empty string when nothing is
// selected.
QString TaxCodeWindow::currentSection() const
{
    const int i = sections_->currentIndex();
    return i >= 0 && i < static_cast<int>(code_.sections().size()) ? code_.sections()[static_cast<size_t>(i)].number
                                                                   : QString();
}

// The snapshot that history stores and restores: section number, article text and vertical scroll
// position.
TaxCodeHistory::State TaxCodeWindow::state() const
{
    return {currentSection(), articles_->currentText(), view_->verticalScrollBar()->value()};
}

// Refreshes previous_ with where the reader is now. The next history entry that selectSection or
// findArticle appends records this state.
void TaxCodeWindow::rememberState()
{
    previous_ = state();
}

// Clears the section line first, so an index out of range leaves it empty. The article list is
// refilled for the section, and the scroll and caret are put back at the start. This matters
// because QTextBrowser::find searches from the caret, so searches and heading lookups begin at the
// top.
void TaxCodeWindow::loadSection(int index)
{
    sectionLine_->clear();
    if (index < 0 || index >= static_cast<int>(code_.sections().size()))
        return;
    const TaxCodeSection &s = code_.sections()[static_cast<size_t>(index)];
    sectionLine_->setText(QStringLiteral(" Раздел ") + s.number + QStringLiteral(". ") + s.name);
    articles_->clear();
    articles_->addItems(taxCodeArticles(s));
    articles_->setCurrentIndex(0);
    // A missing document leaves the view as it was.
    const QString html = documentHtml(code_.documentPath(index));
    if (!html.isEmpty())
        view_->setHtml(html);
    view_->verticalScrollBar()->setValue(0);
    view_->moveCursor(QTextCursor::Start);
}

// An index out of range is ignored. This is how nextSection past the last section and
// previousSection before the first do nothing. With history, previous_ is appended before the
// switch and then replaced by the new state.
void TaxCodeWindow::selectSection(int index, bool withHistory)
{
    if (index < 0 || index >= static_cast<int>(code_.sections().size()))
        return;
    if (withHistory)
        history_.append(true, previous_);
    choosing_ = true;
    sections_->setCurrentIndex(index);
    choosing_ = false;
    loadSection(index);
    if (withHistory)
        rememberState();
    updateHistoryButtons();
}

// The search runs forward from the caret and then backward, so a heading is found wherever the
// caret is. The match is case-sensitive.
bool TaxCodeWindow::findHeading(const QString &heading)
{
    if (view_->find(heading, QTextDocument::FindCaseSensitively))
        return true;
    return view_->find(heading, QTextDocument::FindCaseSensitively | QTextDocument::FindBackward);
}

// Each section that sectionsHolding reports is tried in turn, switched to without history, and the
// first one whose text holds the heading wins. On success, the text search is cleared, the view
// takes focus, and previous_ is appended to history before the new state is remembered.
bool TaxCodeWindow::findArticle(const QString &article)
{
    const QString heading = articleHeading(article);
    for (int i : code_.sectionsHolding(article)) {
        if (i != sections_->currentIndex())
            selectSection(i, false);
        if (findHeading(heading)) {
            text_->setCurrentText(QString());
            view_->setFocus();
            articles_->setCurrentText(article.trimmed());
            history_.append(true, previous_);
            rememberState();
            updateHistoryButtons();
            raise();
            return true;
        }
    }
    return false;
}

void TaxCodeWindow::nextArticle()
{
    stepArticle(true);
}

void TaxCodeWindow::previousArticle()
{
    stepArticle(false);
}

void TaxCodeWindow::stepArticle(bool next)
{
    int section = -1;
    QString article;
    // adjacentArticle finds the neighbouring article, which may be in another section. A false
    // result, at either end, leaves everything unchanged.
    if (!code_.adjacentArticle(sections_->currentIndex(), articles_->currentText(), next, &section, &article))
        return;
    // Crossing into another section records one history entry here, and findArticle records
    // another for the article.
    if (section != sections_->currentIndex())
        selectSection(section, true);
    articles_->setCurrentText(article);
    findArticle(article);
}

void TaxCodeWindow::nextSection()
{
    selectSection(sections_->currentIndex() + 1, false);
}

void TaxCodeWindow::previousSection()
{
    selectSection(sections_->currentIndex() - 1, false);
}

// With an empty text, or when no section is selected, the search falls back to finding the article
// typed in the article box. Otherwise it searches from the caret in the current document, then in
// the later sections. The text is added to the history list only when it is found.
bool TaxCodeWindow::search()
{
    const QString s = text_->currentText().trimmed();
    if (s.isEmpty() || sections_->currentIndex() < 0) {
        if (!articles_->currentText().isEmpty())
            return findArticle(articles_->currentText());
        return false;
    }
    if (view_->find(s)) {
        rememberSearch(text_, s);
        view_->setFocus();
        return true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scan of the other sections starts at the section after the current one. The wait cursor
    // covers it, since it can read many documents.
    const int found = code_.searchFrom(sections_->currentIndex() + 1, s);
    QApplication::restoreOverrideCursor();
    if (found < 0)
        return false;
    rememberSearch(text_, s);
    // selectSection puts the caret back at the top, so this find goes to the first match in the
    // section that was found.
    selectSection(found, false);
    view_->find(s);
    view_->setFocus();
    return true;
}

void TaxCodeWindow::goBack(int entry)
{
    goTo(true, entry);
}

void TaxCodeWindow::goForward(int entry)
{
    goTo(false, entry);
}

// history_ picks the state at the given position in its back or forward list. It gets previous_ as
// the state being left, and returns false when there is no such entry.
void TaxCodeWindow::goTo(bool back, int entry)
{
    TaxCodeHistory::State target;
    if (!(back ? history_.goBack(entry, previous_, &target) : history_.goForward(entry, previous_, &target)))
        return;
    // The section is switched without history, because moving through history must not add
    // entries. A negative index is ignored by selectSection.
    if (target.section != currentSection())
        selectSection(code_.sectionIndex(target.section), false);
    articles_->setCurrentText(target.article);
    // The scroll position is set after selectSection, since loadSection resets it to 0.
    view_->verticalScrollBar()->setValue(target.position);
    rememberState();
    updateHistoryButtons();
}

// Rebuilds both drop-down menus from history_'s lists, whose entries are stored as strings and
// parsed back into states. Menu item i calls goBack(i) or goForward(i), and a button with an empty
// list is disabled.
void TaxCodeWindow::updateHistoryButtons()
{
    const auto fill = [this](QToolButton *button, const QStringList &entries, bool back) {
        button->setEnabled(!entries.isEmpty());
        QMenu *menu = button->menu();
        menu->clear();
        for (int i = 0; i < entries.size(); ++i) {
            const TaxCodeHistory::State s = TaxCodeHistory::parse(entries[i]);
            QString text = QStringLiteral("Раздел ") + s.section;
            if (!s.article.isEmpty())
                text += QStringLiteral("  Статья ") + s.article;
            menu->addAction(text, this, [this, i, back] { back ? goBack(i) : goForward(i); });
        }
    };
    fill(back_, history_.backList(), true);
    fill(forward_, history_.forwardList(), false);
}

// The visible text is turned into a target. Text that isn't a reference (kind None) is ignored.
// With Shift and an openNew handler, the text goes to a new window. Otherwise the current scroll
// position is saved into previous_ before jumping, so the next history entry records where the
// reader clicked.
void TaxCodeWindow::followLink(const QString &visibleText, bool newWindow)
{
    const TaxCodeLink link = taxCodeLinkTarget(visibleText);
    if (link.kind == TaxCodeLink::Kind::None)
        return;
    // Without an openNew handler, a Shift-click is followed in this window.
    if (newWindow && openNew) {
        openNew(visibleText);
        return;
    }
    rememberState();
    if (link.kind == TaxCodeLink::Kind::Section) {
        const int i = code_.sectionIndex(link.target);
        // A section that isn't found gives a negative index and nothing happens.
        if (i >= 0)
            selectSection(i, false);
        return;
    }
    findArticle(link.target);
}

bool TaxCodeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Any key press hides a shown balloon message first.
    if (event->type() == QEvent::KeyPress) {
        hideControlMessage();
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrlShift = (key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::ShiftModifier);
        if (watched == view_) {
            // Plain Backspace in the read-only view steps back in history. A modified Backspace
            // goes on to the actions.
            if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
                goBack(0);
                return true;
            }
            if (ctrlShift && key->key() == Qt::Key_PageDown) {
                nextSection();
                return true;
            }
            if (ctrlShift && key->key() == Qt::Key_PageUp) {
                previousSection();
                return true;
            }
            // Printable typing in the read-only view shows a balloon on the section combo
            // explaining how to search.
            if (!key->text().isEmpty() && key->text()[0].isPrint() && key->key() != Qt::Key_Escape)
                showControlMessage(sections_,
                                   QStringLiteral("Выберите нужный раздел и статью либо в поле \"Текст\" введите текст "
                                                  "для поиска и нажмите кнопку \"Искать\". В списке статей "
                                                  "отображаются только статьи выбранного раздела Кодекса."));
        } else if (watched == sections_ && key->key() == Qt::Key_Backspace) {
            // The key is consumed, so Backspace doesn't reach the combo.
            previousSection();
            return true;
        } else if (watched == articles_->lineEdit() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            findArticle(articles_->currentText());
            return true;
        } else if (watched == text_->lineEdit() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            search();
            return true;
        }
    }
    // Every event on the viewport is offered to clickedLink, but only a release on a reference is
    // consumed.
    if (watched == view_->viewport() &&
        clickedLink(view_, event, [this](const QString &text, bool shift) { followLink(text, shift); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

// docs_ is read from root in the initializer list, so the title can show the document count.
ReferenceDocumentsWindow::ReferenceDocumentsWindow(const QString &root, QWidget *parent)
    : QWidget(parent), root_(root), docs_(loadReferenceDocuments(root))
{
    setObjectName(QStringLiteral("TKodeks_f"));
    setWindowTitle(QStringLiteral("Справочники и правила (") + QString::number(docs_.size()) + QLatin1Char(')'));
    documents_ = new QComboBox(this);
    documents_->setObjectName(QStringLiteral("cb_Menu"));
    documents_->setToolTip(QStringLiteral("Выберите документ"));
    for (const ReferenceDocument &d : docs_)
        documents_->addItem(d.title);
    text_ = new QComboBox(this);
    text_->setObjectName(QStringLiteral("cb_Text"));
    text_->setEditable(true);
    text_->lineEdit()->setMaxLength(200);
    text_->setToolTip(QStringLiteral("Введите текст для поиска и нажмите кнопку \"Искать\" (Enter)"));
    text_->lineEdit()->installEventFilter(this);
    auto *find = new QPushButton(QStringLiteral("Искать"), this);
    find->setToolTip(QStringLiteral("Искать введённый текст в тексте документа (Enter)"));
    connect(find, &QPushButton::clicked, this, &ReferenceDocumentsWindow::search);
    view_ = newDocumentView(this);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    documents_->installEventFilter(this);
    connect(view_, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { openWebLink(url); });
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Документ:"), this));
    bar->addWidget(documents_, 2);
    bar->addWidget(new QLabel(QStringLiteral("Текст:"), this));
    bar->addWidget(text_, 1);
    bar->addWidget(find);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    // The connection is made only after the combo is filled. Adding the first item changes the
    // current index, and showDocument would otherwise run before view_ exists.
    connect(documents_, &QComboBox::currentIndexChanged, this, &ReferenceDocumentsWindow::showDocument);
    // The first document is shown by an explicit call, because that earlier index change wasn't
    // connected.
    if (!docs_.empty())
        showDocument(0);
    resize(800, 600);
}

// The view is cleared first, so an index out of range leaves it empty. Documents are read from
// Data/Docs under the program folder.
void ReferenceDocumentsWindow::showDocument(int index)
{
    view_->clear();
    if (index < 0 || index >= static_cast<int>(docs_.size()))
        return;
    const QString html = documentHtml(root_ + QStringLiteral("/Data/Docs/") + docs_[static_cast<size_t>(index)].file);
    view_->setHtml(html);
    view_->verticalScrollBar()->setValue(0);
}

// Searches only the shown document, forward from the caret. The text is added to the history list
// only when it is found.
bool ReferenceDocumentsWindow::search()
{
    const QString s = text_->currentText().trimmed();
    if (s.isEmpty() || !view_->find(s))
        return false;
    rememberSearch(text_, s);
    view_->setFocus();
    return true;
}

bool ReferenceDocumentsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape &&
            (watched == view_ || watched == documents_ || watched == text_->lineEdit())) {
            // When the window is hosted in an MDI frame, the frame is closed, not just the widget
            // inside it.
            if (auto *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
                frame->close();
            else
                close();
            return true;
        }
        if (watched == text_->lineEdit() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            search();
            return true;
        }
    }
    // Without a followLink handler, clicks pass to the browser unchanged, and only web links act,
    // through anchorClicked.
    if (watched == view_->viewport() && followLink && clickedLink(view_, event, followLink))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace formia

/*
 * Shows one form, built by the core as a FormState, as scrollable page panels of inputs with a
 * toolbar of commands and an explanation panel below, while FormWindowHost keeps the list of open
 * windows and opens new ones or brings up existing ones. Page panels and their widgets are made
 * only when a page is first shown or an input on it is first asked for, so widgets_ slots stay
 * null until then. A value typed into a cell goes to the core through commitInput when the cell
 * loses focus or before any command runs. Then showInput redraws the cell, showInOtherWindows
 * copies it to other windows on the same sheet, and valuesChanged is emitted. The filling_ flag is
 * set while values are pushed into widgets, so the resulting clicks and focus losses are not taken
 * as user edits. FormGuidance is created last and receives the cell's focus, key and menu events
 * from the event filter.
 */
#include "engine/widgets/form_window.h"

#include "reference/calculator.h"
#include "reference/reference_binding.h"
#include "reference/user_lists.h"

#include "common/fill_rv.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/widgets/balloon.h"
#include "common/numbers.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/sheets.h"
#include "engine/widgets/cell_keys.h"
#include "engine/widgets/form_blank.h"
#include "engine/widgets/form_guidance.h"
#include "engine/widgets/table_commands.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace formia {

namespace {

// Colours of the catalogue are stored blue-green-red.
QColor fromBgr(std::uint32_t c)
{
    // The low byte becomes red and the third byte becomes blue: 0x00FF8040 gives red 0x40, green
    // 0x80, blue 0xFF.
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Multiplies each channel by k, rounds to nearest and caps at 255; with k 0.8 a channel of 200
// gives int(160.5) = 160, and with k 1.5 a channel of 200 is capped at 255.
QColor scaled(QColor c, double k)
{
    return QColor(std::min(255, int(c.red() * k + 0.5)), std::min(255, int(c.green() * k + 0.5)),
                  std::min(255, int(c.blue() * k + 0.5)));
}

// Zero-pads to two digits: 7 gives "07", while 123 stays "123".
QString num2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Zero-pads to three digits: 5 gives "005".
QString num3(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// A field counts as a table column only when it is flagged as a column and its line designation is
// exactly "g"; the column colouring and the column-clearing command both depend on this test.
bool isColumn(const FieldDef &f)
{
    return f.isColumn && f.lineNo == QLatin1String("g");
}

// Reads the number shown in a cell: "1 234,50" loses its spaces, takes a dot for the comma and
// gives 1234.5. Text that does not parse gives 0, so such a cell is never shown as negative.
double shownNumber(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

} // namespace

// The loop runs over a copy of windows_ so that deleting windows does not disturb the iteration.
FormWindowHost::~FormWindowHost()
{
    // The windows show the project that goes with the host: they go first, while its context
    // is still there.
    for (FormWindow *w : std::vector<FormWindow *>(windows_)) {
        // With host_ null, the window's destructor does not erase itself from windows_ while the
        // host is being destroyed.
        w->host_ = nullptr;
        delete w;
    }
}

void FormWindowHost::fillInfoSwitched()
{
    // The windows list itself is not changed here, so the loop runs over it directly.
    for (FormWindow *w : windows_)
        w->guidance_->applyFillInfo();
}

void FormWindowHost::calcSwitched()
{
    // Each window throws away its FormState and builds a fresh one from the core, keeping its
    // sheet, flags and focused cell. The loop runs over a copy of the list.
    for (FormWindow *w : std::vector<FormWindow *>(windows_))
        w->rebuild();
}

void FormWindow::printCmd()
{
    // The focused cell is committed first. A commit that the core refuses stops the printing, as
    // does a host without a print callback.
    if (commitActive() && host_ && host_->print)
        host_->print(this);
}

// With asChild, an open window of the same form is raised and returned, and no new one is built.
// Without asChild, the new window is returned without being shown or attached, so the caller
// decides what happens to it.
FormWindow *FormWindowHost::openForm(const FormId &form, int version, const QString &focusCell, int page, bool asChild)
{
    EngineContext &context = context_;
    const int declaration = form.declaration;
    const int appendix = form.appendix;
    const QString lineKey = form.additionalKey();
    // A two-digit version from 10 to 99 gets 2000 added: 19 becomes 2019. Other values pass
    // unchanged.
    if (version >= 10 && version <= 99)
        version += 2000;
    const FormKind kind = lineKey.isEmpty() ? FormKind::Page : FormKind::Additional;
    // The full line designation of the additional form, found as the build finds it.
    QString fullKey = lineKey;
    if (kind == FormKind::Additional) {
        const Catalogue &cat = context.cat();
        int di = cat.additionalFormIndex(declaration, appendix, lineKey);
        // If the full key is not found, its first three characters are tried: "010.1" falls back
        // to "010". When neither is found, fullKey stays the key as given.
        if (di < 0 && lineKey.size() > 3)
            di = cat.additionalFormIndex(declaration, appendix, lineKey.left(3));
        if (di >= 0)
            fullKey = cat.additionalForms(declaration)[static_cast<size_t>(di)].lineList;
    }
    // Windows are matched on kind, declaration and appendix. Additional forms must also have the
    // same full line designation, so two additional forms of different lines open in separate
    // windows.
    if (asChild) {
        for (FormWindow *w : windows_) {
            const FormState &f = *w->form_;
            if (f.id.kind != kind || f.id.declaration != declaration || f.id.appendix != appendix)
                continue;
            if (kind == FormKind::Additional && f.id.lineKey != fullKey)
                continue;
            // In the main window the form sits inside an MDI frame, which must itself be restored
            // and raised; a top-level form is its own frame.
            QWidget *frame = w->parentWidget() ? w->parentWidget() : w;
            if (frame->isMinimized())
                frame->showNormal();
            frame->raise();
            w->activateWindow();
            if (!focusCell.isEmpty())
                w->setFocusTo(focusCell);
            return w;
        }
    }
    // Building a form can take long, so the wait cursor is shown only around buildForm. A null
    // result from the core means nothing can be shown, and the caller gets nullptr.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<FormState> state =
        buildForm(context, FormId::of(declaration, appendix, lineKey), version, asChild, page);
    QApplication::restoreOverrideCursor();
    if (!state)
        return nullptr;
    // The constructor adds the window to windows_, so a later openForm call with asChild finds it.
    auto *w = new FormWindow(*this, std::move(state));
    if (asChild) {
        // The host's attach callback puts the window into its MDI area; without that callback it
        // becomes a top-level window.
        if (attach)
            attach(w);
        else
            w->show();
        // Focus is set after the window is shown, because a widget that cannot be seen does not
        // take focus.
        if (!focusCell.isEmpty())
            w->setFocusTo(focusCell);
    }
    return w;
}

FormWindow::FormWindow(FormWindowHost &host, std::unique_ptr<FormState> form) : host_(&host), form_(std::move(form))
{
    // The window deletes itself when closed; its destructor then takes it out of the host's list
    // and clears the form's link back to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Arial"), 9));
    const Catalogue &cat = form_->context.cat();
    // These defaults apply only when the form has no declaration in the catalogue; otherwise the
    // declaration's light and dark colours are used.
    formColor_ = QColor(0xF0, 0xF0, 0xE6);
    textColor_ = QColor(0x40, 0x40, 0x80);
    if (form_->declarationIndex >= 0) {
        const Declaration &dec = cat.declarations()[static_cast<size_t>(form_->declarationIndex)];
        formColor_ = fromBgr(dec.lightColour);
        textColor_ = fromBgr(dec.darkColour);
    }
    // form_->view points back at this window; both the destructor and rebuild clear it before the
    // FormState goes away.
    form_->view = this;
    registration_ = FormRegistration(form_->context.forms, form_.get());
    host_->windows_.push_back(this);
    // One slot per input and one per page. Slots stay null until the page is built, and at least
    // one page slot exists even if the form reports no pages.
    widgets_.assign(form_->inputs.size(), nullptr);
    panels_.assign(static_cast<size_t>(std::max(1, form_->pageCount)), nullptr);
    // buildFrame creates guidance_ as its last step, so the pages built later can already be
    // decorated by it.
    buildFrame();
    // With filling_ set, the check and mark click handlers ignore the signals caused by setting
    // values in code.
    filling_ = true;
    // The numbering inputs follow the form's numbering mode; this fills the values as well.
    setHandNumbering(*form_, form_->handNumbering());
    filling_ = false;
    setActivePage(form_->page);
    // The window opens unchanged, whatever the initial filling marked, so "Сохранить как черновик"
    // starts disabled.
    form_->changed = false;
    // The size of page 1 plus the scroll bar and the bottom panel, within the screen.
    if (QWidget *panel = pagePanel(form_->page)) {
        const QSize avail = screen() ? screen()->availableSize() : QSize(1280, 1000);
        // Item 1 of the main layout is the bottom panel (toolbar and explanation), the second
        // widget added in buildFrame.
        const int bottom = layout()->itemAt(1)->sizeHint().height();
        resize(std::min(panel->width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 14, avail.width()),
               std::min(panel->height() + bottom + 16, avail.height() - 40));
    }
}

FormWindow::~FormWindow()
{
    // Child widgets destroyed after this still pass through the event filter; the flag makes
    // eventFilter let them through, so a dying input's focus loss commits nothing.
    destroying_ = true;
    if (balloon_)
        delete balloon_.data();
    // The registration is dropped before view is cleared, in the same order that rebuild uses.
    registration_.reset();
    form_->view = nullptr;
    if (host_)
        std::erase(host_->windows_, this);
}

// hint is split at '|': the part before the first '|' is the action's text and the part after the
// last '|' its tooltip. "Сохранить изменения|Сохранить изменения и закрыть окно формы" gives the
// short text and the long tooltip; a hint without '|' is used for both.
QAction *FormWindow::addCommand(const QString &name, const QString &hint, const QKeySequence &key,
                                std::function<void()> run)
{
    auto *a = new QAction(hint.section(QLatin1Char('|'), 0, 0), this);
    a->setObjectName(name);
    a->setToolTip(hint.section(QLatin1Char('|'), -1));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The key works only while focus is inside this window, so two open form windows do not
        // fight over the same shortcut.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, [run] { run(); });
    // The action is added to the window so its shortcut works, and to the toolbar so it has a
    // button; both belong to this window.
    addAction(a);
    tool_->addAction(a);
    return a;
}

void FormWindow::buildFrame()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    sb_ = new QScrollArea(this);
    sb_->setObjectName(QStringLiteral("SB"));
    QPalette sp = sb_->palette();
    // The area around the pages is the form colour darkened to 80%, so the white-on-colour page
    // panel stands out from it.
    sp.setColor(QPalette::Window, scaled(formColor_, 0.8));
    sb_->setPalette(sp);
    sb_->setBackgroundRole(QPalette::Window);
    pages_ = new QWidget;
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setPalette(sp);
    pages_->setAutoFillBackground(true);
    sb_->setWidget(pages_);
    // The viewport's wheel events go to wheelOverBlank, where Ctrl+wheel turns pages.
    sb_->viewport()->installEventFilter(this);
    layout->addWidget(sb_, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("p_Tool"));
    auto *bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(2, 2, 2, 2);
    bl->setSpacing(2);
    tool_ = new QToolBar(bottom);
    tool_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    stForm_ = new QLabel(tool_);
    stForm_->setObjectName(QStringLiteral("st_FormN"));
    stPage_ = new QLabel(tool_);
    stPage_->setObjectName(QStringLiteral("st_PageN"));
    stList_ = new QLabel(tool_);
    stList_->setObjectName(QStringLiteral("st_ListN"));
    // A click on the sheet label opens the "go to sheet" dialog (see eventFilter).
    stList_->installEventFilter(this);
    for (QLabel *l : {stForm_, stPage_, stList_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMargin(2);
        QAction *a = tool_->addWidget(l);
        // The toolbar action holding the sheet label is kept so that updateCaption can hide the
        // label for forms with a single sheet.
        if (l == stList_)
            listBox_ = a;
    }
    tool_->addSeparator();
    prevPage_ = addCommand(QStringLiteral("PrevPageCmd"), QStringLiteral("Предыдущая страница"),
                           QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { prevPageCmd(); });
    // The button shows an arrow; the tooltip still holds the full hint given to addCommand.
    prevPage_->setText(QStringLiteral("◀"));
    nextPage_ = addCommand(QStringLiteral("NextPageCmd"), QStringLiteral("Следующая страница"),
                           QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { nextPageCmd(); });
    nextPage_->setText(QStringLiteral("▶"));
    prevList_ = addCommand(QStringLiteral("PrevListCmd"), QStringLiteral("Предыдущий лист"),
                           QKeySequence(Qt::Key_PageUp), [this] { previousSheetCmd(); });
    prevList_->setText(QStringLiteral("«"));
    nextList_ = addCommand(QStringLiteral("NextListCmd"),
                           QStringLiteral("Следующий лист|Следующий лист (удерживайте Ctrl при щелчке по кнопке, для "
                                          "дублирования последнего листа)"),
                           QKeySequence(Qt::Key_PageDown),
                           [this] { nextSheetCmd(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    nextList_->setText(QStringLiteral("»"));
    tool_->addSeparator();
    saveDraft_ = addCommand(QStringLiteral("SaveDraftCmd"), QStringLiteral("Сохранить как черновик"),
                            QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveDraftCmd(); });
    addCommand(QStringLiteral("SaveCmd"),
               QStringLiteral("Сохранить изменения|Сохранить изменения и закрыть окно формы"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveCmd(); });
    addCommand(QStringLiteral("CancelCmd"), QStringLiteral("Закрыть форму"), {}, [this] { closeWindow(); });
    addCommand(QStringLiteral("PrintCmd"), QStringLiteral("Печатать форму"), QKeySequence(Qt::CTRL | Qt::Key_P),
               [this] { printCmd(); });
    tool_->addSeparator();
    clear_ =
        addCommand(QStringLiteral("ClearCmd"),
                   QStringLiteral("Очистить форму|Удерживайте Shift для удаления текущего листа (для листовых форм)"),
                   QKeySequence(Qt::CTRL | Qt::Key_Delete),
                   [this] { clearCmd(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    addCommand(
        QStringLiteral("ClearGrafaCmd"),
        QStringLiteral("Очистить столбец|Очистить выделенную графу. Для очистки всей формы нажмите кнопку \"Очистить "
                       "форму\" на панели инструментов"),
        {}, [this] { clearColumnCmd(); });
    addCommand(QStringLiteral("RecalcFormCmd"), QStringLiteral("Пересчитать форму"), {}, [this] { recalcFormCmd(); });
    addCommand(
        QStringLiteral("RecalcCellCmd"),
        QStringLiteral("Пересчитать ячейку|Пересчитать выделенную ячейку. Для пересчёта всей формы нажмите кнопку "
                       "\"Пересчитать форму\" на панели инструментов"),
        {}, [this] { recalcCellCmd(); });
    tool_->addSeparator();
    // The main page of a declaration (appendix 0) uses this button to mark which appendices are
    // presented; every other form uses it to switch off automatic line numbering.
    handNumber_ = addCommand(
        QStringLiteral("HandNumberCmd"),
        form_->id.appendix == 0 && form_->id.kind == FormKind::Page
            ? QStringLiteral("#|Ручная пометка представленных приложений")
            : QStringLiteral("#|Отключить автоматическую нумерацию строк граф. Распространяется на данную форму."),
        {}, [this] { handNumberingCmd(); });
    handNumber_->setCheckable(true);
    addCommand(QStringLiteral("CalcCmd"), QStringLiteral("Калькулятор"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] {
        // The command acts on the focused cell, or on the cell focused last when the toolbar or
        // the panel has the focus.
        const int i = focusedInput() >= 0 ? focusedInput() : lastInput_;
        openCalculator(i);
    });
    addCommand(QStringLiteral("InsertLineCmd"),
               QStringLiteral(
                   "Вставить строку|Вставить пустую строку в текущую позицию (остальные строки будут сдвинуты вниз)"),
               QKeySequence(Qt::CTRL | Qt::Key_N), [this] { insertLineCmd(); });
    addCommand(QStringLiteral("DeleteLineCmd"),
               QStringLiteral("Удалить строку|Удалить текущую строку (остальные строки будут сдвинуты вверх)"),
               QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { deleteLineCmd(); });
    addTableCommands(*this, tool_);
    bl->addWidget(tool_);

    rv_ = new QTextBrowser(bottom);
    rv_->setObjectName(QStringLiteral("RV"));
    // Links of an explanation name a tax code article or a form; the main window follows them.
    rv_->setOpenLinks(false);
    rv_->setOpenExternalLinks(false);
    connect(rv_, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { guidance_->jump(url); });
    // The explanation panel is kept to a few lines so the blank keeps most of the window.
    rv_->setMaximumHeight(70);
    QPalette ip = rv_->palette();
    ip.setColor(QPalette::Base, formColor_);
    rv_->setPalette(ip);
    auto *info = new QWidget(bottom);
    info->setObjectName(QStringLiteral("p_Info"));
    auto *il = new QVBoxLayout(info);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(rv_);
    // The panel is hidden when the catalogue has no items for this declaration and appendix;
    // FormGuidance::applyFillInfo can show or hide it again later.
    info->setVisible(!form_->context.cat().items(form_->id.declaration, form_->id.appendix).empty());
    bl->addWidget(info);
    layout->addWidget(bottom);
    // Created last, because FormGuidance takes the widgets made above (rv_, the toolbar) from the
    // window.
    guidance_ = new FormGuidance(*this);
}

// Pages are counted from 1. The result is nullptr when the page is out of range or not yet built.
QWidget *FormWindow::pagePanel(int page) const
{
    if (page < 1 || page > static_cast<int>(panels_.size()))
        return nullptr;
    return panels_[static_cast<size_t>(page - 1)];
}

void FormWindow::buildPage(int page)
{
    // Each page is built once; asking again for a built page, or for one out of range, does
    // nothing.
    if (page < 1 || page > static_cast<int>(panels_.size()) || panels_[static_cast<size_t>(page - 1)])
        return;
    auto *panel = new QFrame(pages_);
    panel->setObjectName(QStringLiteral("pan_") + QString::number(page));
    panel->setProperty("tag", -1);
    panel->setFrameShape(QFrame::Box);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, formColor_);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
    // The record's sizes grow to cover every input of the page with a 10-pixel margin: an input at
    // x 500 with width 80 makes the panel at least 590 wide.
    int w = pagePanelWidth(*form_, page), h = pagePanelHeight(*form_, page);
    // Without sizes in the record the panel takes the extent of its inputs.
    for (const InputControl &in : form_->inputs)
        if (in.page == page) {
            w = std::max(w, in.x + in.w + 10);
            h = std::max(h, in.y + in.h + 10);
        }
    panel->setGeometry(5, 5, w, h);
    // Hidden until setActivePage shows it; only the active page's panel is visible.
    panel->hide();
    panels_[static_cast<size_t>(page - 1)] = panel;
    // The blank is drawn before the inputs are created, so the inputs, as later children, lie on
    // top of it.
    drawBlank(panel, *form_, page, formColor_, textColor_);
    // guidance_ is null only while buildFrame is still running.
    if (guidance_)
        guidance_->decoratePanel(panel, page);
    for (int i = 0; i < static_cast<int>(form_->inputs.size()); ++i)
        if (form_->inputs[static_cast<size_t>(i)].page == page)
            createInput(i, panel);
}

void FormWindow::createInput(int index, QWidget *panel)
{
    const InputControl &in = form_->inputs[static_cast<size_t>(index)];
    const FieldDef *f = form_->field(in.fieldPos);
    // A missing field leaves the widget slot null; showInput, applyColours and inputWidget all
    // allow for that.
    if (!f)
        return;
    QWidget *w = nullptr;
    // The tooltip is the first line of the field's label.
    const QString tip = f->label.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (in.kind == InputKind::Edit || in.kind == InputKind::Date) {
        auto *e = new QLineEdit(panel);
        e->setFont(QFont(QStringLiteral("Arial"), 10));
        // The length limit is applied only when it is positive; zero leaves typing unlimited.
        if (const int limit = typingLimit(in, *f); limit > 0)
            e->setMaxLength(limit);
        if (f->alignment == QLatin1String("C"))
            e->setAlignment(Qt::AlignCenter);
        else if (f->alignment == QLatin1String("R"))
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (in.kind == InputKind::Date)
            e->setPlaceholderText(QStringLiteral("  .  .    "));
        e->setTextMargins(1, 0, 1, 0);
        // What is being typed is a change too: "Сохранить как черновик" takes it.
        connect(e, &QLineEdit::textEdited, this, [this] { saveDraft_->setEnabled(true); });
        w = e;
    } else if (in.kind == InputKind::Check) {
        // Column check boxes get no caption of their own; others take the label with carriage
        // returns removed, and alignment "R" puts the box on the right of its text.
        auto *c = new QCheckBox(isColumn(*f) ? QString() : QString(f->label).remove(QLatin1Char('\r')), panel);
        if (f->alignment == QLatin1String("R"))
            c->setLayoutDirection(Qt::RightToLeft);
        QFont font(QStringLiteral("Arial"), 9);
        font.setBold(f->bold);
        c->setFont(font);
        connect(c, &QCheckBox::clicked, this, [this, index](bool on) {
            // Values set from code while filling also fire clicked here; those are ignored.
            if (filling_)
                return;
            form_->inputs[static_cast<size_t>(index)].checked = on;
            // evaluationCount is reset before every core call that changes values (commit, click,
            // calculator, picker).
            form_->evaluationCount = 0;
            if (!clickCheck(*form_, index))
                showBalloon(index, form_->inputs[static_cast<size_t>(index)].message);
            showInput(index);
            showInOtherWindows(index);
            updateButtons();
            emit valuesChanged(this);
        });
        w = c;
    } else {
        auto *b = new QToolButton(panel);
        b->setCheckable(true);
        b->setText(num2(in.markAppendix));
        b->setFont(QFont(QStringLiteral("Arial Narrow"), 8));
        connect(b, &QToolButton::clicked, this, [this, index] {
            if (filling_)
                return;
            // Holding Shift during the click is passed to the core as a separate mode of marking.
            clickMark(*form_, index, QApplication::keyboardModifiers() & Qt::ShiftModifier);
            showInput(index);
            showInOtherWindows(index);
            updateButtons();
            emit valuesChanged(this);
        });
        w = b;
    }
    w->setObjectName(in.name);
    // "input" is the index into widgets_; inputOfWidget trusts it only while the slot still holds
    // this very widget.
    w->setProperty("tag", in.fieldPos);
    w->setProperty("input", index);
    w->setGeometry(in.x, in.y, in.w, in.h);
    w->setToolTip(tip);
    w->installEventFilter(this);
    widgets_[static_cast<size_t>(index)] = w;

    // The button that opens the forms a formula reads, or the reference table.
    if (!in.openTargets.isEmpty() && in.line <= 1) {
        auto *sb = new QToolButton(panel);
        sb->setObjectName(QStringLiteral("sb_") + f->lineNo + QLatin1Char('_') + f->letter);
        sb->setProperty("tag", -1);
        sb->setText(QStringLiteral("…"));
        sb->setGeometry(in.x + in.w + 1, in.y + 1, 18, 19);
        const QStringList targets = in.openTargets;
        QString hint = QStringLiteral("Открыть форму...");
        // With one target, a name starting with "Ф." is a form and anything else is an additional
        // form to a line; mid(3) drops the first three characters of the name in both cases.
        // Several targets keep the generic hint and open a menu.
        if (targets.size() == 1)
            hint = targets[0].startsWith(QStringLiteral("Ф."))
                       ? QStringLiteral("Открыть форму ") + targets[0].mid(3)
                       : QStringLiteral("Открыть дополнительную\r\nформу к строке ") + targets[0].mid(3);
        sb->setToolTip(hint);
        // The button takes no focus, so Tab and the arrows never stop on it.
        sb->setFocusPolicy(Qt::NoFocus);
        connect(sb, &QToolButton::clicked, this, [this, index, sb] { guidance_->openFromButton(index, sb); });
    }
    // The picker button of a reference-table cell (table lines open theirs by key or double click:
    // a button would cover the next column).
    if (in.line < 0 && pickerBinding(index)) {
        auto *sb = new QToolButton(panel);
        sb->setObjectName(QStringLiteral("sb_") + in.name);
        sb->setProperty("tag", -1);
        sb->setText(QStringLiteral("…"));
        sb->setGeometry(in.x + in.w + 1, in.y + 1, 18, 19);
        sb->setToolTip(QStringLiteral("Открыть справочник (F2, двойной щелчок)"));
        sb->setFocusPolicy(Qt::NoFocus);
        // The cell is focused first, so that the picker's result and the move that follows it
        // start from this cell.
        connect(sb, &QToolButton::clicked, this, [this, index] {
            setFocusTo(index);
            openPicker(index, QString());
        });
    }
}

void FormWindow::applyColours(int index)
{
    QWidget *w = widgets_[static_cast<size_t>(index)];
    const InputControl &in = form_->inputs[static_cast<size_t>(index)];
    const FieldDef *f = form_->field(in.fieldPos);
    if (!w || !f)
        return;
    QPalette pal = w->palette();
    // Only an enabled, writable tab-stop input gets a white background; every other input shows
    // the form colour.
    const bool editable = in.enabled && !in.readOnly && in.tabStop;
    QColor fore = Qt::black;
    // Precedence: grey first, then a negative number in red, then a computed cell in blue. "-5" in
    // a formula cell is red, not blue.
    if (in.grey) {
        fore = Qt::gray;
    } else if (in.kind == InputKind::Edit || in.kind == InputKind::Date) {
        const bool hasFormula = !f->formula.isEmpty() && !isRequisite(f->tag);
        if (shownNumber(in.text) < 0)
            fore = Qt::red;
        else if (isColumn(*f) ? hasFormula || in.line == 0 : hasFormula && !form_->context.calculationOff)
            fore = Qt::blue;
    }
    if (in.kind == InputKind::Mark) {
        // A checked mark button is filled with the dark form colour and shows white text; an
        // unchecked one is white with grey text.
        pal.setColor(QPalette::Button, in.checked ? textColor_ : QColor(Qt::white));
        pal.setColor(QPalette::ButtonText, in.checked ? QColor(Qt::white) : QColor(Qt::gray));
        w->setAutoFillBackground(true);
    } else {
        pal.setColor(QPalette::Base, editable ? QColor(Qt::white) : formColor_);
        pal.setColor(QPalette::Window, formColor_);
        pal.setColor(QPalette::Text, fore);
        pal.setColor(QPalette::WindowText, in.kind == InputKind::Check ? textColor_ : fore);
    }
    w->setPalette(pal);
    // Setting the palette wipes the selection colour from a focused input, so the guidance paints
    // it again.
    if (guidance_ && w->hasFocus())
        guidance_->showSelection(index);
}

void FormWindow::showInput(int index)
{
    QWidget *w = widgets_[static_cast<size_t>(index)];
    if (!w)
        return;
    const InputControl &in = form_->inputs[static_cast<size_t>(index)];
    // The old flag is restored rather than cleared, so a call made during filling leaves filling_
    // set.
    const bool was = filling_;
    filling_ = true;
    w->setEnabled(in.enabled);
    // Inputs that are not tab stops can still be clicked into, but keyboard navigation skips them.
    w->setFocusPolicy(in.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setReadOnly(in.readOnly);
        // The text is set only when it differs, so an unchanged editor is left alone; the cursor
        // then goes to the start so a long value shows its beginning.
        if (e->text() != in.text)
            e->setText(in.text);
        e->setCursorPosition(0);
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        c->setChecked(in.checked);
    } else if (auto *b = qobject_cast<QToolButton *>(w)) {
        b->setChecked(in.checked);
    }
    applyColours(index);
    showNoteMarker(index);
    filling_ = was;
}

void FormWindow::showNoteMarker(int index)
{
    const InputControl &in = form_->inputs[static_cast<size_t>(index)];
    const FieldDef *f = form_->field(in.fieldPos);
    QWidget *w = widgets_[static_cast<size_t>(index)];
    QLabel *marker = notes_.value(index);
    // Whether a note exists is read from the stored value, not from the input; a missing field
    // never shows a marker.
    const bool note = f && !form_->valueAt(in.fieldPos).note.isEmpty();
    if (!note) {
        if (marker)
            marker->hide();
        return;
    }
    // Made when a cell first shows a note: most cells never have one.
    if (!marker) {
        marker = new QLabel(QStringLiteral("▾"), w->parentWidget());
        marker->setObjectName(QStringLiteral("im_Prim_") + in.name);
        notes_.insert(index, marker);
        marker->setProperty("tag", -1);
        marker->setToolTip(QStringLiteral("Примечание"));
        QPalette pal = marker->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        marker->setPalette(pal);
        // The marker sits on the input's top-right corner: for an input at x 100, y 50 and width
        // 60 it covers x 152 to 160, starting at y 46.
        marker->setGeometry(w->x() + w->width() - 8, w->y() - 4, 8, 10);
    }
    marker->show();
    marker->raise();
}

QWidget *FormWindow::inputWidget(int input)
{
    if (input < 0 || input >= static_cast<int>(widgets_.size()))
        return nullptr;
    // Asking for an input on a page never shown builds that whole page and fills all its inputs,
    // so the caller gets a ready widget, or nullptr when its field is missing.
    if (!widgets_[static_cast<size_t>(input)]) {
        const int page = form_->inputs[static_cast<size_t>(input)].page;
        buildPage(page);
        for (int i = 0; i < static_cast<int>(widgets_.size()); ++i)
            if (form_->inputs[static_cast<size_t>(i)].page == page)
                showInput(i);
    }
    return widgets_[static_cast<size_t>(input)];
}

void FormWindow::setActivePage(int page)
{
    // Out-of-range pages are clamped: 0 gives page 1, and page 9 of a 4-page form gives page 4.
    page = std::clamp(page, 1, std::max(1, form_->pageCount));
    const bool fresh = !pagePanel(page);
    buildPage(page);
    // Only a page built just now needs its inputs filled; a page built earlier is kept up to date
    // by showInput calls.
    if (fresh)
        for (int i = 0; i < static_cast<int>(widgets_.size()); ++i)
            if (form_->inputs[static_cast<size_t>(i)].page == page)
                showInput(i);
    form_->page = page;
    for (int p = 1; p <= static_cast<int>(panels_.size()); ++p)
        if (QWidget *panel = pagePanel(p))
            panel->setVisible(p == page);
    QWidget *panel = pagePanel(page);
    // The scroll content is sized to the active panel plus a 10-pixel margin, and the explanation
    // panel is emptied because no cell of the new page is focused yet.
    pages_->resize(panel->width() + 10, panel->height() + 10);
    sb_->verticalScrollBar()->setValue(0);
    rv_->clear();
    updateCaption();
    updateButtons();
}

void FormWindow::setFocusTo(int input)
{
    QWidget *w = inputWidget(input);
    if (!w)
        return;
    const int page = form_->inputs[static_cast<size_t>(input)].page;
    // The page is switched before focusing, since a widget on a hidden panel cannot take the
    // focus.
    if (page != form_->page)
        setActivePage(page);
    w->setFocus(Qt::OtherFocusReason);
    sb_->ensureWidgetVisible(w);
}

void FormWindow::setFocusTo(const QString &name)
{
    int index = form_->inputIndex(name);
    // Without an exact name, the first input in input order whose name, with underscores removed,
    // contains the wanted name (also without underscores) is taken: "R_010" finds "R010_1". No
    // match changes nothing.
    if (index < 0) {
        QString wanted = name;
        wanted.remove(QLatin1Char('_'));
        for (int i = 0; i < static_cast<int>(form_->inputs.size()); ++i) {
            QString n = form_->inputs[static_cast<size_t>(i)].name;
            if (n.remove(QLatin1Char('_')).contains(wanted)) {
                index = i;
                break;
            }
        }
    }
    if (index >= 0)
        setFocusTo(index);
}

void FormWindow::updateCaption()
{
    const FormState &f = *form_;
    // Declarations above 1000 are shown without the thousand: declaration 1005, appendix 2 gives
    // "005.02".
    QString number = num3(f.id.declaration > 1000 ? f.id.declaration - 1000 : f.id.declaration) + QLatin1Char('.') +
                     num2(f.id.appendix);
    if (f.id.kind == FormKind::Page) {
        stForm_->setText(QStringLiteral(" Форма ") + number + QLatin1Char(' '));
        stPage_->setText(QStringLiteral("Стр. %1/%2").arg(f.page).arg(f.pageCount));
        stList_->setText(QStringLiteral("Лист %1/%2").arg(f.sheetNo).arg(f.sheetCount));
        setWindowTitle(QStringLiteral("Форма ") + number);
    } else {
        number += QLatin1Char('.') + f.id.lineKey.left(3);
        stForm_->setText(QStringLiteral(" Форма ") + number + QLatin1Char(' '));
        // The sheets are what the blank calls "Лист 002 из 015"; the pages are its letters.
        stPage_->setText(QStringLiteral("Стр. ") + QChar(u'A' + (f.page - 1)));
        stList_->setText(QStringLiteral("Лист %1/%2").arg(f.sheetNo).arg(f.sheetCount));
        setWindowTitle(QStringLiteral("Дополнительная форма к строке ") + number);
    }
    listBox_->setVisible(f.multiSheet);
}

void FormWindow::updateButtons()
{
    const FormState &f = *form_;
    // With fitAll the form shows everything on one page, so the page buttons stay disabled.
    nextPage_->setEnabled(f.page < f.pageCount && !f.fitAll);
    prevPage_->setEnabled(f.page > 1 && !f.fitAll);
    prevList_->setEnabled(canGoToPreviousSheet(f));
    nextList_->setEnabled(canGoToNextSheet(f));
    saveDraft_->setEnabled(f.changed);
    clear_->setEnabled(!f.cleared);
    handNumber_->setChecked(f.handNumbering());
    // Lines inserted, deleted or imported change what the focused cell allows.
    if (lastInput_ >= 0 && guidance_ && !guidance_->infoFocused())
        enableTableCommands(*this, lastInput_);
}

int FormWindow::inputOfWidget(const QObject *w) const
{
    bool ok = false;
    // Widgets without an "input" property (panels, buttons, markers), or widgets whose slot now
    // holds a different widget, give -1.
    const int i = w->property("input").toInt(&ok);
    return ok && i >= 0 && i < static_cast<int>(widgets_.size()) && widgets_[static_cast<size_t>(i)] == w ? i : -1;
}

int FormWindow::focusedInput() const
{
    QWidget *w = QApplication::focusWidget();
    const int i = w ? inputOfWidget(w) : -1;
    // When the focus is outside the inputs (toolbar, explanation panel, another window), the cell
    // focused last is used, so commands still act on it.
    return i >= 0 ? i : lastInput_;
}

void FormWindow::showBalloon(int index, const QString &text)
{
    if (text.isEmpty())
        return;
    // The text and the input's name are stored even when the balloon cannot be shown, because the
    // window is hidden or the page is not built.
    balloonText_ = text;
    balloonInput_ = form_->inputs[static_cast<size_t>(index)].name;
    QWidget *at = widgets_[static_cast<size_t>(index)];
    if (!at || !isVisible())
        return;
    // Only one balloon is shown at a time; a new one replaces the old.
    if (balloon_)
        delete balloon_.data();
    QLabel *b = makeBalloon(this, at, text, text.contains(QStringLiteral("ПРОВЕРЬТЕ")));
    balloon_ = b;
    QPointer<QLabel> guard(b);
    // The balloon removes itself after 6 seconds. The guard covers a balloon that a key, the wheel
    // or another balloon has already deleted.
    QTimer::singleShot(6000, b, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

void FormWindow::inputEntered(int index)
{
    lastInput_ = index;
    if (host_ && host_->statusText) {
        QString status;
        // The status line shows the bound list, or the picker hint, or an empty text that clears
        // whatever the previous cell showed.
        if (const UserList *list = boundList(index))
            status = QStringLiteral("Список (") + QString::number(list->id) + QStringLiteral("): ") + list->name;
        else if (pickerBinding(index))
            status = QStringLiteral("Набирайте первые буквы полного наименования для открытия окна справочника. F2 - "
                                    "открыть справочник.");
        host_->statusText(status);
    }
    if (auto *e = qobject_cast<QLineEdit *>(widgets_[static_cast<size_t>(index)]))
        e->selectAll(); // typing replaces the value; a click still places the caret
    enableTableCommands(*this, index);
    guidance_->entered(index);
    // The message of the cell left last, once the blank has scrolled to this one.
    if (pendingMessage_ >= 0 && pendingMessage_ != index) {
        InputControl &bad = form_->inputs[static_cast<size_t>(pendingMessage_)];
        const QString message = bad.message;
        bad.message.clear();
        showBalloon(pendingMessage_, message);
    }
    pendingMessage_ = -1;
}

void FormWindow::inputLeft(int index)
{
    // The guidance is told for every kind of input; only writable, enabled edit and date cells go
    // on to commit.
    guidance_->left(index);
    InputControl &in = form_->inputs[static_cast<size_t>(index)];
    if (in.kind != InputKind::Edit && in.kind != InputKind::Date)
        return;
    if (!in.tabStop || in.readOnly || !in.enabled)
        return;
    auto *e = qobject_cast<QLineEdit *>(widgets_[static_cast<size_t>(index)]);
    if (!e)
        return;
    form_->evaluationCount = 0;
    commitInput(*form_, index, e->text());
    emit valuesChanged(this);
    // The message is not shown here but held for inputEntered, after the blank has scrolled to the
    // next cell.
    if (!form_->inputs[static_cast<size_t>(index)].message.isEmpty())
        pendingMessage_ = index;
    // The cell is redrawn with the value as the core stored it, which can differ from what was
    // typed.
    showInput(index);
    showInOtherWindows(index);
    updateButtons();
}

void FormWindow::rebuild()
{
    // Typing still in the focused editor is committed to the old state before it is discarded.
    commitActive();
    std::unique_ptr<FormState> fresh = buildForm(form_->context, form_->id, form_->version, true, form_->page);
    if (!fresh)
        return;
    // The fresh state takes over the sheet, the changed and cleared flags, and the focused cell,
    // the last one by name, because input indices can differ after the rebuild.
    fresh->sheetNo = form_->sheetNo;
    fresh->changed = form_->changed;
    fresh->cleared = form_->cleared;
    const QString focusName = lastInput_ >= 0 ? form_->inputs[static_cast<size_t>(lastInput_)].name : QString();
    registration_.reset();
    form_->view = nullptr;
    // The note markers are children of the panels, so they go with them; the map is emptied first
    // so no stale pointer stays in it.
    notes_.clear();
    // Deleting a panel with the focused editor sends a focus loss; with filling_ set it commits
    // nothing into the state being replaced.
    filling_ = true; // no commits while the old inputs go
    for (QWidget *panel : panels_)
        delete panel;
    filling_ = false;
    form_ = std::move(fresh);
    form_->view = this;
    registration_ = FormRegistration(form_->context.forms, form_.get());
    panels_.assign(static_cast<size_t>(std::max(1, form_->pageCount)), nullptr);
    widgets_.assign(form_->inputs.size(), nullptr);
    // Indices from the old state mean nothing in the new one, so the last input and the pending
    // message are reset.
    lastInput_ = pendingMessage_ = -1;
    filling_ = true;
    setHandNumbering(*form_, form_->handNumbering());
    filling_ = false;
    setActivePage(form_->page);
    if (!focusName.isEmpty() && isVisible())
        setFocusTo(focusName);
}

void FormWindow::showInOtherWindows(int index)
{
    // The typed cell itself in other windows of the same form on the same sheet (the
    // calculation refreshes only the cells it computes).
    const InputControl &in = form_->inputs[static_cast<size_t>(index)];
    if (!host_)
        return;
    for (FormWindow *w : host_->windows_) {
        // Only windows of the same form on the same sheet get the value; inputs are matched by
        // name, and inputs missing there are skipped.
        if (w == this || !w->form_->sameForm(form_->id) || w->form_->sheetNo != form_->sheetNo)
            continue;
        const int j = w->form_->inputIndex(in.name);
        if (j < 0)
            continue;
        // Only the text and the checked state are copied; showInput redraws the input if it is
        // built.
        w->form_->inputs[static_cast<size_t>(j)].text = in.text;
        w->form_->inputs[static_cast<size_t>(j)].checked = in.checked;
        w->showInput(j);
    }
}

bool FormWindow::commitActive()
{
    const int i = focusedInput();
    // With no cell to commit (no focus, or a check box, mark, read-only, disabled or non-tab-stop
    // cell) the result is true, so closing, saving and printing go on.
    if (i < 0)
        return true;
    const InputControl &in = form_->inputs[static_cast<size_t>(i)];
    auto *e = qobject_cast<QLineEdit *>(widgets_[static_cast<size_t>(i)]);
    if (!e || (in.kind != InputKind::Edit && in.kind != InputKind::Date) || !in.tabStop || in.readOnly || !in.enabled)
        return true;
    form_->evaluationCount = 0;
    // A false result from the core makes close, save and print stop.
    const bool ok = commitInput(*form_, i, e->text());
    emit valuesChanged(this);
    showInput(i);
    showInOtherWindows(i);
    // Unlike on focus loss, the message is shown at once, because focus stays on this cell.
    if (!form_->inputs[static_cast<size_t>(i)].message.isEmpty()) {
        const QString message = form_->inputs[static_cast<size_t>(i)].message;
        form_->inputs[static_cast<size_t>(i)].message.clear();
        showBalloon(i, message);
    }
    return ok;
}

namespace {

// An enabled command of the window (an action or a shortcut of its own) is bound to the key.
bool isCommandKey(QWidget *window, QKeyCombination key)
{
    // Typing, moving and deleting stay the editor's.
    const bool chord = key.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Plain keys other than F1 to F35 never count, so letters, arrows and Delete without Ctrl, Alt
    // or Meta always reach the editor.
    if (!chord && !(key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35))
        return false;
    const QKeySequence seq(key);
    // window() is the top-level window, so in the MDI area the main window's own commands count as
    // well; only enabled actions and shortcuts are taken into account.
    for (const QAction *a : window->findChildren<QAction *>())
        if (a->isEnabled() && a->shortcuts().contains(seq))
            return true;
    for (const QShortcut *s : window->findChildren<QShortcut *>())
        if (s->isEnabled() && s->keys().contains(seq))
            return true;
    return false;
}

} // namespace

bool FormWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (destroying_)
        return false;
    // The viewport and the sheet label are handled first; after them only events of the input
    // widgets are looked at.
    if (watched == sb_->viewport() && event->type() == QEvent::Wheel)
        return wheelOverBlank(static_cast<QWheelEvent *>(event));
    if (watched == stList_ && event->type() == QEvent::MouseButtonRelease) {
        askSheetAndGo();
        return true;
    }
    const int index = inputOfWidget(watched);
    // Events of any widget that is not a current input go on unchanged.
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: inputEntered(index); break;
    case QEvent::ShortcutOverride:
        // A command's key wins over the editor's own use of it, as the menus promise: Ctrl+E
        // exports the table rather than moving to the end, Ctrl+X saves the XML rather than cuts.
        if (isCommandKey(window(), static_cast<QKeyEvent *>(event)->keyCombination())) {
            // An ignored ShortcutOverride tells Qt the editor does not want the key, so the
            // matching shortcut fires instead.
            event->ignore();
            return true;
        }
        break;
    case QEvent::KeyRelease: guidance_->inputKeyReleased(static_cast<QKeyEvent *>(event)); break;
    case QEvent::ContextMenu:
        guidance_->cellMenu(index, qobject_cast<QWidget *>(watched),
                            static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::FocusOut:
        // Focus lost while values are being filled or widgets deleted is not a user leaving the
        // cell.
        if (!filling_)
            inputLeft(index);
        break;
    case QEvent::MouseButtonDblClick:
        if (pickerBinding(index)) {
            openPicker(index, QString());
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const InputControl &in = form_->inputs[static_cast<size_t>(index)];
        // Escape first dismisses a shown balloon; only with no balloon does it close the window.
        if (key->key() == Qt::Key_Escape) {
            if (balloon_)
                delete balloon_.data();
            else
                closeWindow();
            return true;
        }
        // Any other key dismisses the balloon before it is handled.
        if (balloon_)
            delete balloon_.data();
        if (guidance_->inputKey(key))
            return true;
        // Alt+Down opens the calculator before the calendar is considered, so a date cell that
        // takes the calculator gets the calculator.
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier) && takesCalculator(*form_, index)) {
            openCalculator(index);
            return true;
        }
        if (in.kind == InputKind::Date && !in.readOnly &&
            ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4)) {
            openCalendar(index);
            return true;
        }
        // F2 opens the picker first; only on a cell without one does F2 (like Enter) open the
        // forms of a read-only cell's button. On an editable cell, Enter still moves on.
        if (key->key() == Qt::Key_F2 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            pickerBinding(index)) {
            openPicker(index, QString());
            return true;
        }
        if ((key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !in.openTargets.isEmpty() && in.readOnly) {
            guidance_->openFromButton(index, nullptr);
            return true;
        }
        // Chords with Ctrl or Alt are left to the editor and the window's commands.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            break;
        // In a table Tab goes across the line, to the next column (a typed IIN lands beside the
        // number, not under it); Enter and the arrows go down.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && in.line >= 1) {
            const int next = neighbourInRow(index, key->key() == Qt::Key_Backtab);
            if (next >= 0) {
                setFocusTo(next);
                return true;
            }
            break;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            // At the edge of its text the cursor moves on to the neighbour in the same row.
            auto *e = qobject_cast<QLineEdit *>(watched);
            const bool left = key->key() == Qt::Key_Left;
            // Widgets without an editor count as always at the edge, so on a check box or mark the
            // arrows move at once.
            const bool atEdge = !e || (left ? e->cursorPosition() == 0 : e->cursorPosition() == e->text().size());
            if (atEdge) {
                const int next = neighbourInRow(index, left);
                if (next >= 0) {
                    setFocusTo(next);
                    return true;
                }
            }
            break;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter) {
            const bool down = key->key() != Qt::Key_Up;
            // Up, Down, Enter and Return all follow the widget focus order, backward for Up and
            // forward for the rest.
            focusNextPrevChild(down);
            return true;
        }
        const QString text = key->text();
        // Only single printable characters are filtered; control characters and composed input go
        // to the editor unchanged.
        if (text.size() != 1 || text[0].unicode() < 0x20)
            break;
        auto *e = qobject_cast<QLineEdit *>(watched);
        const QString before = e ? e->text().left(e->cursorPosition()) : QString();
        // The core judges the character with the text before the cursor: it may open the picker
        // with the character as the search, refuse with a message, or hand back a different
        // character to insert.
        const KeyVerdict v = filterKey(*form_, index, text[0], before);
        if (v.openPicker) {
            openPicker(index, text);
            return true;
        }
        if (!v.accept) {
            showBalloon(index, v.message);
            return true;
        }
        // A bound list can complete the value; when completion is off or does not apply, the
        // character is inserted as the core returned it.
        if (completeFromBoundList(index, watched, v.ch))
            return true;
        if (e && v.ch != text[0]) {
            e->insert(QString(v.ch));
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormWindow::wheelEvent(QWheelEvent *event)
{
    if (balloon_)
        delete balloon_.data();
    QWidget::wheelEvent(event);
}

bool FormWindow::wheelOverBlank(QWheelEvent *event)
{
    if (balloon_)
        delete balloon_.data();
    // Without Ctrl the wheel scrolls the blank as usual.
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // Ctrl + wheel: the neighbouring page (or sheet), else the end of the blank.
    const bool down = event->angleDelta().y() < 0;
    if (down) {
        // nextPageCmd itself moves on to the next sheet at the last page, so either enabled button
        // is enough; with none, the blank scrolls to its end.
        if (nextPage_->isEnabled() || nextList_->isEnabled())
            nextPageCmd();
        else
            sb_->verticalScrollBar()->setValue(sb_->verticalScrollBar()->maximum());
    } else {
        if (prevPage_->isEnabled() || prevList_->isEnabled())
            prevPageCmd();
        else
            sb_->verticalScrollBar()->setValue(0);
    }
    return true;
}

const UserList *FormWindow::boundList(int index) const
{
    // A list is bound when the field's tag lies between kFirstListId and kLastListId; the list
    // comes from the host, and null is returned when the host has none.
    if (!host_ || !host_->lists)
        return nullptr;
    const FieldDef *f = form_->field(form_->inputs[static_cast<size_t>(index)].fieldPos);
    const int id = f ? static_cast<int>(f->tag) : 0;
    return id >= kFirstListId && id <= kLastListId ? host_->lists->byId(id) : nullptr;
}

bool FormWindow::completeFromBoundList(int index, QObject *widget, QChar ch)
{
    auto *e = qobject_cast<QLineEdit *>(widget);
    const UserList *list = boundList(index);
    // Completion needs a writable editor, a bound list and the host's completion setting switched
    // on.
    if (!e || !list || e->isReadOnly() || !host_->listCompletion || !host_->listCompletion())
        return false;
    // The completed tail is selected: typing goes on in place of it.
    const QString text = e->text();
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int end = e->hasSelectedText() ? start + static_cast<int>(e->selectedText().size()) : start;
    // Completion only happens when the caret, or the end of the selection, is at the end of the
    // text; typing in the middle goes to the editor.
    if (end != text.size())
        return false;
    const QString before = text.left(start);
    const QString typed = before + typedListCharacter(before, ch);
    // Typing that would pass the length limit is left to the editor, which refuses it.
    if (e->maxLength() > 0 && typed.size() > e->maxLength())
        return false;
    const std::optional<ListCompletion> c = completeFromList(list->values, typed);
    // With no match the character is still inserted as typedListCharacter made it, and the event
    // is consumed.
    if (!c) {
        e->insert(QString(typed.back()));
        return true;
    }
    // The whole value is shown; the part not typed is selected.
    e->setText(e->maxLength() > 0 ? c->value.left(e->maxLength()) : c->value);
    // Example: list value "Москва" with "Мо" typed shows "Москва" with the last four characters
    // selected, so the next key replaces them.
    e->setSelection(static_cast<int>(typed.size()), static_cast<int>(e->text().size() - typed.size()));
    return true;
}

std::optional<ReferenceBinding> FormWindow::pickerBinding(int index) const
{
    const InputControl &in = form_->inputs[static_cast<size_t>(index)];
    const FieldDef *f = form_->field(in.fieldPos);
    // A computed cell or one that takes no typing picks nothing.
    if (!f || !in.referenceButton || in.readOnly || !in.enabled || !in.tabStop || in.kind != InputKind::Edit)
        return std::nullopt;
    return referenceBindingOf(*f);
}

void FormWindow::openPicker(int index, const QString &search)
{
    const std::optional<ReferenceBinding> binding = pickerBinding(index);
    if (!binding || !host_ || !host_->referencePicker)
        return;
    if (balloon_)
        delete balloon_.data();
    form_->evaluationCount = 0;
    // A false result (cancelled or nothing chosen) leaves the cells and the focus as they were.
    if (!host_->referencePicker(*form_, index, *binding, search))
        return;
    // The choice may have filled a neighbour as well: every built input shows its value again.
    for (int i = 0; i < static_cast<int>(widgets_.size()); ++i)
        if (widgets_[static_cast<size_t>(i)])
            showInput(i);
    showInOtherWindows(index);
    emit valuesChanged(this);
    updateButtons();
    // A message is held until focus reaches the next cell, as after leaving a cell.
    if (!form_->inputs[static_cast<size_t>(index)].message.isEmpty())
        pendingMessage_ = index;
    // The cursor moves on as after Enter.
    if (QWidget *w = widgets_[static_cast<size_t>(index)]) {
        w->setFocus(Qt::OtherFocusReason);
        // The move happens only if the focus really came back to the cell, for example when the
        // picker's window has closed.
        if (w->hasFocus())
            focusNextPrevChild(true);
    }
}

void FormWindow::openCalculator(int index)
{
    // The index can be -1 when the calculator command runs with no cell ever focused, so the range
    // is checked before the slot is read.
    auto *e = qobject_cast<QLineEdit *>(
        index >= 0 && index < static_cast<int>(widgets_.size()) ? widgets_[static_cast<size_t>(index)] : nullptr);
    if (!e || !host_ || !host_->calculator || !takesCalculator(*form_, index))
        return;
    if (balloon_)
        delete balloon_.data();
    QString text = calculatorExpressionOfCell(e->text());
    // The calculator is placed over the editor's screen rectangle and edits text in place; false
    // means cancelled, and then nothing is committed.
    if (!host_->calculator(QRect(e->mapToGlobal(QPoint(0, 0)), e->size()), &text))
        return;
    form_->evaluationCount = 0;
    commitCalculatorResult(*form_, index, text);
    emit valuesChanged(this);
    showInput(index);
    showInOtherWindows(index);
    updateButtons();
    e->setFocus(Qt::OtherFocusReason);
    InputControl &in = form_->inputs[static_cast<size_t>(index)];
    // The message is shown at once, because focus is back on this cell.
    if (!in.message.isEmpty()) {
        const QString message = in.message;
        in.message.clear();
        showBalloon(index, message);
    }
}

void FormWindow::openCalendar(int index)
{
    auto *e = qobject_cast<QLineEdit *>(widgets_[static_cast<size_t>(index)]);
    if (!e)
        return;
    auto *cal = new QCalendarWidget(this);
    // The popup closes on a click outside it and is deleted when it closes.
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setObjectName(QStringLiteral("calendar"));
    const QDate shown = parseDate(e->text());
    // The calendar opens on the cell's date, or on today when the text is not a valid date.
    cal->setSelectedDate(shown.isValid() ? shown : currentDate());
    const int len = form_->field(form_->inputs[static_cast<size_t>(index)].fieldPos)->length;
    connect(cal, &QCalendarWidget::activated, this, [this, e, cal, len](const QDate &d) {
        // A field of length 8 gets a four-digit year ("05.03.2024"); any other length gets two
        // digits ("05.03.24").
        e->setText(d.toString(len == 8 ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yy")));
        cal->close();
        e->setFocus();
    });
    cal->move(e->mapToGlobal(QPoint(0, e->height())));
    cal->show();
}

int FormWindow::neighbourInRow(int index, bool left) const
{
    const InputControl &from = form_->inputs[static_cast<size_t>(index)];
    int best = -1, bestDistance = 0;
    for (int i = 0; i < static_cast<int>(form_->inputs.size()); ++i) {
        const InputControl &in = form_->inputs[static_cast<size_t>(i)];
        // Only enabled tab-stop inputs on the same page with exactly the same y count as the same
        // row.
        if (i == index || in.page != from.page || in.y != from.y || !in.enabled || !in.tabStop)
            continue;
        const int distance = left ? from.x - in.x : in.x - from.x;
        // The nearest input in the wanted direction wins: from x 100 with inputs at 200 and 300,
        // Right gives the one at 200; with none, -1.
        if (distance > 0 && (best < 0 || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void FormWindow::focusFirstInput()
{
    if (!isVisible())
        return;
    // The first writable input in input order on the current page is taken, which need not be the
    // top-left one.
    for (int i = 0; i < static_cast<int>(form_->inputs.size()); ++i) {
        const InputControl &in = form_->inputs[static_cast<size_t>(i)];
        if (in.page == form_->page && in.tabStop && in.enabled && !in.readOnly) {
            setFocusTo(i);
            return;
        }
    }
}

bool FormWindow::closeWindow()
{
    // In the main window the form lives in a frame of the MDI area: the frame goes with it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame->close();
    return close();
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // A commit the core refuses keeps the window open, with the cell's message shown.
    if (!commitActive()) {
        event->ignore();
        return;
    }
    emit closed(this);
    event->accept();
}

void FormWindow::inputChanged(int index)
{
    // Indices outside the form are ignored; an unbuilt widget is skipped by showInput.
    if (index >= 0 && index < static_cast<int>(widgets_.size()))
        showInput(index);
}

void FormWindow::valuesFilled()
{
    for (int i = 0; i < static_cast<int>(widgets_.size()); ++i)
        showInput(i);
    updateCaption();
    updateButtons();
}

void FormWindow::stateChanged()
{
    updateCaption();
    updateButtons();
}

void FormWindow::afterStructureChange()
{
    // Renumbering and filling run with filling_ set, so the widget changes they cause are not
    // taken as edits; all built inputs are then redrawn.
    filling_ = true;
    renumberTable(*form_, true);
    fillValues(*form_, true);
    filling_ = false;
    valuesFilled();
}

void FormWindow::prevPageCmd()
{
    // At the first page, or with fitAll, "previous page" goes to the previous sheet when there is
    // one.
    if (form_->page <= 1 || form_->fitAll) {
        if (canGoToPreviousSheet(*form_))
            previousSheetCmd();
        return;
    }
    // The focused cell is committed before its page is hidden.
    commitActive();
    setActivePage(form_->page - 1);
    focusFirstInput();
}

void FormWindow::nextPageCmd()
{
    if (form_->page >= form_->pageCount || form_->fitAll) {
        if (canGoToNextSheet(*form_))
            nextSheetCmd();
        return;
    }
    commitActive();
    setActivePage(form_->page + 1);
    focusFirstInput();
}

void FormWindow::previousSheetCmd()
{
    if (!canGoToPreviousSheet(*form_))
        return;
    commitActive();
    // Shift makes the step 10 sheets, never below sheet 1: from sheet 7 Shift gives sheet 1.
    const int step = QApplication::keyboardModifiers() & Qt::ShiftModifier ? 10 : 1;
    goToSheet(*form_, std::max(1, form_->sheetNo - step));
    afterStructureChange();
}

void FormWindow::nextSheetCmd(bool duplicateLast)
{
    if (!canGoToNextSheet(*form_) && !duplicateLast)
        return;
    const int i = focusedInput();
    // Whether the focus was in a table line is read before the commit. A duplicate made from a
    // table cell keeps the current sheet; from any other cell, the window then moves on to the
    // next sheet.
    const bool tableCell = i >= 0 && form_->inputs[static_cast<size_t>(i)].line > 0;
    commitActive();
    if (duplicateLast) {
        duplicateLastSheet(*form_);
        if (tableCell) {
            afterStructureChange();
            return;
        }
    }
    const int step = QApplication::keyboardModifiers() & Qt::ShiftModifier ? 10 : 1;
    goToSheet(*form_, form_->sheetNo + step);
    afterStructureChange();
}

void FormWindow::insertLineCmd()
{
    const int i = focusedInput();
    if (i < 0 || form_->inputs[static_cast<size_t>(i)].line <= 0)
        return;
    commitActive();
    if (insertLine(*form_, i))
        afterStructureChange();
}

void FormWindow::deleteLineCmd()
{
    const int i = focusedInput();
    if (i < 0 || form_->inputs[static_cast<size_t>(i)].line <= 0)
        return;
    commitActive();
    if (deleteLine(*form_, i))
        afterStructureChange();
}

void FormWindow::clearCmd(bool currentSheet)
{
    FormState &f = *form_;
    // Shift removes the current sheet only for a multi-sheet page form that is not single-sheet or
    // fitAll and whose current sheet exists; otherwise the whole form is cleared.
    if (currentSheet && f.sheetNo <= f.sheetCount && f.multiSheet && !f.singleSheet && !f.fitAll &&
        f.id.kind == FormKind::Page) {
        if (askConfirmation(QStringLiteral("Удалить текущий лист?"), QStringLiteral("Удаление листа")) != Answer::Yes)
            return;
        commitActive();
        removeCurrentSheet(f);
        afterStructureChange();
        return;
    }
    QString text = QStringLiteral(
        "Очистка также отразится на других формах,\r\nиспользующих данные из этой формы.\r\n\r\nОчистить "
        "все ячейки формы?");
    // With more than 1000 sheets the question also warns that the clearing can take long.
    if (f.sheetCount > 1000)
        text += QStringLiteral("\r\rПродецура может занять длительное время.");
    if (askWarningYesNo(text, 2, QStringLiteral("Очистка формы")) != Answer::Yes)
        return;
    clearForm(f);
    // The cleared flag disables the Clear button until a change clears it again in the core.
    f.cleared = true;
    afterStructureChange();
}

void FormWindow::clearColumnCmd()
{
    const int i = focusedInput();
    if (i < 0)
        return;
    const InputControl &in = form_->inputs[static_cast<size_t>(i)];
    const FieldDef *f = form_->field(in.fieldPos);
    // Only a column without predefined values can be cleared, and only when it has no formula, a
    // formula starting with '=', or calculation is off.
    if (!f || !isColumn(*f) || !f->predefined.isEmpty() ||
        (!f->formula.isEmpty() && !f->formula.startsWith(QLatin1Char('=')) && !form_->context.calculationOff))
        return;
    QString text = QStringLiteral("Очистить графу ") + f->letter + QLatin1Char('?');
    if (f->fieldKind != FieldKind::Text && f->alignment == QLatin1String("R") && form_->sheetCount > 1000)
        text += QStringLiteral("\r\rПредупреждение: пересчёт значений формы может\rзанять длительное время.");
    if (askConfirmation(text, QStringLiteral("Очистка графы")) != Answer::Yes)
        return;
    if (clearColumn(*form_, in.fieldPos))
        afterStructureChange();
}

void FormWindow::handNumberingCmd()
{
    commitActive();
    setHandNumbering(*form_, !form_->handNumbering());
    afterStructureChange();
}

void FormWindow::recalcFormCmd()
{
    commitActive();
    recalcForm(*form_);
    afterStructureChange();
}

void FormWindow::recalcCellCmd()
{
    const int i = focusedInput();
    if (i < 0)
        return;
    // No commit is made first: the cell is recalculated from the stored values and only this input
    // is redrawn.
    recalcCell(*form_, form_->inputs[static_cast<size_t>(i)].fieldPos);
    showInput(i);
}

void FormWindow::saveDraftCmd()
{
    if (!commitActive())
        return;
    // false marks a draft save; the window stays open and its changed state is reset.
    emit saved(this, false);
    form_->changed = false;
    updateButtons();
}

void FormWindow::saveCmd()
{
    if (!commitActive())
        return;
    // true marks the final save; closing then runs closeEvent, whose commit finds nothing new.
    emit saved(this, true);
    form_->changed = false;
    closeWindow();
}

void FormWindow::askSheetAndGo()
{
    const FormState &f = *form_;
    if (!f.multiSheet || f.singleSheet)
        return;
    bool ok = false;
    // Any integer is accepted here and clamped below: 0 gives sheet 1, and 99 on a 15-sheet form
    // gives sheet 15.
    const int n = QInputDialog::getInt(this, QStringLiteral("Переход к странице (листу)"),
                                       QStringLiteral("Номер страницы (1-%1):").arg(f.sheetCount), f.sheetNo,
                                       std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1, &ok);
    if (!ok)
        return;
    commitActive();
    goToSheet(*form_, std::clamp(n, 1, std::max(1, f.sheetCount)));
    afterStructureChange();
}

} // namespace formia

/*
 * Ties the form window's cells to its guidance: entering a cell paints it in the declaration's
 * selection colour, marks its number box, text, line letter and column heading by finding the
 * blank's labels by name, updates the note command and explanation panel, and scrolls the cell
 * into view; leaving a cell undoes the marking. The object works directly on the window's members
 * (rv_ panel, pages, widgets, form, host), and its parent is the window. While the panel is being
 * read, whether focused or scrolled with Shift+arrows, the table commands are disabled and enabled
 * again afterwards. It also builds the cell context menu and runs its dialogs, calling
 * afterValuesChanged whenever a value or note changes.
 */
#include "engine/widgets/form_guidance.h"

#include "catalogue/catalogue.h"
#include "common/fill_rv.h"
#include "common/messages.h"
#include "engine/cell_properties.h"
#include "engine/earlier_quarters.h"
#include "engine/fill_guidance.h"
#include "engine/value_lists.h"
#include "engine/widgets/cell_dialogs.h"
#include "engine/widgets/form_window.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace formia {

namespace {

// What "Что это такое?" says of a control without its own hint.
const QString kBlankText = QStringLiteral(
    "Это - макет соответствующей формы. Перемещайтесь по полям (ячейкам) и заполняйте их.\r\nПеремещение: <Стрелки "
    "вверх/вниз>, <Tab>, <Shift+Tab>, <Enter>\r\nВертикальная прокрутка формы: Ctrl + <Стрелка вверх/вниз>");
// Shown by whatIsThis only for controls whose names start with "sbTable", and only when the form
// fits all columns.
const QString kTableAreaText = QStringLiteral(
    "В данной форме все графы умещены на одной странице в виде таблицы. Чтобы графы располагались на отдельных "
    "страницах, можно отключить эту возможность в настройках программы.\r\nДля горизонтальной прокрутки таблицы "
    "можно использовать: Ctrl + <Стрелка влево/вправо>");
const QString kEditText = QStringLiteral(
    "Поле (ячейка) для ввода текста или цифр.\r\nЕсли поле предназначено для ввода числа и не подсчитывается "
    "автоматически, то для ввода числа можно использовать выпадающий калькулятор: Alt+<Стрелка Вниз>\r\nНебольшие "
    "простые выражения (с использованием знаков арифметических операций) можно вводить прямо в поле, не вызывая "
    "калькулятор. Такое выражение будет рассчитано при выходе из поля.");
const QString kDateText = QStringLiteral(
    "Поле (ячейка) для ввода даты.\r\nДату можно выбрать из выпадающего календаря, нажав Alt+<Стрелка Вниз>");
const QString kCheckText = QStringLiteral(
    "Отмечаемая ячейка. Для установки/снятия пометки можно использовать мышь или <Пробел>. На бланке такие ячейки "
    "печатаются в виде \"X\"");
const QString kButtonText = QStringLiteral(
    "Кнопка открытия связанной формы.\r\nЕсли значение строки переносится из строки другой формы, то для её открытия "
    "можно нажать это кнопку (или, находясь в соответствующем поле, клавишу <F2> или <Enter>).");
const QString kMarkText = QStringLiteral(
    "Ячейки для отметки представленных приложений.\r\nОтмечаются автоматически, в процессе заполнения приложений.");
const QString kPanelText = QStringLiteral(
    "Информация по заполнению строки или пункта. Некоторые номера форм, строк или статей Кодекса в тексте могут быть "
    "ссылками (голубой цвет подчёркнутого текста), щелчок мышью по которым приведёт к открытию соответствующей формы "
    "либо статьи.\r\nТекст информации можно прокручивать с помощью клавиатуры, не выходя при этом из поля (ячейки) в "
    "котором в данный момент находится курсор: Shift + <Стрелка вверх/вниз>");

// Adds n to each channel, capped at 255: (30,20,10) brightened by 200 gives (230,220,210).
QColor brightened(const QColor &c, int n)
{
    return QColor(std::min(255, c.red() + n), std::min(255, c.green() + n), std::min(255, c.blue() + n));
}

// The low byte is red, then green, then blue: 0x00FF8000 gives red 0, green 0x80, blue 0xFF.
QColor fromBgr(std::uint32_t c)
{
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// A null widget is ignored. Only the Window role switches on background filling; other roles leave
// it as it is.
void setFill(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    if (!w)
        return;
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}

// Beyond its colours a marked line is set in bold: a light selection colour brightened is white.
void setMarked(QWidget *w, bool on)
{
    // The font's first boldness is stored once in "boldBefore", so unmarking returns to it instead
    // of forcing plain text.
    if (!w)
        return;
    if (!w->property("boldBefore").isValid())
        w->setProperty("boldBefore", w->font().bold());
    QFont f = w->font();
    f.setBold(on || w->property("boldBefore").toBool());
    w->setFont(f);
    w->setProperty("marked", on);
}

// Indexes past the end count as no digit.
bool isDigitAt(const QString &s, qsizetype i)
{
    return i < s.size() && s[i] >= u'0' && s[i] <= u'9';
}

} // namespace

// The QObject parent is the window, so this object is destroyed along with it.
FormGuidance::FormGuidance(FormWindow &window) : QObject(&window), window_(window)
{
    setObjectName(QStringLiteral("guidance"));
    QTextBrowser *rv = window_.rv_;
    // The filter watches focus moving in and out of the panel; see eventFilter.
    rv->installEventFilter(this);
    // The panel's own menu is the cell menu, whose "Что это такое?" explains the panel.
    rv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rv, &QWidget::customContextMenuRequested, this,
            [this, rv](const QPoint &at) { cellMenu(-1, rv, rv->mapToGlobal(at)); });
    if (QWidget *info = rv->parentWidget()) {
        // The picture label is inserted at the front of the panel's box layout, which is turned
        // left-to-right so the picture stands beside the text.
        picture0_ = new QLabel(info);
        picture0_->setObjectName(QStringLiteral("im_Info"));
        picture0_->setFixedSize(20, 20);
        if (auto *box = qobject_cast<QBoxLayout *>(info->layout())) {
            box->setDirection(QBoxLayout::LeftToRight);
            box->insertWidget(0, picture0_, 0, Qt::AlignTop);
        }
        // The panel starts in the no-text state (picture 2) until a cell is explained.
        setPicture(2);
        info->setVisible(panelWanted());
    }
    window_.pages_->installEventFilter(this);
    // The notes of the focused cell; the command's picture says whether the cell has one.
    const auto focused = [this] {
        const int i = window_.focusedInput();
        return i >= 0 ? i : window_.lastInput_;
    };
    noteCmd_ =
        window_.addCommand(QStringLiteral("PrimCmd"), QStringLiteral("Показать примечание"), {}, [this, focused] {
            if (focused() >= 0)
                showNote(focused());
        });
    window_.addCommand(QStringLiteral("PrimEditCmd"), QStringLiteral("Изменить примечание"), {}, [this, focused] {
        if (focused() >= 0)
            editNote(focused());
    });
    showNotePicture(false);
}

// A missing host or a missing showFillInfo callback counts as wanting the panel.
bool FormGuidance::panelWanted() const
{
    const FormWindowHost *host = window_.host_;
    return infoPanelShown(guidanceFormOf(*window_.form_), !host || !host->showFillInfo || host->showFillInfo());
}

void FormGuidance::applyFillInfo()
{
    QWidget *info = window_.rv_->parentWidget();
    const bool shown = panelWanted();
    // Acts only on a change: when the panel's hidden state already matches the wish, nothing
    // happens.
    if (!info || info->isHidden() != shown)
        return;
    info->setVisible(shown);
    // A panel shown again explains the cell at hand at once.
    currentItem_ = -1;
    if (shown && window_.lastInput_ >= 0)
        entered(window_.lastInput_);
}

void FormGuidance::showNotePicture(bool note)
{
    noteCmd_->setIcon(window_.style()->standardIcon(note ? QStyle::SP_FileDialogInfoView : QStyle::SP_FileIcon));
    noteCmd_->setProperty("note", note);
}

// State 0 shows the info icon (text shown), 1 an arrow (panel being read), and 2 a greyed question
// mark (no text). picture_ is stored even when the label is absent.
void FormGuidance::setPicture(int picture)
{
    picture_ = picture;
    if (!picture0_)
        return;
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    if (picture == 1)
        icon = QStyle::SP_ArrowRight;
    else if (picture == 2)
        icon = QStyle::SP_MessageBoxQuestion;
    picture0_->setPixmap(
        window_.style()->standardIcon(icon).pixmap(16, 16, picture == 2 ? QIcon::Disabled : QIcon::Normal));
    picture0_->setProperty("picture", picture);
}

// The panel keeps its scroll position unless scrollTop is set. Empty text clears the panel and
// sets noInfo_; while the panel is being read the picture stays as it is.
void FormGuidance::showText(const QString &text, bool scrollTop)
{
    QTextBrowser *rv = window_.rv_;
    const FormId &id = window_.form_->id;
    const int top = rv->verticalScrollBar()->value();
    rv->setHtml(text.isEmpty() ? QString() : explanationHtml(text, id.declaration, id.appendix));
    rv->setProperty("markup", text); // what the panel shows, in the explanation markup
    rv->verticalScrollBar()->setValue(scrollTop ? 0 : top);
    noInfo_ = text.isEmpty();
    if (!infoFocused_)
        setPicture(noInfo_ ? 2 : 0);
}

// Out-of-range inputs and inputs without a field definition are ignored.
void FormGuidance::entered(int input)
{
    FormState &form = *window_.form_;
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f)
        return;
    // The host's status line shows the cell's input and formula only in debug mode; otherwise it
    // is cleared.
    if (FormWindowHost *host = window_.host_; host && host->cellStatus) {
        if (host->debugMode && host->debugMode()) {
            const CellDebugStatus status = cellDebugStatus(form, input);
            host->cellStatus(status.input, status.formula);
        } else {
            host->cellStatus(QString(), QString());
        }
    }
    showSelection(input);
    mark(input, true);
    showNotePicture(!form.valueAt(in.fieldPos).note.isEmpty());

    // The explanation is computed only when the panel is visible. The text scrolls to its top only
    // when the item changes, so moving between cells of the same item keeps the reader's place.
    if (window_.rv_->parentWidget()->isVisible()) {
        const CellExplanation e = explainInput(form, input);
        if (e.shown) {
            showText(e.text, e.item != currentItem_);
            if (e.scrollToTop)
                window_.sb_->verticalScrollBar()->setValue(0);
            currentItem_ = e.item;
        }
    }
    scrollIntoView(input);
}

// Only cells that take typing get the colour: tab-stop edits that are writable or are the currency
// field, tab-stop dates, and every check box. Check boxes get the background (Window) colour,
// edits the Base colour.
void FormGuidance::showSelection(int input)
{
    const FormState &form = *window_.form_;
    if (input < 0 || input >= static_cast<int>(form.inputs.size()) || form.declarationIndex < 0)
        return;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    QWidget *w = window_.widgets_[static_cast<size_t>(input)];
    // The selection colour of the declaration marks the cell that takes typing.
    const bool takesTyping =
        (in.kind == InputKind::Edit && in.tabStop && (!in.readOnly || (f && f->tag == FieldTag::Currency))) ||
        (in.kind == InputKind::Date && in.tabStop) || in.kind == InputKind::Check;
    if (!w || !f || !takesTyping)
        return;
    const Declaration &dec = form.context.cat().declarations()[static_cast<size_t>(form.declarationIndex)];
    setFill(w, in.kind == InputKind::Check ? QPalette::Window : QPalette::Base, fromBgr(dec.selectionColour));
}

// applyColours afterwards replaces the selection colour that showSelection painted.
void FormGuidance::left(int input)
{
    if (input < 0 || input >= static_cast<int>(window_.form_->inputs.size()))
        return;
    mark(input, false);
    window_.applyColours(input);
}

// The highlight is the declaration's selection colour, or light grey when the form has no
// declaration; captions turn black while marked and return to textColor.
void FormGuidance::mark(int input, bool on)
{
    const FormState &form = *window_.form_;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    QWidget *w = window_.widgets_[static_cast<size_t>(input)];
    if (!f || !w)
        return;
    QWidget *panel = w->parentWidget();
    QColor highlight = Qt::white;
    QColor caption = window_.textColor_;
    if (on) {
        highlight =
            form.declarationIndex >= 0
                ? fromBgr(form.context.cat().declarations()[static_cast<size_t>(form.declarationIndex)].selectionColour)
                : QColor(0xC0, 0xC0, 0xC0);
        caption = Qt::black;
    }
    const auto find = [panel](const QString &name) { return panel->findChild<QWidget *>(name); };
    const QString &name = in.name;
    // Example: name "e01_05" has '_' at index 3, so on page 3 the key is "05_3", which matches the
    // box drawn for line "05" with no letter on page 3.
    const bool headingItem = (name.size() > 3 && name[3] == u'_') ||
                             (name.size() > 4 && name[4] == u'_' && isDigitAt(name, 2) && isDigitAt(name, 3));
    if (headingItem) {
        const QString key = name.section(QLatin1Char('_'), 1, 1) + QLatin1Char('_') + QString::number(form.page);
        if (QWidget *box = find(QStringLiteral("ePunkt_") + key)) {
            setFill(box, QPalette::Window, on ? brightened(highlight, 200) : QColor(Qt::white));
            setMarked(box, on);
        }
        setFill(find(QStringLiteral("lPunkt_") + key), QPalette::WindowText, caption);
    } else {
        // Example: name "ed010_A" tries "010_A", then "010_", then "010", then stops. The box and
        // text take the longest name that exists, "010_"; every matching letter label is
        // recoloured.
        QString text = name.mid(2);
        bool boxDone = false, labelDone = false;
        while (!text.isEmpty()) {
            if (QWidget *letter = find(QStringLiteral("lLetter_") + text))
                setFill(letter, QPalette::WindowText, on ? caption : window_.formColor_);
            if (!boxDone)
                if (QWidget *box = find(QStringLiteral("ePunkt_") + text)) {
                    setFill(box, QPalette::Window, on ? brightened(highlight, 200) : QColor(Qt::white));
                    setMarked(box, on);
                    boxDone = true;
                }
            if (!labelDone)
                if (QWidget *label = find(QStringLiteral("lPunkt_") + text)) {
                    setFill(label, QPalette::WindowText, caption);
                    labelDone = true;
                }
            if (text.size() <= 3)
                break;
            text.chop(1);
        }
    }
    // A column's heading is tried without the page suffix first; drawBlank adds the suffix only
    // for "№" and letter-A headings.
    if (isTableColumn(*f)) {
        QString heading = QStringLiteral("shaG_") + f->lineNo + QLatin1Char('_') + f->letter;
        QWidget *h = find(heading);
        if (!h)
            h = find(heading + QLatin1Char('_') + QString::number(form.page));
        if (h) {
            setFill(h, QPalette::Window, on ? brightened(highlight, 220) : QColor(Qt::white));
            setFill(h, QPalette::WindowText, caption);
            setMarked(h, on);
        }
        // The rest of the table row.
        for (size_t i = 0; i < window_.widgets_.size(); ++i) {
            QWidget *other = window_.widgets_[i];
            if (!other || other == w || other->parentWidget() != panel || other->y() != w->y() ||
                !qobject_cast<QLineEdit *>(other))
                continue;
            if (on)
                setFill(other, QPalette::Base, brightened(highlight, 220));
            else
                window_.applyColours(static_cast<int>(i));
        }
    }
}

void FormGuidance::scrollIntoView(int input)
{
    QWidget *w = window_.widgets_[static_cast<size_t>(input)];
    const InputControl &in = window_.form_->inputs[static_cast<size_t>(input)];
    // Check boxes are not scrolled to, and nothing scrolls without a host.
    if (!w || in.kind == InputKind::Check || !window_.host_)
        return;
    const FieldDef *f = window_.form_->field(in.fieldPos);
    QScrollBar *bar = window_.sb_->verticalScrollBar();
    // Moves in steps of a fifth of the remaining distance (at least 1), repainting after each
    // step: 0 to 100 goes 20, 36, 48 and so on. Clamping the target keeps the loop from running
    // past the bar's range.
    const auto stepTo = [this](QScrollBar *b, int target) {
        target = std::clamp(target, b->minimum(), b->maximum());
        while (b->value() != target) {
            const int step = std::max(std::abs(b->value() - target) / 5, 1);
            b->setValue(b->value() + (target > b->value() ? step : -step));
            window_.sb_->viewport()->repaint();
        }
    };
    const QPoint at = w->mapTo(window_.pages_, QPoint(0, 0));
    if (!window_.host_->autoScrollVertical || window_.host_->autoScrollVertical()) {
        // The target puts the cell's top at the middle of the viewport.
        const int target = at.y() - window_.sb_->viewport()->height() / 2;
        const bool column = f && isTableColumn(*f);
        // In tables of three or more lines, downward moves are left to ensureWidgetVisible, so the
        // rows do not jump on every line.
        if ((bar->value() > target || window_.form_->linesPerSheet < 3 || !column) && bar->value() != target)
            stepTo(bar, target);
    }
    // Horizontal centring (offset by 50) applies only when the form fits all columns and the host
    // asks for it.
    if (window_.form_->fitAll && window_.host_->autoScrollHorizontal && window_.host_->autoScrollHorizontal()) {
        QScrollBar *h = window_.sb_->horizontalScrollBar();
        stepTo(h, at.x() - window_.sb_->viewport()->width() / 2 + 50);
    }
    window_.sb_->ensureWidgetVisible(w);
}

// Only Shift+Up or Shift+Down is consumed; they scroll the panel one step while the cell keeps
// focus.
bool FormGuidance::inputKey(QKeyEvent *key)
{
    if (!(key->modifiers() & Qt::ShiftModifier) || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return false;
    // The panel is being read while Shift is held; releasing it gives the cell back.
    panelEntered();
    QScrollBar *bar = window_.rv_->verticalScrollBar();
    bar->setValue(bar->value() + (key->key() == Qt::Key_Down ? bar->singleStep() : -bar->singleStep()));
    return true;
}

void FormGuidance::inputKeyReleased(QKeyEvent *key)
{
    // Releasing Shift ends the reading mode unless the panel itself holds focus.
    if (key->key() == Qt::Key_Shift && infoFocused_ && !window_.rv_->hasFocus())
        panelLeft();
}

void FormGuidance::panelEntered()
{
    // Calling it again while the panel is being read does nothing, so the saved list is not
    // overwritten.
    if (infoFocused_)
        return;
    // The table commands wait while the panel is read; they come back as they were.
    disabledCommands_.clear();
    for (const char *name :
         {"ImportGrafaCmd", "ExportGrafaCmd", "ClearGrafaCmd", "InsertLineCmd", "DeleteLineCmd", "sb_Import"}) {
        // A command may be an action or a widget. Only those enabled now are disabled and
        // remembered, so panelLeft does not enable one that was already off.
        QObject *command = window_.findChild<QAction *>(QLatin1String(name));
        if (!command)
            command = window_.findChild<QWidget *>(QLatin1String(name));
        if (command && command->property("enabled").toBool()) {
            command->setProperty("enabled", false);
            disabledCommands_.emplace_back(command);
        }
    }
    infoFocused_ = true;
    if (!noInfo_)
        setPicture(1);
}

void FormGuidance::panelLeft()
{
    if (!infoFocused_)
        return;
    infoFocused_ = false;
    // The guarded pointers skip commands destroyed in the meantime.
    for (const QPointer<QObject> &command : disabledCommands_)
        if (command)
            command->setProperty("enabled", true);
    disabledCommands_.clear();
    setPicture(noInfo_ ? 2 : 0);
    // updateButtons then works out the button states again from the form.
    window_.updateButtons();
}

bool FormGuidance::eventFilter(QObject *watched, QEvent *event)
{
    // Focus events are only watched and never consumed.
    if (watched == window_.rv_) {
        if (event->type() == QEvent::FocusIn)
            panelEntered();
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            panelLeft(); // a menu opened over the panel does not leave it
    } else if (watched == window_.pages_ && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        QWidget *under = window_.pages_->childAt(menuEvent->pos());
        // The menu is opened with no input, so it offers "Что это такое?" for the control under
        // the pointer and the window commands; the event is consumed.
        cellMenu(-1, under ? under : window_.pages_, menuEvent->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FormGuidance::jump(const QUrl &url)
{
    // Focus returns to the last cell, if it is enabled and visible, before the host follows the
    // link.
    const int last = window_.lastInput_;
    if (last >= 0 && last < static_cast<int>(window_.widgets_.size()))
        if (QWidget *w = window_.widgets_[static_cast<size_t>(last)]; w && w->isEnabled() && w->isVisible())
            w->setFocus();
    if (window_.host_ && window_.host_->followLink)
        window_.host_->followLink(url);
}

void FormGuidance::decoratePanel(QWidget *panel, int page)
{
    (void)page;
    const FormState &form = *window_.form_;
    const GuidanceForm g = guidanceFormOf(form);
    const auto &items = form.context.cat().items(form.id.declaration, form.id.appendix);
    for (QLabel *heading : panel->findChildren<QLabel *>()) {
        if (!heading->objectName().startsWith(QStringLiteral("lRazdel_")))
            continue;
        // The field position is read after the 8-character "lRazdel_" prefix that drawBlank put in
        // the name.
        const int pos = heading->objectName().mid(8).toInt();
        const FieldDef *f = form.field(pos);
        if (!f || f->letter.isEmpty() || !sectionButtonText(items, g, *f).found)
            continue;
        // A "?" button is added only for lettered sections that have section text. NoFocus keeps
        // focus in the cells, and the tag property holds the field position.
        auto *b = new QToolButton(panel);
        b->setObjectName(QStringLiteral("sbRazdel_") + QString::number(pos));
        b->setProperty("tag", pos);
        b->setText(QStringLiteral("?"));
        b->setToolTip(QStringLiteral("Информация по разделу"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(heading->x() + heading->width() - 22, heading->y(), 20, std::max(heading->height(), 16));
        connect(b, &QToolButton::clicked, this, [this, pos] { sectionButton(pos); });
        b->show();
    }
}

void FormGuidance::sectionButton(int fieldPos)
{
    const FormState &form = *window_.form_;
    const FieldDef *f = form.field(fieldPos);
    if (!f)
        return;
    const SectionText s =
        sectionButtonText(form.context.cat().items(form.id.declaration, form.id.appendix), guidanceFormOf(form), *f);
    // With the panel shown, focus moves to it and lastInput_ is cleared, so the section text is
    // not replaced by a cell's explanation.
    const bool panelShown = window_.rv_->parentWidget()->isVisible();
    if (panelShown) {
        window_.rv_->setFocus();
        window_.lastInput_ = -1;
    }
    // Without section text the panel is emptied, even when it is hidden.
    if (!s.found) {
        showText(QString(), true);
        return;
    }
    if (panelShown)
        showText(s.panelText, true);
    else
        showInformation(s.boxText, s.boxCaption);
}

void FormGuidance::openTarget(const OpenFormTarget &t)
{
    if (!window_.host_)
        return;
    FormWindowHost *host = window_.host_;
    // A form of another declaration opens only once the project holds it.
    if (host->ensureInProject && !host->ensureInProject(t.declaration))
        return;
    // The question runs its own event loop; the windows may have been taken down meanwhile.
    if (!window_.host_)
        return;
    const FormState &form = *window_.form_;
    // The target's version comes from targetVersion; the line key is passed only for additional
    // forms.
    const int version = targetVersion(form.context, t.declaration, form.id.declaration, form.version);
    const FormId id = FormId::of(t.declaration, t.appendix, t.additional ? t.key : QString());
    // When the host asks for the cursor at the start, no target cell is passed.
    const bool atStart = window_.host_->cursorAtStart && window_.host_->cursorAtStart();
    window_.host_->openForm(id, version, atStart ? QString() : t.cell);
}

void FormGuidance::openFromButton(int input, QWidget *button)
{
    const FormState &form = *window_.form_;
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    // With several targets the choice is a popup under the button, or at the cursor when there is
    // no button; menuTarget reads the target back from the chosen caption.
    if (in.openTargets.size() > 1) {
        QMenu menu(button ? button : &window_);
        menu.setObjectName(QStringLiteral("pm_From"));
        for (const QString &caption : in.openTargets)
            menu.addAction(caption)->setObjectName(QStringLiteral("mFrom"));
        QAction *chosen = menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        if (chosen)
            if (const auto t = menuTarget(chosen->text()))
                openTarget(*t);
        return;
    }
    const FieldDef *f = form.field(in.fieldPos);
    if (!f)
        return;
    // Shift held while opening is passed to openFormTarget. When the formula gives no target, the
    // first listed target is used.
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (const auto t = openFormTarget(f->formula, form.id.declaration, form.id.appendix, shift))
        openTarget(*t);
    else if (!in.openTargets.isEmpty())
        if (const auto m = menuTarget(in.openTargets.front()))
            openTarget(*m);
}

void FormGuidance::cellMenu(int input, QWidget *control, const QPoint &global)
{
    FormState &form = *window_.form_;
    // Input −1 (from the panel or the pages) gives no field, so only the first entry and the
    // window commands appear.
    const FieldDef *f = input >= 0 ? form.field(form.inputs[static_cast<size_t>(input)].fieldPos) : nullptr;
    QMenu menu(&window_);
    menu.setObjectName(QStringLiteral("pm_Cell"));
    const auto item = [&menu](const char *name, const QString &caption, bool enabled, auto run) {
        QAction *a = menu.addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, run);
        return a;
    };
    // QPointer lets whatIsThis receive null if the control is destroyed while the menu is open.
    QPointer<QWidget> on(control);
    item("N1", QStringLiteral("Что это такое?"), true, [this, on, global] { whatIsThis(on, global); });
    if (f) {
        const int tag = tagNumber(f->tag);
        item("N_Coord", QStringLiteral("Координаты печати..."), true, [this, input] { printCoordinates(input); });
        menu.addSeparator();
        item("N_AutoList", QStringLiteral("Привязать к списку..."), window_.host_ && window_.host_->chooseList,
             [this, input] { bindToList(input); });
        // Removing a list is enabled only for tag numbers 701 to 799.
        item("N_AutoListRemove", QStringLiteral("Убрать список"), tag >= 701 && tag <= 799,
             [this, input] { removeList(input); });
        item("N_RNN", QStringLiteral("Добавить КНО..."),
             f->tag == FieldTag::Rnn && window_.host_ && window_.host_->addTaxCommittee,
             [this, input] { addTaxCommittee(input); });
    }
    // The window's own commands, with their keys and enabled states: the table commands, then
    // the recalculation of the cell.
    menu.addSeparator();
    for (const char *name : {"ImportGrafaCmd", "ExportGrafaCmd", "InsertLineCmd", "DeleteLineCmd", "ClearGrafaCmd",
                             "InsGroupCmd", "", "RecalcCellCmd"}) {
        // An empty name stands for a separator; hidden commands are left out.
        if (!*name)
            menu.addSeparator();
        else if (QAction *a = window_.findChild<QAction *>(QLatin1String(name)); a && a->isVisible())
            menu.addAction(a);
    }
    if (f) {
        // Enabled only when the formula contains '['.
        item("N_LastData", QStringLiteral("Суммы прошлых кварталов..."), f->formula.contains(QLatin1Char('[')),
             [this, input] { earlierQuarters(input); });
        item("N_Cell", QStringLiteral("Свойства ячейки..."), true, [this, input] { cellProperties(input); });
        menu.addSeparator();
        item("PrimCmd", QStringLiteral("Показать примечание"), true, [this, input] { showNote(input); });
        item("PrimEditCmd", QStringLiteral("Изменить примечание"), true, [this, input] { editNote(input); });
    }
    menu.exec(global);
}

void FormGuidance::whatIsThis(QWidget *control, const QPoint &global)
{
    if (!control)
        return;
    QString text = control->toolTip();
    // A tool button without an "input" property counts as a speed button and always gets the
    // button text.
    const bool speedButton = qobject_cast<QToolButton *>(control) && control->property("input").isNull();
    // The own tooltip is replaced when it is empty or just repeats the object name. The fallback
    // order is: the panel or its child, a speed button, an input by its kind, the table area, then
    // the blank.
    if (text.isEmpty() || text == control->objectName() || speedButton) {
        const int input = window_.inputOfWidget(control);
        const InputKind kind = input >= 0 ? window_.form_->inputs[static_cast<size_t>(input)].kind : InputKind::Edit;
        if (control == window_.rv_ || control->parent() == window_.rv_)
            text = kPanelText;
        else if (speedButton)
            text = kButtonText;
        else if (input >= 0)
            text = kind == InputKind::Date    ? kDateText
                   : kind == InputKind::Check ? kCheckText
                   : kind == InputKind::Mark  ? kMarkText
                                              : kEditText;
        else if (window_.form_->fitAll && control->objectName().startsWith(QStringLiteral("sbTable")))
            text = kTableAreaText;
        else
            text = kBlankText;
    }
    // Only the part after the first '|' is shown: "Short|Long hint" becomes "Long hint".
    if (const qsizetype bar = text.indexOf(QLatin1Char('|')); bar >= 0)
        text = text.mid(bar + 1);
    text = text.trimmed();
    window_.repaint();
    window_.setProperty("whatIsThis", text);
    // The text is also kept in the window's "whatIsThis" property; the tooltip gets "\r\n" turned
    // into "\n".
    QToolTip::showText(global, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &window_);
}

void FormGuidance::afterValuesChanged()
{
    window_.form_->changed = true;
    emit window_.valuesChanged(&window_);
}

void FormGuidance::cellProperties(int input)
{
    FormState &form = *window_.form_;
    const int pos = form.inputs[static_cast<size_t>(input)].fieldPos;
    const FieldDef *f = form.field(pos);
    if (!f)
        return;
    CellPropertiesDialog dialog(cellDesignation(form.id, *f), cellPropertiesOf(*f), &window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bool valueChanged = false;
    // Typing still pending in the active cell is committed before the properties are saved.
    window_.commitActive();
    confirmCellProperties(form.context, FieldId{form.id, pos}, form.version, dialog.properties(), &form, &valueChanged);
    // Every input showing this field is refreshed; a changed value also marks the form as changed.
    for (const int i : form.inputsOf(pos))
        window_.showInput(i);
    if (valueChanged)
        afterValuesChanged();
}

void FormGuidance::printCoordinates(int input)
{
    FormState &form = *window_.form_;
    const int pos = form.inputs[static_cast<size_t>(input)].fieldPos;
    const FieldDef *f = form.field(pos);
    if (!f)
        return;
    PrintCoordinatesDialog dialog(cellDesignation(form.id, *f), printCoordinatesOf(*f), &window_);
    // Only an accepted dialog saves; nothing on screen is refreshed.
    if (dialog.exec() == QDialog::Accepted)
        savePrintCoordinates(form.context, FieldId{form.id, pos}, form.version, dialog.coordinates());
}

void FormGuidance::earlierQuarters(int input)
{
    FormState &form = *window_.form_;
    // The current typing is committed first so the quarters are computed from it; without data the
    // command does nothing.
    window_.commitActive();
    const std::optional<EarlierQuarters> q = earlierQuartersOf(form, input);
    if (!q)
        return;
    if (!q->hasPeriod) {
        showInformation(noPeriodText());
        return;
    }
    const FieldDef *f = form.field(form.inputs[static_cast<size_t>(input)].fieldPos);
    // The dialog takes its title from the menu item up to the first ".".
    EarlierQuartersDialog dialog(QStringLiteral("Суммы прошлых кварталов"), *q, f ? f->decimals : 0, &window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    saveEarlierQuarters(form, input, dialog.quarters());
    window_.showInput(input);
    afterValuesChanged();
}

void FormGuidance::showNote(int input)
{
    const FormState &form = *window_.form_;
    const QString &note = form.valueAt(form.inputs[static_cast<size_t>(input)].fieldPos).note;
    // A cell with no note opens the editor instead.
    if (note.isEmpty()) {
        editNote(input);
        return;
    }
    showText(notePanelText(note), true);
    if (!infoFocused_)
        setPicture(0);
}

void FormGuidance::editNote(int input)
{
    FormState &form = *window_.form_;
    FieldValue *v = form.value(form.inputs[static_cast<size_t>(input)].fieldPos);
    if (!v)
        return;
    NoteDialog dialog(v->note, &window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString note = dialog.note();
    // The form is marked changed only when the text differs.
    if (note != v->note) {
        v->note = note;
        afterValuesChanged();
    }
    for (const int i : form.inputsOf(form.inputs[static_cast<size_t>(input)].fieldPos))
        window_.showInput(i);
    // Entering the cell again updates the note command's picture and the explanation; a non-empty
    // note then replaces the explanation in the panel.
    entered(input);
    if (!note.isEmpty())
        showText(notePanelText(note), true);
}

void FormGuidance::bindToList(int input)
{
    FormState &form = *window_.form_;
    if (!window_.host_ || !window_.host_->chooseList)
        return;
    const int id = window_.host_->chooseList();
    const int pos = form.inputs[static_cast<size_t>(input)].fieldPos;
    const FieldDef *f = form.field(pos);
    // The cell is entered again only when the binding changed and the field is not a table column;
    // listsChanged is called even when nothing changed.
    if (f && bindList(form.context, FieldId{form.id, pos}, form.version, id) != SaveOutcome::Unchanged &&
        !isTableColumn(*f))
        entered(input);
    if (window_.host_->listsChanged)
        window_.host_->listsChanged();
}

void FormGuidance::removeList(int input)
{
    FormState &form = *window_.form_;
    const int pos = form.inputs[static_cast<size_t>(input)].fieldPos;
    const FieldDef *f = form.field(pos);
    // An unchanged binding returns before the status text is cleared.
    if (!f || unbindList(form.context, FieldId{form.id, pos}, form.version) == SaveOutcome::Unchanged)
        return;
    if (!isTableColumn(*f))
        entered(input);
    if (window_.host_ && window_.host_->statusText)
        window_.host_->statusText(QString());
}

void FormGuidance::addTaxCommittee(int input)
{
    const FormState &form = *window_.form_;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f || f->tag != FieldTag::Rnn || !window_.host_ || !window_.host_->addTaxCommittee)
        return;
    auto *e = qobject_cast<QLineEdit *>(window_.widgets_[static_cast<size_t>(input)]);
    // Takes the first four characters of the editor's live text, or of the stored text when the
    // widget is not a line edit.
    window_.host_->addTaxCommittee((e ? e->text() : in.text).left(4));
}

} // namespace formia

/*
 * Provides the catalogue's editing dialogs and the window that lists items. ControlTable and
 * PageTable are grids with a fixed number of rows whose cells are created up front. Two record
 * dialogs share RecordDialog. Each one copies a text struct into its widgets and reads it back
 * through text(). runAppendixEditor and runAdditionalFormEditor open such a dialog and pass an
 * accepted result to editAppendix or editAdditionalForm. ItemsWindow lists the items of one form,
 * appendix and owner key, and opens ItemDialog to add or change an item. It then hands the result
 * to addItem, editItem or deleteItem and refills its grid afterwards.
 */
#include "authoring/widgets/catalogue_dialogs.h"

#include "catalogue/catalogue.h"
#include "catalogue/widgets/rich_view.h"
#include "common/messages.h"
#include "common/widgets/balloon.h"
#include "common/widgets/dialog_buttons.h"
#include "common/widgets/window_places.h"
#include "engine/value_lists.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace formia {

namespace {

// Cell editors that accept only what the pattern allows ("." typed becomes ",").
class FilteredDelegate : public QStyledItemDelegate {
public:
    // An empty pattern means the editor gets no validator, so any text can be typed.
    FilteredDelegate(const QString &pattern, QObject *parent) : QStyledItemDelegate(parent), pattern_(pattern) {}
    // The base editor is cast to QLineEdit, and any other kind of editor is returned unfiltered.
    // The validator is parented to the editor, so it is destroyed with it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
        if (e && !pattern_.isEmpty())
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern_), e));
        return e;
    }

private:
    // Regular expression that the whole cell text must satisfy; empty when the column is
    // unfiltered.
    QString pattern_;
};

// A limit of zero or less leaves the default maximum length (month_ below is created this way). An
// empty pattern adds no validator. The object name is set so that the widget can be found by that
// name.
QLineEdit *lineEdit(const char *name, int limit, const QString &pattern = {})
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (limit > 0)
        e->setMaxLength(limit);
    if (!pattern.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

// The object name is set from the Latin-1 name in the same way as lineEdit does.
QCheckBox *checkBox(const char *name, const QString &text)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Index 1 is the second item. The record dialogs map orientation 1 to that item and every other
// value to index 0, and they read the index back as the orientation.
QComboBox *orientationBox()
{
    auto *b = new QComboBox;
    b->setObjectName(QStringLiteral("cb_Orient"));
    b->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная")});
    return b;
}

// Cuts a multi-line text to its limit, also when pasted.
void limitText(QPlainTextEdit *e, int limit)
{
    // setPlainText inside the handler emits textChanged again. On that second pass the text is
    // exactly at the limit, so the handler stops there. For example, a paste of 1500 characters
    // into name_ leaves 1024.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, limit] {
        const QString t = e->toPlainText();
        if (t.size() > limit)
            e->setPlainText(t.left(limit));
    });
}

// The widget holds "\n" line breaks, and the stored text uses "\r\n". setPlain below does the
// reverse, so loading "a\r\nb" shows two lines and reads back as "a\r\nb".
QString plain(const QPlainTextEdit *e)
{
    return e->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void setPlain(QPlainTextEdit *e, const QString &t)
{
    e->setPlainText(QString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Digits and commas only. The "*" also accepts an empty cell.
const QString kDigits = QStringLiteral("[0-9,]*");

// Each dialog comes back where and as large as it was last closed.
void restoreGeometryOf(QWidget *dialog)
{
    // Callers resize first and then call this, so a remembered place and size overrides the
    // default size.
    restoreWindowPlace(dialog);
}

} // namespace

// --- Tables -------------------------------------------------------------------------------------

ControlTable::ControlTable(QWidget *parent) : QTableWidget(kMaxControlRows, 3, parent)
{
    // The header labels read "if", "then (must be)" and "else (message)". Each row is one control
    // expression.
    setObjectName(QStringLiteral("SGC"));
    setHorizontalHeaderLabels(
        {QStringLiteral("Если"), QStringLiteral("То (должно быть)"), QStringLiteral("Иначе (сообщение)")});
    setToolTip(QStringLiteral("Таблица контролируемых выражений. Выражения с составными графами пишутся подробно "
                              "(не по одной букве-графе)"));
    // This delegate keeps '/', '|' and '@' out of the cell editor. keyPressEvent blocks the same
    // characters before an editor opens.
    setItemDelegate(new FilteredDelegate(QStringLiteral("[^/|@]*"), this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Every cell gets an item at construction, so rows(), setRows() and keyPressEvent can call
    // item(r, c) without a null check.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            setItem(r, c, new QTableWidgetItem);
    // Any cell change forwards to the changed callback, which finishSetUp sets. It may be empty.
    // setRows blocks this signal, so loading a record does not fire it.
    connect(this, &QTableWidget::itemChanged, this, [this] {
        if (changed)
            changed();
    });
}

// Returns all kMaxControlRows rows, including blank ones, with each cell trimmed.
std::vector<ControlRow> ControlTable::rows() const
{
    std::vector<ControlRow> out;
    for (int r = 0; r < rowCount(); ++r)
        out.push_back({item(r, 0)->text().trimmed(), item(r, 1)->text().trimmed(), item(r, 2)->text().trimmed()});
    return out;
}

// Rows beyond the table's row count are dropped, and missing rows are cleared. Signals are blocked
// while it runs, so neither itemChanged nor changed fires.
void ControlTable::setRows(const std::vector<ControlRow> &rows)
{
    const QSignalBlocker block(this);
    for (int r = 0; r < rowCount(); ++r) {
        const ControlRow row = r < static_cast<int>(rows.size()) ? rows[r] : ControlRow{};
        item(r, 0)->setText(row.condition);
        item(r, 1)->setText(row.requirement);
        item(r, 2)->setText(row.message);
    }
}

// The row count is fixed, so the current row (row 0 when there is none) is shifted down and the
// last row falls off. For example, [A, B, C] with row 1 current becomes [A, "", B]. changed is
// called here explicitly because setRows blocks signals.
void ControlTable::insertLine()
{
    std::vector<ControlRow> r = rows();
    const int at = std::max(currentRow(), 0);
    r.insert(r.begin() + at, ControlRow{});
    r.pop_back();
    setRows(r);
    if (changed)
        changed();
}

// The current row is erased and a blank row is appended to keep the count. For example, [A, B, C]
// with row 0 current becomes [B, C, ""].
void ControlTable::deleteLine()
{
    std::vector<ControlRow> r = rows();
    const int at = std::max(currentRow(), 0);
    r.erase(r.begin() + at);
    r.push_back({});
    setRows(r);
    if (changed)
        changed();
}

// Whether typing is refused depends on controlRowTypingRefused over the whole table. When it is
// refused, the message balloon is shown and true tells the caller to drop the key.
bool ControlTable::refuseTypingAt(int row)
{
    if (!controlRowTypingRefused(rows(), row))
        return false;
    showControlMessage(this, controlRefusalMessage());
    return true;
}

void ControlTable::keyPressEvent(QKeyEvent *e)
{
    // Any key first hides a balloon left by an earlier refusal.
    hideControlMessage();
    // These shortcuts apply only while no cell editor is open. Inside an editor, keys go straight
    // to the base class.
    if (state() != QAbstractItemView::EditingState) {
        // Masking drops the keypad modifier, so Ctrl with the keypad Enter matches the test below
        // just as Ctrl+Return does.
        const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (mods == Qt::ControlModifier && e->key() == Qt::Key_N) {
            insertLine();
            return;
        }
        if (mods == Qt::ControlModifier && e->key() == Qt::Key_Y) {
            deleteLine();
            return;
        }
        if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            // confirm is set by finishSetUp to accept the dialog. The key is consumed even when
            // confirm is empty.
            if (confirm)
                confirm();
            return;
        }
        if (e->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            // Delete clears the current cell without opening an editor.
            if (QTableWidgetItem *i = currentItem())
                i->setText({});
            return;
        }
        const QString t = e->text();
        // Shift is allowed so that capitals reach the cell. Keys with Ctrl or Alt are passed on
        // unfiltered.
        if (!t.isEmpty() && t[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            if (t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('|')) || t.contains(QLatin1Char('@')))
                return;
            // The check is made before the base class opens the editor on this keystroke, so a
            // refused row never enters editing.
            if (refuseTypingAt(currentRow()))
                return;
        }
    }
    QTableWidget::keyPressEvent(e);
}

// With pageIds the table has a fourth column for the XML page identifier. Without it there are
// three columns.
PageTable::PageTable(bool pageIds, QWidget *parent) : QTableWidget(kMaxPageRows, pageIds ? 4 : 3, parent)
{
    setObjectName(QStringLiteral("SG"));
    QStringList headers{QStringLiteral("Стр."), QStringLiteral("Ширина"), QStringLiteral("Высота")};
    if (pageIds)
        headers << QStringLiteral("PageID XML");
    setHorizontalHeaderLabels(headers);
    // The vertical header is hidden because column 0 already shows the row number.
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Every column gets the digits-and-commas filter. Column 3 is overridden below.
    setItemDelegate(new FilteredDelegate(kDigits, this));
    // Page IDs are identifiers such as "form_000_11_01".
    if (pageIds) {
        setItemDelegateForColumn(3, new FilteredDelegate(QStringLiteral("[0-9A-Za-z_,]*"), this));
        horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    }
    setColumnWidth(0, 36);
    setColumnWidth(1, 60);
    setColumnWidth(2, 60);
    for (int r = 0; r < rowCount(); ++r) {
        auto *n = new QTableWidgetItem(QString::number(r + 1));
        // Flags of ItemIsEnabled alone make the number cell neither editable nor selectable.
        // keyPressEvent relies on this to leave it alone.
        n->setFlags(Qt::ItemIsEnabled);
        setItem(r, 0, n);
        for (int c = 1; c < columnCount(); ++c)
            setItem(r, c, new QTableWidgetItem);
    }
    connect(this, &QTableWidget::itemChanged, this, [this] {
        if (changed)
            changed();
    });
}

// Column 0 is skipped. The page id is empty when the table has no column 3.
std::vector<PageRow> PageTable::rows() const
{
    std::vector<PageRow> out;
    for (int r = 0; r < rowCount(); ++r)
        out.push_back({item(r, 1)->text(), item(r, 2)->text(), columnCount() > 3 ? item(r, 3)->text() : QString()});
    return out;
}

// Rows beyond the table are dropped and missing rows are cleared. The row numbers in column 0 are
// left untouched.
void PageTable::setRows(const std::vector<PageRow> &rows)
{
    const QSignalBlocker block(this);
    for (int r = 0; r < rowCount(); ++r) {
        const PageRow p = r < static_cast<int>(rows.size()) ? rows[r] : PageRow{};
        item(r, 1)->setText(p.width);
        item(r, 2)->setText(p.height);
        if (columnCount() > 3)
            item(r, 3)->setText(p.pageId);
    }
}

void PageTable::keyPressEvent(QKeyEvent *e)
{
    // Delete clears the current cell unless Ctrl is held. Shift+Delete counts as well.
    if (state() != QAbstractItemView::EditingState && e->key() == Qt::Key_Delete &&
        !(e->modifiers() & Qt::ControlModifier)) {
        // Only editable cells are cleared. The key is still consumed on a number cell.
        if (QTableWidgetItem *i = currentItem(); i && (i->flags() & Qt::ItemIsEditable))
            i->setText({});
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// --- "Изменение данных формы" ------------------------------------------------------------------

AppendixDialog::AppendixDialog(int formN, const AppendixText &t, QWidget *parent)
    : RecordDialog(QStringLiteral("Сохранить изменения в параметрах приложения?"), parent)
{
    setObjectName(QStringLiteral("TEnterPril_f"));
    setWindowTitle(QStringLiteral("Изменение данных формы"));
    // The form number is shown in three digits and cannot be edited here.
    auto *formN_ = lineEdit("e_FormN", 3);
    formN_->setText(threeDigits(formN));
    formN_->setReadOnly(true);
    child_ = checkBox("c_ChildPril", QStringLiteral("Приложение №"));
    child_->setToolTip(QStringLiteral("Отметьте, если форма является приложением, а не самостоятельной формой с "
                                      "номером отличным от 00"));
    // Up to two characters of digits or commas. editingFinished reformats the value to two digits.
    number_ = lineEdit("e_PrilN", 2, kDigits);
    meg_ = lineEdit("e_Meg", 2, kDigits);
    meg_->setToolTip(QStringLiteral("Номер оригинальной формы. А эта будет +\"/1\""));
    // Read-only. pagesChanged fills it from the page table.
    pageCount_ = lineEdit("e_PageKol", 2);
    pageCount_->setReadOnly(true);
    pageCount_->setToolTip(
        QStringLiteral("Вычисляется автоматически при заполнении размеров окон для каждой страницы"));
    orient_ = orientationBox();
    name_ = new QPlainTextEdit;
    name_->setObjectName(QStringLiteral("m_Name"));
    name_->setToolTip(QStringLiteral("Название формы"));
    // The name is cut at 1024 characters and the explanation below at 4096.
    limitText(name_, 1024);
    info_ = new QPlainTextEdit;
    info_->setObjectName(QStringLiteral("m_Info"));
    info_->setToolTip(QStringLiteral("Пояснения к форме"));
    limitText(info_, 4096);
    // No page-id column here; AdditionalFormDialog uses one.
    pages_ = new PageTable(false);
    // Digits and "/" only, so several values can be given, for example one per page.
    lines_ = lineEdit("e_GLinesKol", 7, QStringLiteral("[0-9/]*"));
    spacing_ = lineEdit("e_GPrnDY", 50, QStringLiteral("[0-9,/]*"));
    spacing_->setToolTip(
        QStringLiteral("Можно указывать разные значения для каждой страницы через \"/\" (см. 931.xx)"));
    imageHeight_ = lineEdit("e_ImageHeight", 50, QStringLiteral("[0-9/]*"));
    imageHeight_->setToolTip(QStringLiteral("Указывается высота листа предпросмотра\r\nв пикселах (только для "
                                            "мониторинга).\r\nОдно число - только для 1й страницы,\r\nчисла через "
                                            "\"/\" - для каждой страницы."));
    fit_ = checkBox("c_GFit", QStringLiteral("Уместить графы всех страниц в одном окне (заполнение)"));
    anyDy_ = checkBox("c_EnableGrafaDY", QStringLiteral("Принимать любое расстояние между графами на экране"));
    notTable_ =
        checkBox("c_IsNotTableForm",
                 QStringLiteral("Не считать форму табличной при выгр. в XML (не умещать строки в одну страницу)"));
    formId_ = lineEdit("e_FormID", 12);
    formId_->setToolTip(QStringLiteral("Полностью, как в XML, типа \"form_000_11\""));
    notReady_ = checkBox("c_NotReady", QStringLiteral("Форма не готова"));
    control_ = new ControlTable;

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Главная форма №")), 0, 0);
    top->addWidget(formN_, 0, 1);
    top->addWidget(child_, 0, 2);
    top->addWidget(number_, 0, 3);
    top->addWidget(meg_, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("Количество страниц:")), 0, 5);
    top->addWidget(pageCount_, 0, 6);
    top->addWidget(new QLabel(QStringLiteral("Ориентация:")), 0, 7);
    top->addWidget(orient_, 0, 8);
    for (QLineEdit *e : {formN_, number_, meg_, pageCount_})
        e->setFixedWidth(40);
    auto *texts = new QVBoxLayout;
    texts->addWidget(name_, 1);
    texts->addWidget(info_, 2);
    auto *pageBox = new QVBoxLayout;
    pageBox->addWidget(
        new QLabel(QStringLiteral("Размер окна\nдля каждой страницы:\n(лишние строки\nоставляются пустыми)")));
    pages_->setFixedWidth(180);
    pageBox->addWidget(pages_, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(pageBox);
    middle->addLayout(texts, 1);
    auto *options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Количество строк каждой графы на одном листе:")), 0, 0);
    options->addWidget(lines_, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("Расстояние между строками граф (мм):")), 1, 0);
    options->addWidget(spacing_, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("Высота страницы:")), 2, 0);
    options->addWidget(imageHeight_, 2, 1);
    options->addWidget(new QLabel(QStringLiteral("Код формы для экспорта в формате XML:")), 3, 0);
    options->addWidget(formId_, 3, 1);
    for (QLineEdit *e : {lines_, spacing_, imageHeight_, formId_})
        e->setMinimumWidth(140);
    options->addWidget(fit_, 0, 2);
    options->addWidget(anyDy_, 1, 2);
    options->addWidget(notTable_, 2, 2);
    options->addWidget(notReady_, 3, 2);
    auto *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 2);
    layout->addLayout(options);
    layout->addWidget(control_, 2);
    layout->addWidget(buttons);

    // Filled from the record.
    child_->setChecked(t.childAppendix);
    number_->setText(t.number);
    meg_->setText(t.meg);
    // Any stored orientation other than 1 is shown as the first item.
    orient_->setCurrentIndex(t.orientation == 1 ? 1 : 0);
    // These widgets are filled before the change connections below are made, so the textChanged
    // signals from filling do not mark the dialog changed.
    setPlain(name_, t.name);
    setPlain(info_, t.info);
    pages_->setRows(t.pages);
    lines_->setText(t.tableLines);
    spacing_->setText(t.printLineSpacing);
    imageHeight_->setText(t.imageHeight);
    fit_->setChecked(t.fitColumns);
    anyDy_->setChecked(t.enableColumnDy);
    notTable_->setChecked(t.notTableForm);
    formId_->setText(t.formId);
    notReady_->setChecked(t.notReady);
    control_->setRows(t.control);
    // The derived page count, fit_'s enabled state and the line options are brought in line with
    // the loaded record.
    pagesChanged();
    linesChanged();
    // notReady_ is connected only to this restyling below. It turns the checkbox red and bold
    // while it is checked.
    auto redNotReady = [this] {
        notReady_->setStyleSheet(notReady_->isChecked() ? QStringLiteral("QCheckBox { color: red; font-weight: bold; }")
                                                        : QString());
    };
    redNotReady();

    // What marks the dialog changed.
    for (QLineEdit *e : {number_, meg_, lines_, spacing_, imageHeight_})
        connect(e, &QLineEdit::textEdited, this, &AppendixDialog::setChanged);
    for (QPlainTextEdit *e : {name_, info_})
        connect(e, &QPlainTextEdit::textChanged, this, &AppendixDialog::setChanged);
    for (QCheckBox *c : {child_, fit_, anyDy_, notTable_})
        connect(c, &QCheckBox::toggled, this, &AppendixDialog::setChanged);
    connect(notReady_, &QCheckBox::toggled, this, redNotReady);
    connect(orient_, &QComboBox::activated, this, &AppendixDialog::setChanged);
    // textChanged is used here, so programmatic changes also update the line options.
    connect(lines_, &QLineEdit::textChanged, this, &AppendixDialog::linesChanged);
    // "7" becomes the two-digit form of 7. Text that toInt cannot read becomes 0. When the result
    // is "00", the child checkbox is cleared.
    connect(number_, &QLineEdit::editingFinished, this, [this] {
        number_->setText(twoDigits(number_->text().toInt()));
        if (number_->text() == QLatin1String("00"))
            child_->setChecked(false);
    });
    // The box cannot stay checked while the number is "00". Checking it immediately unchecks it
    // again, and that second toggle also marks the dialog changed.
    connect(child_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && number_->text() == QLatin1String("00"))
            child_->setChecked(false);
    });
    // eventFilter turns plain Enter in these editors into OK and Escape into a close without the
    // question.
    name_->installEventFilter(this);
    info_->installEventFilter(this);
    // This must run last. It wires pages_ and control_, which must already exist, and it resets
    // changed_ after all the loading above.
    finishSetUp(760, 720);
}

// A throwaway AppendixText carries only tableLines. lineOptionsEnabled therefore judges from that
// field with every other field at its default.
void AppendixDialog::linesChanged()
{
    AppendixText t;
    t.tableLines = lines_->text();
    anyDy_->setEnabled(t.lineOptionsEnabled());
    notTable_->setEnabled(t.lineOptionsEnabled());
}

// pages and control hold every row of their tables, blank rows included. Name and info come back
// with "\r\n" line breaks.
AppendixText AppendixDialog::text() const
{
    AppendixText t;
    t.childAppendix = child_->isChecked();
    t.number = number_->text();
    t.meg = meg_->text();
    // The combo index is stored as the orientation, so 0 or 1.
    t.orientation = orient_->currentIndex();
    t.name = plain(name_);
    t.info = plain(info_);
    t.pages = pages_->rows();
    t.tableLines = lines_->text();
    t.printLineSpacing = spacing_->text();
    t.imageHeight = imageHeight_->text();
    t.fitColumns = fit_->isChecked();
    t.enableColumnDy = anyDy_->isChecked();
    t.notTableForm = notTable_->isChecked();
    t.formId = formId_->text();
    t.notReady = notReady_->isChecked();
    t.control = control_->rows();
    return t;
}

bool AppendixDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == name_ || watched == info_)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Plain Enter accepts the dialog. Ctrl with Enter is passed on to the editor.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ControlModifier)) {
            accept();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // done() bypasses RecordDialog::reject, so the dialog closes without asking even when
            // changed_ is set.
            done(QDialog::Rejected); // without the question
            return true;
        }
    }
    // Other events pass through unchanged. Returning false from the base class lets the watched
    // editor handle them normally.
    return QDialog::eventFilter(watched, event);
}

// --- What the record dialogs share ------------------------------------------------------------

RecordDialog::RecordDialog(const QString &question, QWidget *parent) : QDialog(parent), question_(question) {}

void RecordDialog::pagesChanged()
{
    // The count comes from pageCountOf over all page rows. It shows in the read-only field, and
    // fit_ is enabled only for more than one page.
    const int pages = pageCountOf(pages_->rows());
    pageCount_->setText(QString::number(pages));
    fit_->setEnabled(pages > 1);
}

void RecordDialog::finishSetUp(int width, int height)
{
    // A change in the page table both marks the dialog changed and recomputes the page count.
    pages_->changed = [this] {
        setChanged();
        pagesChanged();
    };
    control_->changed = [this] { setChanged(); };
    // Ctrl+Enter in the control table accepts the dialog.
    control_->confirm = [this] { accept(); };
    // Cleared here so that anything set while the subclass constructor filled its widgets does not
    // count as a user change.
    changed_ = false;
    resize(width, height);
    // The default size is applied first, so a remembered place and size override it.
    restoreGeometryOf(this);
    connect(this, &QDialog::finished, this, [this] { rememberWindowPlace(this); });
}

void RecordDialog::reject()
{
    // Nothing happens while control_->editing() reports true.
    if (control_->editing())
        return;
    if (changed_) {
        // With unsaved changes: Cancel keeps the dialog open, Yes accepts it as OK would, and No
        // falls through to a plain reject.
        const Answer a = askConfirmationYesNoCancel(question_, QStringLiteral("Были внесены изменения"));
        if (a == Answer::Cancel)
            return;
        if (a == Answer::Yes) {
            accept();
            return;
        }
    }
    QDialog::reject();
}

// --- "Изменение данных дополнительной формы" --------------------------------------------------

AdditionalFormDialog::AdditionalFormDialog(int formN, const AdditionalFormText &t, QWidget *parent)
    : RecordDialog(QStringLiteral("Сохранить изменения в параметрах?"), parent)
{
    // Mirrors AppendixDialog, with a page-id column, a list of line numbers and no name,
    // explanation or child checkbox.
    setObjectName(QStringLiteral("TEnterDop_f"));
    setWindowTitle(QStringLiteral("Изменение данных дополнительной формы"));
    auto *formN_ = lineEdit("e_FormN", 3);
    formN_->setText(threeDigits(formN));
    formN_->setReadOnly(true);
    number_ = lineEdit("e_PrilN", 2, kDigits);
    pageCount_ = lineEdit("e_PageKol", 2);
    pageCount_->setReadOnly(true);
    orient_ = orientationBox();
    // The page table has the fourth column for XML page ids.
    pages_ = new PageTable(true);
    // One column with kMaxLineNumbers rows. Each cell gets an item up front, so text() can read
    // every row.
    lineNumbers_ = new QTableWidget(kMaxLineNumbers, 1);
    lineNumbers_->setObjectName(QStringLiteral("SG_StrNL"));
    lineNumbers_->horizontalHeader()->hide();
    lineNumbers_->verticalHeader()->hide();
    lineNumbers_->horizontalHeader()->setStretchLastSection(true);
    lineNumbers_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Only digits, commas and capital Latin letters can be typed into line numbers.
    lineNumbers_->setItemDelegate(new FilteredDelegate(QStringLiteral("[0-9,A-Z]*"), lineNumbers_));
    lineNumbers_->setFixedWidth(70);
    for (int r = 0; r < kMaxLineNumbers; ++r)
        lineNumbers_->setItem(r, 0, new QTableWidgetItem);
    // Identifiers such as "form_000_11" are typed here too (the XML export needs them).
    formId_ = lineEdit("e_FormID", 12, QStringLiteral("[0-9A-Za-z_,]*"));
    lines_ = lineEdit("e_GLinesKol", 7, QStringLiteral("[0-9/]*"));
    spacing_ = lineEdit("e_GPrnDY", 50, QStringLiteral("[0-9,/]*"));
    spacing_->setToolTip(QStringLiteral("Можно указывать разные значения для каждой страницы через \"/\""));
    firstNo_ = lineEdit("e_GFirstN", 3, kDigits);
    // A limit of 0 leaves the length unlimited, and no pattern is given.
    month_ = lineEdit("e_MonthStrN", 0);
    month_->setToolTip(QStringLiteral("Указывается номер пункта доп. формы,\r\nв котором на каждой странице "
                                      "указывается\r\nномер месяца (201.01.ххх, 101.06.ххх за 2004 г)"));
    fit_ = checkBox("c_GFit", QStringLiteral("Уместить графы всех страниц в одном окне (заполнение)"));
    anyDy_ = checkBox("c_EnableGrafaDY", QStringLiteral("Расстояние между строками граф - из настроек"));
    asAppendix_ = checkBox("c_ThisIsPril", QStringLiteral("Это - \"приложение\" (пока влияет только на заголовок. "
                                                          "см. доп. 701.00.xxx, 2018)"));
    control_ = new ControlTable;

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Главная форма:")), 0, 0);
    top->addWidget(formN_, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Приложение №")), 0, 2);
    top->addWidget(number_, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Страниц (листов):")), 0, 4);
    top->addWidget(pageCount_, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("Ориентация:")), 0, 6);
    top->addWidget(orient_, 0, 7);
    for (QLineEdit *e : {formN_, number_, pageCount_})
        e->setFixedWidth(40);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Параметры страниц:")));
    left->addWidget(pages_, 1);
    auto *linesBox = new QVBoxLayout;
    linesBox->addWidget(new QLabel(QStringLiteral("Номера строк:")));
    linesBox->addWidget(lineNumbers_, 1);
    auto *options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Код формы для экспорта в формате XML:")), 0, 0);
    options->addWidget(formId_, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("Количество строк \nна одном листе:")), 1, 0);
    options->addWidget(lines_, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("Расстояние между строками граф (мм):")), 2, 0);
    options->addWidget(spacing_, 2, 1);
    options->addWidget(new QLabel(QStringLiteral("Номера строк пользователя в графах начинаются с:")), 3, 0);
    options->addWidget(firstNo_, 3, 1);
    options->addWidget(new QLabel(QStringLiteral("Помесячная:")), 4, 0);
    options->addWidget(month_, 4, 1);
    options->addWidget(fit_, 5, 0, 1, 2);
    options->addWidget(anyDy_, 6, 0, 1, 2);
    options->addWidget(asAppendix_, 7, 0, 1, 2);
    options->setRowStretch(8, 1);
    pages_->setMinimumWidth(340);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 2);
    middle->addLayout(linesBox);
    middle->addLayout(options, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 2);
    layout->addWidget(control_, 2);
    layout->addWidget(okCancelButtons(this));

    number_->setText(t.number);
    orient_->setCurrentIndex(t.orientation == 1 ? 1 : 0);
    pages_->setRows(t.pages);
    for (int r = 0; r < kMaxLineNumbers; ++r)
        lineNumbers_->item(r, 0)->setText(t.lineNumbers.value(r));
    formId_->setText(t.formId);
    lines_->setText(t.tableLines);
    spacing_->setText(t.printLineSpacing);
    firstNo_->setText(t.firstLineNo);
    month_->setText(t.monthLineNo);
    fit_->setChecked(t.fitColumns);
    anyDy_->setChecked(t.enableColumnDy);
    asAppendix_->setChecked(t.titledAsAppendix);
    control_->setRows(t.control);
    // Sets the page count and fit_ from the loaded pages before the connections are made.
    pagesChanged();

    for (QLineEdit *e : {number_, lines_, spacing_, firstNo_, formId_})
        connect(e, &QLineEdit::textEdited, this, &AdditionalFormDialog::setChanged);
    for (QCheckBox *c : {fit_, anyDy_, asAppendix_})
        connect(c, &QCheckBox::toggled, this, &AdditionalFormDialog::setChanged);
    connect(orient_, &QComboBox::activated, this, &AdditionalFormDialog::setChanged);
    // Here the number is only reformatted to two digits. There is no child checkbox to clear.
    connect(number_, &QLineEdit::editingFinished, this,
            [this] { number_->setText(twoDigits(number_->text().toInt())); });
    // Called last for the same reason as in AppendixDialog.
    finishSetUp(900, 640);
}

// lineNumbers always gets kMaxLineNumbers entries, with trailing blanks kept.
AdditionalFormText AdditionalFormDialog::text() const
{
    AdditionalFormText t;
    t.number = number_->text();
    t.orientation = orient_->currentIndex();
    t.pages = pages_->rows();
    for (int r = 0; r < kMaxLineNumbers; ++r)
        t.lineNumbers << lineNumbers_->item(r, 0)->text();
    t.formId = formId_->text();
    t.tableLines = lines_->text();
    t.printLineSpacing = spacing_->text();
    t.firstLineNo = firstNo_->text();
    t.monthLineNo = month_->text();
    t.fitColumns = fit_->isChecked();
    t.enableColumnDy = anyDy_->isChecked();
    t.titledAsAppendix = asAppendix_->isChecked();
    t.control = control_->rows();
    return t;
}

EditOutcome runAppendixEditor(QWidget *parent, Catalogue &cat, int formN, int version, int index, ValueStore *values)
{
    // An index outside the form's appendices is refused before anything is indexed or shown.
    if (index < 0 || index >= static_cast<int>(cat.appendices(formN).size()))
        return EditOutcome::Refused;
    AppendixDialog d(formN, appendixText(cat.appendices(formN)[index]), parent);
    // A cancelled dialog changes nothing in the catalogue.
    if (d.exec() != QDialog::Accepted)
        return EditOutcome::Refused;
    // The outcome is whatever editAppendix reports for the edited text. version and values are
    // passed through unchanged.
    return editAppendix(cat, formN, version, index, d.text(), values);
}

EditOutcome runAdditionalFormEditor(QWidget *parent, Catalogue &cat, int formN, int version, int index,
                                    ValueStore *values)
{
    // Same checks and flow as runAppendixEditor, over the additional forms.
    if (index < 0 || index >= static_cast<int>(cat.additionalForms(formN).size()))
        return EditOutcome::Refused;
    AdditionalFormDialog d(formN, additionalFormText(cat.additionalForms(formN)[index]), parent);
    if (d.exec() != QDialog::Accepted)
        return EditOutcome::Refused;
    return editAdditionalForm(cat, formN, version, index, d.text(), values);
}

// --- The item dialog ---------------------------------------------------------------------------

ItemDialog::ItemDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEnterPunkt_f"));
    // Item numbers hold up to 9 characters, and names up to 1024.
    number_ = lineEdit("e_StrN", 9);
    name_ = lineEdit("e_Name", 1024);
    info_ = new QPlainTextEdit;
    info_->setObjectName(QStringLiteral("m_Info"));
    auto *buttons = okCancelButtons(this);
    // Kept so that numberChanged can enable it and the Ctrl+Enter action can test it.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Номер:")), 0, 0);
    grid->addWidget(number_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Название:")), 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пояснение:")), 2, 0, Qt::AlignTop);
    grid->addWidget(info_, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    auto *replace = new QAction(this);
    replace->setObjectName(QStringLiteral("ReplaceCmd"));
    replace->setShortcut(QKeySequence(Qt::Key_F3));
    // F3 rewrites the explanation through cleanExplanation. The setPlain emits textChanged, so
    // infoChanged may format the result.
    connect(replace, &QAction::triggered, this, [this] { setPlain(info_, cleanExplanation(plain(info_))); });
    addAction(replace);
    auto *okByEnter = new QAction(this);
    okByEnter->setObjectName(QStringLiteral("OKByEnterCmd"));
    okByEnter->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Ctrl+Enter accepts only while OK is enabled, that is, while the number is not blank.
    connect(okByEnter, &QAction::triggered, this, [this] {
        if (ok_->isEnabled())
            accept();
    });
    addAction(okByEnter);
    connect(info_, &QPlainTextEdit::textChanged, this, &ItemDialog::infoChanged);
    connect(number_, &QLineEdit::textChanged, this, &ItemDialog::numberChanged);
    // Each time the application becomes active while this dialog is visible, captureClipboard may
    // take the clipboard as the explanation.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && isVisible())
            captureClipboard();
    });
    info_->installEventFilter(this);
    // Runs once so that OK starts disabled for an empty number.
    numberChanged();
    resize(620, 380);
    restoreGeometryOf(this);
    connect(this, &QDialog::finished, this, [this] { rememberWindowPlace(this); });
}

void ItemDialog::setItem(const QString &number, const QString &name, const QString &info)
{
    number_->setText(number);
    name_->setText(name);
    // setPlain fires infoChanged, which formats non-empty text and sets latch_. Later typing is
    // not reformatted until the text is emptied.
    setPlain(info_, info); // an existing explanation is formatted once
}

QString ItemDialog::number() const
{
    // Trimmed, unlike name(), which returns the text as typed.
    return number_->text().trimmed();
}

QString ItemDialog::name() const
{
    return name_->text();
}

QString ItemDialog::info() const
{
    return plain(info_);
}

void ItemDialog::numberChanged()
{
    const QString n = number_->text().trimmed();
    // OK is enabled only for a number that is not blank.
    ok_->setEnabled(!n.isEmpty());
    // Tab reaches the name only for numbers of at most two characters that do not start with 'g'.
    // For example, "12" gets StrongFocus, while "g1" or "1.2.3" get ClickFocus and are skipped by
    // Tab.
    name_->setFocusPolicy(n.size() <= 2 && !n.startsWith(QLatin1Char('g')) ? Qt::StrongFocus : Qt::ClickFocus);
}

void ItemDialog::infoChanged()
{
    const QString t = plain(info_);
    // The size is counted with "\r\n" breaks. Cutting calls setPlain, which re-enters this handler
    // with the shorter text.
    if (t.size() > 16384) {
        setPlain(info_, t.left(16384));
        return;
    }
    if (t.isEmpty()) {
        // Emptying the explanation clears latch_, so the next text put in gets formatted again.
        latch_ = false;
        return;
    }
    // Only the first change after empty is formatted. Later edits are left as typed.
    if (latch_)
        return;
    latch_ = true;
    // The caret is restored after formatting, clamped to the new length. For example, a caret at
    // 50 in text that formats down to 40 characters ends at 40.
    const int caret = info_->textCursor().position();
    const QString formatted = formatExplanation(t);
    {
        // Signals are blocked so that replacing the text does not re-enter this handler.
        const QSignalBlocker block(info_);
        setPlain(info_, formatted);
    }
    QTextCursor c = info_->textCursor();
    c.setPosition(std::min(caret, static_cast<int>(info_->toPlainText().size())));
    info_->setTextCursor(c);
    // For clipboard-captured text, accept is queued with a zero-delay timer so it runs after the
    // current event. It accepts only if a number is present.
    if (captured_)
        QTimer::singleShot(0, this, [this] {
            if (ok_->isEnabled())
                accept();
        });
}

void ItemDialog::captureClipboard()
{
    // The clipboard is taken only into an empty explanation.
    if (!info_->toPlainText().isEmpty())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    const QString upper = text.toUpper();
    // Clipboard text is taken only if, after toUpper, it contains a Cyrillic capital letter in
    // U+0410 to U+042F or U+0401.
    const bool russian = std::any_of(upper.begin(), upper.end(), [](QChar ch) {
        return (ch >= QChar(0x0410) && ch <= QChar(0x042F)) || ch == QChar(0x0401);
    });
    if (!russian)
        return;
    // captured_ is set before setPlain, so the infoChanged that follows formats the text and
    // queues the automatic accept.
    captured_ = true;
    setPlain(info_, text);
}

bool ItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == info_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape in the explanation rejects the dialog.
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ItemDialog::done(int result)
{
    // On every close, the explanation is passed through explanationOnClose. Signals are blocked so
    // infoChanged neither reformats nor queues another accept.
    const QSignalBlocker block(info_);
    setPlain(info_, explanationOnClose(plain(info_)));
    // captured_ survives only an accepted close. ItemsWindow reads captured() after exec to decide
    // whether to open the next item.
    if (result != QDialog::Accepted)
        captured_ = false;
    QDialog::done(result);
}

// --- The items window --------------------------------------------------------------------------

ItemsWindow::ItemsWindow(Catalogue &cat, int formN, int version, int appendix, const QString &ownerKey, bool additional,
                         QWidget *parent)
    : QDialog(parent), cat_(cat), formN_(formN), version_(version), appendix_(appendix), owner_(ownerKey),
      additional_(additional)
{
    setObjectName(QStringLiteral("TPunkts_f"));
    setSizeGripEnabled(true);
    // Two columns: line number and name. Rows are filled by fillGrid and cannot be edited in
    // place.
    grid_ = new QTableWidget(0, 2);
    grid_->setObjectName(QStringLiteral("SG"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Пункт"), QStringLiteral("Название")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 80);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    formBox_ = new QComboBox;
    formBox_->setObjectName(QStringLiteral("cb_FormN"));
    formBox_->setToolTip(QStringLiteral("Декларация"));
    appendixBox_ = new QComboBox;
    appendixBox_->setObjectName(QStringLiteral("cb_PrilN"));
    appendixBox_->setToolTip(QStringLiteral("Приложение"));
    linesBox_ = new QComboBox;
    linesBox_->setObjectName(QStringLiteral("cb_StrNL"));
    linesBox_->setToolTip(QStringLiteral("Строка(и)"));
    // Shows the current item's explanation, which showExplanation fills.
    rv_ = newRichView(this);
    rv_->setObjectName(QStringLiteral("RV"));
    rv_->setStyleSheet(QStringLiteral("QTextBrowser { background: #FFFFE1; }"));
    auto *info = new QLabel;
    info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    info->setAlignment(Qt::AlignTop);

    auto *bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is parented to the window and added to it, so its shortcut works anywhere in the
    // window. It is also placed on the toolbar. action() later finds it by object name. The lambda
    // captures bar by reference and is used only in this constructor.
    auto command = [&](const char *name, const QString &text, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        addAction(a);
        bar->addAction(a);
        return a;
    };
    connect(command("NewPunktCmd", QStringLiteral("Добавить пункт"), QKeySequence(Qt::Key_Insert)), &QAction::triggered,
            this, &ItemsWindow::newItem);
    connect(command("EditPunktCmd", QStringLiteral("Изменить пункт"), QKeySequence(Qt::Key_F2)), &QAction::triggered,
            this, &ItemsWindow::editItem);
    connect(command("DelPunktCmd", QStringLiteral("Удалить пункт"), QKeySequence(Qt::CTRL | Qt::Key_Delete)),
            &QAction::triggered, this, [this] { deleteItem(true); });
    connect(command("DelPunktNOWCmd", QStringLiteral("Удалить пункт без вопросов"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)),
            &QAction::triggered, this, [this] { deleteItem(false); });
    // F3 needs an appendix and an editFields callback. The form is taken before the window closes,
    // and the callback runs after accept().
    connect(command("FieldEditorCmd", QStringLiteral("Поля формы"), QKeySequence(Qt::Key_F3)), &QAction::triggered,
            this, [this] {
                if (editFields && appendix_ >= 0) {
                    const FormId f = shownForm();
                    accept();
                    editFields(f, version_);
                }
            });
    // Return opens the form view in the same way, through openForm.
    connect(command("MakeFormCmd", QStringLiteral("Просмотр формы"), QKeySequence(Qt::Key_Return)), &QAction::triggered,
            this, [this] {
                if (openForm && appendix_ >= 0) {
                    const FormId f = shownForm();
                    accept();
                    openForm(f, version_);
                }
            });

    auto *selectors = new QHBoxLayout;
    selectors->addWidget(formBox_);
    selectors->addWidget(appendixBox_);
    selectors->addWidget(linesBox_, 1);
    auto *bottom = new QWidget;
    auto *bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addLayout(selectors);
    bl->addWidget(bar);
    auto *panel = new QHBoxLayout;
    panel->addWidget(info);
    panel->addWidget(rv_, 1);
    bl->addLayout(panel, 1);
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(grid_);
    split->addWidget(bottom);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);

    fillForms();
    const int fi = formBox_->findData(formN_);
    // The starting form is selected, or the first entry when it is not listed.
    formBox_->setCurrentIndex(std::max(fi, 0));
    appendixBox_->clear();
    for (const Appendix &a : cat_.appendices(formN_))
        appendixBox_->addItem(twoDigits(a.appendix), int(a.appendix));
    // The appendix box falls back to its first entry when appendix_ is not found.
    appendixBox_->setCurrentIndex(std::max(appendixBox_->findData(appendix_), 0));
    linesBox_->clear();
    // For additional forms, the owner keys are the distinct lineList values of this appendix, in
    // catalogue order. An unknown or empty owner falls back to the first key, or stays empty when
    // there are none.
    if (additional_) {
        QStringList keys;
        for (const AdditionalForm &d : cat_.additionalForms(formN_))
            if (d.appendix == appendix_ && !keys.contains(d.lineList))
                keys << d.lineList;
        linesBox_->addItems(keys);
        if (owner_.isEmpty() || !keys.contains(owner_))
            owner_ = keys.value(0);
        linesBox_->setCurrentText(owner_);
    }
    connect(formBox_, &QComboBox::activated, this, &ItemsWindow::formChosen);
    connect(appendixBox_, &QComboBox::activated, this, &ItemsWindow::appendixChosen);
    connect(linesBox_, &QComboBox::activated, this, [this] {
        owner_ = linesBox_->currentText();
        fillGrid();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, &ItemsWindow::showExplanation);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &ItemsWindow::editItem);
    // Every 100 ms, a pending continue_ (set after a clipboard-captured item was added) opens the
    // next new-item dialog. newItem clears the flag first, so each flag opens exactly one dialog.
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (continue_)
            newItem();
    });
    timer_->start();
    fillGrid();
    resize(640, 560);
    restoreGeometryOf(this);
    connect(this, &QDialog::finished, this, [this] { rememberWindowPlace(this); });
}

QAction *ItemsWindow::action(const char *name) const
{
    // Only direct children are searched, which matches the actions created with this window as
    // their parent.
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// One entry per declaration number. Several declarations with the same number appear once, with
// the number as item data.
void ItemsWindow::fillForms()
{
    formBox_->clear();
    for (const Declaration &d : cat_.declarations())
        if (formBox_->findData(int(d.number)) < 0)
            formBox_->addItem(threeDigits(d.number), int(d.number));
}

void ItemsWindow::formChosen()
{
    // version_ ends up as the version of the last declaration with this number in catalogue order.
    formN_ = formBox_->currentData().toInt();
    for (const Declaration &d : cat_.declarations())
        if (d.number == formN_)
            version_ = d.version;
    // The form must be loaded before its appendices are read.
    cat_.ensureLoaded(formN_, version_);
    appendixBox_->clear();
    for (const Appendix &a : cat_.appendices(formN_))
        appendixBox_->addItem(twoDigits(a.appendix), int(a.appendix));
    appendixBox_->setCurrentIndex(0);
    // Selects the first appendix and refills the owner list and the grid through appendixChosen.
    appendixChosen();
}

void ItemsWindow::appendixChosen()
{
    formN_ = formBox_->currentData().toInt();
    // -1 marks a form without appendices. fillGrid then lists nothing, and new items are disabled.
    appendix_ = appendixBox_->count() ? appendixBox_->currentData().toInt() : -1;
    if (additional_) {
        linesBox_->clear();
        QStringList keys;
        for (const AdditionalForm &d : cat_.additionalForms(formN_))
            if (d.appendix == appendix_ && !keys.contains(d.lineList))
                keys << d.lineList;
        linesBox_->addItems(keys);
        // The owner resets to the first key of the new appendix, or to empty when it has no
        // additional forms.
        owner_ = keys.value(0);
    }
    fillGrid();
}

QString ItemsWindow::caption() const
{
    // A missing appendix shows as 0. The item count follows in brackets, and a "/" in the owner
    // shows as ",".
    const QString form = threeDigits(formN_) + QLatin1Char('.') + twoDigits(std::max(appendix_, 0));
    if (!additional_)
        return QStringLiteral("Пункты и строки формы ") + form + QStringLiteral("  (%1)").arg(count_);
    return QStringLiteral("Пункты и строки дополнительной формы ") + form + QLatin1Char('.') +
           QString(owner_).replace(QLatin1Char('/'), QLatin1Char(',')) + QStringLiteral("  (%1)").arg(count_);
}

void ItemsWindow::fillGrid()
{
    // The current row is kept so that the selection stays near the same place after a refill.
    const int keep = grid_->currentRow();
    const std::vector<Item> empty;
    // Without an appendix, an empty vector stands in for the catalogue's items.
    const auto &items = appendix_ >= 0 ? cat_.items(formN_, appendix_) : empty;
    // An additional form without an owner key lists nothing: first_ is set to the end and the loop
    // below is skipped.
    const bool ownerKnown = !additional_ || !owner_.isEmpty();
    first_ = ownerKnown ? firstOwnerItem(items, owner_) : static_cast<int>(items.size());
    count_ = 0;
    grid_->setRowCount(0);
    if (ownerKnown)
        for (size_t i = first_; i < items.size(); ++i) {
            // Only items of the current owner are shown, starting at firstOwnerItem's index.
            if (items[i].ownerKey != owner_)
                continue;
            grid_->insertRow(count_);
            grid_->setItem(count_, 0, new QTableWidgetItem(items[i].lineNo));
            grid_->setItem(
                count_, 1,
                new QTableWidgetItem(QString(items[i].name).replace(QLatin1String("\r\n"), QLatin1String(" "))));
            ++count_;
        }
    // An empty list still gets one blank row, so the grid has a current cell.
    if (count_ == 0)
        grid_->setRowCount(1);
    // The old row is clamped to the new rows. For example, -1 becomes 0, and row 5 with 3 rows
    // becomes 2.
    grid_->setCurrentCell(std::clamp(keep, 0, grid_->rowCount() - 1), 0);
    setWindowTitle(caption());
    linesBox_->setVisible(additional_);
    linesBox_->setEnabled(additional_ && !owner_.isEmpty());
    // New items need a form, an appendix and, for additional forms, an owner. Edit and delete need
    // at least one listed item.
    action("NewPunktCmd")->setEnabled(formN_ >= 0 && appendix_ >= 0 && ownerKnown);
    action("EditPunktCmd")->setEnabled(count_ > 0);
    action("DelPunktCmd")->setEnabled(count_ > 0);
    action("DelPunktNOWCmd")->setEnabled(count_ > 0);
    showExplanation();
}

int ItemsWindow::currentItem() const
{
    if (count_ == 0 || appendix_ < 0 || grid_->currentRow() < 0)
        return -1;
    // The owner's items stand together: row r is the item at first + r.
    const auto &items = cat_.items(formN_, appendix_);
    // Counts items of this owner from first_ up to the grid row and returns the catalogue index.
    // For example, with first_ 4 and owner items at 4, 5 and 7, row 2 gives 7.
    int row = 0;
    for (size_t i = first_; i < items.size(); ++i)
        if (items[i].ownerKey == owner_ && row++ == grid_->currentRow())
            return static_cast<int>(i);
    return -1;
}

void ItemsWindow::showExplanation()
{
    const int i = currentItem();
    // The panel is cleared when no item is selected.
    fillRichView(rv_, i >= 0 ? cat_.items(formN_, appendix_)[i].info : QString(), appendix_, formN_);
}

FormId ItemsWindow::shownForm() const
{
    // The owner key is part of the form id only for additional forms.
    return FormId::of(formN_, appendix_, additional_ ? owner_ : QString());
}

void ItemsWindow::newItem()
{
    // Cleared before anything else, so the timer cannot reopen the dialog while this one runs.
    continue_ = false;
    if (!action("NewPunktCmd")->isEnabled())
        return;
    const auto &items = cat_.items(formN_, appendix_);
    QString last;
    // last is the number of the owner's last item in catalogue order, or empty when the owner has
    // none. It drives the proposed number and the initial focus.
    for (const Item &i : items)
        if (i.ownerKey == owner_)
            last = i.lineNo;
    ItemDialog d(this);
    d.setWindowTitle(additional_ ? QStringLiteral("Новый пункт/строка дополнительной формы ") + threeDigits(formN_) +
                                       QLatin1Char('.') + twoDigits(appendix_) + QLatin1Char('.') +
                                       QString(owner_).replace(QLatin1Char('/'), QLatin1Char(','))
                                 : QStringLiteral("Новый пункт/строка формы ") + threeDigits(formN_) +
                                       QLatin1Char('.') + twoDigits(appendix_));
    d.setItem(nextItemNumber(last, additional_), {}, {});
    (explanationFocusAfter(last, additional_) ? static_cast<QWidget *>(d.infoEdit()) : d.numberEdit())->setFocus();
    // runDialog, when set, replaces exec, so callers can run the dialog their own way.
    const int result = runDialog ? runDialog(d) : d.exec();
    if (result != QDialog::Accepted)
        return;
    // When addItem reports failure, the grid is left as it was.
    if (!formia::addItem(cat_, formN_, version_, appendix_, owner_, d.number(), d.name(), d.info()))
        return;
    fillGrid();
    // The last row is selected and continue_ is set from d.captured(). The timer then opens the
    // next new-item dialog 100 ms later.
    grid_->setCurrentCell(count_ - 1, 0);
    continue_ = d.captured();
}

void ItemsWindow::editItem()
{
    const int i = currentItem();
    if (i < 0)
        return;
    // A copy is taken, so the dialog's values do not depend on the catalogue vector while it runs.
    const Item item = cat_.items(formN_, appendix_)[i];
    ItemDialog d(this);
    d.setWindowTitle(additional_ ? QStringLiteral("Изменение пункта/строки дополнительной формы ") +
                                       threeDigits(formN_) + QLatin1Char('.') + twoDigits(appendix_) +
                                       QLatin1Char('.') + QString(owner_).replace(QLatin1Char('/'), QLatin1Char(','))
                                 : QStringLiteral("Изменение пункта/строки формы ") + threeDigits(formN_) +
                                       QLatin1Char('.') + twoDigits(appendix_));
    d.setItem(item.lineNo, item.name, item.info);
    const int result = runDialog ? runDialog(d) : d.exec();
    // The grid is refilled only when editItem reports success.
    if (result == QDialog::Accepted &&
        formia::editItem(cat_, formN_, version_, appendix_, i, d.number(), d.name(), d.info()))
        fillGrid();
}

void ItemsWindow::deleteItem(bool ask)
{
    const int i = currentItem();
    if (i < 0)
        return;
    // Ctrl+Delete asks with the item's number first. Ctrl+Shift+Delete passes ask as false and
    // deletes at once.
    if (ask && askConfirmation(QStringLiteral("Удалить пункт/строку ") + cat_.items(formN_, appendix_)[i].lineNo +
                                   QLatin1Char('?'),
                               QStringLiteral("Удаление")) != Answer::Yes)
        return;
    formia::deleteItem(cat_, formN_, version_, appendix_, i);
    // fillGrid keeps the row index, clamped to the shorter list.
    fillGrid();
}

} // namespace formia

/*
 * Browses or picks records of one ReferenceTable. The model exposes only the record indices the
 * table's filter returns for the current search, MatchDelegate paints the matched part of each
 * name blue, and the window drives the search, keyboard movement, column fitting and the add,
 * edit, delete and reload commands. Every change of search or data goes through showRecords, which
 * refilters, restores a current row and updates the filter button, title and commands.
 * ReferenceRecordDialog collects the fields behind the replaceable askRecord. runReferencePicker
 * opens a table, runs the window as a modal picker and hands the chosen record to pickReference.
 */
#include "reference/widgets/reference_table_window.h"

#include "common/clock.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/widgets/dialog_buttons.h"
#include "engine/form_state.h"
#include "reference/reference_binding.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace formia {

namespace {

// The event filter removes this text while the search box has focus and restores it when focus
// leaves.
const QString kPlaceholder = QStringLiteral("Введите текст для поиска по наименованию");
// Above this many records the filter waits for a pause in typing.
constexpr int kLargeTable = 3000;

// Characters a dBase field of the tables cannot hold are refused as they are typed.
class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    // One character with no cp1251 byte (a negative result) makes the whole input invalid, so a
    // paste containing one is refused entirely.
    State validate(QString &input, int &) const override
    {
        for (const QChar c : input)
            if (unicodeToCp1251(c.unicode()) < 0)
                return Invalid;
        return Acceptable;
    }
};

// The first character upper-cased as it is typed, the caret kept.
void upperFirst(QLineEdit *e)
{
    const QString t = e->text();
    // Nothing is set when the text is empty or already capitalised, so no extra textChanged is
    // emitted.
    if (t.isEmpty() || t[0] == t[0].toUpper())
        return;
    // setText moves the caret to the end; restoring it keeps typing in the middle of the text
    // working.
    const int pos = e->cursorPosition();
    e->setText(t[0].toUpper() + t.mid(1));
    e->setCursorPosition(pos);
}

// Typing goes on at the end of the search: a dialog focuses its first input as if by Tab, which
// would select the letter the picker was opened with and let the next key replace it.
class SearchBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // Runs after the base handler, undoing any select-all from tab focus and placing the caret
        // at the end.
        deselect();
        end(false);
    }
};

// Keys pressed in the grid that move focus to the search and are typed there: space, brackets,
// plus, minus and the Cyrillic block U+0400 to U+04FF. Latin letters and digits stay with the
// grid.
bool continuesSearch(QChar c)
{
    return c == u' ' || c == u'(' || c == u')' || c == u'+' || c == u'-' ||
           (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF);
}

// Width in characters: 10 for a date, otherwise the field size, but never less than the title. A
// 3-character code titled "Код страны" counts as 10.
int displayChars(const ReferenceField &f)
{
    return std::max<int>(f.date ? 10 : f.size, int(f.title.size()));
}

} // namespace

// Row r shows table_.records()[rows_[r]], so the view sees only the filtered subset while the
// columns follow every field of the definition. It holds the table by reference, so the table must
// outlive it.
class ReferenceTableModel : public QAbstractTableModel {
public:
    ReferenceTableModel(const ReferenceTable &table, QObject *parent) : QAbstractTableModel(parent), table_(table) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(table_.def().fields.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const ReferenceRecord &r = table_.records()[rows_[index.row()]];
        if (role == Qt::DisplayRole)
            return r.value(index.column());
        // Expiry is judged against the date captured in show, not re-read on every paint.
        if (role == Qt::ForegroundRole && isExpired(table_.def(), r, today_))
            return QColor(Qt::red);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= table_.def().fields.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole)
            return table_.def().fields[section].title;
        // Only the header of the column the search runs on is bold.
        if (role == Qt::FontRole && section == table_.def().searchColumn()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Replaces the rows inside a model reset, which drops the view's current index, so callers set
    // it again afterwards. It keeps the search as searchText returns it for the delegate and
    // re-reads today's date, so expiry colouring follows each refilter.
    void show(QList<int> rows, const QString &search)
    {
        beginResetModel();
        rows_ = std::move(rows);
        search_ = searchText(search);
        today_ = currentDate();
        endResetModel();
    }

    const QList<int> &rows() const { return rows_; }
    const QString &search() const { return search_; }

private:
    const ReferenceTable &table_;
    QList<int> rows_;
    QString search_;
    QDate today_;
};

namespace {

// The name column draws the part of each name that matches the search in blue.
class MatchDelegate : public QStyledItemDelegate {
public:
    MatchDelegate(const ReferenceTableModel *model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}

    // Cells without a match paint normally. Otherwise the style draws the cell with its text
    // removed, and the text is drawn as three pieces side by side. For example, "КАНАДА" with
    // search "НАД" matches at 2 and gives "КА", "НАД" and "А", the middle one blue. Matching
    // ignores case.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        const qsizetype at = model_->search().isEmpty() ? -1 : text.indexOf(model_->search(), 0, Qt::CaseInsensitive);
        if (at < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : nullptr;
        // Without a widget style nothing is drawn for the cell.
        if (!style)
            return;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        // The text area is narrowed by 2 pixels on each side and clipped, so a long name is cut at
        // the cell edge.
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(2, 0, -2, 0);
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor plain = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // On a selected row the match is drawn light blue so it stays readable on the highlight.
        const QColor match = selected ? QColor(0xB4, 0xDC, 0xFF) : QColor(Qt::blue);
        const qsizetype len = model_->search().size();
        const QString parts[] = {text.left(at), text.mid(at, len), text.mid(at + len)};
        painter->save();
        painter->setClipRect(r);
        painter->setFont(opt.font);
        int x = r.left();
        for (int i = 0; i < 3; ++i) {
            painter->setPen(i == 1 ? match : plain);
            painter->drawText(QRect(x, r.top(), r.right() - x + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              parts[i]);
            // Each piece starts where the previous one ended. The rect's width always runs to the
            // right edge, so clipping handles overflow.
            x += opt.fontMetrics.horizontalAdvance(parts[i]);
        }
        painter->restore();
    }

private:
    const ReferenceTableModel *model_;
};

} // namespace

// The definition must have N1 and NAME. N2 is optional, and its row appears only when the field
// exists. The title says whether the record is added or changed.
ReferenceRecordDialog::ReferenceRecordDialog(const ReferenceTableDef &def, bool editing, const ReferenceRecord &record,
                                             QWidget *parent)
    : QDialog(parent), def_(def)
{
    setObjectName(QStringLiteral("TEnterListDB_f"));
    setWindowTitle((editing ? QStringLiteral("Изменение записи:  ") : QStringLiteral("Добавление записи:  ")) +
                   def.title());
    const int n1 = def.fieldIndex(QStringLiteral("N1"));
    const int n2 = def.fieldIndex(QStringLiteral("N2"));
    const int name = def.fieldIndex(QStringLiteral("NAME"));
    auto *form = new QFormLayout;

    code_ = new QLineEdit(record.value(n1));
    code_->setObjectName(QStringLiteral("e_N1"));
    code_->setMaxLength(def.fields[n1].size);
    // The code accepts digits only, up to the field's size.
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), code_));
    // Short codes are padded as the code is left, so the user sees what is stored.
    connect(code_, &QLineEdit::editingFinished, this, [this, size = def.fields[n1].size, pad = def.padsCode()] {
        // When the code is left, it is normalised to the field size. An empty result leaves the
        // text as typed, and setText runs only when the text changes.
        const QString c = normaliseCode(code_->text(), size, pad);
        if (!c.isEmpty() && c != code_->text())
            code_->setText(c);
    });
    form->addRow(QStringLiteral("Цифровой код:"), code_);

    if (n2 >= 0) {
        const bool date = def.fields[n2].date;
        letter_ = new QLineEdit(record.value(n2));
        letter_->setObjectName(QStringLiteral("e_N2"));
        // A date N2 takes up to 10 digits and dots. A letter code is limited to cp1251 and
        // upper-cased as it is typed.
        if (date) {
            letter_->setMaxLength(10);
            letter_->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), letter_));
        } else {
            letter_->setMaxLength(def.fields[n2].size);
            letter_->setValidator(new Cp1251Validator(letter_));
            // textEdited fires only for user edits, so this setText does not trigger the handler
            // again.
            connect(letter_, &QLineEdit::textEdited, this, [this] {
                const int pos = letter_->cursorPosition();
                letter_->setText(letter_->text().toUpper());
                letter_->setCursorPosition(pos);
            });
        }
        form->addRow(date ? QStringLiteral("Дата начала:") : QStringLiteral("Буквенный код:"), letter_);
    }

    name_ = new QLineEdit(record.value(name));
    name_->setObjectName(QStringLiteral("e_Name"));
    name_->setMaxLength(def.fields[name].size);
    name_->setValidator(new Cp1251Validator(name_));
    connect(name_, &QLineEdit::textEdited, this, [this] { upperFirst(name_); });
    name_->setMinimumWidth(420);
    form->addRow(QStringLiteral("Наименование:"), name_);

    auto *buttons = okCancelButtons(this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    // letter_ is skipped when the table has no N2 field.
    for (QLineEdit *e : {code_, letter_, name_})
        if (e)
            connect(e, &QLineEdit::textChanged, this, &ReferenceRecordDialog::updateOk);
    updateOk();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ReferenceRecordDialog::updateOk()
{
    // A field that does not exist is never blank, so a missing N2 never blocks OK. OK is enabled
    // only when every present field has non-space text.
    const auto blank = [](const QLineEdit *e) { return e && e->text().trimmed().isEmpty(); };
    ok_->setEnabled(!blank(code_) && !blank(letter_) && !blank(name_));
}

ReferenceInput ReferenceRecordDialog::input() const
{
    ReferenceInput in;
    in.n1 = code_->text();
    // n2 stays unset when there is no letter field. The values are passed as typed, and
    // normalising them is the table's job.
    if (letter_)
        in.n2 = letter_->text();
    in.name = name_->text();
    return in;
}

ReferenceTableWindow::ReferenceTableWindow(ReferenceTable &table, bool picker, QWidget *parent)
    : QDialog(parent), table_(table), picker_(picker)
{
    setObjectName(QStringLiteral("TListsDB_f"));
    const ReferenceTableDef &def = table.def();

    filter_ = new QToolButton;
    filter_->setObjectName(QStringLiteral("sb_Filter"));
    filter_->setCheckable(true);
    filter_->setText(QStringLiteral("Фильтр"));
    filter_->setToolTip(QStringLiteral("Фильтр по наименованию"));
    filter_->setFocusPolicy(Qt::NoFocus);
    // Pressed only while a filter is active: releasing it clears the search.
    connect(filter_, &QToolButton::clicked, this, [this](bool checked) {
        if (!checked)
            search_->clear();
        applyFilter();
    });
    search_ = new SearchBox;
    search_->setObjectName(QStringLiteral("e_Find"));
    search_->setPlaceholderText(kPlaceholder);
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, &ReferenceTableWindow::searchChanged);
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    // The single-shot timer restarts with each keystroke, so a large table is filtered once, 300
    // ms after typing stops.
    delay_->setInterval(300);
    connect(delay_, &QTimer::timeout, this, &ReferenceTableWindow::applyFilter);
    auto *top = new QHBoxLayout;
    top->addWidget(filter_);
    top->addWidget(search_);

    model_ = new ReferenceTableModel(table, this);
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(model_);
    grid_->setItemDelegateForColumn(def.searchColumn(), new MatchDelegate(model_, grid_));
    grid_->verticalHeader()->setVisible(false);
    // Rows are one line of text plus 6 pixels high.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this); // its width, less any scroll bar, is shared out
    // A double-click chooses the record in a picker, otherwise edits it when the table is
    // editable. In a view-only table it does nothing.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (picker_)
            accept();
        else if (table_.def().editable())
            editRecord();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    // Long names do not fit a grid cell: the current one is shown whole under the grid.
    if (def.fields[def.searchColumn()].size > 150) {
        nameBox_ = new QPlainTextEdit;
        nameBox_->setObjectName(QStringLiteral("m_Name"));
        nameBox_->setReadOnly(true);
        nameBox_->setFocusPolicy(Qt::NoFocus);
        // The name box holds three text lines plus 12 pixels.
        nameBox_->setFixedHeight(nameBox_->fontMetrics().lineSpacing() * 3 + 12);
        layout->addWidget(nameBox_);
    }

    auto *bar = new QHBoxLayout;
    // Each command becomes an action owned by the window, which is how action() finds it by name,
    // plus a text-only tool button. A command not offered is disabled and its button hidden.
    // Delete is always offered, and currentChanged later enables Edit and Delete per record.
    auto command = [&](const char *name, const QString &caption, const QKeySequence &key,
                       void (ReferenceTableWindow::*run)(), bool offered) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The shortcut works while focus is anywhere inside the window, including the search box
        // and the grid.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(offered);
        addAction(a);
        connect(a, &QAction::triggered, this, run);
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::NoFocus);
        b->setVisible(offered);
        bar->addWidget(b);
    };
    command("AddCmd", QStringLiteral("Добавить (Ins)"), QKeySequence(Qt::Key_Insert), &ReferenceTableWindow::addRecord,
            def.editable());
    command("EditCmd", QStringLiteral("Изменить (F2)"), QKeySequence(Qt::Key_F2), &ReferenceTableWindow::editRecord,
            def.editable());
    command("DelCmd", QStringLiteral("Удалить (Ctrl+Del)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
            &ReferenceTableWindow::deleteRecord, true);
    // The reload button stays hidden until setReloadOffered shows it.
    reload_ = new QPushButton(QStringLiteral("Дыщ!"));
    reload_->setObjectName(QStringLiteral("b_Reload"));
    reload_->setFocusPolicy(Qt::NoFocus);
    reload_->setVisible(false);
    connect(reload_, &QPushButton::clicked, this, &ReferenceTableWindow::reloadTable);
    bar->addWidget(reload_);
    bar->addStretch();
    // A picker shows "Выбрать" and a Cancel button. A plain browser has a single close button.
    ok_ = addAcceptButton(this, bar, picker_ ? QStringLiteral("Выбрать") : QStringLiteral("Закрыть"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("b_Cancel"));
    cancel->setVisible(picker_);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);
    layout->addLayout(bar);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReferenceTableWindow::currentChanged);

    // The default runs the record dialog modally. False on cancel lets the caller leave the table
    // untouched.
    askRecord = [this](bool editing, const ReferenceRecord &shown, ReferenceInput *input) {
        ReferenceRecordDialog d(table_.def(), editing, shown, this);
        if (d.exec() != QDialog::Accepted)
            return false;
        *input = d.input();
        return true;
    };

    // Returns an empty string when cancelled, otherwise the trimmed file name.
    askReloadFile = [this] {
        bool ok = false;
        const QString file =
            QInputDialog::getText(this, QStringLiteral("Загрузка справочника"),
                                  QStringLiteral("Имя файла (tab/space dividers):"), QLineEdit::Normal, QString(), &ok);
        return ok ? file.trimmed() : QString();
    };

    // 7 pixels per display character of every column, within the screen.
    int chars = 0;
    for (const ReferenceField &f : def.fields)
        chars += displayChars(f);
    // For example, fields of 3, 10 and 150 characters give 163 × 7 + 40 = 1181 pixels. This is
    // capped at the screen width less 40, and the window is never narrower than 480.
    int width = chars * 7 + 40;
    if (const QScreen *s = parent ? parent->screen() : screen())
        width = std::min(width, s->availableGeometry().width() - 40);
    resize(std::max(width, 480), 520);

    // The first fill has no search. Keeping record 0 selects it when shown, otherwise the first
    // row.
    showRecords(0);
}

ReferenceTableWindow::~ReferenceTableWindow() = default;

QAction *ReferenceTableWindow::action(const char *name) const
{
    // Only direct children are searched, which is where the command actions are created.
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

int ReferenceTableWindow::currentRecord() const
{
    const int row = grid_->currentIndex().row();
    // Maps the view's current row back to a record index, or -1 when there is no current row.
    return row >= 0 && row < model_->rows().size() ? model_->rows()[row] : -1;
}

QList<int> ReferenceTableWindow::shownRecords() const
{
    return model_->rows();
}

void ReferenceTableWindow::locate(int field, const QString &value)
{
    // Moves the current row only when the record exists and the current filter shows it; otherwise
    // the current row stays.
    const int record = table_.find(field, value);
    const qsizetype row = record < 0 ? -1 : model_->rows().indexOf(record);
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(int(row), 0));
}

void ReferenceTableWindow::setSearch(const QString &text)
{
    // setText also runs searchChanged, which may start the delay; applyFilter stops it and filters
    // at once.
    search_->setText(text.toUpper());
    search_->setFocus();
    search_->setCursorPosition(int(search_->text().size()));
    applyFilter();
}

void ReferenceTableWindow::searchChanged()
{
    // adjusting_ blocks re-entry from upperFirst's own setText and lets showRecordNamed clear the
    // search without a separate filter run.
    if (adjusting_)
        return;
    adjusting_ = true;
    upperFirst(search_);
    adjusting_ = false;
    if (table_.records().size() > kLargeTable)
        delay_->start();
    else
        applyFilter();
}

void ReferenceTableWindow::applyFilter()
{
    // Stopping the timer ensures a pending delay does not filter a second time. The current record
    // is kept when the new filter still shows it.
    delay_->stop();
    showRecords(currentRecord());
}

void ReferenceTableWindow::showRecords(int keep)
{
    model_->show(table_.filter(search_->text()), search_->text());
    // indexOf gives -1 for a hidden record, and the max turns it into row 0. If record 57 is
    // filtered out, the first row becomes current.
    const qsizetype row = std::max<qsizetype>(0, model_->rows().indexOf(keep));
    if (!model_->rows().isEmpty())
        grid_->setCurrentIndex(model_->index(int(row), 0));
    filter_->setChecked(!model_->search().isEmpty());
    updateTitle();
    // Called directly because a model reset may not report a change of the current row; with no
    // rows it disables Edit and Delete.
    currentChanged();
}

void ReferenceTableWindow::updateTitle()
{
    // For example "<title>  (12)" for 12 shown records.
    setWindowTitle(table_.def().title() + QStringLiteral("  (") + QString::number(model_->rows().size()) +
                   QLatin1Char(')'));
}

void ReferenceTableWindow::currentChanged()
{
    const int record = currentRecord();
    if (nameBox_)
        nameBox_->setPlainText(record < 0 ? QString() : table_.records()[record].value(table_.def().searchColumn()));
    // A picker can be confirmed only while a record is current.
    if (picker_)
        ok_->setEnabled(record >= 0);
    action("EditCmd")->setEnabled(table_.def().editable() && record >= 0);
    action("DelCmd")->setEnabled(record >= 0);
}

void ReferenceTableWindow::moveBy(int rows)
{
    const int count = int(model_->rows().size());
    if (count == 0)
        return;
    // The target row is clamped to the shown rows: from row 2, moving -5 gives row 0.
    const int row = std::clamp(grid_->currentIndex().row() + rows, 0, count - 1);
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->scrollTo(grid_->currentIndex());
}

void ReferenceTableWindow::fitColumns()
{
    // Codes and dates keep their full width; the name column takes what is left of the grid.
    const ReferenceTableDef &def = table_.def();
    const int name = def.searchColumn();
    const int last = int(def.fields.size()) - 1;
    int others = 0;
    for (int c = 0; c <= last; ++c) {
        if (c == name)
            continue;
        const QFontMetrics fm = grid_->fontMetrics();
        // Each other column gets the wider of a string of zeros of its display width plus 12 and
        // its title plus 16.
        const int w = std::max(fm.horizontalAdvance(QString(displayChars(def.fields[c]), u'0')) + 12,
                               fm.horizontalAdvance(def.fields[c].title) + 16);
        grid_->setColumnWidth(c, w);
        others += w;
    }
    // A last name column stretches, so a scroll bar coming or going changes only that one.
    grid_->horizontalHeader()->setStretchLastSection(name == last);
    if (name != last)
        grid_->setColumnWidth(name, std::max(120, grid_->viewport()->width() - others));
}

bool ReferenceTableWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    } else if (watched == search_) {
        switch (event->type()) {
        // The placeholder shows only while the box is empty and not focused.
        case QEvent::FocusIn: search_->setPlaceholderText(QString()); break;
        case QEvent::FocusOut: search_->setPlaceholderText(kPlaceholder); break;
        // Each wheel step over the search box moves one row and is consumed.
        case QEvent::Wheel: moveBy(static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 ? 1 : -1); return true;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // A page is the number of rows that fit, less one, and at least 1: 400 / 22 gives 18,
            // so 17. The max(1, …) on the row height covers an empty grid.
            const int page = std::max(1, grid_->viewport()->height() / std::max(1, grid_->rowHeight(0)) - 1);
            switch (key->key()) {
            case Qt::Key_Up: moveBy(-1); return true;
            case Qt::Key_Down: moveBy(1); return true;
            case Qt::Key_PageUp: moveBy(-page); return true;
            case Qt::Key_PageDown: moveBy(page); return true;
            // Escape first clears a non-empty search. With an empty search it passes on to the
            // dialog.
            case Qt::Key_Escape:
                if (!search_->text().isEmpty()) {
                    search_->clear();
                    applyFilter();
                    return true;
                }
                break;
            default: break;
            }
            break;
        }
        default: break;
        }
    } else if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // A single printable key without Ctrl or Alt that continuesSearch is appended to the
        // search box, which takes focus.
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            continuesSearch(text[0])) {
            search_->setFocus();
            search_->end(false);
            search_->insert(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReferenceTableWindow::showRecordNamed(const QString &name)
{
    // When the current search would hide the record, the search is cleared quietly, and
    // showRecords refilters once and selects it. A missing name (-1) leaves the first row current.
    const int record = table_.find(table_.def().searchColumn(), name);
    // A record the search hides is shown by clearing the search.
    if (record >= 0 && !table_.filter(search_->text()).contains(record)) {
        adjusting_ = true;
        search_->clear();
        adjusting_ = false;
    }
    showRecords(record);
}

void ReferenceTableWindow::addRecord()
{
    if (!table_.def().editable())
        return;
    // The new record is prefilled with the search text as its name, so a name searched for and not
    // found can be added directly.
    ReferenceRecord shown(table_.def().fields.size());
    shown[table_.def().searchColumn()] = search_->text();
    ReferenceInput input;
    if (!askRecord(false, shown, &input))
        return;
    QString error;
    if (!table_.add(input, &error)) {
        showError(QStringLiteral("Не удалось добавить новую запись.") + QStringLiteral("\r\n\r\n") + error,
                  QStringLiteral("Добавление записи"));
        return;
    }
    // The new record's index is unknown, so it is found again by its normalised name.
    showRecordNamed(normaliseName(input.name.value_or(QString())));
}

void ReferenceTableWindow::editRecord()
{
    const int record = currentRecord();
    if (!table_.def().editable() || record < 0)
        return;
    ReferenceInput input;
    if (!askRecord(true, table_.records()[record], &input))
        return;
    QString error;
    if (!table_.edit(record, input, &error)) {
        showError(QStringLiteral("Не удалось изменить запись.") + QStringLiteral("\r\n\r\n") + error,
                  QStringLiteral("Изменение записи"));
        return;
    }
    // The record is found again by the name stored at its index after the edit, which also clears
    // a search that no longer matches it.
    showRecordNamed(table_.records()[record].value(table_.def().searchColumn()));
}

void ReferenceTableWindow::deleteRecord()
{
    const int record = currentRecord();
    if (record < 0)
        return;
    const QString name = table_.records()[record].value(table_.def().searchColumn());
    if (askWarningYesNo(QStringLiteral("Удалить запись \"") + name + QStringLiteral("\"?"), 2,
                        QStringLiteral("Удаление записи")) != Answer::Yes)
        return;
    // The view row is remembered so that, after the refilter, the same position stays current, or
    // the last row when the deleted one was last: deleting row 9 of 10 leaves row 8 current.
    const int row = grid_->currentIndex().row();
    QString error;
    if (!table_.remove(record, &error)) {
        showError(QStringLiteral("Не удалось удалить запись.") + QStringLiteral("\r\n\r\n") + error);
        return;
    }
    // The record that took its place stays current.
    model_->show(table_.filter(search_->text()), search_->text());
    if (!model_->rows().isEmpty())
        grid_->setCurrentIndex(model_->index(std::min(row, int(model_->rows().size()) - 1), 0));
    updateTitle();
    currentChanged();
}

void ReferenceTableWindow::setReloadOffered(bool offered)
{
    reload_->setVisible(offered);
}

void ReferenceTableWindow::reloadTable()
{
    QString error;
    // With Shift held, the button runs deriveN3FromN2 after a confirmation instead of loading a
    // file.
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        if (askWarningYesNo(QStringLiteral("Замутить Страны 3->2?"), 2) != Answer::Yes)
            return;
        if (!table_.deriveN3FromN2(&error))
            showError(error);
    } else {
        const QString file = askReloadFile();
        if (file.isEmpty())
            return;
        // The file must exist before the table is asked to reload from it.
        if (!QFileInfo::exists(file)) {
            showError(QStringLiteral("Файл не найден."));
            return;
        }
        // The core writes the new table whole before it replaces the old one: a failure leaves it.
        if (!table_.reload(file, &error))
            showError(error);
    }
    // Every path that gets this far refilters, including failed ones.
    showRecords(currentRecord());
}

void ReferenceTableWindow::accept()
{
    // A picker needs a current record, and an expired one must be confirmed. chosen_ is set only
    // then; a browser simply closes.
    if (picker_) {
        const int record = currentRecord();
        if (record < 0)
            return;
        if (isExpired(table_.def(), table_.records()[record], currentDate()) &&
            askWarningYesNo(QStringLiteral("У выбранной записи истёк срок действия.\rПродолжить?"), 1,
                            QStringLiteral("Срок истёк")) != Answer::Yes)
            return;
        chosen_ = record;
    }
    QDialog::accept();
}

// Returns false for an unknown table, an input index out of range, a table that cannot be opened,
// or a cancelled pick. The optional search seeds the filter, and the record matching the input's
// trimmed text in the bound field becomes current. pickReference returning Done or Rejected counts
// as true.
bool runReferencePicker(QWidget *parent, const QString &root, FormState &form, int input,
                        const ReferenceBinding &binding, const QString &search)
{
    const ReferenceTableDef *def = referenceTableDef(binding.table);
    if (!def || input < 0 || input >= int(form.inputs.size()))
        return false;
    // A table that cannot be opened leaves the cell as it is; its menu item says why.
    ReferenceTable table(*def);
    if (!table.open(root))
        return false;
    // The table is declared before the window, so it outlives the window's references to it.
    ReferenceTableWindow w(table, true, parent);
    if (!search.isEmpty())
        w.setSearch(search);
    w.locate(binding.field, form.inputs[size_t(input)].text.trimmed());
    if (w.exec() != QDialog::Accepted || w.chosen() < 0)
        return false;
    const PickResult r = pickReference(form, input, binding, table, w.chosen(), true);
    return r == PickResult::Done || r == PickResult::Rejected;
}

} // namespace formia

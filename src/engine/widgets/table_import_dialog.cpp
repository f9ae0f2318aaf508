#include "engine/widgets/table_import_dialog.h"

#include "catalogue/start_up.h"
#include "common/messages.h"
#include "common/widgets/dialog_buttons.h"
#include "common/widgets/window_places.h"
#include "engine/cell_display.h"
#include "platform/help_anchors.h"
#include "platform/widgets/desktop.h"
#include "taxpayers/id_check.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace formia {

// Column 0 holds the line numbers ("001", ...), columns 1 ... n the source columns.
class SourceTableModel : public QAbstractTableModel {
public:
    // Holds a reference, not a copy, so the referenced SourceTable must outlive the model;
    // reassigning it must be followed by reset().
    SourceTableModel(SourceTable &source, QObject *parent) : QAbstractTableModel(parent), source_(source) {}

    // Every change of the source or of the heading mode goes through here, so views drop cached
    // row and column counts before they read again.
    void reset(bool headerLine)
    {
        beginResetModel();
        header_ = headerLine;
        endResetModel();
    }
    bool headerLine() const { return header_; }
    // The heading line is skipped only when it exists: an empty source with headers on gives 0,
    // not 1, so rowCount stays at 0.
    int firstLine() const { return header_ && source_.lineCount() > 0 ? 1 : 0; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Example: 10 lines with headers gives 9 rows; std::max keeps the count from going
        // negative.
        return parent.isValid() ? 0 : std::max(source_.lineCount() - firstLine(), 0);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // One extra column for the line numbers in column 0.
        return parent.isValid() ? 0 : source_.columnCount() + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (index.column() == 0)
            return QString::number(index.row() + 1).rightJustified(3, u'0');
        // Grid rows are shifted by firstLine() so that the heading line never appears as data.
        return source_.cell(index.row() + firstLine(), index.column() - 1);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The line-number column is read-only, so a Delete on it in eventFilter changes nothing.
        if (role != Qt::EditRole || index.column() == 0)
            return false;
        // Edits go straight into the dialog's SourceTable, which is what the caller imports
        // afterwards.
        source_.setCell(index.row() + firstLine(), index.column() - 1, value.toString());
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // Only source columns can be edited; the edit itself starts only with F2, as set by the
        // view's edit triggers.
        if (index.column() > 0)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        // The number column is titled only in heading mode; otherwise it stays blank.
        if (section == 0)
            return header_ ? QStringLiteral("№") : QString();
        return header_ ? source_.cell(0, section - 1) : QString::number(section);
    }

private:
    SourceTable &source_;
    bool header_ = false;
};

TableImportDialog::TableImportDialog(const QString &heading, const QString &importFolder, bool firstLineHeaders,
                                     bool handNumbering, QWidget *parent)
    : QDialog(parent), folder_(importFolder)
{
    setObjectName(QStringLiteral("TImportGrafa_f"));
    setWindowTitle(QStringLiteral("Импорт граф"));
    auto *layout = new QVBoxLayout(this);

    cap_ = new QLabel(this);
    cap_->setObjectName(QStringLiteral("l_Cap"));
    QString h = heading;
    // Line breaks in the column heading become spaces so the caption label stays on one line; then
    // every "- " is removed.
    h.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    h.replace(u'\r', u' ');
    h.replace(u'\n', u' ');
    h.replace(QStringLiteral("- "), QString());
    cap_->setText(h);
    QFont bold = cap_->font();
    bold.setBold(true);
    cap_->setFont(bold);
    layout->addWidget(cap_);
    auto *text1 = new QLabel(
        QStringLiteral("Выберите столбец или его часть, который будет импортирован в текущую графу. Если выбрать "
                       "несколько столбцов, они будут импортированы в соответствующие, подряд идущие не "
                       "авторассчитывающиеся графы, начиная с текущей. Для выделения, используйте Shift+<Стрелки>."),
        this);
    text1->setWordWrap(true);
    layout->addWidget(text1);
    auto *text2 = new QLabel(QStringLiteral("Если в таблице ниже вместо символов казахского алфавита наблюдаются знаки "
                                            "???, \r\nследует пересохранить текстовый файл как \"Текст Юникод\""),
                             this);
    text2->setWordWrap(true);
    layout->addWidget(text2);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("SG"));
    grid_->setToolTip(QStringLiteral("Нажмите <F2> для редактирования ячейки"));
    model_ = new SourceTableModel(source_, this);
    grid_->setModel(model_);
    // Only the edit key (F2) opens an editor, leaving double-click free to accept the dialog.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // A contiguous selection is one rectangle, which options() and checkIdentifiers reduce to its
    // row and column bounds.
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    // The filter routes Delete and Return/Enter on the grid to the dialog's own handling.
    grid_->installEventFilter(this);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pm_CorrectFIO"));
    menu->addAction(QStringLiteral("Преобразовать инициалы"), this, [this] { correctInitials(); });
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(grid_->viewport()->mapToGlobal(p)); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        // Double-click accepts only when there is something to import.
        if (source_.lineCount() > 0)
            accept();
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    layout->addWidget(grid_, 1);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("st_Hint"));
    hint_->setWordWrap(true);
    layout->addWidget(hint_);

    auto *options = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    auto box = [this](const char *name, const QString &text, bool checked) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(checked);
        return c;
    };
    zag_ = box("c_Zag", QStringLiteral("Считать данные первой строки файла заголовками"), firstLineHeaders);
    all_ = box("c_ImportAll", QStringLiteral("Принять все графы"), true);
    fromRow_ = box("c_FromCurrRow", QStringLiteral("Заполнять графу начиная с текущей строки"), false);
    recalc_ = box("c_Recalc", QStringLiteral("Пересчёт после импорта"), true);
    quick_ = box("c_QuickImport", QStringLiteral("Быстрый импорт"), false);
    quick_->setToolTip(QStringLiteral("Используйте для ускорения импорта, при больших \r\nобъёмах исходных данных "
                                      "(более ~~30 мегабайт)"));
    numbers_ = box("c_ImportHandNumbers", QStringLiteral("Импорт номеров строк"), handNumbering);
    // Line-number import can be checked only when the form numbers its rows by hand.
    numbers_->setEnabled(handNumbering);
    firstNumberLabel_ = new QLabel(QStringLiteral("с"), this);
    firstNumber_ = new QLineEdit(QStringLiteral("1"), this);
    firstNumber_->setObjectName(QStringLiteral("e_FirstNumber"));
    firstNumber_->setMaximumWidth(60);
    auto *numbersRow = new QHBoxLayout;
    numbersRow->addWidget(numbers_);
    numbersRow->addWidget(firstNumberLabel_);
    numbersRow->addWidget(firstNumber_);
    numbersRow->addStretch(1);
    left->addWidget(zag_);
    left->addWidget(all_);
    left->addWidget(fromRow_);
    left->addLayout(numbersRow);
    right->addWidget(recalc_);
    right->addWidget(quick_);
    options->addLayout(left, 1);
    options->addLayout(right, 1);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Открыть"), this);
    load->setObjectName(QStringLiteral("bb_Load"));
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    expand_ = new QPushButton(QStringLiteral("<< Столбцы >>"), this);
    expand_->setObjectName(QStringLiteral("bb_ExpandCols"));
    auto *check = new QPushButton(QStringLiteral("Проверить ИИН/БИН"), this);
    check->setObjectName(QStringLiteral("bb_CheckRNN"));
    buttons->addWidget(load);
    buttons->addWidget(expand_);
    buttons->addWidget(check);
    buttons->addStretch(1);
    QDialogButtonBox *ok = okCancelButtons(this);
    ok->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Принять"));
    // Not auto-default, so Enter inside the dialog does not press "Принять" on its own; the grid
    // handles Enter in eventFilter.
    ok->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(load, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(expand_, &QPushButton::clicked, this, [this] { toggleColumnWidths(); });
    connect(check, &QPushButton::clicked, this, [this] { checkIdentifiers(); });
    connect(zag_, &QCheckBox::toggled, this, [this] { sourceChanged(); });
    connect(quick_, &QCheckBox::toggled, this, [this](bool on) {
        // The same hint label also receives the results of checkIdentifiers, so toggling this box
        // can replace a check message.
        quick_->setStyleSheet(on ? QStringLiteral("color: blue") : QString());
        hint_->setText(on ? QStringLiteral("При \"быстром импорте\", в целях повышения производительности, отключены "
                                           "большинство проверок. Убедитесь в корректности исходных данных.")
                          : QString());
    });
    auto numbersShown = [this] {
        firstNumber_->setVisible(numbers_->isChecked());
        firstNumberLabel_->setVisible(numbers_->isChecked());
    };
    connect(numbers_, &QCheckBox::toggled, this, numbersShown);
    // Called once so the start-number edit matches the initial check state before the first
    // toggle.
    numbersShown();

    auto *help = new QAction(QStringLiteral("Справка"), this);
    help->setObjectName(QStringLiteral("LocalHelpCmd"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this,
            [] { openHelp(programFolderPath(), QString::fromLatin1(help::Import.data(), help::Import.size())); });
    addAction(help);

    resize(760, 560);
    // Runs after resize so a remembered place overrides the default size.
    restoreWindowPlace(this);
    // Sets the "from file" title before any file is loaded.
    updateCaption();
}

TableImportDialog::~TableImportDialog()
{
    rememberWindowPlace(this);
}

void TableImportDialog::setClipboardText(const QString &text)
{
    // Clipboard mode makes updateCaption return early and stops the first activation from opening
    // a file, so the title below must be set here, after sourceChanged.
    clipboard_ = true;
    file_.clear();
    source_ = SourceTable::parse(text);
    fromRow_->setChecked(true);
    sourceChanged();
    setWindowTitle(QStringLiteral("Импорт граф из буфера обмена"));
}

bool TableImportDialog::loadFile(const QString &path)
{
    QString text;
    QString reason;
    // On failure, source_, file_ and folder_ keep their previous values, so an earlier load stays
    // on show.
    if (!readSourceFile(path, &text, &reason)) {
        showError(QStringLiteral("Не удалось открыть файл \"") + path + QStringLiteral("\".\r\n") + reason);
        return false;
    }
    file_ = path;
    // The next open dialog starts in the folder of the file just loaded.
    folder_ = QFileInfo(path).absolutePath();
    source_ = SourceTable::parse(text);
    sourceChanged();
    return true;
}

void TableImportDialog::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), folder_,
                                                      QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
    if (!path.isEmpty())
        loadFile(path);
}

void TableImportDialog::sourceChanged()
{
    // Resetting the model first makes rowCount, firstLine and headerData agree with the new source
    // and heading mode before widths and caption are computed.
    model_->reset(zag_->isChecked());
    const int lines = source_.lineCount();
    // Widens the number column by 6 pixels per digit beyond three: 12345 lines gives 2 * 6 + 25
    // plus the width of two zeros.
    grid_->setColumnWidth(0, std::max(QString::number(lines).size() - 3, qsizetype(0)) * 6 + 25 +
                                 grid_->fontMetrics().horizontalAdvance(u'0') * 2);
    // toggleColumnWidths flips the mode again, so this pair re-measures the columns in the mode
    // already shown instead of switching it.
    fullWidths_ = !fullWidths_;
    toggleColumnWidths();
    updateCaption();
    selectionChanged();
}

void TableImportDialog::updateCaption()
{
    if (clipboard_)
        return;
    QString caption = QStringLiteral("Импорт граф из файла");
    if (!file_.isEmpty())
        caption += QStringLiteral(" \"") + QFileInfo(file_).fileName() + QStringLiteral("\" (") +
                   groupDigits(QString::number(model_->rowCount())) + QStringLiteral(" строк)");
    setWindowTitle(caption);
}

void TableImportDialog::toggleColumnWidths()
{
    fullWidths_ = !fullWidths_;
    expand_->setText(fullWidths_ ? QStringLiteral(">> Столбцы <<") : QStringLiteral("<< Столбцы >>"));
    const QFontMetrics fm = grid_->fontMetrics();
    // Widths from the lines shown first: a large file is not measured whole.
    const int sample = std::min(model_->rowCount(), 1000);
    for (int c = 1; c < model_->columnCount(); ++c) {
        qsizetype chars = 0;
        int widest = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int r = 0; r < sample; ++r) {
            const QString t = model_->data(model_->index(r, c), Qt::DisplayRole).toString();
            chars += t.size();
            if (fullWidths_)
                widest = std::max(widest, fm.horizontalAdvance(t));
        }
        // Average characters per cell over the sample; an empty source gives 0, and the column
        // then falls back to the 30-pixel minimum.
        const int average = sample > 0 ? static_cast<int>(chars / sample) : 0;
        // 8 pixels a character, or the font's own width when it is wider, and the cell's margins.
        const int perChar = std::max(8, fm.averageCharWidth());
        // Example: an average of 5 characters at 8 pixels gives 48; full mode takes the widest of
        // the heading and the sampled cells, plus 14.
        grid_->setColumnWidth(c, fullWidths_ ? widest + 6 + 8 : std::max(average * perChar + 8, 30));
    }
}

bool TableImportDialog::firstLineHeaders() const
{
    return zag_->isChecked();
}

bool TableImportDialog::fromCurrentRow() const
{
    return fromRow_->isChecked();
}

bool TableImportDialog::recalculate() const
{
    return recalc_->isChecked();
}

int TableImportDialog::firstDataLine() const
{
    return model_->firstLine();
}

int TableImportDialog::dataRow(int gridRow) const
{
    return gridRow + firstDataLine();
}

void TableImportDialog::selectionChanged()
{
    const QModelIndexList sel = grid_->selectionModel()->selectedIndexes();
    // "Принять все графы" is offered only while at most one cell is selected; options() ignores
    // the box when it is disabled.
    all_->setEnabled(sel.size() <= 1);
}

void TableImportDialog::selectSource(int firstColumn, int lastColumn, int firstRow, int lastRow)
{
    grid_->clearSelection();
    // Source columns are shifted by one past the line-number column; rows are already grid rows of
    // data lines.
    const QItemSelection s(model_->index(firstRow, firstColumn + 1), model_->index(lastRow, lastColumn + 1));
    grid_->selectionModel()->select(s, QItemSelectionModel::Select);
    // NoUpdate moves the current cell without changing the selection just made.
    grid_->selectionModel()->setCurrentIndex(model_->index(firstRow, firstColumn + 1), QItemSelectionModel::NoUpdate);
}

TableImportOptions TableImportDialog::options() const
{
    TableImportOptions o;
    o.quick = quick_->isChecked();
    o.recalculate = recalc_->isChecked();
    o.importNumbers = numbers_->isChecked();
    if (o.importNumbers) {
        // Text that is not a number converts to 0 and is then treated as 1.
        o.firstNumber = firstNumber_->text().trimmed().toInt();
        if (o.firstNumber == 0)
            o.firstNumber = 1;
    }
    const QModelIndexList sel = grid_->selectionModel()->selectedIndexes();
    // Bounds of the selected rectangle; the INT_MAX and -1 starting values are used only when
    // something is selected.
    int c0 = INT_MAX, c1 = -1, r0 = INT_MAX, r1 = -1;
    for (const QModelIndex &i : sel) {
        c0 = std::min(c0, i.column());
        c1 = std::max(c1, i.column());
        r0 = std::min(r0, i.row());
        r1 = std::max(r1, i.row());
    }
    if (sel.isEmpty()) {
        const QModelIndex cur = grid_->currentIndex();
        // With no selection, the current cell is used, or the first source column and first row
        // when there is none.
        c0 = c1 = cur.isValid() ? cur.column() : 1;
        r0 = r1 = cur.isValid() ? cur.row() : 0;
    }
    if (!(all_->isChecked() && all_->isEnabled()))
        for (int c = std::max(c0, 1); c <= c1; ++c)
            o.columns.push_back(c - 1);
    // All columns only when the box is both checked and enabled; otherwise, an empty list (only
    // the number column chosen) falls back to source column 0.
    if (all_->isChecked() && all_->isEnabled())
        o.columns.clear();
    else if (o.columns.empty())
        o.columns.push_back(0);
    // A selection within one grid row (or just the current cell) sets no row range: it starts at
    // the first data line with lastRow -1.
    if (r0 == r1) {
        o.firstRow = firstDataLine();
        o.lastRow = -1;
    } else {
        o.firstRow = dataRow(r0);
        o.lastRow = dataRow(r1);
    }
    return o;
}

void TableImportDialog::checkIdentifiers()
{
    const QModelIndex cur = grid_->currentIndex();
    // Checks the current source column, or the first one when the current cell is on the number
    // column or missing.
    const int column = cur.isValid() && cur.column() > 0 ? cur.column() : 1;
    const QModelIndexList sel = grid_->selectionModel()->selectedIndexes();
    int r0 = INT_MAX, r1 = -1;
    for (const QModelIndex &i : sel) {
        r0 = std::min(r0, i.row());
        r1 = std::max(r1, i.row());
    }
    // A selection within one row checks the whole column; a taller selection checks only its rows.
    if (sel.isEmpty() || r0 == r1) {
        r0 = 0;
        r1 = model_->rowCount() - 1;
    }
    for (int r = r0; r <= r1; ++r) {
        QString reason;
        const QString value = model_->data(model_->index(r, column), Qt::DisplayRole).toString().trimmed();
        if (!checkIinBin(value, &reason)) {
            grid_->clearSelection();
            grid_->setCurrentIndex(model_->index(r, column));
            grid_->setFocus();
            // Stops at the first failing value with that cell current and shows the reason in the
            // hint line; otherwise, it shows the last failure recorded by the id check.
            hint_->setText(reason.isEmpty() ? lastIdCheckFailure() : reason);
            return;
        }
    }
    showInformation(QStringLiteral("Ошибок ИИН/БИН не обнаружено."), QStringLiteral("Проверка"));
}

void TableImportDialog::correctInitials()
{
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid() || cur.column() == 0)
        return;
    // Converts every row of the current column, not only the selected ones, through setData so the
    // grid shows each change.
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QModelIndex i = model_->index(r, cur.column());
        model_->setData(i, surnameWithInitials(model_->data(i, Qt::DisplayRole).toString()), Qt::EditRole);
    }
}

bool TableImportDialog::event(QEvent *e)
{
    // Only the first activation counts, so later switches back to the window do not reopen files.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        if (!clipboard_)
            QTimer::singleShot(200, this, [this] {
                // A file set with setReloadFile is loaded first; the open dialog appears only when
                // no file has been loaded yet.
                if (!reloadFile_.isEmpty())
                    loadFile(reloadFile_);
                else if (file_.isEmpty())
                    chooseFile();
            });
    }
    return QDialog::event(e);
}

bool TableImportDialog::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its editor has the keys, not the grid.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Delete clears the current cell's text and is consumed even on the number column, where
        // setData refuses the change.
        if (k->key() == Qt::Key_Delete) {
            const QModelIndex cur = grid_->currentIndex();
            if (cur.isValid())
                model_->setData(cur, QString(), Qt::EditRole);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter on the grid accepts the dialog, unlike double-click, without checking for an
            // empty source.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace formia

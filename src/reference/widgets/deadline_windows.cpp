/*
 * Shows and edits the tax-form deadlines of one month at a time. DeadlinesWindow holds a Deadlines
 * store by reference and shows the selected month's entries in a five-column table painted by
 * DeadlineCellDelegate, which word-wraps each cell, centres it and bolds certain lines. A month
 * combo box and twelve checkable buttons both route through showMonth(), and fill() rebuilds the
 * rows. The add, edit and delete commands go through askDeadline, by default a modal
 * DeadlineDialog, then update the store and refill the table. Column widths are kept as
 * percentages of the viewport: fitColumns() applies them on resize and show, user drags record new
 * ones, and growRows() raises row heights to fit the wrapped text.
 */
#include "reference/widgets/deadline_windows.h"

#include "common/clock.h"
#include "common/messages.h"
#include "common/widgets/dialog_buttons.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace formia {

namespace {

const QColor kSelected(206, 240, 255);
const QColor kHeader(224, 224, 224);
// The count of columns; it must match the five header captions and the five cells that fill()
// builds.
constexpr int kColumns = 5;
// The first column holds the most text.
const double kInitialPercents[kColumns] = {30, 22, 22, 13, 13};

bool boldLine(const QString &line)
{
    // Any line containing this substring is measured and drawn in bold.
    return line.contains(QStringLiteral("Форма "));
}

// The text's lines (split at its line breaks) word-wrapped to the width, with the bold mark of
// each; a word wider than the width stands on a line of its own.
std::vector<std::pair<QString, bool>> wrappedLines(const QString &text, const QFont &font, int width)
{
    QFont bold = font;
    bold.setBold(true);
    std::vector<std::pair<QString, bool>> out;
    // Compiled once. CRLF is listed first so that it counts as a single break.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString &source : text.split(breaks)) {
        const bool b = boldLine(source);
        const QFontMetrics fm(b ? bold : font);
        // Runs of spaces collapse. A blank line still yields an empty entry, so it takes up a
        // line's height.
        const QStringList words = source.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            out.emplace_back(QString(), b);
            continue;
        }
        QString line;
        for (const QString &w : words) {
            const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            // A break happens only after a non-empty line, so an overwide word stands alone with
            // no empty line before it. With width 100 and three 40-pixel words plus 5-pixel
            // spaces, "aa bb" (85) fits, but "aa bb cc" (130) does not, so "aa bb" is emitted and
            // "cc" starts the next line.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                out.emplace_back(line, b);
                line = w;
            } else {
                line = candidate;
            }
        }
        out.emplace_back(line, b);
    }
    return out;
}

// The header row: the column captions drawn as the cells are, on the fixed colour.
class DeadlineHeader : public QHeaderView {
public:
    explicit DeadlineHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    // As high as the most wrapped caption at the present widths.
    QSize sizeHint() const override
    {
        // The height never drops below the base hint and grows to fit the caption that wraps to
        // the most lines, measured 4 pixels narrower than its section, as paintSection() draws it.
        QSize s = QHeaderView::sizeHint();
        for (int c = 0; model() && c < count(); ++c)
            s.setHeight(std::max(s.height(),
                                 DeadlineCellDelegate::neededHeight(model()->headerData(c, orientation()).toString(),
                                                                    font(), sectionSize(c) - 4)));
        return s;
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        // The fixed colour, with grey separator lines on the right and bottom edges.
        painter->fillRect(rect, kHeader);
        painter->setPen(QColor(160, 160, 160));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(Qt::black);
        const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        // Captions go through the same wrapping and centring as the cells, with 2-pixel side
        // margins.
        DeadlineCellDelegate::drawText(painter, rect.adjusted(2, 0, -2, 0), text, font());
        painter->restore();
    }
};

} // namespace

// --- DeadlineDialog -------------------------------------------------------------------------

DeadlineDialog::DeadlineDialog(const QString &caption, const Deadline &entry, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEnterSrok_f"));
    setWindowTitle(caption);
    forms_ = new QLineEdit(entry.forms);
    forms_->setObjectName(QStringLiteral("e_Forms"));
    auto *explain = new QLabel(QStringLiteral("Введите номера форм, отделяя их запятыми или пробелами. Собственно "
                                              "наименования форм вводить не нужно."));
    explain->setWordWrap(true);
    submission_ = new QPlainTextEdit(entry.submission);
    submission_->setObjectName(QStringLiteral("m_Submission"));
    payment_ = new QPlainTextEdit(entry.payment);
    payment_->setObjectName(QStringLiteral("m_Payment"));
    // In both memos, Tab moves the focus instead of inserting a tab. The Enter filter is installed
    // and the height fixed here.
    for (QPlainTextEdit *m : {submission_, payment_}) {
        m->setTabChangesFocus(true);
        m->installEventFilter(this);
        m->setFixedHeight(64);
    }
    submissionArticles_ = new QLineEdit(entry.submissionArticles);
    submissionArticles_->setObjectName(QStringLiteral("e_SubmissionArticles"));
    paymentArticles_ = new QLineEdit(entry.paymentArticles);
    paymentArticles_->setObjectName(QStringLiteral("e_PaymentArticles"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Наименование налоговой отчётности")));
    layout->addWidget(forms_);
    layout->addWidget(explain);
    layout->addWidget(new QLabel(QStringLiteral("Сроки представления:")));
    layout->addWidget(submission_);
    layout->addWidget(new QLabel(QStringLiteral("Сроки уплаты:")));
    layout->addWidget(payment_);
    auto *articles = new QFormLayout;
    articles->addRow(QStringLiteral("Статьи представления:"), submissionArticles_);
    articles->addRow(QStringLiteral("Статьи уплаты:"), paymentArticles_);
    layout->addLayout(articles);
    auto *buttons = okCancelButtons(this);
    layout->addWidget(buttons);
    // 460 pixels wide and as tall as the layout asks.
    resize(460, sizeHint().height());
    forms_->setFocus();
}

bool DeadlineDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The deadline memos take no Enter: line breaks come in only with pasted text.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only the two memos are filtered, so Enter in the single-line fields is not swallowed
        // here.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

Deadline DeadlineDialog::entry() const
{
    // Reads every field into a fresh Deadline; askDeadline calls it only after the dialog was
    // accepted.
    Deadline d;
    d.forms = forms_->text();
    d.submission = submission_->toPlainText();
    d.payment = payment_->toPlainText();
    d.submissionArticles = submissionArticles_->text();
    d.paymentArticles = paymentArticles_->text();
    return d;
}

// --- DeadlineCellDelegate -------------------------------------------------------------------

int DeadlineCellDelegate::neededHeight(const QString &text, const QFont &font, int width)
{
    // The line count times the regular font's line height, plus 5 pixels; for example, 3 lines at
    // 16 pixels need 53. Bold lines use the same line height.
    return static_cast<int>(wrappedLines(text, font, width).size()) * QFontMetrics(font).height() + 5;
}

void DeadlineCellDelegate::drawText(QPainter *painter, const QRect &rect, const QString &text, const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    const auto lines = wrappedLines(text, font, rect.width());
    const int lineHeight = QFontMetrics(font).height();
    // Centres the block vertically. When the text is taller than the rect, the offset is negative
    // and the text starts above the top.
    int y = rect.top() + (rect.height() - static_cast<int>(lines.size()) * lineHeight) / 2;
    for (const auto &[line, isBold] : lines) {
        painter->setFont(isBold ? bold : font);
        // Each line is centred horizontally in its own strip.
        painter->drawText(QRect(rect.left(), y, rect.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    // Leaves the painter with the regular font.
    painter->setFont(font);
}

void DeadlineCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    // Selected rows get the fixed light colour instead of the palette base; the text colour stays
    // the same.
    painter->fillRect(option.rect, selected ? kSelected : option.palette.color(QPalette::Base));
    painter->setPen(option.palette.color(QPalette::Text));
    // The 2-pixel margins on each side match the 4 pixels that cellTextWidth() subtracts.
    drawText(painter, option.rect.adjusted(2, 0, -2, 0), index.data().toString(), option.font);
    painter->restore();
}

// --- DeadlinesWindow ------------------------------------------------------------------------

DeadlinesWindow::DeadlinesWindow(Deadlines &deadlines, AppendixNameLookup names, QWidget *parent)
    : QDialog(parent), deadlines_(deadlines), names_(std::move(names)),
      percents_(std::begin(kInitialPercents), std::end(kInitialPercents))
{
    setObjectName(QStringLiteral("TSrok_f"));
    setWindowTitle(
        QStringLiteral("Сроки представления налогоплательщиками форм налоговой отчетности и сроки уплаты по ним"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Месяц:")));
    month_ = new QComboBox;
    month_->setObjectName(QStringLiteral("cb_Month"));
    // The item at index m − 1 is month m; showMonth() and the index-changed handler both rely on
    // this.
    for (int m = 1; m <= 12; ++m)
        month_->addItem(deadlineMonthName(m));
    top->addWidget(month_);
    top->addSpacing(8);
    // The current month's button gets blue text, and that month is shown first.
    const int current = currentDate().month();
    for (int m = 1; m <= 12; ++m) {
        auto *b = new QPushButton(deadlineMonthShort(m));
        b->setObjectName(QStringLiteral("b_Month%1").arg(m));
        // The checked state is set only by showMonth(). These buttons neither become the default
        // button nor take focus.
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // Every button gets the width of a three-letter sample plus 16 pixels, so all twelve are
        // equal.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Сен")) + 16);
        if (m == current) {
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText, Qt::blue);
            b->setPalette(p);
        }
        connect(b, &QPushButton::clicked, this, [this, m] { showMonth(m); });
        buttons_.push_back(b);
        top->addWidget(b);
    }
    top->addStretch();

    grid_ = new QTableWidget(0, kColumns);
    grid_->setObjectName(QStringLiteral("SG"));
    // The header is replaced before the labels are set, so the custom header paints them.
    grid_->setHorizontalHeader(new DeadlineHeader(grid_));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Наименование налоговой отчётности"),
                                      QStringLiteral("Сроки представления налоговой отчётности"),
                                      QStringLiteral("Сроки уплаты налоговой отчётности"),
                                      QStringLiteral("Статьи представления"), QStringLiteral("Статьи уплаты")});
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->verticalHeader()->setVisible(false);
    // fitColumns() makes the columns fill the viewport exactly, so no horizontal bar is needed.
    // The vertical bar is always shown, so the viewport width does not change with the row count.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only; entries change only through the dialog.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(true);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setItemDelegate(new DeadlineCellDelegate(grid_));
    // A border dragged by the user sets the proportions the next resize keeps.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // fitColumns() sets this flag while it resizes columns, so its own resizes don't overwrite
        // the stored shares with rounded widths.
        if (fitting_)
            return;
        const int width = grid_->viewport()->width();
        if (width <= 0)
            return;
        for (int c = 0; c < kColumns; ++c)
            percents_[static_cast<size_t>(c)] = 100.0 * grid_->columnWidth(c) / width;
        growRows();
    });

    auto *bar = new QHBoxLayout;
    // Creates a named action whose shortcut works in this window and its children, optionally
    // shows it as a text-only tool button in the bottom bar, and returns it. action() finds it
    // later by name.
    auto command = [this, bar](const char *name, const QString &caption, const QKeySequence &key,
                               std::function<void()> run, bool button = true) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, std::move(run));
        if (button) {
            auto *b = new QToolButton;
            b->setDefaultAction(a);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->addWidget(b);
        }
        return a;
    };
    command("AddCmd", QStringLiteral("Добавить (Ins)"), QKeySequence(Qt::Key_Insert), [this] { addEntry(); });
    command("EditCmd", QStringLiteral("Изменить (F2)"), QKeySequence(Qt::Key_F2), [this] { editEntry(); });
    command("DelCmd", QStringLiteral("Удалить (Ctrl+Del)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
            [this] { deleteEntry(); });
    // Month stepping has only a shortcut and no button.
    command(
        "NextMonthCmd", QString(), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
        [this] { showMonth(stepMonth(shown_, 1)); }, false);
    command(
        "PrevMonthCmd", QString(), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
        [this] { showMonth(stepMonth(shown_, -1)); }, false);
    bar->addStretch();
    addAcceptButton(this, bar, QStringLiteral("OK"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);

    // The default prompt runs a modal DeadlineDialog. It overwrites *entry only when the dialog is
    // accepted and returns whether it was.
    askDeadline = [this](const QString &caption, Deadline *entry) {
        DeadlineDialog d(caption, *entry, this);
        if (d.exec() != QDialog::Accepted)
            return false;
        *entry = d.entry();
        return true;
    };
    // Combo index i is month i + 1; programmatic index changes from showMonth() also arrive here.
    connect(month_, &QComboBox::currentIndexChanged, this, [this](int i) { showMonth(i + 1); });
    resize(900, 520);
    // The grid has no rows yet, so this always fills it.
    showMonth(current);
}

QAction *DeadlinesWindow::action(const char *name) const
{
    // Only direct children are searched, which are the actions the constructor created. An unknown
    // name gives nullptr.
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void DeadlinesWindow::showMonth(int month)
{
    // Months outside 1–12 are ignored.
    if (month < 1 || month > 12)
        return;
    const bool changed = month != shown_;
    shown_ = month;
    if (month_->currentIndex() != month - 1)
        month_->setCurrentIndex(month - 1); // comes back here with the month already shown
    for (int m = 1; m <= 12; ++m)
        buttons_[static_cast<size_t>(m - 1)]->setChecked(m == month);
    // The grid is rebuilt only when the month changed or it has no rows, so showing the same month
    // again keeps the selection.
    if (changed || grid_->rowCount() == 0)
        fill(0);
}

int DeadlinesWindow::selected() const
{
    const int row = grid_->currentRow();
    // The placeholder row of an empty month, or any row beyond the entries, counts as no
    // selection.
    return row >= 0 && row < deadlines_.count(shown_) ? row : -1;
}

void DeadlinesWindow::fill(int select)
{
    const std::vector<Deadline> &entries = deadlines_.month(shown_);
    // A month without entries still shows one empty row.
    const int rows = std::max<int>(1, static_cast<int>(entries.size()));
    grid_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The placeholder row is built from an empty Deadline.
        const Deadline d = r < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(r)] : Deadline();
        // The first column shows the forms through deadlineFormsText with the name lookup, not the
        // raw text.
        const QStringList cells{deadlineFormsText(d.forms, names_), d.submission, d.payment, d.submissionArticles,
                                d.paymentArticles};
        for (int c = 0; c < kColumns; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    growRows();
    if (!entries.empty()) {
        // Clamped into range. For example, after deleting the last of three entries, fill(2)
        // selects row 1.
        const int row = std::clamp(select, 0, static_cast<int>(entries.size()) - 1);
        grid_->selectRow(row);
        grid_->scrollToItem(grid_->item(row, 0));
    } else {
        grid_->clearSelection();
        // With no current cell, selected() returns −1, and Edit and Delete are disabled below.
        grid_->setCurrentCell(-1, -1);
    }
    const bool any = !entries.empty();
    action("EditCmd")->setEnabled(any);
    action("DelCmd")->setEnabled(any);
}

int DeadlinesWindow::cellTextWidth(int column) const
{
    // The grid line takes a pixel of the cell, the margins two on each side.
    return grid_->columnWidth(column) - (grid_->showGrid() ? 1 : 0) - 4;
}

void DeadlinesWindow::growRows()
{
    const QFont font = grid_->font();
    // Stored heights start at the default section size. They are only ever raised, and they are
    // kept by row index across refills and resizes.
    if (rowHeights_.size() < static_cast<size_t>(grid_->rowCount()))
        rowHeights_.resize(static_cast<size_t>(grid_->rowCount()), grid_->verticalHeader()->defaultSectionSize());
    for (int r = 0; r < grid_->rowCount(); ++r) {
        int &height = rowHeights_[static_cast<size_t>(r)];
        for (int c = 0; c < kColumns; ++c)
            if (const QTableWidgetItem *item = grid_->item(r, c))
                height = std::max(height, DeadlineCellDelegate::neededHeight(item->text(), font, cellTextWidth(c)));
        grid_->setRowHeight(r, height);
    }
    // The header's height follows its captions at the new widths.
    QMetaObject::invokeMethod(grid_, "updateGeometries");
}

void DeadlinesWindow::fitColumns()
{
    const int client = grid_->viewport()->width();
    if (client <= 0)
        return;
    // Each column takes its share of the width less a margin, then the widths are evened out
    // a pixel at a time until they fill the table exactly.
    std::vector<int> widths(kColumns);
    for (int c = 0; c < kColumns; ++c)
        widths[static_cast<size_t>(c)] =
            std::max(8, static_cast<int>(std::lround(percents_[static_cast<size_t>(c)] * (client - 6) / 100.0)));
    int sum = std::accumulate(widths.begin(), widths.end(), 0);
    // The leftover pixels are handed out one per column in turn. If the sum is 903 against 906,
    // columns 0, 1 and 2 each gain a pixel. When shrinking, columns already at 8 are skipped.
    for (int c = 0; sum != client; c = (c + 1) % kColumns) {
        const int step = sum < client ? 1 : -1;
        if (widths[static_cast<size_t>(c)] + step >= 8) {
            widths[static_cast<size_t>(c)] += step;
            sum += step;
        }
    }
    fitting_ = true;
    for (int c = 0; c < kColumns; ++c)
        grid_->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    fitting_ = false;
    // Row heights are recomputed for the new widths.
    growRows();
}

void DeadlinesWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // fitColumns() does nothing while the viewport width is zero.
    fitColumns();
}

void DeadlinesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitColumns();
}

void DeadlinesWindow::addEntry()
{
    Deadline d;
    // The dialog starts from an empty Deadline, with the month name in its caption.
    if (!askDeadline(QStringLiteral("Добавление срока") + QStringLiteral(" - ") + deadlineMonthName(shown_), &d))
        return;
    if (deadlines_.add(shown_, d))
        fill(deadlines_.count(shown_) - 1);
}

void DeadlinesWindow::editEntry()
{
    const int row = selected();
    if (row < 0)
        return;
    // The dialog edits a copy; the store changes only through edit().
    Deadline d = deadlines_.month(shown_)[static_cast<size_t>(row)];
    if (!askDeadline(QStringLiteral("Изменение срока - ") + deadlineMonthName(shown_), &d))
        return;
    if (deadlines_.edit(shown_, row, d))
        fill(row);
}

void DeadlinesWindow::deleteEntry()
{
    const int row = selected();
    if (row < 0)
        return;
    // The entry's forms text is quoted in the confirmation question.
    const QString forms = deadlines_.month(shown_)[static_cast<size_t>(row)].forms;
    if (askWarningYesNo(QStringLiteral("Удалить срок для форм \"") + forms + QStringLiteral("\"?"), 2,
                        QStringLiteral("Удаление срока")) != Answer::Yes)
        return;
    if (deadlines_.remove(shown_, row))
        fill(row);
}

} // namespace formia

/*
 * Asks how to print one form: the page and sheet range, the copies, the filing date and, over the
 * form rather than the blank, the general data offset and the per-page blank margins. The four
 * offset boxes show dx_ and dy_ split by offsetBoxesOf; leaving a box rebuilds the value in
 * offsetLeft and shows all four again. Key presses in the boxes and in the margin grid's editors
 * pass through eventFilter, which lets printBoxKey drop or replace a typed character. The caller
 * reads everything back through result once the dialog has been accepted, where toFile_ tells the
 * file button from OK.
 */
#include "print/widgets/print_dialog.h"

#include "print/print_adjustments.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace formia {

namespace {

// Texts of the system are kept with their CR LF; a label shows LF.
QString shown(const char *text)
{
    // For example, "A\r\nB" becomes "A\nB", which the label shows on two lines.
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The editors of the margins grid get the dialog's key filter.
class MarginDelegate : public QStyledItemDelegate {
public:
    // filter_ is not owned; it is the dialog, installed on every editor the grid creates.
    MarginDelegate(QObject *filter, QObject *parent) : QStyledItemDelegate(parent), filter_(filter) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A new editor is made for each cell edit, so the filter is installed on each one as it
        // appears.
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (w)
            w->installEventFilter(filter_);
        return w;
    }

private:
    QObject *filter_;
};

} // namespace

// Each offset box shows millimetres with two decimals from 0 to 999.99 in Russian format (decimal
// comma) and recomputes the offset when its editing ends.
QDoubleSpinBox *PrintDialog::offsetBox(const char *name)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    box->setDecimals(2);
    box->setRange(0, 999.99);
    box->setSingleStep(0.5);
    box->installEventFilter(this);
    connect(box, &QDoubleSpinBox::editingFinished, this, [this, box] { offsetLeft(box); });
    return box;
}

// dx_ and dy_ start from the input and change only through offsetLeft; result returns them as they
// stand.
PrintDialog::PrintDialog(const PrintDialogInput &in, QWidget *parent) : QDialog(parent), in_(in), dx_(in.dx), dy_(in.dy)
{
    setObjectName(QStringLiteral("TPrint_f"));
    setWindowTitle(in.blankMode ? QStringLiteral("Печать формы") : QStringLiteral("Печать на бланке"));
    const bool dop = !in.lineKey.isEmpty();

    // For example, form 7, appendix 1 gives 007.01; a dop form adds a dot and the first three
    // characters of its line key.
    QString form =
        QStringLiteral("%1.%2").arg(in.formN, 3, 10, QLatin1Char('0')).arg(in.appendix, 2, 10, QLatin1Char('0'));
    if (dop)
        form += QLatin1Char('.') + in.lineKey.left(3);
    auto *formLabel = new QLabel(QStringLiteral("Форма: ") + form, this);
    formLabel->setObjectName(QStringLiteral("l_Form"));

    // Additional forms call their pages sheets and their sheets pages.
    auto *pages = new QGroupBox(dop ? QStringLiteral("Листы") : QStringLiteral("Страницы"), this);
    allPages_ = new QRadioButton(QStringLiteral("Все"), pages);
    curPage_ = new QRadioButton(dop ? QStringLiteral("Текущий") : QStringLiteral("Текущая"), pages);
    auto *sheets = new QGroupBox(dop ? QStringLiteral("Страницы") : QStringLiteral("Листы"), this);
    allSheets_ = new QRadioButton(QStringLiteral("Все"), sheets);
    curSheet_ = new QRadioButton(dop ? QStringLiteral("Текущая") : QStringLiteral("Текущий"), sheets);
    allPages_->setObjectName(QStringLiteral("rb_AllPages"));
    curPage_->setObjectName(QStringLiteral("rb_CurPage"));
    allSheets_->setObjectName(QStringLiteral("rb_AllSheets"));
    curSheet_->setObjectName(QStringLiteral("rb_CurSheet"));
    for (auto [box, a, b] : {std::tuple{pages, allPages_, curPage_}, std::tuple{sheets, allSheets_, curSheet_}}) {
        auto *l = new QVBoxLayout(box);
        l->addWidget(a);
        l->addWidget(b);
    }
    // "All" pages is offered only when the form has more than one page; otherwise "current" is
    // checked.
    allPages_->setEnabled(in.pageCount > 1);
    (allPages_->isEnabled() ? allPages_ : curPage_)->setChecked(true);
    // Without sheets neither sheet choice can be picked, and "current" is checked; result then
    // gives the input sheet as both ends of the range.
    curSheet_->setEnabled(in.hasSheets);
    allSheets_->setEnabled(in.hasSheets && in.sheetCount > 1);
    (allSheets_->isEnabled() ? allSheets_ : curSheet_)->setChecked(true);

    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("e_Copies"));
    copies_->setRange(1, 999);
    copies_->setValue(1);

    dateButton_ = new QToolButton(this);
    dateButton_->setObjectName(QStringLiteral("sb_Date"));
    dateButton_->setText(QStringLiteral("Печатать дату подачи декларации (расчёта, заявления)"));
    dateButton_->setCheckable(true);
    dateButton_->setChecked(in.printDate);
    dateLabel_ = new QLabel(QStringLiteral("Дата подачи:"), this);
    date_ = new QLineEdit(in.filingDate, this);
    date_->setObjectName(QStringLiteral("e_Date"));
    // The mask takes digits only in the form dd.mm.yyyy, with underscores where nothing was typed.
    date_->setInputMask(QStringLiteral("99.99.9999;_"));
    date_->setText(in.filingDate);
    // The date field is shown only while the print-date switch is on; showDate runs again at the
    // end of the constructor for the starting state.
    auto showDate = [this] {
        dateLabel_->setVisible(dateButton_->isChecked());
        date_->setVisible(dateButton_->isChecked());
    };
    connect(dateButton_, &QToolButton::toggled, this, showDate);

    auto *offsets = new QGroupBox(QStringLiteral("Общее смещение (мм)"), this);
    offsets->setObjectName(QStringLiteral("gb_Offsets"));
    left_ = offsetBox("e_Left");
    right_ = offsetBox("e_Right");
    up_ = offsetBox("e_Up");
    down_ = offsetBox("e_Down");
    auto *og = new QGridLayout(offsets);
    og->addWidget(new QLabel(QStringLiteral("Левее"), offsets), 0, 0);
    og->addWidget(left_, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("Правее"), offsets), 0, 2);
    og->addWidget(right_, 0, 3);
    og->addWidget(new QLabel(QStringLiteral("Выше"), offsets), 1, 0);
    og->addWidget(up_, 1, 1);
    og->addWidget(new QLabel(QStringLiteral("Ниже"), offsets), 1, 2);
    og->addWidget(down_, 1, 3);
    // The boxes are filled from the starting dx_ and dy_ before the user can edit them.
    showOffsets();

    warning_ = new QLabel(shown("ПРОВЕРЬТЕ ШИРИНУ\r\nБЕЛЫХ ПОЛЕЙ БЛАНКА:"), this);
    warning_->setObjectName(QStringLiteral("l_Warning"));
    auto *marginsCaption = new QLabel(shown("Ширина полей (расстояние от края листа до цветной области)\r\nкаждой "
                                            "страницы (или листа) данного бланка в миллиметрах"),
                                      this);
    // One row per page, the first column holding the fixed page number and the other two the left
    // and top margins.
    margins_ = new QTableWidget(in.pageCount, 3, this);
    margins_->setObjectName(QStringLiteral("g_Margins"));
    margins_->setHorizontalHeaderLabels({QStringLiteral("Стр."), QStringLiteral("Слева"), QStringLiteral("Сверху")});
    margins_->verticalHeader()->hide();
    margins_->setItemDelegate(new MarginDelegate(this, margins_));
    margins_->installEventFilter(this);
    for (int p = 0; p < in.pageCount; ++p) {
        auto *n = new QTableWidgetItem(QString::number(p + 1));
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
        margins_->setItem(p, 0, n);
        // A page with no stored margin starts at 0.
        const double l = p < int(in.marginsLeft.size()) ? in.marginsLeft[p] : 0;
        const double t = p < int(in.marginsTop.size()) ? in.marginsTop[p] : 0;
        margins_->setItem(p, 1, new QTableWidgetItem(millimetreText(l)));
        margins_->setItem(p, 2, new QTableWidgetItem(millimetreText(t)));
    }
    // The grid is kept to at most four rows high plus its header; more pages scroll inside it.
    margins_->setMaximumHeight(margins_->horizontalHeader()->sizeHint().height() +
                               std::min(in.pageCount, 4) * margins_->verticalHeader()->defaultSectionSize() + 4);
    // Connected after the rows are filled, so only an edit by the user sets marginsChanged_.
    connect(margins_, &QTableWidget::itemChanged, this, [this] { marginsChanged_ = true; });
    // The warning blinks until the user looks at the margins.
    blink_ = new QTimer(this);
    blink_->setInterval(500);
    // Every 500 ms the warning swaps between red and black, tracked in its "red" property.
    connect(blink_, &QTimer::timeout, this, [this] {
        const bool red = warning_->property("red").toBool();
        warning_->setProperty("red", !red);
        warning_->setStyleSheet(red ? QStringLiteral("color: black; font-weight: bold")
                                    : QStringLiteral("color: red; font-weight: bold"));
    });

    auto *blankInfo = new QLabel(shown("Печать формы\r\nне требует настройки полей и смещения"), this);
    blankInfo->setObjectName(QStringLiteral("l_BlankInfo"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("b_OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("b_Cancel"));
    QPushButton *toFile = buttons->addButton(QStringLiteral("Печатать в файл"), QDialogButtonBox::ActionRole);
    toFile->setObjectName(QStringLiteral("b_ToFile"));
    toFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(toFile, &QPushButton::clicked, this, [this] {
        // toFile_ is set before accept, so result reports output to files; OK leaves it false.
        toFile_ = true;
        accept();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formLabel);
    auto *ranges = new QHBoxLayout;
    ranges->addWidget(pages);
    ranges->addWidget(sheets);
    layout->addLayout(ranges);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("Количество копий:"), this));
    copiesRow->addWidget(copies_);
    copiesRow->addStretch();
    layout->addLayout(copiesRow);
    layout->addWidget(dateButton_);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(dateLabel_);
    dateRow->addWidget(date_);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    layout->addWidget(offsets);
    layout->addWidget(warning_);
    layout->addWidget(marginsCaption);
    layout->addWidget(margins_);
    layout->addWidget(blankInfo);
    layout->addWidget(buttons);

    // Over the blank the offsets and margins are hidden and a note says they are not needed; the
    // warning blinks only when they are shown.
    for (QWidget *w : std::initializer_list<QWidget *>{offsets, warning_, marginsCaption, margins_})
        w->setVisible(!in.blankMode);
    blankInfo->setVisible(in.blankMode);
    if (!in.blankMode)
        blink_->start();
    showDate();
    ok->setFocus();
}

// Fills the four boxes from dx_ and dy_ without any box signalling while its value is set.
void PrintDialog::showOffsets()
{
    const OffsetBoxes b = offsetBoxesOf(dx_, dy_);
    for (auto [box, v] :
         {std::pair{left_, b.left}, std::pair{right_, b.right}, std::pair{up_, b.up}, std::pair{down_, b.down}}) {
        const QSignalBlocker quiet(box);
        box->setValue(v);
    }
}

// Rebuilds the offset along the edited box's axis from that box and the opposite one; the last
// argument tells whether the edited box was the left or upper one. The boxes are then shown again
// from the new value.
void PrintDialog::offsetLeft(QDoubleSpinBox *box)
{
    if (box == left_ || box == right_)
        dx_ = offsetFromBox(dx_, box->value(), (box == left_ ? right_ : left_)->value(), box == left_);
    else
        dy_ = offsetFromBox(dy_, box->value(), (box == up_ ? down_ : up_)->value(), box == up_);
    showOffsets();
}

// Stops the warning once the margin grid gets focus, and filters typed characters in the offset
// boxes and grid editors.
bool PrintDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == margins_ && event->type() == QEvent::FocusIn && blink_->isActive()) {
        blink_->stop();
        warning_->setStyleSheet(QStringLiteral("color: black; font-weight: bold"));
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Keys without exactly one printable character, such as arrows, Backspace or Enter, pass
    // unchanged.
    if (text.size() != 1 || !text[0].isPrint())
        return QDialog::eventFilter(watched, event); // control keys pass
    // Anything watched that is not a spin box is the grid or one of its cell editors, and
    // printBoxKey is told so.
    const bool inGrid = !qobject_cast<QDoubleSpinBox *>(watched);
    const QChar typed = printBoxKey(text[0], inGrid);
    // A null character from printBoxKey means the key is swallowed and nothing is typed.
    if (typed.isNull())
        return true;
    if (typed != text[0]) {
        // A changed character is sent to the same widget as a new key press carrying the
        // replacement text; the original press is dropped.
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(watched, &comma);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the dialog's state into a result; only meaningful once it was accepted, which printCmd
// checks first.
PrintDialogResult PrintDialog::result() const
{
    PrintDialogResult r;
    r.range.copies = copies_->value();
    // A disabled "all" choice counts as "current" even if it is checked.
    const bool allPages = allPages_->isEnabled() && allPages_->isChecked();
    const bool allSheets = allSheets_->isEnabled() && allSheets_->isChecked();
    // For example, with 4 pages and page 2 shown, "all" gives pages 1 to 4 and "current" gives 2
    // to 2.
    r.range.firstPage = allPages ? 1 : in_.page;
    r.range.lastPage = allPages ? in_.pageCount : in_.page;
    r.range.firstSheet = allSheets ? 1 : in_.sheet;
    r.range.lastSheet = allSheets ? in_.sheetCount : in_.sheet;
    r.toFile = toFile_;
    r.printDate = dateButton_->isChecked();
    r.filingDate = date_->text();
    r.dx = dx_;
    r.dy = dy_;
    r.marginsChanged = marginsChanged_;
    // The margins of every row are returned whether or not they were edited; the caller writes
    // them back only when marginsChanged is set.
    for (int p = 0; p < margins_->rowCount(); ++p) {
        r.marginsLeft.push_back(millimetreValue(margins_->item(p, 1)->text()));
        r.marginsTop.push_back(millimetreValue(margins_->item(p, 2)->text()));
    }
    return r;
}

} // namespace formia

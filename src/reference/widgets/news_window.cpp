/*
 * Shows a list of news items in a two-column table: an icon column of small painted pixmaps and a
 * text column whose rich text newsItemHtml builds from each item's lines and runs. The constructor
 * takes either the unseen items or the history from News, depending on the mode, and builds the
 * table, a legend of every icon with its caption, and the OK and later buttons, then fills the
 * rows. NewsDelegate paints and sizes each row from the HTML kept under kHtmlRole, not from the
 * cell's plain text. Clicking a row opens its link; in news mode OK records the items as seen and
 * then closes the window.
 */
#include "reference/widgets/news_window.h"

#include "common/messages.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace formia {

namespace {

// The rich text of a row is stored under this role beside its plain display text. Paint and
// sizeHint read only this role, so every text cell must carry it.
constexpr int kHtmlRole = Qt::UserRole + 1;
// Half of it goes on the left when drawing. The wrap width is the column width less all of it: a
// 300-pixel column wraps at 294.
constexpr int kMargin = 6; // around the text, in all
// The delegate fills selected rows with this colour itself instead of using the style's highlight.
const QColor kSelected(206, 240, 255);

// Rows of word-wrapped rich text, each as high as its lines plus 9 pixels.
class NewsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws everything itself: the background first, then either the icon, centred across the cell
    // 4 pixels from its top, or the HTML laid out to the cell width.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Saving and restoring keeps the translate and brush of one cell from leaking into the
        // next.
        painter->save();
        painter->fillRect(option.rect,
                          option.state & QStyle::State_Selected ? kSelected : option.palette.base().color());
        if (index.column() == 0) {
            const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
            if (!icon.isNull())
                painter->drawPixmap(option.rect.left() + (option.rect.width() - icon.width()) / 2,
                                    option.rect.top() + 4, icon);
        } else {
            // A fresh document per paint, set up exactly as in sizeHint, so the drawn text fits
            // the height the row was given.
            QTextDocument doc;
            doc.setDefaultFont(option.font);
            doc.setDocumentMargin(0);
            doc.setHtml(index.data(kHtmlRole).toString());
            doc.setTextWidth(option.rect.width() - kMargin);
            // The 4-pixel top offset is part of the 9 pixels sizeHint adds; the other 5 are left
            // below the text.
            painter->translate(option.rect.left() + kMargin / 2, option.rect.top() + 4);
            doc.drawContents(painter);
        }
        painter->restore();
    }

    // The icon column asks for a fixed 24×24. Text rows take the height of their document laid out
    // at column 1's width less the margin, plus 9: a 40-pixel document gives a 49-pixel row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == 0)
            return {24, 24};
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setDocumentMargin(0);
        doc.setHtml(index.data(kHtmlRole).toString());
        // The constructor passes the table as the delegate's parent. Without a table widget as
        // parent, the width falls back to 300.
        const auto *view = qobject_cast<const QTableWidget *>(parent());
        doc.setTextWidth((view ? view->columnWidth(1) : 300) - kMargin);
        return {int(doc.idealWidth()) + kMargin, int(doc.size().height()) + 9};
    }
};

} // namespace

// Each run of each line is HTML-escaped, so markup characters in the news show literally, and bold
// runs are wrapped in b. Lines are joined with br, and the whole body is wrapped grey on request.
// For example, a line "A" followed by a bold line "B" gives "A<br><b>B</b>".
QString newsItemHtml(const NewsItem &item, bool grey)
{
    QStringList lines;
    for (const QString &line : newsTextLines(item)) {
        QString html;
        for (const NewsRun &run : newsLineRuns(line)) {
            const QString text = run.text.toHtmlEscaped();
            html += run.bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
        }
        // The test uses the trimmed line, so surrounding spaces do not stop a link line from
        // turning blue.
        if (isNewsLinkLine(line.trimmed()))
            html = QStringLiteral("<span style=\"color:#0000ff\">") + html + QStringLiteral("</span>");
        lines << html;
    }
    QString body = lines.join(QStringLiteral("<br>"));
    if (grey)
        body = QStringLiteral("<span style=\"color:#808080\">") + body + QStringLiteral("</span>");
    return body;
}

// A digit outside 0 to kNewsIcons-1 gets a null pixmap, which paint skips, so such a row shows no
// icon. Each icon is a filled circle with a darker outline plus white 2-pixel strokes: digit 0 a
// plus, 2 a minus, 1 a diagonal with a dot.
QPixmap NewsWindow::iconPixmap(int icon)
{
    if (icon < 0 || icon >= kNewsIcons)
        return {};
    // Added, changed or fixed, removed: a green plus, an orange pencil dot, a grey minus.
    static const QColor colours[kNewsIcons] = {QColor(0x2E, 0x9E, 0x3A), QColor(0xE0, 0x8A, 0x10),
                                               QColor(0x90, 0x90, 0x90)};
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[icon]);
    painter.setPen(colours[icon].darker(130));
    // The 0.5 offset and 15-pixel size keep the antialiased outline inside the 16×16 pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2));
    if (icon == 0 || icon == 2)
        painter.drawLine(QPointF(4, 8), QPointF(12, 8));
    if (icon == 0)
        painter.drawLine(QPointF(8, 4), QPointF(8, 12));
    if (icon == 1) {
        painter.drawLine(QPointF(5, 11), QPointF(11, 5));
        painter.drawPoint(QPointF(4.5, 11.5));
    }
    return p;
}

NewsWindow::NewsWindow(const News &news, Mode mode, QWidget *parent) : QWidget(parent), news_(news), mode_(mode)
{
    setObjectName(QStringLiteral("TNews_f"));
    // The items are chosen once. The window never refreshes them, and acknowledge later receives
    // exactly this list.
    items_ = mode == Mode::News ? news_.unseen() : news_.history();

    list_ = new QTableWidget(this);
    list_->setColumnCount(2);
    list_->horizontalHeader()->hide();
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->setWordWrap(true);
    list_->setItemDelegate(new NewsDelegate(list_));
    // 26 pixels holds the 24-pixel icon; column 1 stretches over the rest.
    list_->setColumnWidth(0, 26);
    list_->horizontalHeader()->setStretchLastSection(true);
    // Scrolling is by pixel because a single row can be many lines high.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto *legend = new QHBoxLayout;
    for (int i = 0; i < kNewsIcons; ++i) {
        auto *icon = new QLabel(this);
        icon->setPixmap(iconPixmap(i));
        legend->addWidget(icon);
        legend->addWidget(new QLabel(newsIconCaption(i), this));
        legend->addSpacing(12);
    }
    legend->addStretch();

    // In history mode the OK button reads "Закрыть" and the later button is hidden, so only one
    // button shows.
    ok_ = new QPushButton(mode == Mode::News ? QStringLiteral("OK") : QStringLiteral("Закрыть"), this);
    later_ = new QPushButton(QStringLiteral("Показать позже"), this);
    if (mode == Mode::News)
        ok_->setToolTip(QStringLiteral("Больше не показывать"));
    later_->setToolTip(QStringLiteral("Отложить просмотр новостей"));
    later_->setVisible(mode == Mode::News);
    ok_->setDefault(true);
    // The legend has a line of its own: beside the buttons a narrow window cut its words.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(later_);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(legend);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(later_, &QPushButton::clicked, this, [this] { closeFrame(); });
    // Each change of the current row re-emits the caption with its new "(row/count)", for whoever
    // shows the title.
    connect(list_, &QTableWidget::currentCellChanged, this, [this] { emit captionChanged(caption()); });
    // A click anywhere in a row opens that item's link. Rows without a valid URL are ignored, and
    // openLink, when set, replaces the desktop handler.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row < 0 || row >= int(items_.size()))
            return;
        const QUrl url = newsLink(items_[size_t(row)]);
        if (!url.isValid())
            return;
        if (openLink)
            openLink(url);
        else
            QDesktopServices::openUrl(url);
    });
    // Row heights depend on column 1's width, so any column resize re-measures them through
    // sizeHint.
    connect(list_->horizontalHeader(), &QHeaderView::sectionResized, list_, [this] { list_->resizeRowsToContents(); });
    // Filling before setting the title lets caption already see row 0 as current, e.g. "(1/12)".
    fill();
    setWindowTitle(caption());
    resize(620, 420);
}

// Each item gets an icon cell and a text cell whose HTML is grey only in history mode and only for
// items marked earlier. The icon tooltip is the legend caption without its first two characters.
void NewsWindow::fill()
{
    list_->setRowCount(int(items_.size()));
    for (int row = 0; row < int(items_.size()); ++row) {
        const NewsItem &item = items_[size_t(row)];
        auto *icon = new QTableWidgetItem;
        icon->setData(Qt::DecorationRole, iconPixmap(item.icon));
        icon->setToolTip(newsIconCaption(item.icon).mid(2));
        list_->setItem(row, 0, icon);
        auto *text = new QTableWidgetItem(newsPlainText(item));
        text->setData(kHtmlRole, newsItemHtml(item, mode_ == Mode::History && item.earlier));
        list_->setItem(row, 1, text);
    }
    // Rows are measured only after every cell carries its HTML, since sizeHint reads it.
    list_->resizeRowsToContents();
    // Selecting the first text cell fires currentCellChanged, which emits the first caption.
    if (!items_.empty())
        list_->setCurrentCell(0, 1);
}

// With a current row the position is appended: the third of 12 rows gives "Новые возможности
// (3/12)". Before the table exists, or with no current row, the bare title is returned.
QString NewsWindow::caption() const
{
    const QString title =
        mode_ == Mode::News ? QStringLiteral("Новые возможности") : QStringLiteral("История новостей");
    const int row = list_ ? list_->currentRow() : -1;
    if (row < 0)
        return title;
    return title + QStringLiteral("  (%1/%2)").arg(row + 1).arg(items_.size());
}

void NewsWindow::okClicked()
{
    // Only news mode records the items as seen. When saving fails, the error names the seen file,
    // and the window still closes.
    if (mode_ == Mode::News) {
        QString reason;
        if (!news_.acknowledge(items_, &reason))
            showError(QStringLiteral("Не удалось сохранить ") + news_.seenFile() + QStringLiteral("\r\n") + reason);
    }
    closeFrame();
}

// Inside an MDI frame the frame itself is closed, so the frame does not stay open around the
// widget.
void NewsWindow::closeFrame()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void NewsWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes only the history window. In news mode it is passed on, so new items must be
    // answered with a button.
    if (event->key() == Qt::Key_Escape && mode_ == Mode::History) {
        closeFrame();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window resize changes the stretched column's width, so row heights are measured again.
    list_->resizeRowsToContents();
}

} // namespace formia

/*
 * Shows an HTML register as a paged preview dialog. The constructor lays out a QTextDocument at
 * the paper's printable size, builds a toolbar of named actions, and puts a label for the page
 * image inside a scroll area. setPage clamps the page number and calls redraw, which renders one
 * page-high slice of the document onto an image with a margin around it and then updates the
 * counter and the previous and next actions. Printing and PDF saving work from the stored HTML
 * rather than from the displayed document. showRegister328 builds the HTML and runs the dialog
 * modally.
 */
#include "print/widgets/register_preview.h"

#include "common/messages.h"
#include "print/register_document.h"
#include "project/register_328.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace formia {

namespace {

// The page margin drawn around the paper's printable area on the screen.
constexpr int kPaperMargin = 38;

} // namespace

RegisterPreview::RegisterPreview(const QString &html, QWidget *parent) : QDialog(parent), html_(html)
{
    setObjectName(QStringLiteral("TPrev328_f"));
    setWindowTitle(QStringLiteral("Реестр к форме 328"));
    document_ = registerDocument(html_);
    // Laid out as on paper, so that the screen pages are the printed ones.
    document_->setPageSize(registerPageArea());
    auto *bar = new QToolBar(this);
    // Each action gets an object name, a shortcut limited to this window and a connection to its
    // lambda. redraw finds the page actions by the names "PrevPageCmd" and "NextPageCmd", so those
    // names must stay as they are.
    auto add = [this, bar](const char *name, const QString &text, const QKeySequence &key, auto fn) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    add("PrintCmd", QStringLiteral("Печатать..."), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printCmd(); });
    add("SavePdfCmd", QStringLiteral("Сохранить в PDF"), {}, [this] { savePdfCmd(); });
    bar->addSeparator();
    add("PrevPageCmd", QStringLiteral("◀"), QKeySequence(Qt::Key_PageUp), [this] { setPage(page_ - 1); });
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("st_PageN"));
    bar->addWidget(counter_);
    add("NextPageCmd", QStringLiteral("▶"), QKeySequence(Qt::Key_PageDown), [this] { setPage(page_ + 1); });
    bar->addSeparator();
    add("CloseCmd", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape), [this] { close(); });
    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignCenter);
    area_->setBackgroundRole(QPalette::Dark);
    view_ = new QLabel;
    view_->setObjectName(QStringLiteral("i_Page"));
    area_->setWidget(view_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(area_);
    resize(1180, 860);
    // The first draw must come after counter_ and view_ exist, because redraw writes to both.
    redraw();
}

RegisterPreview::~RegisterPreview() = default;

int RegisterPreview::pageCount() const
{
    return document_->pageCount();
}

void RegisterPreview::setPage(int page)
{
    // Requests outside the range are clamped. For example, PageUp on page 1 asks for page 0 and
    // stays on page 1, and PageDown past the last page stays on the last page.
    page_ = std::clamp(page, 1, pageCount());
    redraw();
}

void RegisterPreview::redraw()
{
    const QSizeF area = registerPageArea();
    // The image is the printable area plus kPaperMargin on every side. An area of 700×1000 gives a
    // 776×1076 image.
    QImage image(QSizeF(area.width() + 2 * kPaperMargin, area.height() + 2 * kPaperMargin).toSize(),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is shifted up by the pages before this one, so the clip rectangle lands at the
    // margin. Page 3 with a height of 1000 draws document y 2000..3000 at image y 38..1038.
    painter.translate(kPaperMargin, kPaperMargin - (page_ - 1) * area.height());
    document_->drawContents(&painter, QRectF(0, (page_ - 1) * area.height(), area.width(), area.height()));
    painter.end();
    view_->setPixmap(QPixmap::fromImage(image));
    view_->resize(image.size());
    counter_->setText(QStringLiteral(" Страница: %1 из %2 ").arg(page_).arg(pageCount()));
    findChild<QAction *>(QStringLiteral("PrevPageCmd"))->setEnabled(page_ > 1);
    findChild<QAction *>(QStringLiteral("NextPageCmd"))->setEnabled(page_ < pageCount());
}

bool RegisterPreview::printCmd()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A separate document is built from html_ for the printer, so the on-screen document_ is never
    // handed to printRegister.
    std::unique_ptr<QTextDocument> copy = registerDocument(html_);
    printRegister(*copy, printer);
    return true;
}

bool RegisterPreview::savePdfCmd(const QString &given)
{
    QString path = given;
    // With no path given, a save dialog proposes "328_реестр.pdf" in the Documents folder. A
    // cancelled dialog returns false without any message.
    if (path.isEmpty()) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"),
                                            QDir(docs).filePath(QStringLiteral("328_реестр.pdf")),
                                            QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return false;
    }
    QString error;
    if (!writeRegisterPdf(html_, path, &error)) {
        // The error text and the path are shown together, separated by two carriage returns.
        showError(error + QStringLiteral("\r\r") + path);
        return false;
    }
    return true;
}

bool showRegister328(EngineContext &context, QWidget *parent)
{
    QString html;
    // When building the HTML fails, false is returned before any dialog is created.
    if (!buildRegister328(context, register328TableText(context), &html))
        return false;
    // The preview lives on the stack. exec blocks until it is closed, and the dialog is destroyed
    // on return.
    RegisterPreview preview(html, parent);
    preview.exec();
    return true;
}

} // namespace formia

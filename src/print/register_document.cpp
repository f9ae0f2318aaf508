#include "print/register_document.h"

#include "common/save_file.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace formia {

namespace {

constexpr double kDocumentDpi = 96;
const QPageLayout kLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                          QPageLayout::Millimeter);

} // namespace

QSizeF registerPageArea()
{
    // The document measures its fonts at 96 dots per inch: the page is given in those dots.
    return kLayout.paintRect(QPageLayout::Point).size() * (kDocumentDpi / 72.0);
}

std::unique_ptr<QTextDocument> registerDocument(const QString &html)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    // Remote resources are never fetched: a template holds only what it carries itself.
    document->setHtml(html);
    return document;
}

void printRegister(QTextDocument &document, QPagedPaintDevice &device)
{
    device.setPageLayout(kLayout);
    // The document is laid out on the paper's printable area, then scaled to the device.
    const QSizeF area = registerPageArea();
    document.setPageSize(area);
    QPainter painter(&device);
    const double scale = device.logicalDpiX() / kDocumentDpi;
    const int pages = document.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -p * area.height());
        document.drawContents(&painter, QRectF(0, p * area.height(), area.width(), area.height()));
        painter.restore();
    }
}

bool writeRegisterPdf(const QString &html, const QString &path, QString *error)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Реестр к форме 328"));
        writer.setCreator(QStringLiteral("Formia"));
        std::unique_ptr<QTextDocument> document = registerDocument(html);
        printRegister(*document, writer);
    }
    return saveFileBytes(path, bytes, error);
}

} // namespace formia

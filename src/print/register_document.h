#pragma once
// The filled register of form 328 laid out as a text document on A4 landscape pages, for the
// preview, the printer and PDF files.
#include <QSizeF>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace formia {

// The document of the filled HTML, paginated for A4 landscape.
std::unique_ptr<QTextDocument> registerDocument(const QString &html);
// The printable area of a register page in points: the document's page size.
QSizeF registerPageArea();
// Prints the document on the device (printer or PDF writer), page by page.
void printRegister(QTextDocument &document, QPagedPaintDevice &device);
// The PDF of the register, written atomically; false with *error.
bool writeRegisterPdf(const QString &html, const QString &path, QString *error);

} // namespace formia

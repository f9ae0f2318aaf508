/*
 * Runs the debug-mode import of a form package. runPackageImport asks for a form_*.xml file, reads
 * it with readFormPackage, and imports it through importFormPackage while a window-modal progress
 * dialog follows the import's progress callback. On success it hands the result to
 * showPackageImportSummary, which joins each report row's cells with tabs into a read-only,
 * unwrapped text box and adds a note when nothing changed. A read or import failure ends in a
 * warning and false.
 */
#include "authoring/widgets/package_import_window.h"

#include "common/messages.h"

#include <QDialog>

#include <algorithm>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QVBoxLayout>

namespace formia {

void showPackageImportSummary(QWidget *parent, const PackageImportResult &result)
{
    // The dialog lives on the stack and exec() blocks until OK, so the summary is closed before
    // runPackageImport returns true.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PackageImportSummary"));
    dialog.setWindowTitle(QStringLiteral("Импорт формы из пакета"));
    auto *text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("m_Summary"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines;
    for (const QStringList &line : packageImportReport(result))
        lines << line.join(u'\t');
    if (!result.changed)
        lines << QStringLiteral("Каталог уже содержит эту форму: ничего не изменено.");
    text->setPlainText(lines.join(u'\n'));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(760, 480);
    dialog.exec();
}

bool runPackageImport(QWidget *parent, const QString &programFolder, int year, const PackagePageDrawer &drawer)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Импорт формы из пакета"), QString(),
                                                      QStringLiteral("Пакет формы (form_*.xml)"));
    if (path.isEmpty())
        return false;
    FormPackage package;
    QString error;
    if (!readFormPackage(path, &package, &error)) {
        showWarning(error, QStringLiteral("Импорт формы из пакета"));
        return false;
    }
    // An empty cancel text gives the dialog no cancel button; the 0..1 range is only a start, and
    // the callback resets the maximum once a total is known.
    QProgressDialog progress(QStringLiteral("Импорт формы %1…").arg(package.code), QString(), 0, 1, parent);
    progress.setObjectName(QStringLiteral("PackageImportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    PackageImportOptions options;
    options.year = year;
    options.drawPage = drawer;
    options.progress = [&progress](int done, int total) {
        // A total of 0 still yields a maximum of 1, so the range never collapses to 0..0, which Qt
        // shows as a busy indicator.
        progress.setMaximum(std::max(total, 1));
        progress.setValue(done);
    };
    PackageImportResult result;
    const bool ok = importFormPackage(programFolder, package, options, &result);
    // The progress dialog is closed before any warning or summary window opens over the parent.
    progress.reset();
    if (!ok) {
        showWarning(result.error, QStringLiteral("Импорт формы из пакета"));
        return false;
    }
    showPackageImportSummary(parent, result);
    return true;
}

} // namespace formia

#include "print/widgets/preview_window.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "print/page_output.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace formia {

namespace {
constexpr int kScreenDpi = 96;
}

TPrev_f::TPrev_f(const PageRequest &form, QWidget *parent) : QDialog(parent), request_(form)
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    const Catalogue &cat = catalogue();
    pageCount_ = FormPageCount(cat, form.formN, form.prilN, form.dopKey);
    if (request_.filingDate.isEmpty())
        request_.filingDate = FormatDate(Today());
    request_.blankMode = true;

    auto *bar = new QToolBar(this);
    auto add = [this, bar](const QString &name, const QString &text, const QKeySequence &key, auto fn) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    add(QStringLiteral("PrintCmd"), QStringLiteral("Печатать..."), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintCmd(); });
    add(QStringLiteral("SavePdfCmd"), QStringLiteral("Сохранить в PDF"), {}, [this] { SavePdfCmd(); });
    bar->addSeparator();
    add(QStringLiteral("PrevPageCmd"), QStringLiteral("Предыдущая страница"), QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { PrevPageCmd(); });
    add(QStringLiteral("NextPageCmd"), QStringLiteral("Следующая страница"), QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { NextPageCmd(); });
    add(QStringLiteral("PrevListCmd"), QStringLiteral("Предыдущий лист"), QKeySequence(Qt::Key_PageUp), [this] { PrevListCmd(); });
    add(QStringLiteral("NextListCmd"), QStringLiteral("Следующий лист"), QKeySequence(Qt::Key_PageDown), [this] { NextListCmd(); });
    add(QStringLiteral("PrevList10"), QString(), QKeySequence(Qt::SHIFT | Qt::Key_PageUp), [this] { PrevListCmd(10); })->setVisible(false);
    add(QStringLiteral("NextList10"), QString(), QKeySequence(Qt::SHIFT | Qt::Key_PageDown), [this] { NextListCmd(10); })->setVisible(false);
    QAction *blank = add(QStringLiteral("CopyCmd"), QStringLiteral("Бланк"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopyCmd(); });
    blank->setCheckable(true);
    blank->setChecked(true);
    add(QStringLiteral("LocalHelpCmd"), QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), [this] {
        QUrl url = QUrl::fromLocalFile(catalogue().fullPath(QStringLiteral("Help/index.htm")));
        url.setFragment(request_.blankMode ? QStringLiteral("_PrintBW") : QStringLiteral("_Print"));
        QDesktopServices::openUrl(url);
    });
    add(QStringLiteral("CloseCmd"), QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape), [this] { close(); });

    counters_ = new QLabel(this);
    counters_->setObjectName(QStringLiteral("st_Counters"));
    bar->addSeparator();
    bar->addWidget(counters_);

    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignHCenter);
    area_->setBackgroundRole(QPalette::Dark);
    page_ = new QLabel;
    area_->setWidget(page_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(area_);
    resize(900, 800);
    redraw();
}

void TPrev_f::redraw()
{
    RenderOptions o;
    o.dpi = kScreenDpi;
    QString problem;
    const QImage image = RenderPage(catalogue(), request_, o, &problem);
    page_->setPixmap(QPixmap::fromImage(image));
    page_->resize(image.size());
    QString text = QStringLiteral("Стр. %1 из %2").arg(request_.page).arg(pageCount_);
    if (request_.sheetCount > 1)
        text += QStringLiteral("   Лист %1 из %2").arg(request_.sheet).arg(request_.sheetCount);
    counters_->setText(text);
    if (!problem.isEmpty())
        counters_->setText(text + QStringLiteral("   ") + problem);
}

void TPrev_f::NextPageCmd()
{
    if (request_.page < pageCount_) {
        ++request_.page;
        redraw();
    }
}

void TPrev_f::PrevPageCmd()
{
    if (request_.page > 1) {
        --request_.page;
        redraw();
    }
}

void TPrev_f::NextListCmd(int step)
{
    const int sheet = std::clamp(request_.sheet + step, 1, std::max(request_.sheetCount, 1));
    if (sheet != request_.sheet) {
        request_.sheet = sheet;
        redraw();
    }
}

void TPrev_f::PrevListCmd(int step)
{
    const int sheet = std::clamp(request_.sheet - step, 1, std::max(request_.sheetCount, 1));
    if (sheet != request_.sheet) {
        request_.sheet = sheet;
        redraw();
    }
}

void TPrev_f::CopyCmd()
{
    request_.blankMode = !request_.blankMode;
    redraw();
}

bool TPrev_f::PrintCmd()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QPainter painter(&printer);
    if (!painter.isActive())
        return false;
    RenderOptions o;
    o.dpi = 300;
    bool first = true;
    PageRequest page = request_;
    page.preview = false;
    for (int sheet = 1; sheet <= std::max(request_.sheetCount, 1); ++sheet) {
        for (int p = 1; p <= pageCount_; ++p) {
            if (!first)
                printer.newPage();
            first = false;
            page.page = p;
            page.sheet = sheet;
            const QImage image = RenderPage(catalogue(), page, o);
            const QRectF target(QPointF(0, 0), image.size().scaled(painter.viewport().size(), Qt::KeepAspectRatio));
            painter.drawImage(target, image);
        }
    }
    painter.end();
    if (printed)
        printed();
    return true;
}

bool TPrev_f::SavePdfCmd(const QString &given)
{
    QString path = given;
    if (path.isEmpty()) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString suggested = QDir(docs).filePath(QStringLiteral("%1.%2.pdf").arg(request_.formN, 3, 10, QLatin1Char('0')).arg(request_.prilN, 2, 10, QLatin1Char('0')));
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), suggested, QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return false;
    }
    RenderOptions o;
    o.dpi = 300;
    QString error;
    if (!WritePagesPdf(catalogue(), FormPageRequests(catalogue(), request_), o, path, &error)) {
        MyError(error);
        return false;
    }
    return true;
}

} // namespace formia

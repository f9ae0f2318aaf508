// News and update notices of the main window: the news window at start and on demand, the
// hourly run of the update checker and the notice of a newer release.
#include "app/widgets/main_window.h"

#include "app/widgets/window_list.h"
#include "common/messages.h"
#include "common/paths.h"
#include "platform/programs.h"
#include "reference/news.h"
#include "reference/widgets/news_window.h"
#include "reference/widgets/update_dialog.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QUrl>

namespace formia {

namespace {
constexpr int kFirstCheck = 5000;
constexpr int kViewDelay = 10000;
constexpr int kHour = 3600 * 1000;
} // namespace

void MainWindow::startUpdateTimers()
{
    // ti_up_check starts the checker, ti_up_view reads its answer ten seconds later and arms the
    // next check an hour on; a check still running then is picked up the next hour.
    tiUpCheck_ = new QTimer(this);
    tiUpCheck_->setObjectName(QStringLiteral("ti_up_check"));
    tiUpCheck_->setSingleShot(true);
    tiUpView_ = new QTimer(this);
    tiUpView_->setObjectName(QStringLiteral("ti_up_view"));
    tiUpView_->setSingleShot(true);
    tiUpView_->setInterval(kViewDelay);
    connect(tiUpCheck_, &QTimer::timeout, this, [this] {
        if (destroyed_)
            return;
        const QString folder = updatesFolder();
        QDir().mkpath(folder);
        startUpdateChecker(options_.programFolder, folder);
        tiUpView_->start();
    });
    connect(tiUpView_, &QTimer::timeout, this, [this] {
        if (destroyed_)
            return;
        evaluateUpdates();
        tiUpCheck_->start(kHour);
    });
    tiUpCheck_->start(kFirstCheck);
}

QString MainWindow::updatesFolder() const
{
    return baseFolder(true) + QStringLiteral("up");
}

void MainWindow::evaluateUpdates()
{
    const bool first = firstUpdateEvaluation_;
    firstUpdateEvaluation_ = false;
    const QString file = resolvePath(updatesFolder() + QStringLiteral("/up_dates.txt"));
    const auto entry = readUpdateEntry(file);
    if (!entry || !updateDue(*entry, programReleaseDate(), first))
        return;
    UpdateAnswer answer;
    if (askUpdate_) {
        answer = askUpdate_(entry->date);
    } else {
        UpdateDialog dialog(entry->date, this);
        if (downloadPageAddress(configDop_).isEmpty())
            dialog.disableDownload(noDownloadPageText());
        dialog.exec();
        answer = dialog.answer();
    }
    // A mark that cannot be written only means the notice comes again.
    writeUpdateAnswer(file, entry->date, answer);
    if (answer == UpdateAnswer::Go)
        openDownloadPage();
}

bool MainWindow::openDownloadPage()
{
    const QString address = downloadPageAddress(configDop_);
    if (address.isEmpty())
        return false;
    const QUrl url(address);
    if (openUrl_) {
        openUrl_(url);
        return true;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    // Without a web browser nothing would happen: the user gets the address to open elsewhere.
    showWarning(QStringLiteral("Не удалось открыть страницу загрузки:\r\n") + address, QStringLiteral("Обновление"));
    return false;
}

bool MainWindow::showNews(bool history)
{
    if (newsWindow_) {
        mdi_->setActiveSubWindow(newsWindow_);
        return true;
    }
    const News news(options_.programFolder, localFolder_);
    if (!history && !news.hasNews())
        return false;
    auto *w = new NewsWindow(news, history ? NewsWindow::Mode::History : NewsWindow::Mode::News);
    if (w->isEmpty()) {
        delete w;
        updateNewsCommand();
        return false;
    }
    if (openUrl_)
        w->openLink = openUrl_;
    QMdiSubWindow *sub = addChild(w, w->caption(), 0);
    newsWindow_ = sub;
    connect(w, &NewsWindow::captionChanged, this, [this, sub](const QString &caption) {
        sub->setWindowTitle(caption);
        windows_->updateWindowCaption(caption, windows_->tagOf(sub));
    });
    connect(sub, &QObject::destroyed, this, [this] {
        newsWindow_ = nullptr;
        updateNewsCommand();
    });
    sub->resize(640, 440);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    updateNewsCommand();
    return true;
}

void MainWindow::updateNewsCommand()
{
    QAction *a = action(QStringLiteral("NewsHistoryCmd"));
    if (!a)
        return;
    const News news(options_.programFolder, localFolder_);
    a->setEnabled(!newsWindow_ && (news.hasHistory() || news.hasNews()));
}

} // namespace formia

// The news window, the update notice and the main window's timers and commands for them, on
// temporary program and user folders.
#include "widget_test.h"

#include "app/widgets/main_window.h"
#include "app/widgets/window_list.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "reference/news.h"
#include "reference/widgets/news_window.h"
#include "reference/widgets/update_dialog.h"
#include "support/files.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace formia;
using namespace formia::test;

namespace {

// Each test builds its own three temporary folders, which QTemporaryDir deletes when the fixture
// goes out of scope. The constructor seeds the program folder with an empty Decs.dat under
// Data/Forms/2025, a Faces.dat holding one record line, and an empty Nalog.ini, so that MainWindow
// starts on them.
struct Folders {
    QTemporaryDir program, user, docs;
    Folders()
    {
        writeFile(program.filePath(QStringLiteral("Data/Forms/2025/Decs.dat")), {});
        writeFile(program.filePath(QStringLiteral("Data/Faces.dat")),
                  "+|Пример|1|600000000000|123456789012|ТОО Пример\r\n");
        writeFile(program.filePath(QStringLiteral("Data/Nalog.ini")), {});
    }
    // Every folder path is given a trailing '/'. The program date is fixed rather than taken from
    // the clock, so the window behaves the same on every run.
    MainWindow::Options options() const
    {
        MainWindow::Options o;
        o.programFolder = program.path() + u'/';
        o.userFolder = user.path() + u'/';
        o.documentsFolder = docs.path() + u'/';
        o.programDate = QDate(2025, 1, 15);
        return o;
    }
    // Resolves a UTF-8 relative name inside the program folder. For example, "Data/News.txt"
    // becomes the temporary program path followed by "/Data/News.txt".
    QString path(const char *name) const { return program.filePath(QString::fromUtf8(name)); }
};

// Deferred deletes are delivered first, then the other pending events. A news subwindow closed
// with deleteLater is therefore gone before a test checks that newsWindow() returns null.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// No questions: the reporting year answered, the requisites left alone.
void quiet(MainWindow &w)
{
    // Every question gets "2025" and counts as answered, and the requisites opener does nothing.
    // formCreate then runs without stopping on any dialog.
    w.setAsker([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("2025");
        return true;
    });
    w.setRequisitesOpener([] {});
}

// Returns null when there is no news subwindow, or when its widget is not a NewsWindow.
NewsWindow *newsOf(MainWindow &w)
{
    return w.newsWindow() ? qobject_cast<NewsWindow *>(w.newsWindow()->widget()) : nullptr;
}

} // namespace

class NewsAndUpdates : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test and cleanup after it. The recorder is installed and then
    // reset in place, so the pointer handed to setMessages stays valid, and each test counts only
    // its own messages.
    void init()
    {
        setMessages(&rec_);
        rec_ = RecordingMessages();
    }
    void cleanup() { setMessages(nullptr); }

    void newsOnceThenInTheHistory();
    void linksOpenOnlyOverHttpOrHttps();
    void laterLeavesTheNewsForTheNextStart();
    void noticeAfterLaterAndAfterSkip();
    void timersRunTheCheckerAndTheNotice();
    void updateDialogButtons();

private:
    RecordingMessages rec_;
};

// The demo news is checked against a seen list that already holds C001 and D002. D002 is left out,
// so five items remain. The title counter follows the current row: the window opens on row 0,
// shown as (1/5), and setCurrentCell(2, 1) makes it (3/5).
void NewsAndUpdates::newsOnceThenInTheHistory()
{
    Folders fx;
    QVERIFY(QFile::copy(QStringLiteral(FORMIA_DIST "/Data/Demo/News.txt"), fx.path("Data/News.txt")));
    writeFile(fx.path("Data/OldNews.txt"),
              toCp1251(QStringLiteral("C001=0|0|Прошлый выпуск\r\nD002=0|0|Уже видели\r\n")));
    MainWindow w(fx.options());
    quiet(w);
    w.formCreate();
    w.resize(900, 640);
    w.show();
    QVERIFY(w.action(QStringLiteral("NewsHistoryCmd"))->isEnabled());

    QVERIFY(w.showNews(false));
    NewsWindow *news = newsOf(w);
    QVERIFY(news);
    QCOMPARE(news->objectName(), QStringLiteral("TNews_f"));
    QVERIFY(!w.action(QStringLiteral("NewsHistoryCmd"))->isEnabled());
    // D002 was seen already; the others newest first, each text without "IIII=T|C|".
    QStringList texts;
    for (const NewsItem &item : news->items())
        texts << item.id;
    QCOMPARE(texts, (QStringList{"D006", "D005", "D004", "D003", "D001"}));
    QCOMPARE(news->list()->item(3, 1)->text(),
             QStringLiteral("МОП: Новая форма 200.00\nФорма и приложения 200.01-200.05 за 2026 год."));
    QCOMPARE(w.newsWindow()->windowTitle(), QStringLiteral("Новые возможности  (1/5)"));
    news->list()->setCurrentCell(2, 1);
    QCOMPARE(w.newsWindow()->windowTitle(), QStringLiteral("Новые возможности  (3/5)"));
    QCOMPARE(w.windowList()->menuCaptions().last(), QStringLiteral("1.  Новые возможности  (3/5)"));
    QCOMPARE(news->okButton()->toolTip(), QStringLiteral("Больше не показывать"));
    QCOMPARE(news->laterButton()->text(), QStringLiteral("Показать позже"));
    w.newsWindow()->setGeometry(10, 10, 820, 460);
    screenshot(&w, "news_window");

    // OK deletes News.txt. It appends the new batch to OldNews.txt, from D001 up to D006, and adds
    // a "%" to each line that was already there. It also turns the history command back on, while
    // the command is off as long as the news window is open.
    QTest::mouseClick(news->okButton(), Qt::LeftButton);
    settle();
    QVERIFY(!w.newsWindow());
    QVERIFY(!QFile::exists(fx.path("Data/News.txt")));
    const QString seen = fromCp1251(readFile(fx.path("Data/OldNews.txt")));
    QVERIFY(seen.startsWith(QStringLiteral("C001=0|0|Прошлый выпуск%\r\nD002=0|0|Уже видели%\r\nD001=0|0|~")));
    QVERIFY(seen.endsWith(QStringLiteral("D006=0|0|Описание изменений на сайте:@https://formia.kz/news/\r\n")));
    QVERIFY(w.action(QStringLiteral("NewsHistoryCmd"))->isEnabled());
    // The news file is gone, so a later call has nothing to show and returns false.
    QVERIFY(!w.showNews(false)); // nothing new at the next start

    // The history lists both old entries and the five new ones, 2 + 5 = 7. It offers only Закрыть,
    // with the "later" button hidden.
    QVERIFY(w.runCommand(QStringLiteral("NewsHistoryCmd")));
    news = newsOf(w);
    QVERIFY(news);
    QCOMPARE(news->items().size(), size_t(7));
    QCOMPARE(news->okButton()->text(), QStringLiteral("Закрыть"));
    QVERIFY(news->laterButton()->isHidden());
    QCOMPARE(w.newsWindow()->windowTitle(), QStringLiteral("История новостей  (1/7)"));
    // The earlier batches grey, the last one not; "~" bold, links blue.
    const QString last = news->list()->item(6, 1)->data(Qt::UserRole + 1).toString();
    QVERIFY(last.contains(QStringLiteral("#808080")));
    QVERIFY(!news->list()->item(0, 1)->data(Qt::UserRole + 1).toString().contains(QStringLiteral("#808080")));
    QVERIFY(news->list()->item(0, 1)->data(Qt::UserRole + 1).toString().contains(QStringLiteral("#0000ff")));
    QVERIFY(news->list()->item(4, 1)->data(Qt::UserRole + 1).toString().startsWith(QStringLiteral("<b>")));
    w.newsWindow()->showMaximized();
    screenshot(w.newsWindow(), "news_history");
    QTest::keyClick(news, Qt::Key_Escape);
    settle();
    QVERIFY(!w.newsWindow());
    QVERIFY(w.action(QStringLiteral("NewsHistoryCmd"))->isEnabled());

    // Without a seen list or news the command is off, and the history shows nothing.
    QFile::remove(fx.path("Data/OldNews.txt"));
    // The enabled state of NewsHistoryCmd is recomputed here only by updateButtons, so it is
    // called after the seen list is removed.
    w.updateButtons();
    QVERIFY(!w.action(QStringLiteral("NewsHistoryCmd"))->isEnabled());
    // With both OldNews.txt and News.txt gone, even the history mode finds nothing and returns
    // false.
    QVERIFY(!w.showNews(true));
    w.close();
}

void NewsAndUpdates::linksOpenOnlyOverHttpOrHttps()
{
    Folders fx;
    writeFile(fx.path("Data/News.txt"), "L001=0|0|Site:@https://formia.kz/a\r\nL002=0|0|Bad:@http://\r\n"
                                        "L003=0|0|x@file:///etc/passwd\r\n");
    MainWindow w(fx.options());
    quiet(w);
    w.formCreate();
    QList<QUrl> opened;
    w.setUrlOpener([&opened](const QUrl &url) { opened << url; });
    QVERIFY(w.showNews(false));
    NewsWindow *news = newsOf(w);
    for (int row = 0; row < 3; ++row) {
        const QRect r = news->list()->visualItemRect(news->list()->item(row, 1));
        QTest::mouseClick(news->list()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://formia.kz/a"))});

    // The download page: the setting's address, and nothing for another scheme.
    QVERIFY(w.runCommand(QStringLiteral("DownloadCmd")));
    QCOMPARE(opened.last(), QUrl(QStringLiteral("https://formia.kz/download/")));
    w.configDop().downloadPage = QStringLiteral("file:///etc/passwd");
    QVERIFY(!w.openDownloadPage());
    QCOMPARE(opened.size(), 2);
    w.close();
}

// "Показать позже" closes the window without touching News.txt and without creating OldNews.txt.
// The inner scope destroys the first window before a second one, over the same folders, shows the
// news again.
void NewsAndUpdates::laterLeavesTheNewsForTheNextStart()
{
    Folders fx;
    writeFile(fx.path("Data/News.txt"), "A001=0|0|Item one\r\n");
    {
        MainWindow w(fx.options());
        quiet(w);
        w.formCreate();
        QVERIFY(w.showNews(false));
        QTest::mouseClick(newsOf(w)->laterButton(), Qt::LeftButton);
        settle();
        QVERIFY(!w.newsWindow());
        QVERIFY(QFile::exists(fx.path("Data/News.txt")));
        QVERIFY(!QFile::exists(fx.path("Data/OldNews.txt")));
        w.close();
    }
    MainWindow again(fx.options());
    quiet(again);
    again.formCreate();
    QVERIFY(again.showNews(false));
    again.close();
}

void NewsAndUpdates::noticeAfterLaterAndAfterSkip()
{
    Folders fx;
    // A bare date is an unanswered release, "=v" means Later, and "=v+" means Skip or Go. Only the
    // first line's date is ever asked about here.
    const QString file = fx.path("up/up_dates.txt");
    writeFile(file, "2030-01-01\r\n2029-06-01=v+\r\n");
    QStringList asked;
    QList<QUrl> opened;
    // The asker records each date and returns the fixed answer. Both lambdas capture the lists by
    // reference, so asked and opened keep growing across the three windows.
    auto start = [&](MainWindow &w, UpdateAnswer answer) {
        w.setUpdateAsker([&asked, answer](const QString &date) {
            asked << date;
            return answer;
        });
        w.setUrlOpener([&opened](const QUrl &url) { opened << url; });
        quiet(w);
        w.formCreate();
    };
    {
        MainWindow w(fx.options());
        start(w, UpdateAnswer::Later);
        // Later rewrites the first line as "2030-01-01=v". The same window does not ask again, but
        // a new window does, so asked reaches 2.
        w.evaluateUpdates();
        QCOMPARE(asked, QStringList{QStringLiteral("2030-01-01")});
        QCOMPARE(readFile(file), QByteArray("2030-01-01=v\r\n2029-06-01=v+\r\n"));
        w.evaluateUpdates(); // the next hour: not again
        QCOMPARE(asked.size(), 1);
        w.close();
    }
    {
        MainWindow w(fx.options()); // after a restart: again
        start(w, UpdateAnswer::Skip);
        // Skip marks the line "=v+" and opens nothing. The third window then does not ask at all.
        w.evaluateUpdates();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(readFile(file), QByteArray("2030-01-01=v+\r\n2029-06-01=v+\r\n"));
        QVERIFY(opened.isEmpty());
        w.close();
    }
    {
        MainWindow w(fx.options()); // skipped: never again
        start(w, UpdateAnswer::Go);
        w.evaluateUpdates();
        QCOMPARE(asked.size(), 2);
        // A newer release: "Перейти на страницу загрузки" marks it and opens the page.
        writeFile(file, "2031-02-03\r\n2030-01-01=v+\r\n");
        w.evaluateUpdates();
        QCOMPARE(asked.last(), QStringLiteral("2031-02-03"));
        QCOMPARE(readFile(file), QByteArray("2031-02-03=v+\r\n2030-01-01=v+\r\n"));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://formia.kz/download/"))});
        // Files of any content: no notice, no message.
        const size_t messages = rec_.shown.size();
        // An empty file, arbitrary bytes and an answer without a date each leave asked at 3 and
        // add no recorded message.
        for (const QByteArray &junk : {QByteArray(), QByteArray("\xFF\xFE\x00garbage", 10), QByteArray("=v\r\n")}) {
            writeFile(file, junk);
            w.evaluateUpdates();
        }
        QCOMPARE(asked.size(), 3);
        QCOMPARE(rec_.shown.size(), messages);
        w.close();
    }
}

void NewsAndUpdates::timersRunTheCheckerAndTheNotice()
{
    Folders fx;
    writeFile(fx.path("up/up_dates.txt"), "2030-01-01\r\n");
    MainWindow w(fx.options());
    QStringList asked;
    w.setUpdateAsker([&asked](const QString &date) {
        asked << date;
        return UpdateAnswer::Later;
    });
    quiet(w);
    w.formCreate();
    QVERIFY(w.formShow());
    // After formShow, the check timer runs at 5000 ms and the view timer waits, idle, at 10000 ms.
    QTimer *check = w.updateCheckTimer(), *view = w.updateViewTimer();
    QCOMPARE(check->objectName(), QStringLiteral("ti_up_check"));
    QVERIFY(check->isActive());
    QCOMPARE(check->interval(), 5000);
    QVERIFY(!view->isActive());
    QCOMPARE(view->interval(), 10000);
    // The checker is missing here: ignored, the evaluation follows all the same.
    check->start(0);
    QTRY_VERIFY(view->isActive());
    QVERIFY(!check->isActive());
    // The view asks once, stops, and restarts the check hourly: 3600 * 1000 = 3,600,000 ms.
    // Closing the window stops the check.
    view->start(0);
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(check->isActive());
    QCOMPARE(check->interval(), 3600 * 1000);
    QVERIFY(!view->isActive());
    w.close();
    QVERIFY(!check->isActive());
}

void NewsAndUpdates::updateDialogButtons()
{
    // The dialog shows the date in its text. Go is the default button, so Return chooses it.
    // Escape yields Later, and clicking Skip returns Skip.
    UpdateDialog d(QStringLiteral("2030-01-01"));
    d.show();
    QCOMPARE(d.objectName(), QStringLiteral("TUpView_f"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Обновление"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("l_Text"))->text(),
             QStringLiteral("Обнаружено обновление Formia от 2030-01-01"));
    QCOMPARE(d.button(UpdateAnswer::Go)->text(), QStringLiteral("Перейти на страницу загрузки"));
    QVERIFY(d.button(UpdateAnswer::Go)->isDefault());
    QCOMPARE(d.button(UpdateAnswer::Later)->text(), QStringLiteral("Напомнить позже"));
    QCOMPARE(d.button(UpdateAnswer::Skip)->text(), QStringLiteral("Пропустить"));
    QCOMPARE(d.button(UpdateAnswer::Skip)->toolTip(), QStringLiteral("Больше не напоминать об этом обновлении"));
    screenshot(&d, "update_dialog");
    QTest::mouseClick(d.button(UpdateAnswer::Skip), Qt::LeftButton);
    QCOMPARE(d.answer(), UpdateAnswer::Skip);

    UpdateDialog go(QStringLiteral("2030-01-01"));
    go.show();
    QTest::keyClick(&go, Qt::Key_Return); // the default button
    QCOMPARE(go.answer(), UpdateAnswer::Go);
    UpdateDialog closed(QStringLiteral("2030-01-01"));
    closed.show();
    QTest::keyClick(&closed, Qt::Key_Escape);
    QCOMPARE(closed.answer(), UpdateAnswer::Later);
}

FORMIA_WIDGET_TEST(NewsAndUpdates);
#include "news_test.moc"

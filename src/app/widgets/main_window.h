#pragma once
// The MDI frame MainWindow: menus, tool bar, bar of open windows, status bar with the progress
// indicator, tool windows (tips, check results, overflows), start-up and shut-down.
#include "app/widgets/startup_services.h"
#include "platform/single_instance.h"
#include "reference/update_notice.h"
#include "settings/config.h"
#include "settings/config_dop.h"
#include "settings/currency_list.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>

class QAction;
class QDockWidget;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTableWidget;
class QTextBrowser;
class QTimer;
class QToolBar;

namespace formia {

class StatusProgress;
class WindowList;
class Tips;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString programFolder;   // with a trailing "/"
        QString userFolder;      // takes the local folder's role when the program folder is read-only
        QString documentsFolder; // default folder of projects and output, with a trailing "/"
        QDate programDate;
        QStringList arguments;               // the command line without the program name
        StartupServices *services = nullptr; // not owned; null: the built-in one
        int screenWidth = 1280, screenHeight = 1024;
    };
    explicit MainWindow(const Options &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Start-up, in this order; formShow is false when another copy runs (the program ends then).
    void formCreate();
    bool formShow();
    bool earlyExit() const { return earlyExit_; }

    // Reporting year.
    void setTaxYearAndNames();
    void setTaxYearText();
    void selectTaxYear(bool reload, int suggestedYear);
    const YearFiles &yearFiles() const { return yearFiles_; }
    int latestYear() const { return latestYear_; }
    // Asks for a text; false when cancelled. Replaceable for tests.
    using Asker = std::function<bool(const QString &title, const QString &prompt, QString &value)>;
    void setAsker(Asker asker) { asker_ = std::move(asker); }
    // Loads a project (the project files' doLoadProject); false when it failed. Until one is set,
    // the autoload does nothing.
    using ProjectLoader = std::function<bool(const QString &path, bool quiet)>;
    void setProjectLoader(ProjectLoader load) { loadProject_ = std::move(load); }
    // Asks the project window to close (it offers to save). Until one is set there is no project.
    enum class ProjectClose { NoProject, Closed, Refused };
    void setProjectCloser(std::function<ProjectClose()> close) { closeProject_ = std::move(close); }
    // The autoload 500 ms after the first show (public for tests).
    void autoload();
    // Opens the declarations list of the project windows; until one is set, a plain list.
    void setTreeOpener(std::function<void()> open) { openTree_ = std::move(open); }
    // Opens the taxpayers' requisites (modal). Replaceable for tests.
    void setRequisitesOpener(std::function<void()> open) { openRequisites_ = std::move(open); }
    // Whether a project is open: the commands that act on one are enabled only then (without
    // the query they follow their wiring alone).
    void setProjectOpenQuery(std::function<bool()> open) { projectOpen_ = std::move(open); }

    // Settings.
    QString baseFolder(bool preferLocal) const;
    QString programFolder() const { return options_.programFolder; }
    QString localFolder() const { return localFolder_; }
    Config &config() { return config_; }
    ExtraConfig &configDop() { return configDop_; }
    CurrencyList &currencies() { return currencies_; }
    void loadConfig();
    void saveConfig();
    void applyConfig();
    void remakeTBar();
    bool optionsCmd(); // the settings dialog; true when confirmed

    // Commands.
    QAction *action(const QString &name) const { return actions_.value(name); }
    // Wires a command whose subsystem is built elsewhere; it becomes enabled.
    void setCommand(const QString &name, std::function<void()> run);
    // Runs a command unless an operation is running; false when refused or disabled.
    bool runCommand(const QString &name);
    // The keys that the frame and a child both bind: the active child's command wins.
    bool dispatchShortcut(const QKeySequence &key);
    static QList<QKeySequence> sharedKeys();
    // The commands greyed as "not in this version": their features are still to be built.
    static QStringList featuresNotBuilt();
    // Moves the child's own bindings of the shared keys to the frame (done when it activates).
    static void takeSharedShortcuts(QWidget *widget);
    void updateButtons();

    // Services for the other windows.
    QMdiArea *mdiArea() const { return mdi_; }
    WindowList *windowList() const { return windows_; }
    StatusProgress *progressIndicator() const { return progress_; }
    QMdiSubWindow *addChild(QWidget *widget, const QString &title, int picture);
    QString helpAnchor() const;
    void setStatusText(int panel, const QString &text);
    QString statusText(int panel) const;
    QListWidget *oorList() const { return oorList_; }
    void updateOverflowCaption();
    QTableWidget *checkGrid() const { return checkGrid_; }
    // The check's error list docked at the bottom, at least eight messages tall.
    void showCheckList();
    int checkGridHeightFor(int rows) const;
    QDockWidget *tipsWindow() const { return twTips_; }
    Tips &tips() { return *tips_; }
    void fillTip();
    bool debugMode() const { return debugMode_; }
    bool noCalc() const;
    QString currentTaxpayer() const { return currentTaxpayer_; }
    // Reads the current taxpayer again and shows it in the status bar.
    void refreshTaxpayer();
    QMdiSubWindow *treeWindow() const { return tree_; }
    void treeCmd();
    void closeAllCmd();
    void debugModeCmd();

    // News and update notices. The news window (history mode: every seen item); false when
    // there was nothing to show. The command "История новостей" is enabled while no news window
    // is open and there is a seen list or news.
    bool showNews(bool history);
    QMdiSubWindow *newsWindow() const { return newsWindow_; }
    void updateNewsCommand();
    // The update notice's evaluation (the timer ti_up_view): the notice when due, the answer
    // marked on "up/up_dates.txt", the download page opened for "Перейти на страницу загрузки".
    void evaluateUpdates();
    // The folder of "up_dates.txt": "up/" of the program folder, or of the local folder when the
    // program folder is read-only (the checker is then told so).
    QString updatesFolder() const;
    // Asks the notice's question; replaceable for tests.
    using UpdateAsker = std::function<UpdateAnswer(const QString &date)>;
    void setUpdateAsker(UpdateAsker ask) { askUpdate_ = std::move(ask); }
    // Opens a web address; replaceable for tests. Only http and https addresses are opened.
    void setUrlOpener(std::function<void(const QUrl &)> open) { openUrl_ = std::move(open); }
    bool openDownloadPage();
    QTimer *updateCheckTimer() const { return tiUpCheck_; }
    QTimer *updateViewTimer() const { return tiUpView_; }

    // Each of red, green and blue multiplied by the factor, rounded, capped at 255.
    static quint32 divColor(quint32 colour, double factor);

signals:
    // A double click (or Enter) in the check results or the overflow list: jump to that cell.
    // `line`: the name may carry a line of a table.
    void gotoCell(const QString &name, bool line);
    // The settings were applied anew (a toggle of the menu or the settings dialog).
    void configApplied();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::function<void()> openTree_;
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void buildToolWindows();
    QAction *makeAction(const QString &name, const QString &text, const QKeySequence &key = {},
                        const QString &hint = {});
    void notBuilt(const QString &name);
    void setCaption();
    void formDestroy();
    void showTips(bool show);
    void layoutTips();
    void toolbarMoved();
    void applyGlyphs();
    void fullScreenCmd(bool on);
    void helpCmd();
    void aboutCmd();
    void maximizeAllCmd();
    void fillStateCmd();
    void startUpdateTimers();

    Options options_;
    StartupServices builtInServices_;
    StartupServices *services_;
    QString localFolder_;
    bool earlyExit_ = false;
    bool destroyed_ = false;
    bool debugMode_ = false;
    SingleInstance instance_;
    Config config_;
    ExtraConfig configDop_;
    CurrencyList currencies_;
    YearFiles yearFiles_;
    int latestYear_ = 2002;
    QString currentTaxpayer_;
    Asker asker_;
    std::function<void()> openRequisites_;
    std::function<bool()> projectOpen_;
    ProjectLoader loadProject_;
    std::function<ProjectClose()> closeProject_;

    QHash<QString, QAction *> actions_;
    QHash<QString, std::function<void()>> commands_;
    QMdiArea *mdi_ = nullptr;
    QMenu *windowsMenu_ = nullptr;
    QToolBar *tbarMain_ = nullptr;
    QToolBar *tbarWins_ = nullptr;
    QAction *sepWin_ = nullptr;
    QWidget *sepWinWidget_ = nullptr;
    WindowList *windows_ = nullptr;
    StatusProgress *progress_ = nullptr;
    bool progressNoted_ = false; // the wide panel shows the running work's note
    QLabel *panels_[4] = {};
    QDockWidget *twTips_ = nullptr;
    QDockWidget *twCheck_ = nullptr;
    QDockWidget *twOOR_ = nullptr;
    QListWidget *oorList_ = nullptr;
    QTableWidget *checkGrid_ = nullptr;
    QLabel *tipsCaption_ = nullptr;
    QTextBrowser *tipsText_ = nullptr;
    Tips *tips_ = nullptr;
    QTimer *autoloadTimer_ = nullptr;
    QTimer *tiUpCheck_ = nullptr;
    QTimer *tiUpView_ = nullptr;
    bool firstUpdateEvaluation_ = true;
    UpdateAsker askUpdate_;
    std::function<void(const QUrl &)> openUrl_;
    QMdiSubWindow *newsWindow_ = nullptr;
    QMdiSubWindow *tree_ = nullptr;
};

} // namespace formia

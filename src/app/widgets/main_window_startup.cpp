// Start-up, reporting year, settings and shut-down of the main window.
#include "app/widgets/main_window.h"

#include "app/widgets/mdi_child.h"
#include "app/widgets/placeholders.h"
#include "app/widgets/window_list.h"
#include "catalogue/start_up.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/widgets/balloon.h"
#include "common/widgets/status_progress.h"
#include "common/widgets/window_places.h"
#include "platform/programs.h"
#include "platform/widgets/fonts.h"
#include "project/signing.h"
#include "settings/widgets/options_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace formia {

namespace {
// Window title used by setCaption; the literal is turned into a QString with fromUtf8 at each use.
const char *kCaption = "Formia 25 - Автоматизированная система формирования налоговой отчётности";
} // namespace

// Root for the writable Data files. A local folder is used only when preferLocal is true and
// formCreate has set one; an empty local folder or preferLocal false gives the program folder.
QString MainWindow::baseFolder(bool preferLocal) const
{
    return preferLocal && !localFolder_.isEmpty() ? localFolder_ : options_.programFolder;
}

void MainWindow::setCaption()
{
    setWindowTitle(QString::fromUtf8(kCaption));
}

// First step of start-up, before formShow: folders, settings, reporting year, catalogue and the
// enabled state of the commands.
void MainWindow::formCreate()
{
    earlyExit_ = false;
    // The local folder takes over when the program folder is read-only.
    setProgramFolderPath(options_.programFolder);
    // prepareLocalFolder runs before localFolder_ is read, and both run before any
    // baseFolder(true) below, since loadConfig and the Data paths that follow depend on the local
    // folder.
    prepareLocalFolder(options_.userFolder);
    localFolder_ = localFolderPath();
    // Panel 2 shows the program date as two digits each of day, month and year, after one space.
    setStatusText(2, u' ' + options_.programDate.toString(QStringLiteral("ddMMyy")));
    setCaption();
    checkGrid()->setHorizontalHeaderLabels({QStringLiteral("Строки"), QStringLiteral("Замечания по заполнению")});
    // latestYear_ bounds the year prompt and its normalisation in selectTaxYear, so it is read
    // before setTaxYearAndNames below can ask for a year.
    latestYear_ = services_->latestYear(options_.programFolder);

    // loadConfig ends in applyConfig, so the menu toggles, tool bar and status bar follow the
    // settings from here on.
    loadConfig();
    configDop_ = loadExtraConfig(baseFolder(true) + QStringLiteral("Data/NalogDop.ini"));
    setWindowPlacesFile(baseFolder(true) + QStringLiteral("Data/Places.ini"));
    restoreWindowPlace(this);
    // While autoloadPending is true, updateButtons keeps the load command disabled; autoload
    // clears it, so no manual load can start while the last project is about to open.
    const bool autoloadPending = config_.autoloadLast && !config_.lastProject.isEmpty();
    action(QStringLiteral("LoadProjectCmd"))->setProperty("autoloadPending", autoloadPending);

    // The MDI background is optional: a missing file or one that does not decode leaves the
    // default background without a message.
    const QString fone = resolvePath(options_.programFolder + QStringLiteral("Data/Images/MDIFone.bmp"));
    if (QFileInfo::exists(fone)) {
        const QPixmap p(fone);
        if (!p.isNull())
            mdiArea()->setBackground(QBrush(p));
    }
    // May ask for a year when the stored one is out of range, so the catalogue below is loaded for
    // the year finally chosen.
    setTaxYearAndNames();
    services_->loadCatalogue(options_.programFolder, config_.taxYear);

    const QString background = resolvePath(options_.programFolder + QStringLiteral("Data/Images/Fone.bmp"));
    // Fone.bmp is only test-decoded here: an existing file that fails to decode gives an error, a
    // missing one is silent.
    if (QFileInfo::exists(background) && QImageReader(background).read().isNull())
        showError(QStringLiteral("Невозможно загрузить файл фонового рисунка:\r\n") + options_.programFolder +
                      QStringLiteral("Data/Images/Fone.bmp"),
                  QStringLiteral("Файл повреждён"));
    if (config_.fullScreen)
        fullScreenCmd(true);

    // An empty taxpayer makes formShow open the requisites dialog.
    currentTaxpayer_ = services_->currentTaxpayer(options_.programFolder);
    setStatusText(3, QStringLiteral("     ") + currentTaxpayer_);
    installFonts(options_.programFolder);
    // Enables the wired commands before the loop below disables those whose reference table is
    // missing.
    updateButtons();

    // Reference tables: a missing file disables its item with the path as the hint.
    static const char *tables[] = {"01_Stran.DBF", "02_Vals.DBF", "03_TNVed.dbf", "04_UF.dbf",
                                   "05_KBK.dbf",   "06_KVR1.dbf", "07_KVR2.dbf",  "08_VMD.dbf",
                                   "09_EdIzm.DBF", "10_OKED.DBF", "11_INT.DBF"};
    // Index i selects action N_ListDB_ with i + 1 padded to two digits: i = 0 gives N_ListDB_01, i
    // = 10 gives N_ListDB_11.
    for (int i = 0; i < 11; ++i) {
        const QString path = options_.programFolder + QStringLiteral("Data/ListsDBF/") + QLatin1String(tables[i]);
        if (!pathExists(path)) {
            QAction *a = action(QStringLiteral("N_ListDB_%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            a->setEnabled(false);
            // The missingFile property stops later updateButtons calls from enabling this item
            // again.
            a->setProperty("missingFile", true);
            a->setStatusTip(QStringLiteral("Файл не найден: ") + path);
            a->setToolTip(a->statusTip());
        }
    }
}

// Second step of start-up; false means another copy holds the lock and earlyExit_ is set.
bool MainWindow::formShow()
{
    setCaption();
    // The Data folder must exist before the lock file can be created in it.
    QDir().mkpath(baseFolder(true) + QStringLiteral("Data"));
    // With earlyExit_ set, formDestroy neither remembers window places nor saves settings, so the
    // running copy's files are left alone.
    if (!instance_.acquire(baseFolder(true) + QStringLiteral("Data/started.dat"))) {
        showError(QStringLiteral("Приложение уже запущено."));
        earlyExit_ = true;
        return false;
    }
    fixImageFolders(options_.programFolder);
    treeCmd();
    if (config_.showTips)
        showTips(true);
    if (currentTaxpayer_.isEmpty()) {
        // The frame is painted before the modal requisites dialog appears over it.
        repaint();
        openRequisites_();
    }
    // autoload runs when this timer fires.
    autoloadTimer_->start();
    startUpdateTimers();
    setupSigningProvider(options_.programFolder + QStringLiteral("Certs"), configDop_.sign);
    return true;
}

// Runs from autoloadTimer_; while an operation runs it restarts the timer and tries again on the
// next tick.
void MainWindow::autoload()
{
    if (operationRunning()) {
        autoloadTimer_->start(); // try again once the operation is over
        return;
    }
    autoloadTimer_->stop();
    // Without a taxpayer or a loader nothing is loaded, but the pending flag is still cleared
    // below.
    if (!currentTaxpayer_.isEmpty() && loadProject_) {
        repaint();
        const QString arg = options_.arguments.isEmpty() ? QString() : options_.arguments.first().trimmed();
        const QString ext = QFileInfo(arg).suffix().toLower();
        // A first argument ending in tax or tax6, in any case, is loaded instead of the last
        // project: "A.TAX" gives suffix "tax" and is loaded non-quietly.
        if (ext == u"tax" || ext == u"tax6") {
            loadProject_(resolvePath(arg), false);
        } else if (config_.autoloadLast && !config_.lastProject.isEmpty()) {
            // The last project is stored without extension; a failed quiet load clears it so the
            // next start does not retry it.
            if (!loadProject_(config_.lastProject + QStringLiteral(".tax6"), true))
                config_.lastProject.clear();
        }
    }
    // Clearing the flag lets updateButtons enable the load command again.
    action(QStringLiteral("LoadProjectCmd"))->setProperty("autoloadPending", false);
    updateButtons();
    // The news an update brought, once the last project is open again.
    showNews(false);
}

// Enables every action that has a command in commands_ and no missingFile mark; this pass never
// disables, so the cases below do the disabling.
void MainWindow::updateButtons()
{
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        if (commands_.contains(it.key()) && !it.value()->property("missingFile").toBool())
            it.value()->setEnabled(true);
    QAction *load = action(QStringLiteral("LoadProjectCmd"));
    if (load->property("autoloadPending").toBool())
        load->setEnabled(false);
    updateNewsCommand();
    // The download command is enabled only when a download page address is configured; its hints
    // switch between the design texts kept in properties and the no-page text.
    if (QAction *download = action(QStringLiteral("DownloadCmd")); download && commands_.contains(download->objectName())) {
        const bool page = !downloadPageAddress(configDop_).isEmpty();
        download->setEnabled(page);
        download->setToolTip(page ? download->property("designToolTip").toString() : noDownloadPageText());
        download->setStatusTip(page ? download->property("designStatusTip").toString() : noDownloadPageText());
    }
    // Without the query, the project commands keep the state the first loop gave them.
    if (!projectOpen_)
        return;
    const bool project = projectOpen_();
    for (const char *name :
         {"SaveProjectCmd", "SaveProjectAsCmd", "XmlCmd", "CheckAllCmd", "UpdateRequisitesCmd", "ImportCmd"})
        if (QAction *a = action(QString::fromLatin1(name)); a && commands_.contains(a->objectName()))
            a->setEnabled(project);
}

void MainWindow::setTaxYearAndNames()
{
    // Accepts years 2002 to 2100; any other stored year shows the explanation, takes the current
    // year as the default and prompts for it.
    if (config_.taxYear < 2002 || config_.taxYear > 2100) {
        showInformation(
            QStringLiteral("Для работы с программой необходимо указать\r\nотчётный период (год). Это требуется "
                           "для загрузки\r\nформ соответствующей версии.\r\n\r\nВ дальнейшем, для смены "
                           "отчётного года следует\r\nиспользовать пункт Меню - Файл - Отчётный год.\r\n\r\n"
                           "Текущий отчётный год отображается в левой части\r\nстроки состояния и в "
                           "заголовке окна списка деклараций."),
            QStringLiteral("Выбор отчётного года"));
        config_.taxYear = quint16(QDate::currentDate().year());
        selectTaxYear(false, 0);
    }
    // Re-read after every year change; its complete flag decides the asterisk in setTaxYearText.
    yearFiles_ = services_->yearFiles(options_.programFolder, config_.taxYear);
    setTaxYearText();
}

void MainWindow::setTaxYearText()
{
    // A year whose form files are incomplete gets a trailing asterisk in both the status bar and
    // the menu item.
    const QString year = QString::number(config_.taxYear) + (yearFiles_.complete ? "" : "*");
    setStatusText(0, QStringLiteral("Отчётный: ") + year + QStringLiteral(" г."));
    action(QStringLiteral("TaxYearCmd"))->setText(QStringLiteral("Отчётный год (") + year + QStringLiteral(")..."));
}

void MainWindow::selectTaxYear(bool reload, int suggestedYear)
{
    if (reload) {
        // A project that refuses to close stops the whole change; nothing else is touched.
        if (closeProject_ && closeProject_() == ProjectClose::Refused)
            return;
        if (QMdiSubWindow *tree = tree_) {
            // tree_ is cleared before the close so it never points at a closing window;
            // processEvents lets each close finish before the next.
            tree_ = nullptr; // deleted later; a new list opens at the end
            tree->close();
            QApplication::processEvents();
        }
        for (QMdiSubWindow *sub : mdiArea()->subWindowList()) {
            if (childKindOf(sub->widget()) == ChildKind::TaxCode) {
                sub->close();
                QApplication::processEvents();
            }
        }
    }
    QString value = QString::number(config_.taxYear);
    bool accepted = true;
    // A suggestion below 2002 means the user is asked; otherwise the suggestion is taken but still
    // normalised.
    if (suggestedYear < 2002)
        accepted = asker_(
            QStringLiteral("Выбор") + QStringLiteral(" отчётного года"),
            QStringLiteral("Укажите отчётный год (2002-") + QString::number(latestYear_) + QStringLiteral("):"), value);
    else
        value = QString::number(suggestedYear);
    if (accepted) {
        const int year = services_->normaliseYear(value, latestYear_);
        // normaliseYear returns 0 for text it rejects; the year then stays and nothing is saved.
        if (year) {
            config_.taxYear = quint16(year);
            saveConfig();
            setTaxYearText();
        }
    }
    // Without reload only the setting changes; callers such as setTaxYearAndNames re-read the year
    // files themselves.
    if (!reload)
        return;
    // Reloads for the current year even when the prompt was cancelled or rejected, then reopens
    // the declarations list.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setTaxYearAndNames();
    services_->loadCatalogue(options_.programFolder, config_.taxYear);
    QApplication::restoreOverrideCursor();
    treeCmd();
}

void MainWindow::loadConfig()
{
    const QString local = baseFolder(true) + QStringLiteral("Data/Valuta.lst");
    // A Valuta.lst in the local folder wins over the program folder's copy.
    currencies_.load(QFileInfo::exists(local) ? local : options_.programFolder + QStringLiteral("Data/Valuta.lst"));
    loadConfigFile(baseFolder(true) + QStringLiteral("Data/Nalog.ini"),
                   {options_.programFolder, options_.documentsFolder, options_.programDate}, config_);
    normaliseConfig(config_, options_.screenWidth, options_.screenHeight);
    // An index past the list falls back to the first currency: with three codes, index 3 becomes
    // 0.
    if (config_.mainCurrency >= currencies_.codes().size())
        config_.mainCurrency = 0;
    applyConfig();
}

void MainWindow::saveConfig()
{
    QDir().mkpath(baseFolder(true) + QStringLiteral("Data"));
    // Valuta.lst is written only after Nalog.ini was written; the warning is shown when the
    // currency list fails.
    if (saveConfigFile(baseFolder(true) + QStringLiteral("Data/Nalog.ini"), config_))
        if (!currencies_.save(baseFolder(true) + QStringLiteral("Data/Valuta.lst")))
            showWarning(QStringLiteral("Не удалось сохранить файл конфигурации."));
}

void MainWindow::applyConfig()
{
    auto check = [this](const char *name, bool on) { action(QString::fromLatin1(name))->setChecked(on); };
    check("ToolbarCmd", config_.showToolbar);
    check("CaptionsCmd", config_.buttonCaptions);
    check("ColourButtonsCmd", config_.colourButtons);
    check("StatusBarCmd", config_.showStatusBar);
    check("WinsBarCmd", config_.showWinsBar);
    check("ShowDopHintsCmd", config_.dopHints);
    check("ShowInfoCmd", config_.showFillInfo);
    check("FullScreenCmd", config_.fullScreen);
    const QString dock = config_.toolbarDock;
    const Qt::ToolBarArea area = dock == u"LeftDock"     ? Qt::LeftToolBarArea
                                 : dock == u"RightDock"  ? Qt::RightToolBarArea
                                 : dock == u"BottomDock" ? Qt::BottomToolBarArea
                                                         : Qt::TopToolBarArea;
    // An empty dock name leaves the tool bar where it is; an unknown name means the top area.
    if (!dock.isEmpty() && toolBarArea(tbarMain_) != area)
        addToolBar(area, tbarMain_);
    if (config_.tipsDock == u"MenuDock" && dockWidgetArea(tipsWindow()) != Qt::TopDockWidgetArea)
        addDockWidget(Qt::TopDockWidgetArea, tipsWindow());
    statusBar()->setVisible(config_.showStatusBar);
    setBalloonHintsEnabled(config_.dopHints);
    windowList()->setBarEnabled(config_.showWinsBar);
    // The box has the opposite sense of warnOverflow.
    if (auto *c = oorList()->parentWidget()->findChild<QCheckBox *>(QStringLiteral("c_NotCheckOOR")))
        c->setChecked(!config_.warnOverflow);
    // Rebuilt after the toggles so caption and colour settings reach the buttons.
    remakeTBar();
    emit configApplied();
}

bool MainWindow::optionsCmd()
{
    OptionsDialog dlg(config_, currencies_, options_.programFolder, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Compared before config_ is replaced, since afterwards both sides would be equal.
    const bool captionsChanged = dlg.config().showFormCaptions != config_.showFormCaptions;
    config_ = dlg.config();
    currencies_ = dlg.currencies();
    // The dialog's currency list may have shrunk, so the index is checked at both ends.
    if (config_.mainCurrency < 0 || config_.mainCurrency >= currencies_.codes().size())
        config_.mainCurrency = 0;
    if (captionsChanged) {
        // Form windows show or hide their caption bar.
        for (QMdiSubWindow *sub : mdiArea()->subWindowList()) {
            const ChildKind kind = childKindOf(sub->widget());
            if (kind == ChildKind::FormWindow || kind == ChildKind::AdditionalForm)
                sub->setWindowFlag(Qt::FramelessWindowHint, !config_.showFormCaptions);
        }
    }
    saveConfig();
    applyConfig();
    return true;
}

// Closing is refused while an operation runs.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (operationRunning()) {
        event->ignore();
        return;
    }
    // The last project is opened again at the next start only when its window closed now.
    const ProjectClose project = closeProject_ ? closeProject_() : ProjectClose::NoProject;
    // NoProject and Refused both clear the last project, so only a window closed right now is
    // reopened at the next start.
    if (project != ProjectClose::Closed)
        config_.lastProject.clear();
    if (project == ProjectClose::Refused) {
        event->ignore();
        return;
    }
    event->accept();
    formDestroy();
}

// Safe to call more than once: destroyed_ makes every call after the first return at once.
void MainWindow::formDestroy()
{
    if (destroyed_)
        return;
    // The frame's size and maximised state, and the error list's height, for the next run.
    if (!earlyExit_ && isVisible()) {
        rememberWindowPlace(this);
        // A floating error list's height is not remembered.
        if (twCheck_->isVisible() && !twCheck_->isFloating())
            rememberSize(twCheck_->objectName(), twCheck_->height());
    }
    destroyed_ = true;
    autoloadTimer_->stop();
    for (QTimer *t : {tiUpCheck_, tiUpView_})
        if (t)
            t->stop();
    // The news window goes with the frame; its end must not reach a frame half destroyed.
    if (newsWindow_)
        disconnect(newsWindow_, nullptr, this, nullptr);
    newsWindow_ = nullptr;
    if (earlyExit_)
        return;
    // Settings are saved only by the copy holding the lock, which it then releases.
    if (instance_.held()) {
        saveConfig();
        instance_.release();
    }
}

} // namespace formia

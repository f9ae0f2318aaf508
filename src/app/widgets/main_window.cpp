/*
 * Builds the program's main MDI frame: named actions, menus, the main and windows tool bars, a
 * four-panel status bar, and dock windows for tips, check results and cell overflows. Every action
 * trigger goes through runCommand, which runs the function registered under the action's name in
 * commands_. Actions still without a function when buildActions ends are greyed by notBuilt, and
 * setCommand can register one later. Keys listed by sharedKeys are bound to the frame and offered
 * to the active MDI child first. The constructor builds actions before menus and tool bars, and
 * the window list last, because it needs the windows menu, its separator and the windows bar.
 */
#include "app/widgets/main_window.h"

#include "app/widgets/about_box.h"
#include "app/widgets/mdi_child.h"
#include "app/widgets/pictures.h"
#include "app/widgets/placeholders.h"
#include "app/widgets/tips.h"
#include "app/widgets/window_list.h"
#include "app/widgets/window_menu_style.h"
#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/widgets/balloon.h"
#include "common/widgets/status_progress.h"
#include "common/widgets/window_places.h"
#include "platform/programs.h"
#include "platform/widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace formia {

namespace {

// The hint and message shown for commands that have no function.
const char *kNotBuilt = "В данной версии программы недоступно";

// The commands of features still to be built: they stay greyed with kNotBuilt until their work
// lands. The window tests check that exactly these are left unwired, so that none is forgotten.
const std::array<const char *, 0> kFeaturesNotBuilt{};

// Menu text with the key shown but not bound (the frame routes these keys itself).
QString withKeyText(const QString &text, const QKeySequence &key)
{
    // The tab puts the key in the menu's shortcut column, as in "Сохранить проект\tCtrl+S", while
    // the action itself gets no shortcut.
    return text + u'\t' + key.toString(QKeySequence::NativeText);
}

// One button of the main tool bar: the button's object name, the action it triggers, its caption
// and its width with a caption. remakeTBar treats width 37 as the mark of the two window buttons.
struct ButtonSpec {
    const char *name;
    const char *action;
    const char *caption;
    int width;
};

const ButtonSpec kButtons[] = {
    {"sb_Decs", "TreeCmd", "Список деклараций", 87},
    {"sb_LoadProject", "LoadProjectCmd", "Открыть проект", 84},
    {"sb_SaveProject", "SaveProjectCmd", "Сохранить проект", 89},
    {"sb_XML", "XmlCmd", "Сохранить в формате XML", 101},
    {"sb_CheckAll", "CheckAllCmd", "Проверить все формы", 92},
    {"sb_Kodeks", "NKodeksCmd", "Налоговый Кодекс", 90},
    {"sb_Help", "DownloadCmd", "Скачать обновление", 95},
    {"sb_PrevW", "PrevWindowCmd", "Предыдущ. окно", 37},
    {"sb_NextW", "NextWindowCmd", "Следующее окно", 37},
};

// Tool bar captions are word-wrapped onto two lines.
QString wrapCaption(const QString &caption)
{
    // The space nearest the middle becomes a line break; on a tie the earlier space wins. Example:
    // "Открыть проект" has 14 characters, mid 7, space at 7, giving "Открыть\nпроект". A caption
    // without spaces stays on one line.
    const qsizetype mid = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == u' ' && (best < 0 || std::abs(i - mid) < std::abs(best - mid)))
            best = i;
    if (best < 0)
        return caption;
    QString s = caption;
    s[best] = u'\n';
    return s;
}

const char *kDockNames[] = {"MenuDock", "LeftDock", "RightDock", "BottomDock"};

// Left, right and bottom map to their own names; the top area and any other area map to
// "MenuDock". Callers pass an empty name themselves for a floating bar.
QString dockForArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea: return QString::fromLatin1(kDockNames[1]);
    case Qt::RightToolBarArea: return QString::fromLatin1(kDockNames[2]);
    case Qt::BottomToolBarArea: return QString::fromLatin1(kDockNames[3]);
    default: return QString::fromLatin1(kDockNames[0]);
    }
}

} // namespace

quint32 MainWindow::divColor(quint32 colour, double factor)
{
    // Each colour byte is scaled, rounded and clamped to 0..255. Example: 0x804020 with factor 0.5
    // gives 0x402010, and 0xC0 with factor 2 (384) clamps to 0xFF. Only the low three bytes are
    // kept, so the top byte comes out zero.
    auto part = [&](int shift) {
        const double v = std::round(double((colour >> shift) & 0xFF) * factor);
        return quint32(std::clamp(v, 0.0, 255.0)) << shift;
    };
    return part(0) | part(8) | part(16);
}

QList<QKeySequence> MainWindow::sharedKeys()
{
    // Save, import, XML and requisites keys, in the order of the command names in
    // dispatchShortcut.
    return {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::CTRL | Qt::Key_X),
            QKeySequence(Qt::CTRL | Qt::Key_R)};
}

namespace {

// Dialogs of every part of the program are shown with their whole caption.
class CaptionKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only windowed dialogs are touched, at their show event; the event is never consumed.
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow())
                keepCaptionWhole(dialog);
        return false;
    }
};

} // namespace

// Without services in the options, the built-in ones are used. tips_ is owned here and deleted in
// the destructor.
MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QMainWindow(parent), options_(options), services_(options.services ? options.services : &builtInServices_),
      tips_(new Tips)
{
    setObjectName(QStringLiteral("TMain_f"));
    setWindowIcon(windowPicture(42));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    // Watching the empty area's viewport lets a click or double click there show a hint or open a
    // project.
    mdi_->viewport()->installEventFilter(this);
    // The filter is installed on the whole application, so dialogs of every window pass through
    // it.
    qApp->installEventFilter(new CaptionKeeper(this));
    setCentralWidget(mdi_);
    config_ = defaultConfig({options_.programFolder, options_.documentsFolder, options_.programDate});
    // asker_ returns false on cancel and then leaves value as it was.
    asker_ = [this](const QString &title, const QString &prompt, QString &value) {
        bool ok = false;
        const QString v = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = v;
        return ok;
    };
    // The taxpayer is read again after the dialog, whatever the dialog's result.
    openRequisites_ = [this] {
        RequisitesDialog dlg(currentTaxpayer_, this);
        dlg.exec();
        refreshTaxpayer();
    };
    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    buildToolWindows();
    windows_ = new WindowList(mdi_, windowsMenu_, actions_.value(QStringLiteral("WindowsSep")), tbarWins_, this);
    // A project window opening or closing changes which commands apply; the state is looked at
    // once the window change is complete.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        // Each activated child gets its shared-key bindings moved to the frame before any of its
        // keys are dispatched.
        if (sub && sub->widget())
            takeSharedShortcuts(sub->widget());
        // A zero-delay timer runs updateButtons after the event loop has finished the window
        // change.
        QTimer::singleShot(0, this, [this] { updateButtons(); });
    });
    autoloadTimer_ = new QTimer(this);
    autoloadTimer_->setObjectName(QStringLiteral("ti_Autoload"));
    // A single 500 ms shot; autoload runs only when the timer is started.
    autoloadTimer_->setInterval(500);
    autoloadTimer_->setSingleShot(true);
    connect(autoloadTimer_, &QTimer::timeout, this, &MainWindow::autoload);
    setCaption();
    resize(1024, 700);
}

MainWindow::~MainWindow()
{
    formDestroy();
    delete tips_;
}

QAction *MainWindow::makeAction(const QString &name, const QString &text, const QKeySequence &key, const QString &hint)
{
    // A shared key is only written into the menu text, because the frame's QShortcut owns it; any
    // other key becomes the action's shortcut. Hint forms: "tip" sets the tool tip only;
    // "tip|status" sets both; "|status" uses the menu text without '&' as the tool tip.
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        if (sharedKeys().contains(key))
            a->setText(withKeyText(text, key));
        else
            a->setShortcut(key);
    }
    if (!hint.isEmpty()) {
        const qsizetype bar = hint.indexOf(u'|');
        a->setToolTip(bar < 0 ? hint : (bar > 0 ? hint.left(bar) : QString(text).remove(u'&')));
        a->setStatusTip(bar < 0 ? QString() : hint.mid(bar + 1));
    }
    // The hints as built are kept on the action, so setCommand can put them back after notBuilt
    // replaced them.
    a->setProperty("designToolTip", a->toolTip());
    a->setProperty("designStatusTip", a->statusTip());
    addAction(a);
    actions_.insert(name, a);
    // The trigger goes through runCommand by name, so a function registered later with setCommand
    // is picked up without reconnecting.
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

QStringList MainWindow::featuresNotBuilt()
{
    QStringList names;
    for (const char *name : kFeaturesNotBuilt)
        names << QString::fromLatin1(name);
    return names;
}

void MainWindow::refreshTaxpayer()
{
    // The name is shown in panel 3, after five spaces that keep it off the face icon.
    currentTaxpayer_ = services_->currentTaxpayer(options_.programFolder);
    setStatusText(3, QStringLiteral("     ") + currentTaxpayer_);
}

void MainWindow::notBuilt(const QString &name)
{
    // The action stays greyed, with kNotBuilt as both hints, until a command for it is registered.
    QAction *a = actions_.value(name);
    a->setEnabled(false);
    a->setToolTip(QString::fromUtf8(kNotBuilt));
    a->setStatusTip(QString::fromUtf8(kNotBuilt));
}

void MainWindow::setCommand(const QString &name, std::function<void()> run)
{
    // A second registration under the same name replaces the first.
    commands_.insert(name, std::move(run));
    // A reference table found missing at start-up keeps the hint that names its file.
    if (QAction *a = actions_.value(name); a && !a->property("missingFile").toBool()) {
        a->setToolTip(a->property("designToolTip").toString());
        a->setStatusTip(a->property("designStatusTip").toString());
    }
    updateButtons();
}

bool MainWindow::runCommand(const QString &name)
{
    // A command is refused while an operation runs, while its action is disabled, and when no
    // function or an empty one is registered; true means it ran.
    if (operationRunning())
        return false;
    QAction *a = actions_.value(name);
    if (a && !a->isEnabled())
        return false;
    const auto it = commands_.constFind(name);
    if (it == commands_.constEnd() || !*it)
        return false;
    // A pending control message is hidden before the command runs.
    hideControlMessage();
    const std::function<void()> run = *it; // the command may replace itself
    run();
    return true;
}

namespace {

// The action property that keeps the shared key taken off a child's action.
const char *kSharedShortcut = "sharedShortcut";

// The child's own command for a shared key: one it names itself, or an action of its own that
// was bound to the key (its binding moved to the frame by takeSharedShortcuts).
QAction *childCommandFor(QWidget *widget, const QKeySequence &key)
{
    // A command the child names for the key wins over one found by the stored property.
    if (auto *child = dynamic_cast<MdiChild *>(widget))
        if (QAction *a = child->commandFor(key))
            return a;
    for (QAction *a : widget->findChildren<QAction *>())
        if (a->property(kSharedShortcut).value<QKeySequence>() == key)
            return a;
    return nullptr;
}

} // namespace

void MainWindow::takeSharedShortcuts(QWidget *widget)
{
    // A child that binds a key the frame binds too would make the key ambiguous, and then
    // neither acts: the frame takes the binding and hands the key to the active child.
    const QList<QKeySequence> shared = sharedKeys();
    // The key is kept in a property so childCommandFor can still find the action. Actions already
    // stripped have an empty shortcut, so repeated activations change nothing.
    for (QAction *a : widget->findChildren<QAction *>())
        if (shared.contains(a->shortcut())) {
            a->setProperty(kSharedShortcut, a->shortcut());
            a->setShortcut(QKeySequence());
        }
}

bool MainWindow::dispatchShortcut(const QKeySequence &key)
{
    if (operationRunning())
        return false;
    // Only the active child is asked; other children cannot take the key.
    if (QMdiSubWindow *sub = mdi_->activeSubWindow()) {
        if (QAction *a = childCommandFor(sub->widget(), key)) {
            if (a->isEnabled())
                a->trigger();
            return true; // the child owns the key even while its command is disabled
        }
    }
    static const char *names[] = {"SaveProjectCmd", "ImportCmd", "XmlCmd", "RequisitesCmd"};
    const int i = int(sharedKeys().indexOf(key));
    return i >= 0 && runCommand(QString::fromLatin1(names[i]));
}

void MainWindow::buildActions()
{
    // Names are Latin-1 and texts UTF-8; an absent hint means the action gets no hint.
    auto cmd = [this](const char *name, const char *text, const QKeySequence &key = {}, const char *hint = nullptr) {
        return makeAction(QString::fromLatin1(name), QString::fromUtf8(text), key,
                          hint ? QString::fromUtf8(hint) : QString());
    };
    // Файл
    cmd("LoadProjectCmd", "Открыть проект...", QKeySequence(Qt::CTRL | Qt::Key_O));
    cmd("SaveProjectCmd", "Сохранить проект", QKeySequence(Qt::CTRL | Qt::Key_S));
    cmd("SaveProjectAsCmd", "Сохранить проект как...");
    cmd("ImportCmd", "Приём данных...", QKeySequence(Qt::CTRL | Qt::Key_I));
    cmd("XmlCmd", "Сохранить в формате XML", QKeySequence(Qt::CTRL | Qt::Key_X),
        "Сохранить в XML|Сохранение в формате XML - для отправки в налоговый комитет");
    cmd("CheckAllCmd", "Проверить все формы", {},
        "|Проверить все формы открытого проекта. Для проверки конкретной формы, нажимайте кнопку "
        "\"Проверить\", расположенную на самой форме.");
    cmd("BatchCmd", "Пакетная обработка...", {},
        "|Пересчитать, проверить, сохранить в XML или напечатать в PDF все проекты папки");
    cmd("TaxYearCmd", "Отчётный год...");
    cmd("RequisitesCmd", "Реквизиты", QKeySequence(Qt::CTRL | Qt::Key_R));
    cmd("UpdateRequisitesCmd", "Обновить реквизиты");
    cmd("ExitCmd", "Выход", QKeySequence(Qt::ALT | Qt::Key_F4));
    // Документы
    cmd("TreeCmd", "Список деклараций", QKeySequence(Qt::SHIFT | Qt::Key_F2),
        "|Список всех деклараций (расчётов, заявлений)");
    cmd("FillStateCmd", "Список заполнения", QKeySequence(Qt::Key_F8));
    // Debug mode only: a form package of the tax authority into the catalogue.
    cmd("ImportPackageCmd", "Импорт формы из пакета…")->setVisible(false);
    cmd("NKodeksCmd", "Налоговый Кодекс", QKeySequence(Qt::Key_F6), "|Налоговый кодекс РК");
    cmd("RulezCmd", "Справочники и правила", QKeySequence(Qt::Key_F7));
    cmd("SroksCmd", "Сроки представления ФНО", QKeySequence(Qt::Key_F10));
    // Вид
    cmd("ToolbarCmd", "Панель инструментов")->setCheckable(true);
    cmd("CaptionsCmd", "Подписи к кнопкам")->setCheckable(true);
    cmd("ColourButtonsCmd", "Цветные кнопки")->setCheckable(true);
    cmd("StatusBarCmd", "Строка состояния")->setCheckable(true);
    cmd("WinsBarCmd", "Панель открытых окон")->setCheckable(true);
    cmd("ShowInfoCmd", "Информация по заполнению", QKeySequence(Qt::CTRL | Qt::Key_F1))->setCheckable(true);
    cmd("ShowDopHintsCmd", "Дополнительные подсказки")->setCheckable(true);
    cmd("FullScreenCmd", "Во весь экран", QKeySequence(Qt::Key_F11))->setCheckable(true);
    // Окна
    cmd("CascadeCmd", "Упорядочить");
    cmd("TileHCmd", "Сверху вниз");
    cmd("TileVCmd", "Слева направо");
    cmd("MaximizeAllCmd", "Развернуть окна");
    cmd("CloseAllCmd", "Закрыть все формы", QKeySequence(Qt::CTRL | Qt::Key_Q));
    cmd("PrevWindowCmd", "Предыдущее окно", {}, "Предыдущее окно|Перейти к предыдущему окну");
    cmd("NextWindowCmd", "Следующее окно", {}, "Следующее окно|Перейти к следующему окну");
    // Инструменты
    cmd("NoCalcCmd", "Отключить авторасчёт")->setCheckable(true);
    cmd("AutoListsCmd", "Все списки", QKeySequence(Qt::Key_F9));
    cmd("NKCmd", "Налоговые комитеты");
    static const char *tables[] = {"01. Справочник стран",
                                   "02. Справочник валют",
                                   "03. Справочник ТН ВЭД",
                                   "04. Справочник полезных ископаемых",
                                   "05. Коды бюджетной классификации",
                                   "06. Коды видов доходов (1010-2470)",
                                   "07. Коды видов доходов (3001-3039)",
                                   "08. Виды международных договоров",
                                   "09. Единицы измерения",
                                   "10. Справочник ОКЭД",
                                   "11. Доходы не подлежащие налогообложению"};
    // Action names carry two digits: i = 0 gives "N_ListDB_01", i = 10 gives "N_ListDB_11". No
    // function is registered for them here, so they end up greyed below.
    for (int i = 0; i < 11; ++i)
        makeAction(QStringLiteral("N_ListDB_%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(tables[i]));
    cmd("MyCalcCmd", "Калькулятор программы", QKeySequence(Qt::SHIFT | Qt::Key_F8),
        "Калькулятор|Открыть встроеный калькулятор");
    cmd("WinCalcCmd", "Калькулятор системы", {}, "|Открыть калькулятор рабочего стола");
    cmd("OptionsCmd", "Настройка...");
    // Справка
    cmd("HelpCmd", "Вызов справки", QKeySequence(Qt::Key_F1));
    cmd("TipsCmd", "Полезные советы")->setCheckable(true);
    cmd("NewsHistoryCmd", "История новостей", {},
        "|Открыть окно \"Новые возможности\" со списком всех ранее полученных изменений");
    cmd("DownloadCmd", "Скачать обновление");
    cmd("AboutCmd", "О программе");
    cmd("DebugModeCmd", "Режим отладки", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));

    // One frame shortcut per shared key; all of them go through dispatchShortcut.
    for (const QKeySequence &key : sharedKeys()) {
        auto *s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, [this, key] { dispatchShortcut(key); });
    }

    // What this window does itself.
    auto toggle = [this](const char *name, bool Config::*field, std::function<void()> then) {
        commands_.insert(QString::fromLatin1(name), [this, field, then] {
            config_.*field = !(config_.*field);
            then();
        });
    };
    toggle("ToolbarCmd", &Config::showToolbar, [this] { applyConfig(); });
    toggle("CaptionsCmd", &Config::buttonCaptions, [this] { applyConfig(); });
    toggle("ColourButtonsCmd", &Config::colourButtons, [this] { applyConfig(); });
    toggle("StatusBarCmd", &Config::showStatusBar, [this] { applyConfig(); });
    toggle("WinsBarCmd", &Config::showWinsBar, [this] { applyConfig(); });
    toggle("ShowDopHintsCmd", &Config::dopHints, [this] { applyConfig(); });
    toggle("ShowInfoCmd", &Config::showFillInfo, [this] { applyConfig(); });
    commands_.insert(QStringLiteral("FullScreenCmd"), [this] { fullScreenCmd(!config_.fullScreen); });
    commands_.insert(QStringLiteral("TaxYearCmd"), [this] { selectTaxYear(true, 0); });
    commands_.insert(QStringLiteral("RequisitesCmd"), [this] { openRequisites_(); });
    commands_.insert(QStringLiteral("ExitCmd"), [this] { close(); });
    commands_.insert(QStringLiteral("TreeCmd"), [this] { treeCmd(); });
    commands_.insert(QStringLiteral("FillStateCmd"), [this] { fillStateCmd(); });
    commands_.insert(QStringLiteral("CascadeCmd"), [this] { mdi_->cascadeSubWindows(); });
    commands_.insert(QStringLiteral("TileHCmd"), [this] {
        // One above the other, full width.
        const auto subs = mdi_->subWindowList();
        // Each window gets an equal share of the viewport height. Example: a 600-pixel viewport
        // with 4 windows gives 150 pixels each, at y = 0, 150, 300 and 450. Leftover pixels of an
        // uneven division stay empty.
        const int n = int(subs.size());
        if (!n)
            return;
        const int h = mdi_->viewport()->height() / n;
        for (int i = 0; i < n; ++i) {
            subs[i]->showNormal();
            subs[i]->setGeometry(0, i * h, mdi_->viewport()->width(), h);
        }
    });
    commands_.insert(QStringLiteral("TileVCmd"), [this] { mdi_->tileSubWindows(); });
    commands_.insert(QStringLiteral("MaximizeAllCmd"), [this] { maximizeAllCmd(); });
    commands_.insert(QStringLiteral("CloseAllCmd"), [this] { closeAllCmd(); });
    commands_.insert(QStringLiteral("PrevWindowCmd"), [this] { mdi_->activateNextSubWindow(); });
    commands_.insert(QStringLiteral("NextWindowCmd"), [this] { mdi_->activatePreviousSubWindow(); });
    // The command itself does nothing; noCalc reads the action's checked state.
    commands_.insert(QStringLiteral("NoCalcCmd"), [] {});
    commands_.insert(QStringLiteral("OptionsCmd"), [this] { optionsCmd(); });
    commands_.insert(QStringLiteral("HelpCmd"), [this] { helpCmd(); });
    commands_.insert(QStringLiteral("TipsCmd"), [this] { showTips(!twTips_->isVisible()); });
    commands_.insert(QStringLiteral("AboutCmd"), [this] { aboutCmd(); });
    commands_.insert(QStringLiteral("NewsHistoryCmd"), [this] { showNews(true); });
    commands_.insert(QStringLiteral("DownloadCmd"), [this] { openDownloadPage(); });
    commands_.insert(QStringLiteral("DebugModeCmd"), [this] { debugModeCmd(); });
    QString calc;
    // The first calculator found on the path is used. With none found, WinCalcCmd gets no function
    // and is greyed below.
    for (const char *c : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"})
        if (calc.isEmpty())
            calc = QStandardPaths::findExecutable(QLatin1String(c));
    if (!calc.isEmpty())
        commands_.insert(QStringLiteral("WinCalcCmd"), [calc] { startDetached(calc); });

    // Only functions registered so far count; a command registered later through setCommand gets
    // its hints back.
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        if (!commands_.contains(it.key()))
            notBuilt(it.key());
}

void MainWindow::buildMenus()
{
    auto add = [this](QMenu *m, const char *name) { m->addAction(actions_.value(QString::fromLatin1(name))); };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    add(file, "LoadProjectCmd");
    file->addSeparator();
    add(file, "SaveProjectCmd");
    add(file, "SaveProjectAsCmd");
    file->addSeparator();
    add(file, "ImportCmd");
    add(file, "XmlCmd");
    add(file, "CheckAllCmd");
    add(file, "BatchCmd");
    file->addSeparator();
    add(file, "TaxYearCmd");
    add(file, "RequisitesCmd");
    add(file, "UpdateRequisitesCmd");
    file->addSeparator();
    add(file, "ExitCmd");

    QMenu *docs = menuBar()->addMenu(QStringLiteral("&Документы"));
    add(docs, "TreeCmd");
    add(docs, "FillStateCmd");
    add(docs, "ImportPackageCmd");
    docs->addSeparator();
    add(docs, "NKodeksCmd");
    add(docs, "RulezCmd");
    docs->addSeparator();
    add(docs, "SroksCmd");

    QMenu *view = menuBar()->addMenu(QStringLiteral("&Вид"));
    add(view, "ToolbarCmd");
    add(view, "CaptionsCmd");
    add(view, "ColourButtonsCmd");
    add(view, "StatusBarCmd");
    view->addSeparator();
    add(view, "WinsBarCmd");
    view->addSeparator();
    add(view, "ShowInfoCmd");
    add(view, "ShowDopHintsCmd");
    view->addSeparator();
    add(view, "FullScreenCmd");

    // The window list inserts its items after the WindowsSep separator of this menu.
    windowsMenu_ = menuBar()->addMenu(QStringLiteral("&Окна"));
    windowsMenu_->setObjectName(QStringLiteral("N_Windows"));
    auto *menuStyle = new WindowMenuStyle;
    menuStyle->setParent(windowsMenu_);
    windowsMenu_->setStyle(menuStyle);
    add(windowsMenu_, "CascadeCmd");
    add(windowsMenu_, "TileHCmd");
    add(windowsMenu_, "TileVCmd");
    windowsMenu_->addSeparator();
    add(windowsMenu_, "MaximizeAllCmd");
    windowsMenu_->addSeparator();
    add(windowsMenu_, "CloseAllCmd");
    QAction *sep = windowsMenu_->addSeparator();
    sep->setObjectName(QStringLiteral("WindowsSep"));
    // The separator is put in actions_ after buildActions has run its notBuilt pass, so it is
    // never greyed.
    actions_.insert(QStringLiteral("WindowsSep"), sep);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("&Инструменты"));
    add(tools, "NoCalcCmd");
    tools->addSeparator();
    // The submenu holds only "Все списки" here; the items for single lists are inserted before it
    // later.
    QMenu *lists = tools->addMenu(QStringLiteral("Списки"));
    lists->setObjectName(QStringLiteral("N_Lists"));
    add(lists, "AutoListsCmd");
    add(tools, "NKCmd");
    tools->addSeparator();
    for (int i = 1; i <= 11; ++i)
        tools->addAction(actions_.value(QStringLiteral("N_ListDB_%1").arg(i, 2, 10, QLatin1Char('0'))));
    tools->addSeparator();
    add(tools, "MyCalcCmd");
    add(tools, "WinCalcCmd");
    tools->addSeparator();
    add(tools, "OptionsCmd");

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Справка"));
    add(help, "HelpCmd");
    add(help, "TipsCmd");
    help->addSeparator();
    add(help, "NewsHistoryCmd");
    add(help, "DownloadCmd");
    help->addSeparator();
    add(help, "AboutCmd");
}

void MainWindow::buildToolBars()
{
    tbarMain_ = new QToolBar(QStringLiteral("Панель инструментов"), this);
    tbarMain_->setObjectName(QStringLiteral("TBar_Main"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(9 + 2); // 9 pixels of the design's cell height: 11 pixels of character height here
    for (const ButtonSpec &b : kButtons) {
        // A spacer goes in front of the window buttons; remakeTBar later lets it stretch so they
        // sit at the bar's right end.
        if (QLatin1String(b.name) == QLatin1String("sb_PrevW")) {
            sepWinWidget_ = new QWidget(tbarMain_);
            sepWinWidget_->setObjectName(QStringLiteral("Sep_Win"));
            sepWinWidget_->setFixedWidth(12);
            sepWin_ = tbarMain_->addWidget(sepWinWidget_);
        }
        // Separators stand before the XML button and before the tax code button.
        if (QLatin1String(b.name) == QLatin1String("sb_XML") || QLatin1String(b.name) == QLatin1String("sb_Kodeks"))
            tbarMain_->addSeparator();
        QAction *a = actions_.value(QString::fromLatin1(b.action));
        auto *button = new QToolButton(tbarMain_);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        button->setFont(f);
        tbarMain_->addWidget(button);
    }
    addToolBar(Qt::TopToolBarArea, tbarMain_);
    connect(tbarMain_, &QToolBar::topLevelChanged, this, [this] { toolbarMoved(); });
    connect(tbarMain_, &QToolBar::orientationChanged, this, [this] { toolbarMoved(); });
    // destroyed_ keeps the frame's own teardown, which also hides the bar, from switching the
    // setting off.
    connect(tbarMain_, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // Closing the floating bar switches the setting off.
        if (!visible && tbarMain_->isFloating() && !destroyed_) {
            config_.showToolbar = false;
            actions_.value(QStringLiteral("ToolbarCmd"))->setChecked(false);
        }
    });

    tbarWins_ = new QToolBar(QStringLiteral("Открытые окна"), this);
    tbarWins_->setObjectName(QStringLiteral("TBar_Wins"));
    // The open windows bar can only dock at the top or the bottom.
    tbarWins_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    addToolBar(Qt::BottomToolBarArea, tbarWins_);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SBar"));
    // Panel 0 stacks a label and the progress, 100 pixels wide; panel 1 takes the spare width;
    // panel 2 is 48 pixels wide; panel 3 stands beside the taxpayer icon.
    auto *panel0 = new QStackedWidget(bar);
    panels_[0] = new QLabel(panel0);
    progress_ = new StatusProgress(panel0);
    panel0->addWidget(panels_[0]);
    panel0->addWidget(progress_);
    panel0->setFixedWidth(100);
    connect(progress_, &StatusProgress::runningChanged, this, [panel0, this](bool running) {
        // The progress replaces panel 0's label while it runs. Panel 1 is cleared when it stops,
        // but only if the progress wrote there, so other status text survives.
        panel0->setCurrentWidget(running ? static_cast<QWidget *>(progress_) : panels_[0]);
        if (!running && progressNoted_) {
            panels_[1]->clear();
            progressNoted_ = false;
        }
    });
    connect(progress_, &StatusProgress::noted, this, [this](const QString &text) {
        panels_[1]->setText(text);
        progressNoted_ = true;
    });
    bar->addWidget(panel0);
    panels_[1] = new QLabel(bar);
    bar->addWidget(panels_[1], 1);
    panels_[2] = new QLabel(bar);
    panels_[2]->setFixedWidth(48);
    bar->addWidget(panels_[2]);
    auto *face = new QWidget(bar);
    auto *faceLayout = new QHBoxLayout(face);
    faceLayout->setContentsMargins(4, 0, 0, 0);
    auto *imFace = new QLabel(face);
    imFace->setObjectName(QStringLiteral("im_Face"));
    imFace->setPixmap(windowPicture(1).pixmap(14, 14));
    imFace->setToolTip(QStringLiteral("Краткое наименование текущего налогоплательщика"));
    panels_[3] = new QLabel(face);
    faceLayout->addWidget(imFace);
    faceLayout->addWidget(panels_[3], 1);
    face->setMinimumWidth(100);
    bar->addWidget(face);
    for (int i = 0; i < 4; ++i)
        panels_[i]->setObjectName(QStringLiteral("SBar_%1").arg(i));
}

void MainWindow::setStatusText(int panel, const QString &text)
{
    // Numbers outside 0..3 are ignored.
    if (panel >= 0 && panel < 4)
        panels_[panel]->setText(text);
}

QString MainWindow::statusText(int panel) const
{
    return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

void MainWindow::buildToolWindows()
{
    // Tips.
    twTips_ = new QDockWidget(QStringLiteral("Полезные советы"), this);
    twTips_->setObjectName(QStringLiteral("tw_Tips"));
    twTips_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    auto *tipsBody = new QWidget(twTips_);
    auto *tipsLayout = new QHBoxLayout(tipsBody);
    auto *tipsPanel = new QWidget(tipsBody);
    tipsPanel->setObjectName(QStringLiteral("p_Tips"));
    tipsPanel->setAutoFillBackground(true);
    QPalette white = tipsPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    tipsPanel->setPalette(white);
    auto *panelLayout = new QVBoxLayout(tipsPanel);
    tipsCaption_ = new QLabel(tipsPanel);
    tipsCaption_->setObjectName(QStringLiteral("l_TipsCaption"));
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(15);
    bold.setBold(true);
    tipsCaption_->setFont(bold);
    tipsText_ = new QTextBrowser(tipsPanel);
    tipsText_->setObjectName(QStringLiteral("RV_Tips"));
    tipsText_->setFrameShape(QFrame::NoFrame);
    tipsText_->setMinimumHeight(20); // a docked strip shows a few lines and scrolls
    tipsText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    panelLayout->addWidget(tipsCaption_);
    panelLayout->addWidget(tipsText_, 1);
    tipsLayout->addWidget(tipsPanel, 1);
    auto *tipsButtons = new QVBoxLayout;
    // Each tip button runs its function on click, with a standard style icon and a tool tip.
    auto tipButton = [&](const char *name, const char *hint, QStyle::StandardPixmap icon, std::function<void()> run) {
        auto *b = new QToolButton(tipsBody);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        connect(b, &QToolButton::clicked, this, [run] { run(); });
        return b;
    };
    auto *nav = new QHBoxLayout;
    // The two ways through the tips say what they do, not only by their arrows.
    auto captioned = [](QToolButton *b, const char *caption) {
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    nav->addWidget(captioned(tipButton("bb_PrevTip", "Предыдущий совет", QStyle::SP_ArrowLeft,
                                       [this] {
                                           tips_->previous();
                                           fillTip();
                                       }),
                             "Назад"));
    nav->addWidget(captioned(tipButton("bb_NextTip", "Следующий совет", QStyle::SP_ArrowRight,
                                       [this] {
                                           tips_->next();
                                           fillTip();
                                       }),
                             "Далее"));
    auto *edit = new QHBoxLayout;
    // Edited tips are saved to this path under the program folder.
    const QString tipsFile = options_.programFolder + QStringLiteral("Data/Docs/Tips.txt");
    edit->addWidget(tipButton("sb_AddTip", "Добавить совет", QStyle::SP_FileDialogNewFolder, [this, tipsFile] {
        QString text;
        // A new tip starts from empty text and is added and saved only when the dialog ends with
        // OK.
        if (asker_(QStringLiteral("Добавление совета"), QStringLiteral("Текст совета:"), text)) {
            tips_->add(text);
            tips_->save(tipsFile);
            fillTip();
        }
    }));
    edit->addWidget(tipButton("sb_EditTip", "Изменить совет", QStyle::SP_FileDialogDetailedView, [this, tipsFile] {
        // Editing needs a current tip, and the file is saved only when the change was accepted.
        if (!tips_->valid())
            return;
        QString text = tips_->current();
        if (asker_(QStringLiteral("Редактирование совета"), QStringLiteral("Текст совета:"), text) &&
            tips_->edit(text)) {
            tips_->save(tipsFile);
            fillTip();
        }
    }));
    edit->addWidget(tipButton("sb_DelTip", "Удалить текущий совет", QStyle::SP_TrashIcon, [this, tipsFile] {
        if (tips_->valid() &&
            askConfirmation(QStringLiteral("Удалить этот совет?"), QStringLiteral("Удаление совета")) == Answer::Yes) {
            tips_->removeCurrent();
            tips_->save(tipsFile);
            fillTip();
        }
    }));
    auto *showAtStart = new QCheckBox(QStringLiteral("Показывать при запуске"), tipsBody);
    showAtStart->setObjectName(QStringLiteral("c_ShowTips"));
    showAtStart->setToolTip(QStringLiteral("Показывать советы при запуске программы"));
    // The choice is written to the config at once.
    connect(showAtStart, &QCheckBox::clicked, this, [this](bool on) {
        config_.showTips = on;
        saveConfig();
    });
    tipsButtons->addLayout(nav);
    tipsButtons->addLayout(edit);
    tipsButtons->addStretch(1);
    tipsButtons->addWidget(showAtStart);
    tipsLayout->addLayout(tipsButtons);
    twTips_->setWidget(tipsBody);
    twTips_->setMinimumSize(300, 60);
    addDockWidget(Qt::BottomDockWidgetArea, twTips_);
    twTips_->hide();
    // layoutTips runs again on floating or docking, to set the edit buttons and the size.
    connect(twTips_, &QDockWidget::topLevelChanged, this, [this] { layoutTips(); });
    connect(twTips_, &QDockWidget::dockLocationChanged, this, [this] { layoutTips(); });
    connect(twTips_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // The panel hides as the frame is taken down, when its action may be gone.
        if (QAction *tips = actions_.value(QStringLiteral("TipsCmd")); tips && !destroyed_)
            tips->setChecked(visible);
    });

    // Check results.
    twCheck_ = new QDockWidget(QStringLiteral("Ошибки заполнения"), this);
    twCheck_->setObjectName(QStringLiteral("tw_Check"));
    twCheck_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    // Two columns: the first, 83 pixels wide, holds the cell; the second stretches over the rest
    // for the message.
    checkGrid_ = new QTableWidget(0, 2, twCheck_);
    checkGrid_->setObjectName(QStringLiteral("SG"));
    checkGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    checkGrid_->verticalHeader()->hide();
    checkGrid_->verticalHeader()->setDefaultSectionSize(18);
    checkGrid_->horizontalHeader()->setStretchLastSection(true);
    checkGrid_->setColumnWidth(0, 83);
    checkGrid_->setWordWrap(true);
    checkGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    checkGrid_->setStatusTip(
        QStringLiteral("Используйте двойной щелчёк мыши или клавишу <Enter> для перехода к соответствующей строке"));
    connect(checkGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QTableWidgetItem *item = checkGrid_->item(row, 0);
        // The cell name is the text of the first column up to its first space; an empty name does
        // nothing. True marks a jump from the check list, false one from the overflow list.
        const QString name = item ? item->text().trimmed().section(u' ', 0, 0) : QString();
        if (!name.isEmpty())
            emit gotoCell(name, true);
    });
    checkGrid_->installEventFilter(this);
    // A message longer than its column wraps onto more lines of its row, at the width it has now
    // (rows measured while the list was hidden and narrow would stay tall).
    connect(checkGrid_->horizontalHeader(), &QHeaderView::sectionResized, checkGrid_,
            [this] { checkGrid_->resizeRowsToContents(); });
    twCheck_->setWidget(checkGrid_);
    addDockWidget(Qt::BottomDockWidgetArea, twCheck_);
    twCheck_->hide();
    connect(twCheck_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // The docked height is remembered as the list hides, and showCheckList uses it the next
        // time.
        if (!visible && !destroyed_ && !twCheck_->isFloating() && twCheck_->height() > 0)
            rememberSize(twCheck_->objectName(), twCheck_->height());
    });

    // Overflows.
    twOOR_ = new QDockWidget(QStringLiteral("Переполнения"), this);
    twOOR_->setObjectName(QStringLiteral("tw_OOR"));
    twOOR_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto *oorBody = new QWidget(twOOR_);
    auto *oorLayout = new QVBoxLayout(oorBody);
    oorLayout->addWidget(new QLabel(QStringLiteral("Выход за границы ячеек"), oorBody));
    oorList_ = new QListWidget(oorBody);
    oorList_->setObjectName(QStringLiteral("LB_OOR"));
    oorList_->setSortingEnabled(true);
    oorLayout->addWidget(oorList_, 1);
    connect(oorList_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // The whole item text is taken as the cell name.
        if (item)
            emit gotoCell(item->text(), false);
    });
    oorList_->installEventFilter(this);
    auto *notCheck = new QCheckBox(QStringLiteral("Не показывать"), oorBody);
    notCheck->setObjectName(QStringLiteral("c_NotCheckOOR"));
    notCheck->setStatusTip(QStringLiteral("Больше не показывать предупреждения"));
    // A check on "Не показывать" switches the overflow warning off, and unchecking switches it
    // back on.
    connect(notCheck, &QCheckBox::clicked, this, [this](bool on) { config_.warnOverflow = !on; });
    oorLayout->addWidget(notCheck);
    twOOR_->setWidget(oorBody);
    addDockWidget(Qt::LeftDockWidgetArea, twOOR_);
    twOOR_->hide();
    connect(twOOR_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible || destroyed_)
            return;
        // Hiding empties the list; a floating window also leaves its place and size in the config.
        oorList_->clear();
        if (twOOR_->isFloating()) {
            config_.oorLeft = twOOR_->x();
            config_.oorTop = twOOR_->y();
            config_.oorWidth = twOOR_->width();
            config_.oorHeight = twOOR_->height();
        }
    });
}

void MainWindow::showCheckList()
{
    // Under the forms, never over the menu, tall enough for eight messages; the height the
    // user gave it last is kept.
    if (twCheck_->isFloating())
        twCheck_->setFloating(false);
    if (dockWidgetArea(twCheck_) == Qt::NoDockWidgetArea)
        addDockWidget(Qt::BottomDockWidgetArea, twCheck_);
    twCheck_->show();
    twCheck_->raise();
    // Laid out now, so that the rows are measured at the list's own width.
    layout()->activate();
    // least is the height for eight rows; most is half the window's height but never less than
    // least. Example: least 200 in a 700-pixel window gives most 350, so a remembered 500 becomes
    // 350.
    const int least = checkGridHeightFor(8);
    const int most = std::max(least, height() / 2);
    const int wanted = std::clamp(rememberedSize(twCheck_->objectName(), least), least, most);
    resizeDocks({twCheck_}, {wanted}, Qt::Vertical);
}

int MainWindow::checkGridHeightFor(int rows) const
{
    // The rows there are (a wrapped message is taller), the default height for the rest.
    int body = 0;
    for (int i = 0; i < rows; ++i)
        body += i < checkGrid_->rowCount() ? checkGrid_->rowHeight(i) : checkGrid_->verticalHeader()->defaultSectionSize();
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, twCheck_);
    // The dock title, the header, the rows, both frame edges and 4 spare pixels.
    return title + checkGrid_->horizontalHeader()->sizeHint().height() + body + 2 * checkGrid_->frameWidth() + 4;
}

void MainWindow::updateOverflowCaption()
{
    twOOR_->setWindowTitle(QStringLiteral("Переполнения: ") + QString::number(oorList_->count()));
    // The caption shows the count, and the window is shown only while the list has entries.
    twOOR_->setVisible(oorList_->count() > 0);
}

void MainWindow::fillTip()
{
    // With no tips loaded, a fixed caption appears and the text is cleared.
    if (tips_->empty()) {
        tipsCaption_->setText(QStringLiteral("Советы не определены."));
        tipsText_->clear();
    } else {
        tipsCaption_->setText(QStringLiteral("Знаете ли вы, что..."));
        tipsText_->setHtml(tipMarkupToHtml(tips_->current()));
    }
}

void MainWindow::showTips(bool show)
{
    // Hiding also drops the loaded tips; showing loads them again from the file.
    if (!show) {
        twTips_->hide();
        *tips_ = Tips();
        return;
    }
    twTips_->findChild<QCheckBox *>(QStringLiteral("c_ShowTips"))->setChecked(config_.showTips);
    // A tip is chosen at random only when the file loaded and holds tips.
    if (tips_->load(resolvePath(options_.programFolder + QStringLiteral("Data/Docs/Tips.txt"))) && !tips_->empty())
        tips_->setIndex(int(std::rand() % tips_->count()));
    fillTip();
    layoutTips();
    twTips_->show();
}

void MainWindow::layoutTips()
{
    const bool floating = twTips_->isFloating();
    // A floating window stores no dock name. A window at the top is stored as "MenuDock" and one
    // at the bottom as "BottomDock".
    config_.tipsDock =
        floating ? QString()
                 : dockForArea(Qt::ToolBarArea(
                       dockWidgetArea(twTips_) == Qt::TopDockWidgetArea ? Qt::TopToolBarArea : Qt::BottomToolBarArea));
    // Adding, editing and deleting tips are offered only while the window floats.
    for (const char *name : {"sb_AddTip", "sb_EditTip", "sb_DelTip"})
        if (auto *b = twTips_->findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setVisible(floating);
    if (floating)
        twTips_->resize(400, 200);
    else // docked: a strip of a few lines, not a share of the window
        resizeDocks({twTips_}, {85}, Qt::Vertical);
}

QMdiSubWindow *MainWindow::addChild(QWidget *widget, const QString &title, int picture)
{
    QMdiSubWindow *sub = mdi_->addSubWindow(widget);
    // The frame is deleted when closed. Its title loses the tildes, while the window list gets the
    // caption as given and returns a tag for later updates.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(WindowList::stripTildes(title));
    sub->setWindowIcon(windowPicture(picture));
    const int tag = windows_->insertWindow(sub, title, picture);
    // The menu item and the bar button follow a window whose caption changes (another project).
    connect(widget, &QWidget::windowTitleChanged, windows_, [this, tag](const QString &caption) {
        windows_->updateWindowCaption(caption, tag);
    });
    sub->installEventFilter(this); // fitted into the area when shown
    // The frame's "close" keeps Ctrl+F4 only: Ctrl+W is the form's calculator, and two commands
    // on one key would leave both dead.
    if (QMenu *menu = sub->systemMenu())
        for (QAction *a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                a->setShortcuts(keys);
        }
    return sub;
}

void MainWindow::treeCmd()
{
    // A tree hook set from outside takes the command over completely.
    if (openTree_) {
        openTree_();
        return;
    }
    // An existing placeholder frame is restored if minimized and activated rather than built
    // again.
    if (tree_) {
        if (tree_->isMinimized())
            tree_->showNormal();
        mdi_->setActiveSubWindow(tree_);
        return;
    }
    auto *w = new DeclarationsPlaceholder;
    w->fill(catalogue());
    tree_ = addChild(w, DeclarationsPlaceholder::captionFor(config_.taxYear, yearFiles_.complete), 42);
    QMdiSubWindow *sub = tree_;
    // The pointer is cleared only if it still names this frame, so a newer tree is not forgotten.
    connect(sub, &QObject::destroyed, this, [this, sub] {
        if (tree_ == sub)
            tree_ = nullptr;
    });
    tree_->resize(w->size() + QSize(10, 32)); // the frame and the caption bar
    tree_->move(0, 0);
    tree_->show();
}

void MainWindow::fillStateCmd()
{
    // Without a current taxpayer the requisites open first; when they still name none, nothing
    // more happens.
    if (currentTaxpayer_.isEmpty()) {
        openRequisites_();
        if (currentTaxpayer_.isEmpty())
            return;
    }
    showInformation(QString::fromUtf8(kNotBuilt));
}

void MainWindow::closeAllCmd()
{
    // Form and additional form windows are closed from the last one back. After each close, events
    // are processed so the close completes. When the window count did not drop, the user refused
    // and the command stops. Passes repeat over a fresh list until one finds no form window.
    for (;;) {
        bool metForm = false;
        const auto subs = mdi_->subWindowList();
        for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
            const ChildKind kind = childKindOf((*it)->widget());
            if (kind != ChildKind::FormWindow && kind != ChildKind::AdditionalForm)
                continue;
            metForm = true;
            const qsizetype before = mdi_->subWindowList().size();
            (*it)->close();
            QApplication::processEvents();
            if (mdi_->subWindowList().size() >= before)
                return; // the user refused
        }
        if (!metForm)
            return;
    }
}

void MainWindow::maximizeAllCmd()
{
    // Only the active window is switched between maximized and normal; without one nothing
    // happens.
    QMdiSubWindow *active = mdi_->activeSubWindow();
    if (!active)
        return;
    if (active->isMaximized())
        active->showNormal();
    else
        active->showMaximized();
}

void MainWindow::debugModeCmd()
{
    QAction *import = actions_.value(QStringLiteral("ImportPackageCmd"));
    // Switching off needs no confirmation; switching on needs a Yes to the warning.
    if (debugMode_) {
        debugMode_ = false;
        import->setVisible(false);
        showInformation(QStringLiteral("Режим отладки выключен."));
        return;
    }
    if (askWarningYesNo(
            QStringLiteral("ПРЕДУПРЕЖДЕНИЕ: неправильные действия при работе\r\nв режиме отладки могут привести "
                           "к некорректной работе\r\nпрограммы и/или не точной печати некоторых форм.\r\n\r\n"
                           "Работать в режиме отладки не рекомендуется, после\r\nвыполнения необходимых "
                           "действий, выключите его,\r\nповторно нажав сочетание клавиш <Ctrl>+<Alt>+<E>\r\n\r\n"
                           "Включить режим отладки?"),
            2, QStringLiteral("Режим отладки")) == Answer::Yes)
        debugMode_ = true;
    import->setVisible(debugMode_);
}

bool MainWindow::noCalc() const
{
    // The unchecked state means automatic calculation is on.
    return actions_.value(QStringLiteral("NoCalcCmd"))->isChecked();
}

QString MainWindow::helpAnchor() const
{
    // Without an active child the anchor is empty.
    QMdiSubWindow *sub = mdi_->activeSubWindow();
    if (!sub)
        return {};
    return helpAnchorFor(childKindOf(sub->widget()));
}

void MainWindow::helpCmd()
{
    openHelp(options_.programFolder, helpAnchor());
}

void MainWindow::aboutCmd()
{
    AboutBox about(options_.programFolder, options_.programDate, this);
    about.exec();
}

void MainWindow::fullScreenCmd(bool on)
{
    config_.fullScreen = on;
    actions_.value(QStringLiteral("FullScreenCmd"))->setChecked(on);
    // The main bar is hidden in full screen, whatever the tool bar setting says.
    tbarMain_->setVisible(config_.showToolbar && !config_.fullScreen);
    // Before the frame is shown, only the state flag is set, and the first show applies it.
    if (!isVisible())
        setWindowState(on ? windowState() | Qt::WindowFullScreen : windowState() & ~Qt::WindowFullScreen);
    else if (on && !isFullScreen())
        showFullScreen();
    else if (!on && isFullScreen())
        showNormal();
}

void MainWindow::toolbarMoved()
{
    // A floating bar stores no dock name; a docked one stores its area's name.
    config_.toolbarDock = tbarMain_->isFloating() ? QString() : dockForArea(toolBarArea(tbarMain_));
    remakeTBar();
    // The config is written only for a visible frame that is not being taken down.
    if (!destroyed_ && isVisible())
        saveConfig();
}

void MainWindow::applyGlyphs()
{
    // Grey glyphs until the mouse is over a button, unless "Цветные кнопки"; grey too while the
    // frame is inactive and "Затенять формы при деактивации" is on.
    const bool shaded = config_.shadeInactive && !isActiveWindow() && isVisible();
    const bool colour = config_.colourButtons && !shaded;
    for (const ButtonSpec &b : kButtons) {
        const QIcon glyph = buttonGlyph(QString::fromLatin1(b.name));
        QIcon icon;
        QList<QSize> sizes = glyph.availableSizes();
        // A glyph with no fixed sizes is rendered at 16, 24 and 32 pixels.
        if (sizes.isEmpty())
            sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
        for (const QSize &size : sizes) {
            const QPixmap p = glyph.pixmap(size);
            // Normal is grey unless colour buttons are on; Active (mouse over) is in colour unless
            // shaded; Disabled keeps the glyph's own disabled look.
            icon.addPixmap(colour ? p : greyPixmap(p), QIcon::Normal);
            icon.addPixmap(shaded ? greyPixmap(p) : p, QIcon::Active);
            icon.addPixmap(glyph.pixmap(size, QIcon::Disabled), QIcon::Disabled);
        }
        actions_.value(QString::fromLatin1(b.action))->setIcon(icon);
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Activation can change before the tool bars exist, hence the check of tbarMain_.
    if (event->type() == QEvent::ActivationChange && tbarMain_)
        applyGlyphs();
}

void MainWindow::remakeTBar()
{
    applyGlyphs();
    tbarMain_->setVisible(config_.showToolbar && !config_.fullScreen);
    const Qt::ToolBarArea area = toolBarArea(tbarMain_);
    const bool side = !tbarMain_->isFloating() && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea);
    for (const ButtonSpec &b : kButtons) {
        auto *button = tbarMain_->findChild<QToolButton *>(QString::fromLatin1(b.name));
        if (!button)
            continue;
        // The window buttons get a caption only on a bar docked at the left or right.
        const bool windowButton = b.width == 37;
        const bool caption = config_.buttonCaptions && (!windowButton || side);
        if (caption) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The button takes its text from the action at every change of the action (its
            // enabled state too): the caption is the action's icon text, not the menu text.
            button->defaultAction()->setIconText(wrapCaption(QString::fromUtf8(b.caption)));
            button->setText(wrapCaption(QString::fromUtf8(b.caption)));
            // Buttons on a side bar are at least 101 pixels wide; at the top or bottom, each keeps
            // its own width from kButtons.
            button->setMinimumWidth(side ? 101 : b.width);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Without a caption every button is 37 pixels wide.
            button->setFixedWidth(37);
        }
    }
    // The window buttons stand at the right end of a bar docked at the top or bottom.
    if (tbarMain_->isFloating()) {
        // The spacer is 6 pixels on a floating bar, stretches on a top or bottom bar, and is 12
        // pixels high on a side bar.
        sepWinWidget_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        sepWinWidget_->setFixedWidth(6);
    } else if (!side) {
        sepWinWidget_->setMinimumWidth(12);
        sepWinWidget_->setMaximumWidth(QWIDGETSIZE_MAX);
        sepWinWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        sepWinWidget_->setFixedHeight(12);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A child window opens wholly inside the area (its buttons and caption reachable), however
    // large it asked to be.
    if (event->type() == QEvent::Show)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(watched); sub && !sub->isMaximized())
            fitInto(sub, mdi_->viewport()->rect());
    if (event->type() == QEvent::KeyPress && (watched == checkGrid_ || watched == oorList_)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            (watched == checkGrid_ ? twCheck_ : twOOR_)->hide();
            return true;
        }
        // Return, Enter and Space jump to the current row's cell just as a double click would, and
        // are consumed even when no row is current.
        if (watched == checkGrid_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            if (checkGrid_->currentRow() >= 0)
                emit checkGrid_->cellDoubleClicked(checkGrid_->currentRow(), 0);
            return true;
        }
    }
    // Only while no child window is open: a click points at the declarations button (when the bar
    // shows), and a double click opens a project.
    if (watched == mdi_->viewport() && mdi_->subWindowList().isEmpty()) {
        if (event->type() == QEvent::MouseButtonPress && tbarMain_->isVisible()) {
            showControlMessage(tbarMain_->findChild<QToolButton *>(QStringLiteral("sb_Decs")),
                               QStringLiteral("Чтобы начать работу, откройте список деклараций (Shift+F2) или ранее "
                                              "сохранённый проект (Ctrl+O)"));
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            runCommand(QStringLiteral("LoadProjectCmd"));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The window list may not exist yet during construction, hence the check.
    if (windows_)
        windows_->updateWindowBarSize();
}

} // namespace formia

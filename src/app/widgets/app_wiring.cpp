/*
 * Ties the main window to the project, its windows and the form windows. The constructor builds
 * the project over the catalogue, the engine over the project's context, and the form-window
 * manager over the same context. It then loads faces, user lists and deadlines from the program
 * folder, fills the callbacks of ProjectWindows and of the form windows, and registers the main
 * window's commands by name. Most commands that read values first call commitActive on every open
 * form window, so the text still being typed counts. The wiring also keeps the print-all queue and
 * its timer, the violations that mirror the check grid's rows, and the open tax-code and rules
 * windows.
 */
#include "app/widgets/app_wiring.h"
#include "platform/help_anchors.h"

#include "app/widgets/main_window.h"
#include "app/widgets/mdi_child.h"
#include "authoring/widgets/package_import_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/start_up.h"
#include "catalogue/tax_year.h"
#include "catalogue/widgets/rich_view.h"
#include "catalogue/widgets/tree_window.h"
#include "engine/calculation.h"
#include "engine/widgets/form_window.h"
#include "print/package_page.h"
#include "print/page_output.h"
#include "print/print_job.h"
#include "print/widgets/preview_window.h"
#include "print/widgets/register_preview.h"
#include "project/project_texts.h"
#include "project/register_328.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/project_commands.h"
#include "project/widgets/project_windows.h"
#include "project/widgets/batch_dialog.h"
#include "project/widgets/xml_dialog.h"
#include "settings/config_dop.h"

#include "app/widgets/field_editor_wiring.h"
#include "common/messages.h"
#include "common/progress.h"
#include "engine/cell_display.h"
#include "engine/cell_entry.h"
#include "platform/widgets/desktop.h"
#include "project/accounting_import.h"
#include "project/check_project_forms.h"
#include "project/widgets/import_dialog.h"
#include "reference/reference_tables.h"
#include "reference/tax_committees.h"
#include "reference/widgets/calculator_window.h"
#include "reference/widgets/deadline_windows.h"
#include "reference/widgets/reference_table_window.h"
#include "reference/widgets/tax_code_window.h"
#include "reference/widgets/tax_committee_window.h"
#include "reference/widgets/user_list_windows.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

namespace formia {

// A main form's id matches every window of its declaration and appendix, additional ones included.
// An additional form's id matches only the window with the same line key.
void GuiProjectEngine::closeFormWindows(const FormId &form)
{
    if (!windows_)
        return;
    // The loop walks a copy, so windows closing during it do not disturb the walk.
    const std::vector<FormWindow *> open = windows_->windows();
    for (FormWindow *w : open) {
        const FormState &f = w->form();
        if (f.id.declaration == form.declaration && f.id.appendix == form.appendix &&
            (!form.isAdditional() || f.id.lineKey == form.lineKey)) {
            // A window inside an MDI frame is closed through its frame, so the frame goes with it.
            if (QWidget *frame = w->parentWidget(); frame && qobject_cast<QMdiSubWindow *>(frame))
                frame->close();
            else
                w->close();
        }
    }
}

AppWiring::AppWiring(MainWindow &window)
    : window_(window), project_(catalogue()), engine_(project_.context()), formWindows_(project_.context())
{
    // Faces, lists and deadlines must be loaded before anything below can ask for them.
    const QString root = window.programFolder();
    faces_.load(root);
    lists_.load(root);
    deadlines_.load(root);
    project_.setFaces(&faces_);
    engine_.setWindows(&formWindows_);
    project_.setEngine(&engine_);
    // This object is the context of connections whose lambdas capture this. When the wiring is
    // destroyed, the object goes with it, and Qt drops those connections and pending timers rather
    // than calling into a dead wiring.
    alive_ = std::make_unique<QObject>();
    windows_ = new ProjectWindows(window.mdiArea(), project_, faces_, root, &window);

    windows_->addChild = [this](QWidget *w) {
        // Only the declarations-list tree gets the list kind; every other window added here counts
        // as a project window.
        const bool list = qobject_cast<TreeWindow *>(w) != nullptr;
        setChildKind(w, list ? ChildKind::DeclarationsList : ChildKind::ProjectWindow);
        QMdiSubWindow *sub = window_.addChild(w, w->windowTitle(), list ? 42 : 0);
        // The project's commands go grey with its window (once it is gone from the list).
        if (!list)
            QObject::connect(w, &QObject::destroyed, alive_.get(),
                             [this] { QTimer::singleShot(0, alive_.get(), [this] { window_.updateButtons(); }); });
        return sub;
    };
    formWindows_.attach = [this](FormWindow *form) {
        setChildKind(form, form->form().id.isAdditional() ? ChildKind::AdditionalForm : ChildKind::FormWindow);
        window_.addChild(form, form->windowTitle(), 0)->show();
        // A change only counts when the form is marked changed. The unsaved mark names the form by
        // its number, followed by "." and the line key for an additional form. Marks are
        // recomputed only while calculation is on.
        QObject::connect(form, &FormWindow::valuesChanged, &window_, [this](FormWindow *w) {
            const FormState &f = w->form();
            if (!f.changed)
                return;
            project_.setUnsaved(f.formNumber() + (f.id.isAdditional() ? QLatin1Char('.') + f.id.lineKey : QString()));
            if (!project_.context().calculationOff)
                project_.markAllForms(f.id.declaration, f.id.appendix,
                                      f.id.kind == FormKind::Additional ? f.id.lineKey : QString());
            if (FillStateWindow *pw = windows_->projectWindow())
                pw->refresh();
        });
        QObject::connect(form, &FormWindow::saved, &window_, [this](FormWindow *w, bool filled) {
            const FormState &f = w->form();
            // The values typed into fields bound to a list join the list (not while forms are
            // being authored).
            if (!window_.debugMode()) {
                lists_.clearChanged();
                collectFormValues(lists_, project_.cat(), project_.context().values, f.id);
                QString error;
                // A list that fails to save only shows an error; the form's save still goes on.
                if (!lists_.saveChanged(&error))
                    showError(error);
            }
            project_.setUnsaved();
            const QString lines = f.id.kind == FormKind::Additional ? f.id.lineKey : QString();
            // "Сохранить изменения" marks the form "Заполнена"; the others follow their values.
            // Recomputing the saved form itself afterwards would take the mark away again.
            if (filled) {
                project_.markAllForms();
                project_.markForm(f.id.declaration, f.id.appendix, lines, 2, true);
            } else {
                project_.markAllForms(f.id.declaration, f.id.appendix, lines);
            }
            if (FillStateWindow *pw = windows_->projectWindow())
                pw->refresh();
        });
    };
    windows_->openForm = [this](const FormId &form, int version, const QString &cell) {
        formWindows_.openForm(form, version, cell);
    };
    windows_->printForm = [this](const FormId &form, int version) {
        for (FormWindow *w : formWindows_.windows())
            w->commitActive();
        // For some declarations in some tax years, the register window is shown in place of the
        // print preview.
        if (registerReplacesPrinting(form.declaration, project_.cat().taxYear())) {
            showRegister328(project_.context(), &window_);
            return;
        }
        // Active cells are committed first, so the preview shows what is on screen.
        preview(formPageRequest(project_.context(), form.declaration, version, form.appendix, form.additionalKey()));
    };
    windows_->printAll = [this](int declaration) { printAll(declaration); };
    windows_->checkImages = [this](ProjectNode *from) { checkImages(from); };
    windows_->editFields = [this](const FormId &form, int version) {
        openFieldEditor(window_, project_, formWindows_, form, version);
    };
    windows_->editRecord = [this](ProjectNode *node) {
        editCatalogueRecord(window_, project_, node, &formWindows_);
        if (FillStateWindow *pw = windows_->projectWindow())
            pw->refresh();
    };
    windows_->editItems = [this](ProjectNode *node) {
        openItemsWindow(
            window_, project_, node,
            [this](const FormId &f, int v) { openFieldEditor(window_, project_, formWindows_, f, v); },
            [this](const FormId &f, int v) { formWindows_.openForm(f, v); });
        if (FillStateWindow *pw = windows_->projectWindow())
            pw->refresh();
    };
    formWindows_.print = [this](FormWindow *w) {
        const FormState &f = w->form();
        // For an additional form, the line key takes the place of the additional key.
        PageRequest form = formPageRequest(project_.context(), f.id.declaration, f.version, f.id.appendix,
                                           f.id.kind == FormKind::Additional ? f.id.lineKey : QString());
        form.page = f.page;
        form.sheet = f.sheetNo;
        // The larger count wins, so the preview has at least as many sheets as the open window.
        form.sheetCount = std::max(form.sheetCount, f.sheetCount);
        preview(form);
    };
    windows_->closeForms = [this] {
        // Last first; a window that refuses (its cell was rejected) keeps the project open.
        const std::vector<FormWindow *> open = formWindows_.windows();
        // Going from the back, the first refusal returns false at once; windows already closed
        // stay closed.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            QWidget *frame = (*it)->parentWidget();
            // The close result is what lets a window that refuses, because its cell was rejected,
            // stop the project from closing.
            const bool closed = frame && qobject_cast<QMdiSubWindow *>(frame) ? frame->close() : (*it)->close();
            if (!closed)
                return false;
        }
        return true;
    };

    formWindows_.followLink = [](const QUrl &url) { richViewJump(url); };
    formWindows_.lists = &lists_;
    formWindows_.config = &window_.config();
    // These callbacks read the config each time they are called, so changed settings apply without
    // rewiring.
    formWindows_.listCompletion = [this] { return window_.config().useLists; };
    formWindows_.autoScrollVertical = [this] { return window_.config().autoScrollV; };
    formWindows_.autoScrollHorizontal = [this] { return window_.config().autoScrollH; };
    formWindows_.cursorAtStart = [this] { return window_.config().cursorToStart; };
    formWindows_.chooseList = [this] { return chooseList(); };
    formWindows_.listsChanged = [this] { updateListsMenu(); };
    formWindows_.addTaxCommittee = [this](const QString &prefix) { addTaxCommittee(prefix); };
    windows_->confirmAdditions = [this] { return window_.config().confirmAddForms; };
    formWindows_.ensureInProject = [this](int declaration) { return windows_->ensureInProject(declaration); };
    formWindows_.showFillInfo = [this] { return window_.config().showFillInfo; };
    // When the config is applied, the form windows are told again whether to show fill info.
    QObject::connect(&window_, &MainWindow::configApplied, &window_, [this] { formWindows_.fillInfoSwitched(); });
    formWindows_.debugMode = [this] { return window_.debugMode(); };
    formWindows_.cellStatus = [this](const QString &panel0, const QString &panel1) {
        // An empty first panel brings back the tax-year text instead of leaving the panel blank.
        if (panel0.isEmpty())
            window_.setTaxYearText();
        else
            window_.setStatusText(0, panel0);
        window_.setStatusText(1, panel1);
    };
    formWindows_.statusText = [this](const QString &text) {
        if (!text.isEmpty())
            window_.statusBar()->showMessage(text);
        else
            window_.statusBar()->clearMessage();
    };
    // The picker gets the program folder, the form, the input, the binding and the text to search
    // for.
    formWindows_.referencePicker = [this](FormState &form, int input, const ReferenceBinding &binding,
                                          const QString &search) {
        return runReferencePicker(&window_, window_.programFolder(), form, input, binding, search);
    };
    window.setProjectOpenQuery([this] { return windows_->projectWindow() != nullptr; });
    window.updateButtons();
    // "Реквизиты": the list of taxpayers, where the user enters their own and makes one current.
    window.setRequisitesOpener([this] {
        // The project is passed only while a project window is open. The taxpayer and the open
        // forms are refreshed afterwards either way.
        runRequisitesWindow(&window_, faces_, window_.programFolder(), windows_->projectWindow() ? &project_ : nullptr);
        window_.refreshTaxpayer();
        requisitesRefilled();
    });
    window.setCommand(QStringLiteral("UpdateRequisitesCmd"), [this] {
        if (updateRequisitesCmd(project_, faces_, window_.programFolder(), windows_->projectWindow() != nullptr))
            requisitesRefilled();
    });
    // The modifiers are read when a command runs, so holding Shift at that moment asks for a new
    // tax-code window.
    const auto shiftHeld = [] { return (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; };
    window.setCommand(QStringLiteral("NKodeksCmd"), [this, shiftHeld] { taxCodeCmd(shiftHeld()); });
    window.setCommand(QStringLiteral("RulezCmd"), [this, shiftHeld] { rulesCmd(shiftHeld()); });
    // A link to section 12 becomes "раздел 12" and one to article 12 becomes "статья 12"; the text
    // then goes where a typed reference would.
    rvRoutes().kodeks = [this, shiftHeld](const RichViewLink &link) {
        processForKodeks((link.kind == RichViewLink::Section ? QStringLiteral("раздел ") : QStringLiteral("статья ")) +
                             QString::number(link.number),
                         shiftHeld());
    };
    formWindows_.calculator = [this](const QRect &cell, QString *text) { return calculatorUnderCell(cell, text); };
    window.setCommand(QStringLiteral("SroksCmd"), [this] { deadlinesCmd(); });
    window.setCommand(QStringLiteral("MyCalcCmd"), [this] { calculatorCmd(); });
    windows_->importData = [this] { importCmd(); };
    windows_->exportXml = [this] { window_.runCommand(QStringLiteral("XmlCmd")); };
    windows_->checkAll = [this] { window_.runCommand(QStringLiteral("CheckAllCmd")); };
    // The main window's "Приём данных..." works on the project window's project.
    window.setCommand(QStringLiteral("ImportCmd"), [this] {
        windows_->showProjectWindow();
        importCmd();
    });
    window.setCommand(QStringLiteral("AutoListsCmd"), [this] { allListsCmd(); });
    window.setCommand(QStringLiteral("NKCmd"), [this] { taxCommitteesCmd(); });
    for (const ReferenceTableDef &t : referenceTables())
        window.setCommand(QStringLiteral("N_ListDB_%1").arg(t.number, 2, 10, QLatin1Char('0')),
                          [this, number = t.number] { referenceTableCmd(number); });
    updateListsMenu();

    window.setTreeOpener([this] { windows_->showDecList(); });
    window.setCommand(QStringLiteral("FillStateCmd"), [this] { windows_->showProjectWindow(); });
    window.setCommand(QStringLiteral("LoadProjectCmd"), [this] {
        // The project window is shown only after a successful load.
        if (loadProjectDialog(&window_, project_))
            windows_->showProjectWindow();
    });
    // The project window's "Сохранить проект" follows a save made from the frame.
    window.setCommand(QStringLiteral("SaveProjectCmd"), [this] {
        saveProjectOrAsk(&window_, project_);
        if (FillStateWindow *pw = windows_->projectWindow())
            pw->refresh();
    });
    window.setCommand(QStringLiteral("SaveProjectAsCmd"), [this] {
        saveProjectAsDialog(&window_, project_);
        if (FillStateWindow *pw = windows_->projectWindow())
            pw->refresh();
    });
    window.setCommand(QStringLiteral("NoCalcCmd"), [this] {
        // The engine's flag follows the main window's switch, and the open form windows are told
        // of the change.
        project_.context().calculationOff = window_.noCalc();
        formWindows_.calcSwitched();
    });
    window.setCommand(QStringLiteral("CheckAllCmd"), [this] { checkAll(); });
    window.setCommand(QStringLiteral("BatchCmd"), [this] { batchCmd(); });
    // The project window offers its authoring commands (the image check) in debug mode.
    window.setCommand(QStringLiteral("DebugModeCmd"), [this] {
        window_.debugModeCmd();
        // The project's authoring flag follows debug mode.
        project_.authoring = window_.debugMode();
        if (FillStateWindow *pw = windows_->projectWindow())
            pw->refresh();
    });
    window.setCommand(QStringLiteral("ImportPackageCmd"), [this] {
        // Package import works only in debug mode.
        if (window_.debugMode())
            runPackageImport(&window_, programFolderPath(), project_.cat().taxYear(), drawPackagePage);
    });
    window.setCommand(QStringLiteral("XmlCmd"), [this] {
        if (project_.tree().isEmpty())
            return;
        for (FormWindow *w : formWindows_.windows())
            w->commitActive();
        // The folder of the last export, else the user's documents folder, never a shared
        // temporary folder.
        QString &remembered = window_.config().xmlExportFolder;
        // The default folder is under the home folder's Documents.
        QString folder = remembered.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents/Formia/XML") : remembered;
        const Face *face = project_.currentFace();
        if (runXmlExport(&window_, project_.context(), projectFormsOf(project_), &folder,
                         face ? face->shortName : QString(), &window_.configDop())) {
            // The folder is remembered, and the extra settings saved, only after an export that
            // succeeds.
            remembered = folder;
            saveExtraConfig(window_.baseFolder(true) + QStringLiteral("Data/NalogDop.ini"), window_.configDop());
        }
    });
    // A double click on a row of the check grid goes to that row's violation.
    QObject::connect(window.checkGrid(), &QTableWidget::cellDoubleClicked, &window,
                     [this](int row, int) { gotoViolation(row); });
    window.setProjectLoader([this](const QString &path, bool quiet) { return windows_->loadProject(path, quiet); });
    window.setProjectCloser([this] {
        // A print-all still running is stopped first.
        if (printingAll())
            stopPrintAll(); // a print-all in progress stops with its project
        // The settings remember the project for the next start's autoload.
        if (!project_.lastProjectName.isEmpty()) {
            window_.config().lastProject = project_.lastProjectName;
            window_.config().lastProjectFolder = project_.lastProjectFolder;
        }
        // Without a project window there is nothing to close. Otherwise closeAll decides between
        // closed and refused.
        if (!windows_->projectWindow())
            return MainWindow::ProjectClose::NoProject;
        return windows_->closeAll() ? MainWindow::ProjectClose::Closed : MainWindow::ProjectClose::Refused;
    });
}

void AppWiring::checkAll()
{
    if (project_.tree().isEmpty())
        return;
    // The active cell's value counts: the open windows commit it first.
    for (FormWindow *w : formWindows_.windows())
        w->commitActive();
    // The forms are checked in the order given by projectFormsOf.
    const ProjectCheckResult result = checkProject(project_.context(), projectFormsOf(project_));
    QTableWidget *grid = window_.checkGrid();
    grid->setRowCount(0);
    // Each row of the grid pairs with violations_ at the same index; gotoViolation depends on
    // this.
    violations_.clear();
    if (result.violations.empty()) {
        // With no violations, the dock holding the grid is hidden and only a message is shown.
        if (auto *dock = qobject_cast<QDockWidget *>(grid->parentWidget()))
            dock->hide();
        showInformation(noProjectErrorsText(), projectCheckCaption());
        return;
    }
    for (const RuleViolation &v : result.violations) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, new QTableWidgetItem(v.references.join(QStringLiteral(", "))));
        auto *message = new QTableWidgetItem(errorListText(v.message));
        message->setToolTip(message->text()); // the whole text, however narrow the column
        grid->setItem(row, 1, message);
        violations_.push_back(v.location);
    }
    // A message longer than the column wraps onto more lines of its row.
    grid->resizeRowsToContents();
    window_.showCheckList();
}

void AppWiring::gotoViolation(int row)
{
    // Out-of-range rows are ignored, and so is a location whose position is negative.
    if (row < 0 || row >= static_cast<int>(violations_.size()))
        return;
    const RuleLocation &loc = violations_[row];
    if (loc.position < 0)
        return;
    FormWindow *w = formWindows_.openForm(loc.form.id(), loc.form.version);
    if (!w)
        return;
    FormState &form = w->form();
    const FieldDef *f = form.field(loc.position);
    if (!f)
        return;
    int line = -1;
    if (f->isColumn && f->perSheet && loc.index > 0) {
        form.sheetNo = (loc.index - 1) / form.linesPerSheet + 1;
        line = (loc.index - 1) % form.linesPerSheet + 1;
    } else if (f->perSheet && loc.index > 0) {
        form.sheetNo = loc.index;
    }
    // The form is refilled for the chosen sheet before the input for the position and line is
    // looked up.
    fillValues(form, true);
    const int input = form.inputOf(loc.position, line);
    if (input >= 0)
        w->setFocusTo(input);
}

// Built anew for each preview from the current config and the catalogue's language.
PreviewSetup AppWiring::previewSetup() const
{
    const Config &c = window_.config();
    PreviewSetup s;
    s.settings = printSettingsOf(c);
    s.printFolder = c.printToFileFolder;
    s.useNonPrintable = c.useNonPrintable;
    s.english = project_.cat().english();
    return s;
}

void AppWiring::printedForm(const PageRequest &form)
{
    // The form is marked with StPrinted.
    project_.markForm(form.formN, form.appendix, form.lineKey, StPrinted);
    project_.setUnsaved(); // the filing date went into the forms
    if (FillStateWindow *pw = windows_->projectWindow())
        pw->refresh();
}

void AppWiring::preview(const PageRequest &form)
{
    // The preview is modal; the printed and settings callbacks run while it is open.
    PreviewWindow window(project_.context(), form, previewSetup(), &window_);
    window.printed = [this, form] { printedForm(form); };
    window.settingsChanged = [this](const PrintSettings &s) { storePrintSettings(s, window_.config()); };
    window.exec();
}

void AppWiring::printAll(int declaration)
{
    // A queue that is not empty means a print-all is already running; a second request is ignored.
    if (!printQueue_.empty())
        return;
    for (FormWindow *w : formWindows_.windows())
        w->commitActive();
    if (registerReplacesPrinting(declaration, project_.cat().taxYear())) {
        showRegister328(project_.context(), &window_);
        return;
    }
    printQueue_ = declarationPrintForms(project_, declaration);
    // The queue is reversed so that back() is the first form; each form is then taken off its end.
    std::reverse(printQueue_.begin(), printQueue_.end());
    if (printQueue_.empty())
        return;
    // The forms go out one by one; a click on the progress stops the rest.
    prepareProgress(int(printQueue_.size()), QStringLiteral("Печать"), true);
    // The timer is created once, single-shot, with a two-second gap between forms. It is parented
    // to the main window.
    if (!printTimer_) {
        printTimer_ = new QTimer(&window_);
        printTimer_->setSingleShot(true);
        printTimer_->setInterval(2000);
        QObject::connect(printTimer_, &QTimer::timeout, &window_, [this] { printNextForm(); });
    }
    printNextForm();
}

void AppWiring::printNextForm()
{
    // A click on the progress is seen here, between forms, before the next one starts.
    if (printQueue_.empty() || progressCancelled()) {
        stopPrintAll();
        return;
    }
    const PageRequest form = printQueue_.back();
    printQueue_.pop_back();
    PreviewWindow window(project_.context(), form, previewSetup(), &window_);
    window.setPrintWithoutPreview(true);
    window.printed = [this, form] { printedForm(form); };
    // The form is printed without showing the preview.
    if (!window.printCmd()) {
        stopPrintAll(); // no printer: the rest would fail the same way
        return;
    }
    stepProgress();
    // The timer is restarted only while forms remain; the last form ends the run here.
    if (printQueue_.empty())
        stopPrintAll();
    else
        printTimer_->start();
}

void AppWiring::stopPrintAll()
{
    // Clearing the queue is what lets a later printAll start again.
    printQueue_.clear();
    if (printTimer_)
        printTimer_->stop();
    closeProgress();
}

void AppWiring::checkImages(const ProjectNode *from)
{
    const FormTarget t = decodeFormNode(project_, from);
    const ProjectForms forms = projectFormsOf(project_);
    // On a node that is not a form, the declaration comes from the node's root text, and the check
    // starts at that declaration's first form.
    const int declaration = t.ok ? t.declaration : rootDeclaration(from->text);
    bool started = false;
    for (const ProjectFormEntry &e : forms) {
        const FormRef &f = e.form;
        // Once a form matches, started stays true, so that form and every later one in the
        // project's order is checked. A form before it is never checked.
        started = started ||
                  (f.declaration == declaration && (!t.ok || (f.appendix == t.appendix && f.lineList == t.lineList)));
        if (!started)
            continue;
        const QStringList missing = missingPageImages(project_.cat(), f.declaration, f.version, f.appendix, f.lineList);
        if (!missing.isEmpty()) {
            QString caption;
            const QString text = missingImagesText(missing, true, &caption);
            // The first form with missing images ends the check with a warning.
            showWarning(text, caption);
            return;
        }
    }
    showInformation(QStringLiteral("Изображения ВСЕХ ФОРМ присутствуют."), QStringLiteral("ВСЕ изображения"));
}

void AppWiring::taxCodeCmd(bool newWindow)
{
    // Windows already closed leave null pointers behind and are removed before use.
    std::erase_if(taxCodes_, [](const QPointer<TaxCodeWindow> &w) { return w.isNull(); });
    if (!newWindow && !taxCodes_.empty()) {
        // Without a request for a new window, the first open one is raised instead of making
        // another.
        QWidget *w = taxCodes_.front();
        if (auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            frame->showNormal();
            window_.mdiArea()->setActiveSubWindow(frame);
        }
        return;
    }
    const QString root = window_.programFolder();
    const int year = window_.config().taxYear;
    // The window opens the tax code folder of the configured tax year.
    auto *w = new TaxCodeWindow(root, yearNamesFor(root, year).taxCodeDir, year);
    setChildKind(w, ChildKind::TaxCode);
    w->openNew = [this](const QString &text) { processForKodeks(text, true); };
    w->openRules = [this] { rulesCmd(false); };
    taxCodes_.push_back(w);
    QMdiSubWindow *frame = window_.addChild(w, QStringLiteral("Налоговый Кодекс"), 26);
    frame->setWindowTitle(w->windowTitle());
    frame->resize(900, 640);
    frame->show();
}

void AppWiring::rulesCmd(bool newWindow)
{
    // Only one rules window is reused; a new one is made on request or when there is none.
    if (!newWindow && rules_) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(rules_->parentWidget())) {
            frame->showNormal();
            window_.mdiArea()->setActiveSubWindow(frame);
        }
        return;
    }
    auto *w = new ReferenceDocumentsWindow(window_.programFolder());
    setChildKind(w, ChildKind::Documents);
    w->followLink = [this](const QString &text, bool shift) { processForKodeks(text, shift); };
    rules_ = w;
    window_.addChild(w, w->windowTitle(), 27)->show();
}

void AppWiring::processForKodeks(const QString &visibleText, bool newWindow)
{
    // Text that names no tax-code target is ignored, and no window opens.
    if (taxCodeLinkTarget(visibleText).kind == TaxCodeLink::Kind::None)
        return;
    std::erase_if(taxCodes_, [](const QPointer<TaxCodeWindow> &w) { return w.isNull(); });
    if (newWindow || taxCodes_.empty())
        taxCodeCmd(true);
    else
        taxCodeCmd(false);
    // taxCodeCmd(true) pushes the new window at the back. When the list was empty, front and back
    // are the same window.
    TaxCodeWindow *w = newWindow ? taxCodes_.back() : taxCodes_.front();
    w->followLink(visibleText, false);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        frame->showNormal();
        window_.mdiArea()->setActiveSubWindow(frame);
    }
}

void AppWiring::importCmd()
{
    for (FormWindow *w : formWindows_.windows())
        w->commitActive();
    Config &c = window_.config();
    AccountingImportDialog d(c.importNameSep, c.importLineSep, c.importFile, window_.programFolder(), &window_);
    // The dialog starts from the separators and file saved in the config.
    const bool accepted = d.exec() == QDialog::Accepted;
    // The separators are kept whether or not the file was received.
    c.importNameSep = d.nameSeparator();
    c.importLineSep = d.multiSeparator();
    if (!accepted)
        return;
    // The file name is kept only once the dialog is accepted.
    c.importFile = d.file();
    AccountingImportOptions options;
    options.nameSeparator = d.nameSeparator();
    options.multiSeparator = d.multiSeparator();
    options.recalculate = d.recalculate();
    AccountingImportResult result;
    // A failed import returns before the open forms are refilled.
    if (!importAccountingFile(project_, d.file(), options, &result))
        return;
    for (FormWindow *w : formWindows_.windows())
        fillValues(w->form(), false);
    if (FillStateWindow *pw = windows_->projectWindow())
        pw->refresh();
    // A declaration the file added, and what did not arrive, are said rather than left to find.
    showInformation(accountingImportSummary(result), QStringLiteral("Приём данных"));
}

void AppWiring::requisitesRefilled()
{
    // The open forms show the refilled requisite cells.
    for (FormWindow *w : formWindows_.windows())
        fillValues(w->form(), false);
    if (FillStateWindow *pw = windows_->projectWindow())
        pw->refresh();
}

void AppWiring::updateListsMenu()
{
    auto *menu = window_.findChild<QMenu *>(QStringLiteral("N_Lists"));
    if (!menu)
        return;
    QAction *all = nullptr;
    // Every action except AutoListsCmd is removed from the menu, and those the menu owns are
    // deleted later.
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("AutoListsCmd"))
            all = a;
        else
            menu->removeAction(a);
        if (a->parent() == menu)
            a->deleteLater();
    }
    for (int i = 0; i < lists_.size(); ++i) {
        const UserList &l = lists_.lists()[static_cast<size_t>(i)];
        auto *a = new QAction(l.name, menu);
        a->setObjectName(QStringLiteral("List_%1").arg(l.id));
        // The action keeps the list's id and finds its index only when triggered. A reordered list
        // still opens the right one, and a deleted one does nothing.
        QObject::connect(a, &QAction::triggered, &window_, [this, id = l.id] {
            const int index = lists_.indexOf(id);
            if (index >= 0)
                showList(index);
        });
        // Each list goes in before the AutoListsCmd action.
        menu->insertAction(all, a);
        if (l.separatorAfter) {
            QAction *sep = new QAction(menu);
            sep->setSeparator(true);
            menu->insertAction(all, sep);
        }
    }
}

bool AppWiring::showList(int index)
{
    OneListWindow w(lists_, index, &window_.config().lastTableFolder, &window_);
    const bool saved = w.exec() == QDialog::Accepted;
    // The menu is rebuilt after the dialog, since lists may have been renamed or removed in it.
    updateListsMenu();
    return saved;
}

void AppWiring::allListsCmd()
{
    // The lists are reloaded from disk before the window shows them.
    lists_.load(window_.programFolder());
    ListsWindow w(lists_, &window_.config().lastTableFolder, &window_);
    const QString root = window_.programFolder();
    w.openHelp = [root](const QString &anchor) { openHelp(root, anchor); };
    w.exec();
    updateListsMenu();
}

int AppWiring::chooseList()
{
    lists_.load(window_.programFolder());
    ListsWindow w(lists_, &window_.config().lastTableFolder, &window_);
    const QString root = window_.programFolder();
    w.openHelp = [root](const QString &anchor) { openHelp(root, anchor); };
    const bool ok = w.exec() == QDialog::Accepted;
    const int row = w.grid()->currentRow();
    const QTableWidgetItem *id = row >= 0 ? w.grid()->item(row, 0) : nullptr;
    // The result is the id from column 0 of the current row. It is -1 on cancel, when there are no
    // lists, or when no row is current.
    return ok && lists_.size() > 0 && id ? id->text().toInt() : -1;
}

void AppWiring::addTaxCommittee(const QString &prefix)
{
    TaxCommittees committees;
    // A failed load shows an error, but the window still opens.
    if (!committees.load(window_.programFolder()))
        showError(QStringLiteral("Не удалось прочитать ") + committees.fileName());
    TaxCommitteeWindow w(committees, false, &window_);
    // The window's own ask function is kept, and the wrapper calls through to it.
    const auto ask = w.askCommittee;
    bool first = true;
    // The new entry starts with the code typed into the cell.
    w.askCommittee = [&](bool editing, QString *code, QString *name) {
        // Only the first ask for a new entry is prefilled with the prefix; later asks and edits
        // are passed through unchanged.
        if (first && !editing)
            *code = prefix;
        first = false;
        return ask(editing, code, name);
    };
    w.addCommittee();
}

void AppWiring::taxCommitteesCmd()
{
    TaxCommittees committees;
    if (!committees.load(window_.programFolder()))
        showError(QStringLiteral("Не удалось прочитать ") + committees.fileName());
    TaxCommitteeWindow w(committees, false, &window_);
    w.exec();
}

void AppWiring::referenceTableCmd(int number)
{
    const ReferenceTableDef *def = referenceTableDef(number);
    if (!def)
        return;
    ReferenceTable table(*def);
    if (!table.open(window_.programFolder())) {
        showError(table.error());
        return;
    }
    ReferenceTableWindow w(table, false, &window_);
    // The reload is offered only in debug mode.
    w.setReloadOffered(window_.debugMode());
    w.exec();
}

void AppWiring::deadlinesCmd()
{
    CatalogueAppendixNames names(project_.cat());
    DeadlinesWindow w(
        deadlines_, [&names](int n, int appendix) { return names(n, appendix); }, &window_);
    w.exec();
}

void AppWiring::batchCmd()
{
    BatchOptions o;
    o.root = project_.cat().root();
    o.english = project_.cat().english();
    o.defaultYear = project_.cat().taxYear();
    o.autocalc = !project_.context().calculationOff;
    o.faces = &faces_;
    BatchDialog dialog(o, &window_);
    QString chosen;
    // The dialog only records the chosen path and closes. The project is loaded after exec
    // returns.
    dialog.openProject = [&dialog, &chosen](const QString &path) {
        chosen = path;
        dialog.accept();
    };
    dialog.exec();
    // The project window is shown only after the chosen project has loaded.
    if (!chosen.isEmpty() && windows_->loadProject(chosen))
        windows_->showProjectWindow();
}

void AppWiring::calculatorCmd()
{
    CalculatorWindow c(&window_);
    const QString root = window_.programFolder();
    c.openHelp = [root] { openHelp(root, help::fragment(help::Calc)); };
    c.centreOnScreen();
    c.exec();
}

bool AppWiring::calculatorUnderCell(const QRect &cell, QString *text)
{
    CalculatorWindow c(&window_);
    const QString root = window_.programFolder();
    c.openHelp = [root] { openHelp(root, help::fragment(help::Calc)); };
    // The calculator starts from the cell's text and is placed under the cell.
    c.setExpression(*text);
    c.placeUnder(cell);
    if (c.exec() != QDialog::Accepted)
        return false;
    *text = withoutSpaces(c.resultEdit()->text());
    return true;
}

AppWiring::~AppWiring() = default;

} // namespace formia

/*
 * Keeps the declaration list and the project window, the two project-level MDI windows. Each is
 * created on first demand, held in a pointer and brought to the front on later calls. The project
 * window's callbacks forward to ProjectWindows' own std::function members and check each one
 * before calling it, so the main window may leave some unset. Closing goes through the sub-window
 * frame, and a pointer is cleared only when the close succeeded. For this object's lifetime, rich
 * view form links go through ensureInProject and then openForm.
 */
#include "project/widgets/project_windows.h"

#include "catalogue/catalogue.h"
#include "catalogue/widgets/rich_view.h"
#include "catalogue/widgets/tree_window.h"
#include "project/project.h"
#include "project/project_file.h"
#include "project/project_texts.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/language_switch.h"
#include "project/widgets/project_commands.h"
#include "taxpayers/faces.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace formia {

namespace {

QMdiSubWindow *subWindowOf(QWidget *w)
{
    // The MDI frame is the widget's parent; the result is null for a null widget or one outside an
    // area.
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}

// Through the sub-window, so that a refusing window keeps its frame.
bool closeWindow(QWidget *w)
{
    QMdiSubWindow *sub = subWindowOf(w);
    return sub ? sub->close() : w->close();
}

void toFront(QMdiArea *area, QWidget *w)
{
    if (QMdiSubWindow *sub = subWindowOf(w)) {
        // A minimised frame is restored before it is activated.
        if (sub->isMinimized())
            sub->showNormal();
        area->setActiveSubWindow(sub);
    }
}

} // namespace

ProjectWindows::ProjectWindows(QMdiArea *area, Project &project, Faces &faces, const QString &root, QObject *parent)
    : QObject(parent), area_(area), project_(project), faces_(faces), root_(root)
{
    // The link route is set here and cleared in the destructor. A link first brings its
    // declaration into the project, then opens the page at the link's cell.
    rvRoutes().form = [this](const RichViewLink &link) {
        if (!ensureInProject(link.declaration))
            return;
        if (openForm)
            openForm(FormId::page(link.declaration, link.appendix), project_.versionOf(link.declaration), link.cell);
    };
}

ProjectWindows::~ProjectWindows()
{
    rvRoutes().form = nullptr;
}

TreeWindow *ProjectWindows::showDecList()
{
    if (!decList_) {
        decList_ = new TreeWindow(project_.cat());
        decList_->addToProject = [this](int i) { addDeclaration(i); };
        decList_->switchLanguage = [this](bool english) { return switchLanguage(english); };
        decList_->ensureTaxpayer = [this] { return ensureTaxpayer(); };
        // When addChild is set, it places the window; otherwise the window becomes a plain
        // sub-window of the area.
        QMdiSubWindow *frame = addChild ? addChild(decList_) : area_->addSubWindow(decList_);
        // As wide as its longest name with the groups open, within two thirds of the area.
        QTreeWidget *tree = decList_->tree();
        tree->expandAll();
        tree->resizeColumnToContents(0);
        // Wanted width is the column width, plus one indentation, plus 60 pixels.
        const int wanted = tree->columnWidth(0) + tree->indentation() + 60;
        tree->collapseAll();
        // The upper bound is never below the current width, so the frame never shrinks. For
        // example, a 400-wide frame in a 900-wide area with 700 wanted gets max(400, 600) = 600 as
        // its bound and ends at 600.
        frame->resize(std::clamp(wanted, frame->width(), std::max(frame->width(), area_->width() * 2 / 3)),
                      frame->height());
        frame->show();
    }
    toFront(area_, decList_);
    return decList_;
}

FillStateWindow *ProjectWindows::showProjectWindow()
{
    if (!projectWindow_) {
        projectWindow_ = new FillStateWindow(project_);
        // A form opened from the list has no cell to go to.
        projectWindow_->openForm = [this](const FormId &form, int version) {
            if (openForm)
                openForm(form, version, {});
        };
        // An unset hook counts as every form window closed.
        projectWindow_->closeForms = [this] { return closeForms ? closeForms() : true; };
        projectWindow_->printForm = [this](ProjectNode *node) {
            const FormTarget t = decodeFormNode(project_, node);
            // A declaration node decodes with ok false, so nothing is printed for it.
            if (t.ok && printForm)
                printForm(FormId::of(t.declaration, t.appendix, t.lineList), t.version);
        };
        projectWindow_->printAll = [this](ProjectNode *declaration) {
            if (printAll)
                printAll(rootDeclaration(declaration->text));
        };
        projectWindow_->checkImages = [this](ProjectNode *from) {
            if (checkImages)
                checkImages(from);
        };
        projectWindow_->editFields = [this](const FormId &form, int version) {
            if (editFields)
                editFields(form, version);
        };
        projectWindow_->editRecord = [this](ProjectNode *node) {
            if (editRecord)
                editRecord(node);
        };
        projectWindow_->editItems = [this](ProjectNode *node) {
            if (editItems)
                editItems(node);
        };
        projectWindow_->showDecList = [this] { showDecList(); };
        projectWindow_->importData = [this] {
            if (importData)
                importData();
        };
        projectWindow_->exportXml = [this] {
            if (exportXml)
                exportXml();
        };
        projectWindow_->checkAll = [this] {
            if (checkAll)
                checkAll();
        };
        (addChild ? addChild(projectWindow_) : area_->addSubWindow(projectWindow_))->show();
    }
    toFront(area_, projectWindow_);
    return projectWindow_;
}

bool ProjectWindows::ensureTaxpayer()
{
    if (faces_.currentFace())
        return true;
    // The project is passed only while its window is open, so the forms are offered the changes
    // only then.
    runRequisitesWindow(area_, faces_, root_, projectWindow_ ? &project_ : nullptr);
    // The result is whether a current taxpayer exists after the requisites window.
    return faces_.currentFace() != nullptr;
}

bool ProjectWindows::addDeclaration(int declarationIndex)
{
    return showProjectWindow()->addDeclaration(declarationIndex);
}

bool ProjectWindows::ensureInProject(int declaration)
{
    // Without confirmAdditions the question is always asked; with it, its answer decides whether
    // to ask.
    return checkForAddForm(project_, declaration, !confirmAdditions || confirmAdditions(),
                           [this](int i) { addDeclaration(i); });
}

bool ProjectWindows::loadProject(const QString &fileName, bool autoload)
{
    const bool existed = projectWindow_;
    // A window over an empty project is reused as it is. A window with a project is closed first,
    // and its refusal stops the load.
    if (existed && !project_.tree().isEmpty()) {
        if (!closeWindow(projectWindow_))
            return false;
        projectWindow_ = nullptr;
    }
    const bool ok = doLoadProject(project_, fileName, autoload);
    // A failed load still shows the window if one existed before; a failed first load shows
    // nothing.
    if (ok || existed) {
        FillStateWindow *w = showProjectWindow();
        w->tree()->expandAll();
        w->refresh();
        // The list takes the arrow keys at once, without a click first.
        w->tree()->setFocus();
    }
    return ok;
}

void ProjectWindows::closeProjectWindowQuietly()
{
    // A refused close keeps the pointer, so the window stays known.
    if (projectWindow_ && closeWindow(projectWindow_))
        projectWindow_ = nullptr;
}

bool ProjectWindows::switchLanguage(bool english)
{
    LanguageSwitchHooks hooks;
    hooks.closeForms = [this] { return closeForms ? closeForms() : true; };
    hooks.closeProjectWindow = [this] { closeProjectWindowQuietly(); };
    hooks.showProject = [this] {
        FillStateWindow *w = showProjectWindow();
        w->tree()->expandAll();
        w->refresh();
    };
    // Failed counts as done here, since the project window is shown again; only a refusal gives
    // false.
    return switchFormLanguage(project_, english, hooks) != LanguageSwitch::Refused;
}

bool ProjectWindows::closeAll()
{
    if (projectWindow_) {
        if (!closeWindow(projectWindow_))
            return false;
        projectWindow_ = nullptr;
    }
    // A refusal from the declaration list does not fail closeAll; only the project window's
    // refusal does.
    if (decList_ && closeWindow(decList_))
        decList_ = nullptr;
    return true;
}

} // namespace formia

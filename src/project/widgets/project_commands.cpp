/*
 * Gathers the project decisions that need no window: which commands a selection enables, how a
 * list node maps to a form, the state label cycle and the lines of the information panel. It also
 * holds the open, save, add-declaration, autoload and requisites commands. Node levels drive the
 * decisions: level 0 is a declaration root, level 1 an appendix, and a deeper node is decoded as
 * an additional form. The file commands start their dialogs in projectStartFolder and end in
 * doLoadProject or doSaveProject.
 */
#include "project/widgets/project_commands.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "project/form_addition.h"
#include "project/project.h"
#include "project/project_file.h"
#include "project/project_texts.h"
#include "taxpayers/faces.h"
#include "taxpayers/widgets/faces_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace formia {

namespace {

const QString kFilter = QStringLiteral("Файлы налоговой отчётности Formia (*.tax6 *.tax)");

} // namespace

QString projectStartFolder(const Project &project)
{
    // The order is the remembered projects folder while it is still a folder, then the catalogue's
    // Save folder, then the home folder.
    if (!project.lastProjectFolder.isEmpty() && QFileInfo(project.lastProjectFolder).isDir())
        return project.lastProjectFolder;
    const QString save = project.cat().fullPath(QStringLiteral("Save"));
    if (QFileInfo(save).isDir())
        return save;
    return QDir::homePath();
}

ProjectCommands enabledProjectCommands(const Project &project, const ProjectNode *selected)
{
    ProjectCommands c;
    // -1 stands for no selection, so every level test below is false without one.
    const int level = selected ? selected->level() : -1;
    c.xml = selected != nullptr;
    c.checkAll = !project.tree().isEmpty();
    c.saveAs = selected != nullptr;
    c.fillForm = level >= 1;
    c.removeDec = level == 0;
    c.saveAll = !project.saved && !project.tree().isEmpty();
    // level >= 1 ensures selected is not null before its state is read. Marking is offered for a
    // form that has a state, or for any form in authoring mode.
    c.markState = level >= 1 && (selected->state != StNone || project.authoring);
    return c;
}

FormTarget decodeFormNode(const Project &project, const ProjectNode *node)
{
    FormTarget t;
    // A null node or a root node (a declaration) gives ok false.
    if (!node || !node->parent)
        return t;
    if (node->level() == 1) {
        // A level-1 node takes its declaration from the parent's text and its appendix from its
        // own text.
        t.declaration = rootDeclaration(node->parent->text);
        t.appendix = appendixNodeNumber(node->text);
    } else if (!parseAdditionalKey(additionalNodeKey(node->text), &t.declaration, &t.appendix, &t.lineList)) {
        return t;
    }
    t.version = project.versionOf(t.declaration);
    // After decoding, ok rests only on the appendix; a negative appendix leaves it false.
    t.ok = t.appendix >= 0;
    return t;
}

int nextStateOnClick(int state, bool back)
{
    // Only states from StEmpty to StPrinted cycle, and any other state is returned as it is.
    // (state + 3) % 4 steps back, so 0 gives 3 and 2 gives 1. Forward, 3 gives 0.
    if (state < StEmpty || state > StPrinted)
        return state;
    return back ? (state + 3) % 4 : (state + 1) % 4;
}

NodeInfo projectNodeInfo(const Project &project, const ProjectNode *node)
{
    NodeInfo info;
    if (!node)
        return info;
    const Catalogue &cat = project.cat();
    const ProjectNode *root = node;
    while (root->parent)
        root = root->parent;
    info.declaration = rootDeclaration(root->text);
    // For a root, the text is the info of the catalogue declaration with the same name; with
    // duplicate names the last match wins.
    if (!node->parent) {
        for (const Declaration &d : cat.declarations())
            if (d.name == root->text)
                info.text = d.info;
        return info;
    }
    const FormTarget t = decodeFormNode(project, node);
    info.appendix = t.appendix;
    if (node->level() == 1) {
        info.caption = QStringLiteral("Форма");
        info.number = formNumberText(t.declaration, t.appendix);
        const int i = cat.appendixIndex(t.declaration, t.appendix);
        // An appendix missing from the catalogue leaves the name and the text empty.
        if (i >= 0) {
            info.name = cat.appendices(t.declaration)[size_t(i)].name;
            info.text = cat.appendices(t.declaration)[size_t(i)].info;
        }
        return info;
    }
    info.number = additionalNodeKey(node->text);
    // A key of at most ten characters takes the singular caption, a longer one the plural.
    info.caption = info.number.size() <= 10 ? QStringLiteral("Дополнительная форма к строке")
                                            : QStringLiteral("Дополнительная форма к строкам");
    // The name is the rest of the node text after the key.
    info.name = node->text.mid(info.number.size()).trimmed();
    // The explanation comes from the first item whose owner key is the line list and whose line
    // number starts with an underscore.
    for (const Item &p : cat.items(t.declaration, t.appendix))
        if (p.ownerKey == t.lineList && p.lineNo.startsWith(QLatin1Char('_'))) {
            info.text = p.info;
            break;
        }
    return info;
}

QString normaliseOpenName(const QString &fileName)
{
    // An empty name, as from a cancelled dialog, stays empty.
    if (fileName.isEmpty())
        return {};
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // For example, "report" becomes "report.tax6", "a.TAX" stays as typed, and "a.txt" gives an
    // empty name.
    if (suffix.isEmpty())
        return fileName + QStringLiteral(".tax6");
    return suffix == QLatin1String("tax") || suffix == QLatin1String("tax6") ? fileName : QString();
}

bool loadProjectDialog(QWidget *parent, Project &project)
{
    const QString name = normaliseOpenName(
        QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть проект"), projectStartFolder(project), kFilter));
    if (name.isEmpty())
        return false;
    return doLoadProject(project, name);
}

bool saveProjectAsDialog(QWidget *parent, Project &project)
{
    // An empty project has nothing to save, so no dialog is shown.
    if (project.tree().isEmpty())
        return false;
    const QString proposed =
        QDir(projectStartFolder(project)).filePath(proposedProjectName(project) + QStringLiteral(".tax6"));
    const QString name =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить проект как..."), proposed, kFilter);
    if (name.isEmpty())
        return false;
    return doSaveProject(project, name);
}

bool saveProjectOrAsk(QWidget *parent, Project &project)
{
    if (project.tree().isEmpty())
        return false;
    // A project loaded with data left out is offered "Сохранить как..." instead of its file.
    if (!project.path.isEmpty() && !project.incomplete && !project.readOnly)
        return saveAll(project);
    return saveProjectAsDialog(parent, project);
}

bool checkForAddForm(Project &project, int n, bool confirm, const std::function<void(int declarationIndex)> &addDec)
{
    Catalogue &cat = project.cat();
    // A form already in the project returns true without any question.
    if (project.context().isOpen(n))
        return true;
    // A negative index means no declaration holds form n, so the user gets a message and nothing
    // is added.
    const int dec = declarationToAdd(cat, n);
    if (dec < 0) {
        showInformation(formNotFoundText(n));
        return false;
    }
    if (confirm &&
        askConfirmation(addFormQuestion(cat.declarations()[size_t(dec)].name), addFormCaption(n)) != Answer::Yes)
        return false;
    // addDec lets the caller add the declaration its own way; without it, the project adds it
    // directly.
    if (addDec)
        addDec(dec);
    else
        project.addDeclaration(dec);
    // The result is checked again, so an addition that did not bring form n in still gives false.
    return project.context().isOpen(n);
}

bool autoloadProject(Project &project, const QString &commandLineFile)
{
    if (!commandLineFile.isEmpty())
        return doLoadProject(project, commandLineFile, true);
    if (project.lastProjectName.isEmpty())
        return false;
    // The last project name is kept without its extension, so ".tax6" is appended before loading.
    return doLoadProject(project, project.lastProjectName + QStringLiteral(".tax6"), true);
}

bool updateRequisitesCmd(Project &project, Faces &faces, const QString &root, bool projectWindowOpen)
{
    // A missing taxpayer only warns; the command still goes on to its question.
    if (!faces.currentFace())
        showWarning(QStringLiteral("Не задан текущий налогоплательщик. Укажите его в Меню - Файл - Реквизиты."),
                    QStringLiteral("Предупреждение"));
    // Without a project window nothing is asked or refreshed, and the result is false.
    if (!projectWindowOpen || askConfirmation(QStringLiteral("Обновить реквизиты в формах текущего заполнения?"),
                                              QStringLiteral("Обновление реквизитов")) != Answer::Yes)
        return false;
    // The taxpayers are reloaded from disk before their requisites are written into the forms.
    faces.load(root);
    project.fillAllRequisites();
    project.setUnsaved();
    return true;
}

void runRequisitesWindow(QWidget *parent, Faces &faces, const QString &root, Project *project)
{
    // The list is loaded before the window opens and saved after it closes, whatever the user did.
    faces.load(root);
    FacesWindow w(faces, root, parent);
    w.exec();
    faces.save(root);
    faces.takeFirstMarked();
    // Without a project window the list is saved, but no project changes.
    if (!project)
        return;
    // The question comes only when the list changed and a current taxpayer exists.
    if (w.changed() && faces.currentFace() &&
        askConfirmation(QStringLiteral("Обновить реквизиты в формах текущего заполнения?"),
                        QStringLiteral("Реквизиты изменены")) == Answer::Yes) {
        project->fillAllRequisites();
        project->setUnsaved();
    }
    // The store key follows the current taxpayer even if the question was declined, and the last
    // data is reloaded for that key.
    project->storeKey = faces.currentRnn();
    project->context().lastData.load(root, project->storeKey);
}

} // namespace formia

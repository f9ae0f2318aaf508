/*
 * Opens the field editor as an MDI child of the main window and ties its hooks to the open project
 * and form windows. The editor's frozen-column setting is stored in the main window's config. When
 * definitions move, the project's stored values are shifted to match. Its form preview reopens the
 * form through the form window host. editCatalogueRecord runs the appendix or additional-form
 * editor for a project node, then rewrites node texts, states and keys. openItemsWindow runs the
 * modal items window and calls the caller's hooks only after it closes.
 */
#include "app/widgets/field_editor_wiring.h"

#include "app/widgets/main_window.h"
#include "app/widgets/window_list.h"
#include "authoring/widgets/catalogue_dialogs.h"
#include "authoring/widgets/field_editor_window.h"
#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "engine/widgets/form_window.h"
#include "project/project.h"
#include "project/project_texts.h"
#include "project/project_tree.h"
#include "project/widgets/project_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include <vector>

namespace formia {

FieldEditorWindow *openFieldEditor(MainWindow &main, Project &project, FormWindowHost &forms, const FormId &form,
                                   int version)
{
    // The hooks below capture main, project and forms by reference, so all three must outlive the
    // editor window.
    auto *w = new FieldEditorWindow(project.cat(), form, version);
    w->setFrozenColumns(main.config().editorFrozenColumns);
    // The setting is kept as a 16-bit value, so the column count is narrowed on the way into the
    // config.
    w->frozenColumnsChanged = [&main](int n) { main.config().editorFrozenColumns = static_cast<qint16>(n); };
    // The values of an open project stay beside their definitions when the list moves.
    w->positionsMoved = [&project](const FormId &f, int position, int delta) {
        // count is the number of definitions of the form in the catalogue when the hook runs;
        // inserted values beyond it are cut off.
        const size_t count = project.cat().fieldDefs(f.kind, f.declaration, f.appendix).size();
        ValueStore::List *values = project.context().values.list(f.kind, f.declaration, f.appendix);
        // With no value list for the form, or a negative position, the stored values are left as
        // they are.
        if (!values || position < 0)
            return;
        // A position equal to the list size is accepted and appends at the end; a larger one
        // changes nothing. Example: 5 values, position 5, delta 2 gives 7 values, then trimmed to
        // count.
        if (delta > 0 && static_cast<size_t>(position) <= values->size()) {
            values->insert(values->begin() + position, static_cast<size_t>(delta), FieldValue{});
            if (values->size() > count)
                values->resize(count);
        } else if (delta < 0 && static_cast<size_t>(position) < values->size()) {
            // A negative delta erases the single value at position, and only if that position
            // holds a value.
            values->erase(values->begin() + position);
        }
    };
    w->openForm = [&forms](const FormId &f, int v, int page) {
        // A window built from the old definitions is closed first, so the form shows the new ones.
        for (FormWindow *open : forms.windows()) {
            // Only the first open window of the same form is handled; windows of other forms stay
            // open.
            if (!(open->form().id == f))
                continue;
            QWidget *frame = open->parentWidget();
            // Closing the MDI frame takes the frame with it; a window without one is closed
            // itself. When the close is refused (returns false), the form is not reopened.
            if (!(frame && qobject_cast<QMdiSubWindow *>(frame) ? frame->close() : open->close()))
                return;
            break;
        }
        forms.openForm(f, v, {}, page);
    };
    // The bar caption goes to the window list, while the frame's title is set to the editor's own
    // caption just after.
    QMdiSubWindow *sub = main.addChild(w, w->barCaption(), 0);
    sub->setWindowTitle(w->caption());
    // The window list entry is found by the tag of this frame, so it follows caption changes for
    // as long as the frame lives.
    QObject::connect(w, &FieldEditorWindow::captionChanged, sub, [&main, sub](const QString &caption) {
        main.windowList()->updateWindowCaption(caption, main.windowList()->tagOf(sub));
    });
    // The frame starts at 1100 by 560 pixels at most, or smaller when the MDI area is smaller.
    sub->resize(std::min(main.mdiArea()->width(), 1100), std::min(main.mdiArea()->height(), 560));
    sub->show();
    w->view()->setFocus();
    return w;
}

namespace {

// The open windows of the edited form (of an appendix, also those of its additional forms).
std::vector<FormWindow *> windowsOf(FormWindowHost *forms, const FormTarget &t)
{
    std::vector<FormWindow *> found;
    if (!forms)
        return found;
    // For an appendix target (empty line list), every window of that declaration and appendix
    // matches. For an additional-form target, only additional windows whose line key equals the
    // target's line list match.
    for (FormWindow *w : forms->windows()) {
        const FormId &f = w->form().id;
        if (f.declaration == t.declaration && f.appendix == t.appendix &&
            (t.lineList.isEmpty() || (f.isAdditional() && f.lineKey == t.lineList)))
            found.push_back(w);
    }
    return found;
}

void closeWindows(const std::vector<FormWindow *> &windows)
{
    // A window inside an MDI frame is closed through its frame, so that the frame does not stay
    // behind empty.
    for (FormWindow *w : windows) {
        QWidget *frame = w->parentWidget();
        if (frame && qobject_cast<QMdiSubWindow *>(frame))
            frame->close();
        else
            w->close();
    }
}

} // namespace

void editCatalogueRecord(MainWindow &main, Project &project, ProjectNode *node, FormWindowHost *windows)
{
    // A node that does not decode to a form leaves everything untouched.
    const FormTarget t = decodeFormNode(project, node);
    if (!t.ok)
        return;
    Catalogue &cat = project.cat();
    // What was typed is in the store before the values can move to another number; a window
    // built for the old number would afterwards write where nothing reaches.
    for (FormWindow *w : windowsOf(windows, t))
        w->commitActive();
    if (t.lineList.isEmpty()) {
        const int index = cat.appendixIndex(t.declaration, t.appendix);
        // A refused edit returns before anything in the tree or project changes.
        if (runAppendixEditor(&main, cat, t.declaration, t.version, index, &project.context().values) ==
            EditOutcome::Refused)
            return;
        // The record is read again after the editor, because the editor may have given the
        // appendix another number.
        const Appendix &a = cat.appendices(t.declaration)[index];
        // The values typed went along to the new number; the project file still has the old one.
        if (a.appendix != t.appendix) {
            project.setUnsaved();
            closeWindows(windowsOf(windows, t));
        }
        project.tree().setText(node, appendixNodeText(a.appendix, a.name));
        // A form marked not ready is not offered; one made ready again is offered with the state
        // its values give (a hand-set mark stays).
        auto available = [&](const ProjectNode *n) {
            // The edited node is offered when the catalogue has page definitions under the new
            // appendix number. A child is offered only when its key parses and some additional
            // definition of that appendix carries its line key.
            if (n == node)
                return !cat.fieldDefs(FormKind::Page, t.declaration, a.appendix).empty();
            int dn = 0, pp = 0;
            QString lines;
            if (!parseAdditionalKey(additionalNodeKey(n->text), &dn, &pp, &lines))
                return false;
            for (const FieldDef &f : cat.fieldDefs(FormKind::Additional, t.declaration, a.appendix))
                if (f.lineKey == lines)
                    return true;
            return false;
        };
        std::vector<ProjectNode *> nodes{node};
        for (const auto &child : node->children)
            nodes.push_back(child.get());
        for (ProjectNode *n : nodes) {
            // notReady forces every listed node to StNone. Otherwise only nodes at StNone that are
            // available become StEmpty; any other state is kept.
            if (a.notReady)
                project.tree().setState(n, StNone);
            else if (n->state == StNone && available(n))
                project.tree().setState(n, StEmpty);
        }
        if (!a.notReady)
            project.markAllForms(t.declaration);
        // The additional forms below carry the appendix number in their keys.
        for (const auto &child : node->children) {
            // Each child key is rebuilt with the new appendix number; its other parts and the text
            // after the key are kept. Children whose keys do not parse keep their text.
            const QString key = additionalNodeKey(child->text);
            int n = 0, pp = 0;
            QString lines;
            if (parseAdditionalKey(key, &n, &pp, &lines))
                project.tree().setText(child.get(), additionalNodeText(makeAdditionalKey(n, a.appendix, lines),
                                                                       child->text.mid(key.size()).trimmed()));
        }
        return;
    }
    // The additional form is looked up by appendix and line list; with no match, index stays -1
    // for the editor.
    int index = -1;
    const auto &forms = cat.additionalForms(t.declaration);
    for (size_t i = 0; i < forms.size() && index < 0; ++i)
        if (forms[i].appendix == t.appendix && forms[i].lineList == t.lineList)
            index = static_cast<int>(i);
    if (runAdditionalFormEditor(&main, cat, t.declaration, t.version, index, &project.context().values) ==
        EditOutcome::Refused)
        return;
    const AdditionalForm &d = forms[index];
    // Only a new appendix number marks the project unsaved. Either a new number or a new line list
    // closes the open windows, since they were built for the old key.
    if (d.appendix != t.appendix)
        project.setUnsaved();
    if (d.appendix != t.appendix || d.lineList != t.lineList)
        closeWindows(windowsOf(windows, t));
    const QString key = additionalNodeKey(node->text);
    project.tree().setText(node, additionalNodeText(makeAdditionalKey(t.declaration, d.appendix, d.lineList),
                                                    node->text.mid(key.size()).trimmed()));
}

void openItemsWindow(MainWindow &main, Project &project, ProjectNode *node,
                     const std::function<void(const FormId &, int)> &editFields,
                     const std::function<void(const FormId &, int)> &openForm)
{
    const FormTarget t = decodeFormNode(project, node);
    if (!t.ok)
        return;
    // The last argument tells the items window that it shows an additional form (the line list is
    // not empty).
    ItemsWindow w(project.cat(), t.declaration, t.version, t.appendix, t.lineList, !t.lineList.isEmpty(), &main);
    FormId chosen;
    int version = 0;
    bool fields = false, form = false;
    // The other windows open once the modal one is closed.
    w.editFields = [&](const FormId &f, int v) {
        // The hooks only record the choice while the modal window runs; if both are set, both
        // callbacks get the last recorded form and version.
        chosen = f;
        version = v;
        fields = true;
    };
    w.openForm = [&](const FormId &f, int v) {
        chosen = f;
        version = v;
        form = true;
    };
    w.exec();
    // Fields are edited before the form is opened when both were asked for; an empty hook is
    // skipped.
    if (fields && editFields)
        editFields(chosen, version);
    if (form && openForm)
        openForm(chosen, version);
}

} // namespace formia

#include "app/widgets/field_editor_wiring.h"

#include "app/widgets/main_window.h"
#include "app/widgets/window_list.h"
#include "authoring/widgets/field_editor_window.h"
#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "engine/widgets/form_window.h"
#include "project/project.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

namespace formia {

FieldEditorWindow *openFieldEditor(MainWindow &main, Project &project, FormWindowHost &forms, const FormId &form,
                                   int version)
{
    auto *w = new FieldEditorWindow(project.cat(), form, version);
    w->setFrozenColumns(main.config().editorFrozenColumns);
    w->frozenColumnsChanged = [&main](int n) { main.config().editorFrozenColumns = static_cast<qint16>(n); };
    // The values of an open project stay beside their definitions when the list moves.
    w->positionsMoved = [&project](const FormId &f, int position, int delta) {
        const size_t count = project.cat().fieldDefs(f.kind, f.declaration, f.appendix).size();
        ValueStore::List *values = project.context().values.list(f.kind, f.declaration, f.appendix);
        if (!values || position < 0)
            return;
        if (delta > 0 && static_cast<size_t>(position) <= values->size()) {
            values->insert(values->begin() + position, static_cast<size_t>(delta), FieldValue{});
            if (values->size() > count)
                values->resize(count);
        } else if (delta < 0 && static_cast<size_t>(position) < values->size()) {
            values->erase(values->begin() + position);
        }
    };
    w->openForm = [&forms](const FormId &f, int v, int page) {
        // A window built from the old definitions is closed first, so the form shows the new ones.
        for (FormWindow *open : forms.windows()) {
            if (!(open->form().id == f))
                continue;
            QWidget *frame = open->parentWidget();
            if (!(frame && qobject_cast<QMdiSubWindow *>(frame) ? frame->close() : open->close()))
                return;
            break;
        }
        forms.openForm(f, v, {}, page);
    };
    QMdiSubWindow *sub = main.addChild(w, w->barCaption(), 0);
    sub->setWindowTitle(w->caption());
    QObject::connect(w, &FieldEditorWindow::captionChanged, sub, [&main, sub](const QString &caption) {
        main.windowList()->updateWindowCaption(caption, main.windowList()->tagOf(sub));
    });
    sub->resize(std::min(main.mdiArea()->width(), 1100), std::min(main.mdiArea()->height(), 560));
    sub->show();
    w->view()->setFocus();
    return w;
}

} // namespace formia

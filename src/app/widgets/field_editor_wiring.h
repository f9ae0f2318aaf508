#pragma once
// The field editor in the main window: an MDI child of the project's catalogue, whose "Просмотр
// формы" opens the form again from the edited definitions.
#include "catalogue/form_id.h"

#include <functional>

namespace formia {

class FieldEditorWindow;
class FormWindowHost;
class MainWindow;
class Project;
struct ProjectNode;

FieldEditorWindow *openFieldEditor(MainWindow &main, Project &project, FormWindowHost &forms, const FormId &form,
                                   int version);

// F2 in the project window: "Изменение данных формы" or "Изменение данных дополнительной формы"
// of the node's form; a stored change rewrites the node's text (and its additional forms' keys).
// Open windows of a form that got another appendix number or line list are closed (`windows`).
void editCatalogueRecord(MainWindow &main, Project &project, ProjectNode *node, FormWindowHost *windows = nullptr);
// F4: the items window of the node's form; its "Поля формы" and "Просмотр формы" go to the hooks.
void openItemsWindow(MainWindow &main, Project &project, ProjectNode *node,
                     const std::function<void(const FormId &, int)> &editFields,
                     const std::function<void(const FormId &, int)> &openForm);

} // namespace formia

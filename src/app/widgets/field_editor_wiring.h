#pragma once
// The field editor in the main window: an MDI child of the project's catalogue, whose "Просмотр
// формы" opens the form again from the edited definitions.
#include "catalogue/form_id.h"

namespace formia {

class FieldEditorWindow;
class FormWindowHost;
class MainWindow;
class Project;

FieldEditorWindow *openFieldEditor(MainWindow &main, Project &project, FormWindowHost &forms, const FormId &form,
                                   int version);

} // namespace formia

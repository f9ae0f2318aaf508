/*
 * Switches the catalogue's form language with a project open by saving the project to a private
 * temporary file, then clearing it, flipping the language and loading the file back. An empty
 * project only flips the language. The order is: the question; for English, a check that each
 * project form has an English folder; closing the form windows; the save; then, under the
 * reloading flag, closing the project window, clearing and reloading. The path, the last project
 * name and folder, the store key and the saved flag outlive the clear. languageSwitchInProgress
 * reports the flag that InProgress holds.
 */
#include "project/widgets/language_switch.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "project/project.h"
#include "project/project_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace formia {

namespace {

struct InProgress {
    // Holds project.reloading for its own lifetime, so the flag drops on every return after the
    // guard, a failed load included.
    explicit InProgress(Project &project) : project_(project) { project_.reloading = true; }
    ~InProgress() { project_.reloading = false; }
    Project &project_;
};

const QString kCaption = QStringLiteral("Смена языка");

} // namespace

bool languageSwitchInProgress(const Project &project)
{
    return project.reloading;
}

LanguageSwitch switchFormLanguage(Project &project, bool english, const LanguageSwitchHooks &hooks, QString *keptFile)
{
    Catalogue &cat = project.cat();
    if (project.tree().isEmpty()) {
        cat.setEnglish(english);
        return LanguageSwitch::Switched;
    }
    // Only a non-empty project reaches the question; answers other than Yes refuse.
    if (askConfirmation(QStringLiteral("Сменить язык проекта?"), kCaption) != Answer::Yes)
        return LanguageSwitch::Refused;
    if (english) {
        for (int n : project.formNumbers()) {
            const int v = project.versionOf(n);
            const bool was = cat.english();
            // The catalogue is set to English only to build this form's folder path and is put
            // back at once, so a refusal leaves the language as it was.
            cat.setEnglish(true);
            const bool has = QFileInfo(cat.fullPath(cat.formFolder(n, v))).isDir();
            cat.setEnglish(was);
            if (!has) {
                // The form number is padded to three digits, so form 7 reads "007".
                showWarning(QStringLiteral("У заполняемой формы ") +
                                QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) +
                                QStringLiteral(" нет версии \"") + QStringLiteral("ENG") + QLatin1Char('"'),
                            QStringLiteral("Смена языка не возможна"));
                return LanguageSwitch::Refused;
            }
        }
    }
    // Without the hook the form windows count as closed.
    if (hooks.closeForms && !hooks.closeForms())
        return LanguageSwitch::Refused;

    // A private folder: a fixed name in the shared temporary folder could be read or replaced
    // by another user between the save and the reload.
    QTemporaryDir dir;
    const QString file = dir.isValid() ? dir.filePath(QStringLiteral("tax_temp_proj.tax6")) : QString();
    // An invalid temporary folder leaves file empty, which refuses the same way as a failed save.
    if (file.isEmpty() || !doSaveProject(project, file, true)) {
        showError(QStringLiteral("Не удалось сменить язык"), kCaption);
        return LanguageSwitch::Refused;
    }

    InProgress guard(project);
    // Loading clears the project; what belongs to the project file stays the same.
    const QString path = project.path, lastName = project.lastProjectName, lastFolder = project.lastProjectFolder;
    const QString storeKey = project.storeKey;
    const bool saved = project.saved;
    if (hooks.closeProjectWindow)
        hooks.closeProjectWindow();
    project.clear();
    // The language changes after the clear and before the load, so the file is read back with the
    // new catalogue language.
    cat.setEnglish(english);

    const bool ok = doLoadProject(project, file, false, true);
    project.path = path;
    project.lastProjectName = lastName;
    project.lastProjectFolder = lastFolder;
    project.storeKey = storeKey;
    // A failed load leaves the project marked unsaved; a successful one keeps the saved flag it
    // had before.
    project.saved = ok && saved;
    // The project window comes back whether or not the load succeeded.
    if (hooks.showProject)
        hooks.showProject();
    if (ok)
        return LanguageSwitch::Switched;
    // The reload failed: the project must not vanish with the temporary folder.
    dir.setAutoRemove(false);
    // keptFile is optional; the message below names the file either way.
    if (keptFile)
        *keptFile = file;
    showError(QStringLiteral("Не удалось загрузить проект после смены языка.\r\nПроект сохранён в файле:\r\n") +
                  QDir::toNativeSeparators(file),
              kCaption);
    return LanguageSwitch::Failed;
}

} // namespace formia

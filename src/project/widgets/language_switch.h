#pragma once
// The switch between the Russian and the English forms with a project open: the project is
// saved into a private temporary folder, the language changes, and the project is read back.
// No window code: the windows come in through the hooks.
#include <QString>

#include <functional>

namespace formia {

class Project;

struct LanguageSwitchHooks {
    // Closes every form window of the project; false when one refuses.
    std::function<bool()> closeForms;
    // Closes the project window without its question (the switch is in progress).
    std::function<void()> closeProjectWindow;
    // Shows the reloaded project (creates the project window, expands the tree).
    std::function<void()> showProject;
};

enum class LanguageSwitch { Switched, Refused, Failed };

// The form language becomes English or Russian. With declarations in the project the user is
// asked first; a project form without an English version refuses the switch. A project that
// cannot be read back stays in its temporary file, which the message names; `keptFile` gets it.
LanguageSwitch switchFormLanguage(Project &project, bool english, const LanguageSwitchHooks &hooks = {},
                                  QString *keptFile = nullptr);

// True while the switch has the project saved and its window closed.
bool languageSwitchInProgress(const Project &project);

} // namespace formia

/*
 * Drives the project window, its command rules, the form-language switch, the adding of missing
 * forms, project autoload and the formia-cli round trip against a demo folder. Message boxes are
 * answered from msgs.answers, queued before the call that asks, and each box shown is recorded in
 * msgs.shown. Actions that would open forms, add from the list or close windows go through hooks
 * such as openForm, addToProject and LanguageSwitchHooks, which count or record their calls.
 * Values are written through the engine by typeInto and read back by fieldValue. Both locate a
 * cell by its line number among the non-label fields of a page.
 */
#include "demo_folder.h"

#include "catalogue/widgets/rich_view.h"
#include "catalogue/widgets/tree_window.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "project/project_file.h"
#include "project/project_texts.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/language_switch.h"
#include "project/widgets/project_commands.h"
#include "project/widgets/project_windows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

using namespace formia;
using namespace formia::test;

namespace {

// Text of the 910 root node in the project tree, and the name by which the declarations list
// selects it.
const QString k910 = QStringLiteral("910 Упрощённая декларация (демонстрационная)");

// Types a value into a cell of an open form and leaves it, as the form window does.
void typeInto(EngineContext &context, int declaration, int appendix, const QString &lineNo, const QString &text)
{
    // Builds the form as the form window would and registers it while filling and committing.
    // Fails the test if no non-label field has that line or if the commit is refused.
    const Catalogue &cat = context.cat();
    const int version = context.openVersion(declaration);
    // The version passed is the open version plus 2000 when it exceeds 9, and 0 otherwise. For
    // example, open version 25 gives 2025 and open version 9 gives 0.
    auto form = buildForm(context, FormId::page(declaration, appendix), version > 9 ? version + 2000 : 0, false);
    QVERIFY(form);
    const auto &fields = cat.fieldDefs(FormKind::Page, declaration, appendix);
    int pos = -1;
    // The loop has no break, so when several non-label fields share the line, the last one is
    // used.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].lineNo == lineNo && fields[i].fieldKind != FieldKind::Label)
            pos = int(i);
    QVERIFY(pos >= 0);
    bool committed = false;
    {
        // The form leaves the registry before a failure is reported.
        const FormRegistration registration(context.forms, form.get());
        // fillValues runs before the commit so the form holds the project's current values when
        // the typed text is applied.
        fillValues(*form, true);
        committed = commitInput(*form, form->inputOf(pos), text);
    }
    QVERIFY(committed);
}

QString fieldValue(const EngineContext &context, int declaration, int appendix, const QString &lineNo)
{
    // Returns the stored value of the first non-label field with that line. When the page has none
    // it returns an empty string, so a wrong line number compares as empty.
    const auto &list = context.cat().fieldDefs(FormKind::Page, declaration, appendix);
    for (int pos = 0; pos < int(list.size()); ++pos)
        if (list[size_t(pos)].lineNo == lineNo && list[size_t(pos)].fieldKind != FieldKind::Label)
            return context.values.get(FormKind::Page, declaration, appendix, pos).value;
    return {};
}

QString cli(const QString &root, const QStringList &args)
{
    // Runs the built formia-cli with the demo root, year 2025 and a fixed --today value. It waits
    // up to 60 seconds and returns standard output only, ignoring standard error and the exit
    // code.
    QProcess p;
    p.start(QStringLiteral(FORMIA_DIST "/formia-cli"),
            QStringList{QStringLiteral("--root"), root, QStringLiteral("--year"), QStringLiteral("2025"),
                        QStringLiteral("--today"), QStringLiteral("2025-07-20")} +
                args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class ProjectCommandsRules : public QObject {
    Q_OBJECT
private slots:
    void stateLabelCyclesAndOpenNames();
};

void ProjectCommandsRules::stateLabelCyclesAndOpenNames()
{
    // States 0 to 3 form a ring: forward 0, 1, 2, 3, 0 and back 0, 3, 2, 1, 0. State 4 maps to
    // itself either way. For example, state 2 goes to 3, or to 1 with the second argument true.
    const int forward[] = {1, 2, 3, 0, 4};
    const int back[] = {3, 0, 1, 2, 4};
    for (int s = 0; s <= 4; ++s) {
        QCOMPARE(nextStateOnClick(s, false), forward[s]);
        QCOMPARE(nextStateOnClick(s, true), back[s]);
    }
    // An open name without an extension gets .tax6, and an existing .TAX or .tax6 is kept with its
    // case. Any other extension gives an empty string.
    QCOMPARE(normaliseOpenName(QStringLiteral("/a/b")), QStringLiteral("/a/b.tax6"));
    QCOMPARE(normaliseOpenName(QStringLiteral("/a/b.TAX")), QStringLiteral("/a/b.TAX"));
    QCOMPARE(normaliseOpenName(QStringLiteral("/a/b.tax6")), QStringLiteral("/a/b.tax6"));
    QCOMPARE(normaliseOpenName(QStringLiteral("/a/b.txt")), QString());
}

class ProjectWindow : public DemoFolder {
    Q_OBJECT
private slots:
    void emptyProjectShowsThePromptAndNoFormCommands();
    void addedDeclarationOpensMarksAndRemoves();
    void unavailableFormIsNotOpened();
    void closingAnUnsavedProjectAsks();
    void valueTravelsFromTheWindowToTheCliAndBack();
    void projectMadeByTheCliOpensInTheWindow();
    void dialogsStartWhereTheProjectsAre();
};

void ProjectWindow::emptyProjectShowsThePromptAndNoFormCommands()
{
    // With nothing added, the tree is hidden in favour of the prompt, every form command is
    // disabled and the title shows the unnamed project.
    FillStateWindow w(*project);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Заполнение - [Без имени]"));
    QVERIFY(!w.tree()->isVisible());
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("l_Prompt"))->isVisible());
    for (const char *name : {"FillFormCmd", "RemoveDecCmd", "SaveAllCmd", "XMLCmd", "CheckAllCmd", "MarkAsReadyCmd"})
        QVERIFY2(!w.action(name)->isEnabled(), name);
    // The menu names the key as the program's texts do.
    QCOMPARE(w.action("FillFormCmd")->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Enter"));
    screenshot(&w, "project_empty");
}

void ProjectWindow::addedDeclarationOpensMarksAndRemoves()
{
    FillStateWindow w(*project);
    std::vector<std::tuple<int, int, int, QString>> opened;
    // openForm records each request as declaration, appendix, version and additional key, so the
    // test sees what Enter would open without a form window.
    w.openForm = [&](const FormId &f, int v) { opened.emplace_back(f.declaration, f.appendix, v, f.additionalKey()); };
    w.show();

    QVERIFY(w.addDeclaration(declarationIndex(910)));
    QCOMPARE(project->tree().rootCount(), 1);
    QCOMPARE(project->tree().root(0)->text, k910);
    // After adding, the selection is the appendix node at level 1, not the declaration root, so
    // FillFormCmd is enabled and RemoveDecCmd is not.
    ProjectNode *pril = w.selectedNode();
    QVERIFY(pril);
    QCOMPARE(pril->level(), 1);
    QVERIFY(w.action("FillFormCmd")->isEnabled());
    QVERIFY(!w.action("RemoveDecCmd")->isEnabled());
    QCOMPARE(w.stateLabel()->text(), QStringLiteral("Пустая"));

    // Enter on the appendix opens it with the decoded identity.
    QTest::keyClick(w.tree(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1u);
    QCOMPARE(opened[0], std::make_tuple(910, 0, project->versionOf(910), QString()));

    // Adding it again selects the existing root and adds nothing.
    QVERIFY(!w.addDeclaration(declarationIndex(910)));
    QCOMPARE(project->tree().rootCount(), 1);
    QCOMPARE(w.selectedNode(), project->tree().root(0));
    // RemoveDecCmd follows the selection: it is disabled on the appendix and enabled once the root
    // is selected.
    QVERIFY(w.action("RemoveDecCmd")->isEnabled());
    QTest::keyClick(w.tree(), Qt::Key_Return); // a declaration node is not opened
    QCOMPARE(opened.size(), 1u);

    // Manual marks and the state label.
    w.selectNode(pril);
    // Marking sets the node state, clears project->saved and enables SaveAllCmd.
    w.action("MarkAsReadyCmd")->trigger();
    QCOMPARE(pril->state, int(StFilled));
    QCOMPARE(w.stateLabel()->text(), QStringLiteral("Заполнена"));
    QVERIFY(!project->saved);
    QVERIFY(w.action("SaveAllCmd")->isEnabled());
    // clickState(false) steps forward from Filled to Printed to Empty, and clickState(true) steps
    // back from Empty to Printed.
    w.clickState(false);
    QCOMPARE(pril->state, int(StPrinted));
    w.clickState(false);
    QCOMPARE(pril->state, int(StEmpty));
    w.clickState(true);
    QCOMPARE(pril->state, int(StPrinted));
    screenshot(&w, "project_window");

    // Removal after the question.
    w.selectNode(project->tree().root(0));
    // The first answer, No, keeps the declaration. The second, Yes, removes the root, closes 910
    // in the engine context and brings the prompt back.
    msgs.answers = {Answer::No};
    w.action("RemoveDecCmd")->trigger();
    QCOMPARE(project->tree().rootCount(), 1);
    msgs.answers = {Answer::Yes};
    w.action("RemoveDecCmd")->trigger();
    QVERIFY(project->tree().isEmpty());
    QVERIFY(!project->context().isOpen(910));
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("l_Prompt"))->isVisible());
}

void ProjectWindow::unavailableFormIsNotOpened()
{
    FillStateWindow w(*project);
    int opened = 0;
    w.openForm = [&](const FormId &, int) { ++opened; };
    QVERIFY(w.addDeclaration(declarationIndex(910)));
    // A node in StNone cannot be opened: openSelected shows the message instead of calling
    // openForm. MarkAsReadyCmd is disabled, and a click on the state label leaves the state
    // unchanged.
    project->tree().setState(w.selectedNode(), StNone);
    w.openSelected();
    QCOMPARE(opened, 0);
    QCOMPARE(msgs.shown.back().text, QStringLiteral("Форма не доступна."));
    QVERIFY(!w.action("MarkAsReadyCmd")->isEnabled());
    w.clickState(false);
    QCOMPARE(w.selectedNode()->state, int(StNone));
}

void ProjectWindow::closingAnUnsavedProjectAsks()
{
    auto *w = new FillStateWindow(*project);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QVERIFY(w->addDeclaration(declarationIndex(910)));
    // The draft makes the project unsaved, so closing asks. Cancel keeps the window and close
    // returns false; No closes without saving and leaves the project tree empty.
    w->markSelected(StDraft);
    msgs.answers = {Answer::Cancel};
    QVERIFY(!w->close());
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Завершение заполнения"));
    QCOMPARE(msgs.shown.back().text, project->closeQuestion());
    msgs.answers = {Answer::No};
    QVERIFY(w->close());
    QVERIFY(project->tree().isEmpty());
}

// The road of one value without the form window and without restarting: 910 picked in the
// declarations list, the income typed into 910.00, the tax computed, the node a draft, the
// project saved and read by formia-cli, then read back into a new window. Both windows sit in
// an MDI area as the main window holds them.
void ProjectWindow::valueTravelsFromTheWindowToTheCliAndBack()
{
    const QString file = root + QStringLiteral("/Save/road.tax6");
    {
        // The MDI area owns both windows inside this block, so they are gone before the project
        // and catalogue are cleared below.
        QMdiArea area;
        area.resize(1000, 600);
        auto *list = new TreeWindow(catalogue());
        auto *w = new FillStateWindow(*project);
        QMdiSubWindow *listSub = area.addSubWindow(list);
        QMdiSubWindow *projectSub = area.addSubWindow(w);
        listSub->setGeometry(0, 0, 420, 560);
        projectSub->setGeometry(430, 0, 560, 560);
        // The list's add command is routed into the project window, which is how fillCmd adds the
        // root node.
        list->addToProject = [&](int i) { w->addDeclaration(i); };
        area.show();

        QVERIFY(list->selectNode(k910));
        list->fillCmd()->trigger();
        QCOMPARE(project->tree().rootCount(), 1);
        screenshot(&area, "project_road_1_added");

        // After markAllForms the appendix node reads as a draft, and field 004 comes out as 30000
        // from the 1000000 typed into 001.
        typeInto(project->context(), 910, 0, QStringLiteral("001"), QStringLiteral("1000000"));
        project->markAllForms(910, 0);
        QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("004")), QStringLiteral("30000"));
        QCOMPARE(w->selectedNode()->state, int(StDraft));
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("Черновик"));
        screenshot(&area, "project_road_2_draft");

        w->markSelected(StFilled);
        // Saving sets project->saved, and after refresh the window title takes the file's base
        // name.
        QVERIFY(doSaveProject(*project, file));
        w->refresh();
        QCOMPARE(w->windowTitle(), QStringLiteral("Заполнение - [road]"));
        QVERIFY(project->saved);
        screenshot(w, "project_saved");
        screenshot(&area, "project_road_3_saved");

        // From the saved file alone, the CLI prints each requested cell as its name, two tabs and
        // its value, one cell per line.
        const QString out = cli(root, {QStringLiteral("project"), QStringLiteral("get"), file,
                                       QStringLiteral("910.00.001_"), QStringLiteral("910.00.004_")});
        QCOMPARE(out, QStringLiteral("910.00.001_\t\t1000000\n910.00.004_\t\t30000\n"));
    }
    // Clearing the project and releasing and reloading the catalogue year leaves no state from the
    // first window, so the values below can only come from the file.
    project->clear();
    catalogue().releaseAll();
    catalogue().loadYear(2025);

    // lastProjectName is kept without the .tax6 extension, as the autoload test checks after
    // saving; autoload with no argument opens it.
    project->lastProjectName = root + QStringLiteral("/Save/road");
    QVERIFY(autoloadProject(*project, {}));
    FillStateWindow again(*project);
    again.show();
    QCOMPARE(project->tree().rootCount(), 1);
    QCOMPARE(project->tree().root(0)->children.front()->state, int(StFilled));
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("001")), QStringLiteral("1000000"));
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("004")), QStringLiteral("30000"));
    screenshot(&again, "project_road_4_reloaded");
}

void ProjectWindow::projectMadeByTheCliOpensInTheWindow()
{
    const QString file = root + QStringLiteral("/Save/cli.tax6");
    // The CLI creates the project with 910 and sets 001 without the window. Loading it gives 004
    // as 15000 and shows the appendix as a draft.
    cli(root, {QStringLiteral("project"), QStringLiteral("new"), file, QStringLiteral("--add"), QStringLiteral("910")});
    cli(root, {QStringLiteral("project"), QStringLiteral("set"), file, QStringLiteral("910.00.001_=500000")});
    QVERIFY(doLoadProject(*project, file));
    FillStateWindow w(*project);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Заполнение - [cli]"));
    QCOMPARE(project->tree().rootCount(), 1);
    QCOMPARE(project->tree().root(0)->text, k910);
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("001")), QStringLiteral("500000"));
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("004")), QStringLiteral("15000"));
    QCOMPARE(project->tree().root(0)->children.front()->state, int(StDraft));
}

class LanguageSwitchTest : public DemoFolder {
    Q_OBJECT
private slots:
    void formWithoutEnglishVersionKeepsTheProject();
    void switchReloadsTheProjectWithItsValuesAndName();
    void closingDuringTheSwitchDoesNotAsk();
};

void LanguageSwitchTest::formWithoutEnglishVersionKeepsTheProject()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    typeInto(project->context(), 910, 0, QStringLiteral("001"), QStringLiteral("1000000"));
    // The question is answered Yes, yet the switch is refused because 910 has no English version.
    // The catalogue stays non-English and the typed value is kept.
    msgs.answers = {Answer::Yes};
    QCOMPARE(switchFormLanguage(*project, true), LanguageSwitch::Refused);
    QCOMPARE(msgs.shown.back().text, QStringLiteral("У заполняемой формы 910 нет версии \"ENG\""));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Смена языка не возможна"));
    QVERIFY(!catalogue().english());
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("001")), QStringLiteral("1000000"));

    // "No" to the question changes nothing either.
    msgs.answers = {Answer::No};
    QCOMPARE(switchFormLanguage(*project, true), LanguageSwitch::Refused);
    QCOMPARE(project->tree().rootCount(), 1);
}

void LanguageSwitchTest::switchReloadsTheProjectWithItsValuesAndName()
{
    // A copy of the 910 folder under the name ending in " eng" gives 910 an English version for
    // this test.
    copyTree(root + QStringLiteral("/Data/Forms/2025/910_2025"),
             root + QStringLiteral("/Data/Forms/2025/910_2025 eng"));
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    typeInto(project->context(), 910, 0, QStringLiteral("001"), QStringLiteral("1000000"));
    project->markAllForms(910, 0);
    project->path = root + QStringLiteral("/Save/mine");
    project->saved = false;

    int closed = 0, shown = 0;
    bool inProgressWhileClosing = false;
    LanguageSwitchHooks hooks;
    // closeForms must return true for the switch to continue. The other hooks count their calls
    // and note whether the switch reports itself in progress while the project window closes.
    hooks.closeForms = [] { return true; };
    hooks.closeProjectWindow = [&] {
        ++closed;
        inProgressWhileClosing = languageSwitchInProgress(*project);
    };
    hooks.showProject = [&] { ++shown; };
    msgs.answers = {Answer::Yes};
    // After the switch, the project keeps its path, unsaved flag, tree, draft state and the
    // entered and computed values, and the in-progress flag is cleared.
    QCOMPARE(switchFormLanguage(*project, true, hooks), LanguageSwitch::Switched);
    QVERIFY(catalogue().english());
    QCOMPARE(closed, 1);
    QCOMPARE(shown, 1);
    QVERIFY(inProgressWhileClosing);
    QVERIFY(!languageSwitchInProgress(*project));
    QCOMPARE(project->path, root + QStringLiteral("/Save/mine"));
    QVERIFY(!project->saved);
    QCOMPARE(project->tree().rootCount(), 1);
    QCOMPARE(project->tree().root(0)->children.front()->state, int(StDraft));
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("001")), QStringLiteral("1000000"));
    QCOMPARE(fieldValue(project->context(), 910, 0, QStringLiteral("004")), QStringLiteral("30000"));
}

void LanguageSwitchTest::closingDuringTheSwitchDoesNotAsk()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    copyTree(root + QStringLiteral("/Data/Forms/2025/910_2025"),
             root + QStringLiteral("/Data/Forms/2025/910_2025 eng"));
    auto *w = new FillStateWindow(*project);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->markSelected(StDraft);
    LanguageSwitchHooks hooks;
    // The hook closes the real window during the switch. Although the project holds an unsaved
    // draft, close succeeds without its own question.
    hooks.closeProjectWindow = [&] { QVERIFY(w->close()); };
    msgs.answers = {Answer::Yes};
    const size_t before = msgs.shown.size();
    QCOMPARE(switchFormLanguage(*project, true, hooks), LanguageSwitch::Switched);
    QCOMPARE(msgs.shown.size(), before + 1); // only "Сменить язык проекта?"
    QCOMPARE(project->tree().rootCount(), 1);
}

class CheckForAddFormTest : public DemoFolder {
    Q_OBJECT
private slots:
    void addsAMissingFormAfterTheQuestion();
    void autoloadTakesTheCommandLineOrTheLastProject();
};

void CheckForAddFormTest::addsAMissingFormAfterTheQuestion()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    // 910 is already in the project, so the call returns true with no message.
    QVERIFY(checkForAddForm(*project, 910, true, {}));
    QVERIFY(msgs.shown.empty());

    // 555 is not found, so there is nothing to add and the call returns false.
    QVERIFY(!checkForAddForm(*project, 555, true, {}));
    QCOMPARE(msgs.shown.back().text, QStringLiteral("Форма 555 не найдена."));

    msgs.answers = {Answer::No};
    // 300 exists but is not in the project, so the question is asked; No returns false with
    // nothing added.
    QVERIFY(!checkForAddForm(*project, 300, true, {}));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Открытие формы 300"));
    QVERIFY(msgs.shown.back().text.endsWith(QStringLiteral("Добавить эту форму в спиок?")));
    QCOMPARE(project->tree().rootCount(), 1);

    msgs.answers = {Answer::Yes};
    int added = -1;
    // With Yes, the callback receives the catalogue index of 300 and does the adding itself;
    // checkForAddForm then returns true.
    QVERIFY(checkForAddForm(*project, 300, true, [&](int i) {
        added = i;
        project->addDeclaration(i);
    }));
    QCOMPARE(added, declarationIndex(300));
    QCOMPARE(project->tree().rootCount(), 2);

    // A declaration removed from the project is missing again, though the forms stay loaded.
    QVERIFY(project->removeDeclaration(300, false));
    msgs.answers = {Answer::No};
    QVERIFY(!checkForAddForm(*project, 300, true, {}));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Открытие формы 300"));
}

void CheckForAddFormTest::autoloadTakesTheCommandLineOrTheLastProject()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    const QString file = root + QStringLiteral("/Save/last.tax6");
    QVERIFY(doSaveProject(*project, file));
    // Saving records lastProjectName as the file path without .tax6.
    const QString last = project->lastProjectName;
    QCOMPARE(last, root + QStringLiteral("/Save/last"));
    project->clear();
    project->lastProjectName = last;
    // With an empty argument, autoload opens the last project. An explicit path that does not
    // exist returns false rather than falling back to the last project, which is still set.
    QVERIFY(autoloadProject(*project, {}));
    QCOMPARE(project->tree().rootCount(), 1);
    QVERIFY(!autoloadProject(*project, root + QStringLiteral("/Save/missing.tax6")));
}

void ProjectWindow::dialogsStartWhereTheProjectsAre()
{
    // A new user's documents folder does not exist yet: the program's "Save" folder with the demo.
    QVERIFY(QDir(root).mkpath(QStringLiteral("Save")));
    project->lastProjectFolder = root + QStringLiteral("/Документы/Formia");
    // Canonical paths are compared because the returned fallback folder need not be spelled the
    // same as root + "/Save".
    QCOMPARE(QFileInfo(projectStartFolder(*project)).canonicalFilePath(),
             QFileInfo(root + QStringLiteral("/Save")).canonicalFilePath());
    QVERIFY(QDir(root).mkpath(QStringLiteral("Документы/Formia")));
    // Once the remembered folder exists, it is returned exactly as stored.
    QCOMPARE(projectStartFolder(*project), project->lastProjectFolder);
}

class ProjectWindowsTest : public DemoFolder {
    Q_OBJECT
private slots:
    void listAddsIntoOneProjectWindowAndTheSwitchKeepsTheProject();
};

void ProjectWindowsTest::listAddsIntoOneProjectWindowAndTheSwitchKeepsTheProject()
{
    copyTree(root + QStringLiteral("/Data/Forms/2025/910_2025"),
             root + QStringLiteral("/Data/Forms/2025/910_2025 eng"));
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    // ProjectWindows places the list and the project window in the area. Its openForm also
    // receives the cell key, recorded here after the form number.
    ProjectWindows windows(&area, *project, faces, root);
    std::vector<QString> opened;
    windows.openForm = [&](const FormId &f, int, const QString &cell) {
        opened.push_back(formNumberText(f.declaration, f.appendix) + QLatin1Char(' ') + cell);
    };
    TreeWindow *list = windows.showDecList();
    // A second showDecList returns the same list, and no project window exists before the first
    // declaration is filled.
    QCOMPARE(windows.showDecList(), list); // one list
    QCOMPARE(windows.projectWindow(), nullptr);

    QVERIFY(list->selectNode(k910));
    list->fill();
    QVERIFY(windows.projectWindow());
    QCOMPARE(project->tree().rootCount(), 1);
    FillStateWindow *first = windows.projectWindow();

    // A link to a form not in the project adds it after the question, then opens it.
    msgs.answers = {Answer::Yes};
    // The rich-view link names form 300.00, cell 001. After the Yes answer, 300 is added and
    // opened at that cell, and the existing project window is reused.
    richViewJump(QUrl(QStringLiteral("formia-form:300.00.001")));
    QCOMPARE(project->tree().rootCount(), 2);
    QCOMPARE(opened.size(), 1u);
    QCOMPARE(opened[0], QStringLiteral("300.00 001"));
    QCOMPARE(windows.projectWindow(), first);

    // With the setting's question off, a form an open-form button leads to is added at once.
    QVERIFY(project->removeDeclaration(300, false));
    // confirmAdditions returning false skips the question: 300 is added at once, and 910, already
    // held, returns true. No message is shown in either case.
    windows.confirmAdditions = [] { return false; };
    const size_t asked = msgs.shown.size();
    QVERIFY(windows.ensureInProject(300));
    QVERIFY(windows.ensureInProject(910)); // held already
    QCOMPARE(msgs.shown.size(), asked);
    QCOMPARE(project->tree().rootCount(), 2);

    // 300 has no English version: refused, nothing changes.
    msgs.answers = {Answer::Yes};
    // Checking the English button while 300 lacks an English version is refused, and the button is
    // unchecked again.
    list->engButton()->setChecked(true);
    QVERIFY(!list->engButton()->isChecked());
    QCOMPARE(project->tree().rootCount(), 2);

    // With 300 removed, the remaining 910 has its English copy, so the switch succeeds and a
    // project window is shown with the one root.
    project->removeDeclaration(300, false);
    msgs.answers = {Answer::Yes};
    list->engButton()->setChecked(true);
    QVERIFY(list->engButton()->isChecked());
    QVERIFY(catalogue().english());
    QVERIFY(windows.projectWindow());
    QCOMPARE(project->tree().rootCount(), 1);
    screenshot(&area, "project_language_switched");

    // The year switch closes both; the unsaved project asks first.
    msgs.answers = {Answer::Cancel};
    // closeAll asks about the unsaved project. Cancel keeps both windows and returns false; No
    // closes them without saving and empties the tree.
    QVERIFY(!windows.closeAll());
    msgs.answers = {Answer::No};
    QVERIFY(windows.closeAll());
    QCOMPARE(windows.projectWindow(), nullptr);
    QVERIFY(project->tree().isEmpty());
}

FORMIA_WIDGET_TEST(ProjectCommandsRules);
FORMIA_WIDGET_TEST(ProjectWindow);
FORMIA_WIDGET_TEST(LanguageSwitchTest);
FORMIA_WIDGET_TEST(CheckForAddFormTest);
FORMIA_WIDGET_TEST(ProjectWindowsTest);

#include "project_window_test.moc"

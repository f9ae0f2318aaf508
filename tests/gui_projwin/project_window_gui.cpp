/*
 * Drives the project window, its commands and helpers through the demo folder fixture. Message
 * boxes are answered from the queued msgs.answers, and forms are opened through replaceable hooks
 * instead of real form windows. A value is followed from typing into a form's cell, through the
 * computed fields and node states, to a saved file that the command-line tool reads, and then back
 * into a fresh window. The reverse path starts from a file the tool makes. Language switching,
 * adding a missing form on demand, autoloading and the shared window manager are checked against
 * the same project and catalogue the fixture provides.
 */
#include "demo_folder.hpp"

#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "project/project_file.h"
#include "project/project_texts.h"
#include "catalogue/widgets/tree_window.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/language_switch.h"
#include "project/widgets/project_commands.h"
#include "project/widgets/project_windows.h"
#include "catalogue/widgets/rich_view.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

using namespace formia;
using namespace formia::test;

namespace {

// Root node text of declaration 910 as the tree shows it; tests compare the root against it and
// select 910 in the declarations list by it.
const QString k910 = QStringLiteral("910 Упрощённая декларация (демонстрационная)");

// Types a value into a cell of an open form and leaves it, as the form window does.
void typeInto(int declaration, int appendix, const QString &lineNo, const QString &text)
{
    Catalogue &cat = catalogue();
    // Builds the page of the given declaration and appendix. The second argument is the loaded
    // version plus 2000 when that version is above 9, and 0 otherwise: a loaded version 25 passes
    // 2025 and a version 7 passes 0.
    auto form = buildForm(FormId::of(declaration, appendix, {}), int(cat.loadedVersion(declaration)) > 9 ? cat.loadedVersion(declaration) + 2000 : 0, false);
    ASSERT_TRUE(form);
    // The form is in the registry only while the value is committed and is removed right after.
    formRegistry().add(form.get());
    fillValues(*form, true);
    const auto &fields = cat.fieldDefs(FormKind::Page, declaration, appendix);
    // Finds the input position of the line number, skipping label entries that share it. The last
    // match wins, and the -1 left when nothing matches fails the assertion below.
    int pos = -1;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].lineNo == lineNo && fields[i].fieldKind != FieldKind::Label)
            pos = int(i);
    ASSERT_GE(pos, 0);
    // The commit must succeed; its results then show in the catalogue's field definitions, which
    // fieldValue reads.
    EXPECT_TRUE(commitInput(*form, form->inputOf(pos), text));
    formRegistry().remove(form.get());
}

// Reads a line's current value straight from the catalogue's page field definitions, skipping
// labels. The first match wins, and an unknown line gives an empty string.
QString fieldValue(int declaration, int appendix, const QString &lineNo)
{
    for (const FieldDef &f : catalogue().fieldDefs(FormKind::Page, declaration, appendix))
        if (f.lineNo == lineNo && f.fieldKind != FieldKind::Label)
            return f.value;
    return {};
}

// Runs the distributed command-line tool against the given root with year 2025 and a fixed today
// date. Only standard output is returned, so stderr text never reaches the comparisons.
QString cli(const QString &root, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(FORMIA_DIST "/formia-cli"),
            QStringList{QStringLiteral("--root"), root, QStringLiteral("--year"), QStringLiteral("2025"),
                        QStringLiteral("--today"), QStringLiteral("2025-07-20")} +
                args);
    // Waits at most 60 seconds; on a timeout or a failed start, whatever output was collected,
    // possibly none, is returned unchecked.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// A click on the state label moves states 0 to 3 round a ring: 3 wraps to 0 going forwards and 0
// to 3 going back, while 4 stays put. Opening names without an extension gain .tax6, .tax6 and
// .TAX are kept as given, and any other extension is refused as an empty string.
TEST(ProjectCommandsRules, StateLabelCyclesAndOpenNames)
{
    const int forward[] = {1, 2, 3, 0, 4};
    const int back[] = {3, 0, 1, 2, 4};
    for (int s = 0; s <= 4; ++s) {
        EXPECT_EQ(nextStateOnClick(s, false), forward[s]) << s;
        EXPECT_EQ(nextStateOnClick(s, true), back[s]) << s;
    }
    EXPECT_EQ(normaliseOpenName(QStringLiteral("/a/b")), QStringLiteral("/a/b.tax6"));
    EXPECT_EQ(normaliseOpenName(QStringLiteral("/a/b.TAX")), QStringLiteral("/a/b.TAX"));
    EXPECT_EQ(normaliseOpenName(QStringLiteral("/a/b.tax6")), QStringLiteral("/a/b.tax6"));
    EXPECT_EQ(normaliseOpenName(QStringLiteral("/a/b.txt")), QString());
}

using ProjectWindow = DemoFolder;

// A window over an empty project shows the untitled caption and hides the tree behind the prompt.
// Every command that needs a form or a node is disabled.
TEST_F(ProjectWindow, EmptyProjectShowsThePromptAndNoFormCommands)
{
    FillStateWindow w(*project);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Заполнение - [Без имени]"));
    EXPECT_FALSE(w.tree()->isVisible());
    EXPECT_TRUE(w.findChild<QWidget *>(QStringLiteral("l_Prompt"))->isVisible());
    for (const char *name : {"FillFormCmd", "RemoveDecCmd", "SaveAllCmd", "XMLCmd", "CheckAllCmd", "MarkAsReadyCmd"})
        EXPECT_FALSE(w.action(name)->isEnabled()) << name;
    screenshot(&w, "project_empty");
}

TEST_F(ProjectWindow, AddedDeclarationOpensMarksAndRemoves)
{
    FillStateWindow w(*project);
    std::vector<std::tuple<int, int, int, QString>> opened;
    // Records each open request as declaration, appendix, version and a string instead of opening
    // a form window.
    w.openForm = [&](int d, int p, int v, const QString &l) { opened.emplace_back(d, p, v, l); };
    w.show();

    // addDeclaration returns true only when it adds a root. The new appendix node, at level 1,
    // becomes the selection, so the fill command is on and removal is off.
    ASSERT_TRUE(w.addDeclaration(declarationIndex(910)));
    ASSERT_EQ(project->tree().rootCount(), 1);
    EXPECT_EQ(project->tree().root(0)->text, k910);
    ProjectNode *pril = w.selectedNode();
    ASSERT_NE(pril, nullptr);
    EXPECT_EQ(pril->level(), 1);
    EXPECT_TRUE(w.action("FillFormCmd")->isEnabled());
    EXPECT_FALSE(w.action("RemoveDecCmd")->isEnabled());
    EXPECT_EQ(w.stateLabel()->text(), QStringLiteral("Пустая"));

    // Enter on the appendix opens it with the decoded identity.
    QTest::keyClick(w.tree(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    // The appendix of 910 opens as appendix 0, with the version the project holds for 910 and an
    // empty string.
    EXPECT_EQ(opened[0], std::make_tuple(910, 0, project->versionOf(910), QString()));

    // Adding it again selects the existing root and adds nothing.
    EXPECT_FALSE(w.addDeclaration(declarationIndex(910)));
    EXPECT_EQ(project->tree().rootCount(), 1);
    // The second add returns false but moves the selection to the existing root, and with a root
    // selected removal becomes enabled.
    EXPECT_EQ(w.selectedNode(), project->tree().root(0));
    EXPECT_TRUE(w.action("RemoveDecCmd")->isEnabled());
    QTest::keyClick(w.tree(), Qt::Key_Return); // a declaration node is not opened
    EXPECT_EQ(opened.size(), 1u);

    // Manual marks and the state label.
    w.selectNode(pril);
    // Marking the appendix ready sets the filled state and clears the project's saved flag, which
    // enables Save All.
    w.action("MarkAsReadyCmd")->trigger();
    EXPECT_EQ(pril->state, int(StFilled));
    EXPECT_EQ(w.stateLabel()->text(), QStringLiteral("Заполнена"));
    EXPECT_FALSE(project->saved);
    EXPECT_TRUE(w.action("SaveAllCmd")->isEnabled());
    // Each forward click advances one step, filled to printed and printed to empty; a backward
    // click from empty goes to printed, matching the ring tested above.
    w.clickState(false);
    EXPECT_EQ(pril->state, int(StPrinted));
    w.clickState(false);
    EXPECT_EQ(pril->state, int(StEmpty));
    w.clickState(true);
    EXPECT_EQ(pril->state, int(StPrinted));
    screenshot(&w, "project_window");

    // Removal after the question.
    w.selectNode(project->tree().root(0));
    // Answers are consumed in order by the next questions. No keeps the root; Yes removes it,
    // unloads 910 from the catalogue and brings the prompt back.
    msgs.answers = {Answer::No};
    w.action("RemoveDecCmd")->trigger();
    EXPECT_EQ(project->tree().rootCount(), 1);
    msgs.answers = {Answer::Yes};
    w.action("RemoveDecCmd")->trigger();
    EXPECT_TRUE(project->tree().isEmpty());
    EXPECT_EQ(catalogue().loadedVersion(910), kNotLoaded);
    EXPECT_TRUE(w.findChild<QWidget *>(QStringLiteral("l_Prompt"))->isVisible());
}

TEST_F(ProjectWindow, UnavailableFormIsNotOpened)
{
    FillStateWindow w(*project);
    int opened = 0;
    w.openForm = [&](int, int, int, const QString &) { ++opened; };
    ASSERT_TRUE(w.addDeclaration(declarationIndex(910)));
    // With StNone, openSelected shows the unavailable message and does not call the hook. The mark
    // command is off, and a click on the label leaves the state as it is.
    project->tree().setState(w.selectedNode(), StNone);
    w.openSelected();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(msgs.shown.back().text, QStringLiteral("Форма не доступна."));
    EXPECT_FALSE(w.action("MarkAsReadyCmd")->isEnabled());
    w.clickState(false);
    EXPECT_EQ(w.selectedNode()->state, int(StNone));
}

TEST_F(ProjectWindow, ClosingAnUnsavedProjectAsks)
{
    // Created on the heap with delete-on-close because a successful close destroys the window; w
    // is not touched after the second close.
    auto *w = new FillStateWindow(*project);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    ASSERT_TRUE(w->addDeclaration(declarationIndex(910)));
    // The draft mark leaves the project unsaved, so closing asks the project's close question.
    // Cancel keeps the window; No closes it without saving and empties the tree.
    w->markSelected(StDraft);
    msgs.answers = {Answer::Cancel};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Завершение заполнения"));
    EXPECT_EQ(msgs.shown.back().text, project->closeQuestion());
    msgs.answers = {Answer::No};
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(project->tree().isEmpty());
}

// The road of one value without the form window and without restarting: 910 picked in the
// declarations list, the income typed into 910.00, the tax computed, the node a draft, the
// project saved and read by formia-cli, then read back into a new window. Both windows sit in
// an MDI area as the main window holds them.
TEST_F(ProjectWindow, ValueTravelsFromTheWindowToTheCliAndBack)
{
    // Saved in the fixture's Save folder. The base name road becomes the window title and, without
    // the extension, the name autoload uses later.
    const QString file = root + QStringLiteral("/Save/road.tax6");
    {
        // The block scope destroys the area, and both sub-windows with it, before the project and
        // catalogue are reset below.
        QMdiArea area;
        area.resize(1000, 600);
        auto *list = new TreeWindow(catalogue());
        auto *w = new FillStateWindow(*project);
        QMdiSubWindow *listSub = area.addSubWindow(list);
        QMdiSubWindow *projectSub = area.addSubWindow(w);
        listSub->setGeometry(0, 0, 420, 560);
        projectSub->setGeometry(430, 0, 560, 560);
        // The list's add request goes to w->addDeclaration, so selecting 910 in the list and
        // triggering its fill command adds the root.
        list->addToProject = [&](int i) { w->addDeclaration(i); };
        area.show();

        ASSERT_TRUE(list->selectNode(k910));
        list->fillCmd()->trigger();
        ASSERT_EQ(project->tree().rootCount(), 1);
        screenshot(&area, "project_road_1_added");

        typeInto(910, 0, QStringLiteral("001"), QStringLiteral("1000000"));
        project->markAllForms(910, 0);
        EXPECT_EQ(fieldValue(910, 0, QStringLiteral("004")), QStringLiteral("30000"));
        EXPECT_EQ(w->selectedNode()->state, int(StDraft));
        EXPECT_EQ(w->stateLabel()->text(), QStringLiteral("Черновик"));
        screenshot(&area, "project_road_2_draft");

        // Marked filled before saving so the reload can show the state survives the file. refresh
        // runs before the title is read so the window reflects the save.
        w->markSelected(StFilled);
        ASSERT_TRUE(doSaveProject(*project, file));
        w->refresh();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Заполнение - [road]"));
        EXPECT_TRUE(project->saved);
        screenshot(w, "project_saved");
        screenshot(&area, "project_road_3_saved");

        // The tool reads both values back from the file; each output line is the cell key, two
        // tabs and the value.
        const QString out = cli(root, {QStringLiteral("project"), QStringLiteral("get"), file,
                                       QStringLiteral("910.00.001_"), QStringLiteral("910.00.004_")});
        EXPECT_EQ(out, QStringLiteral("910.00.001_\t\t1000000\n910.00.004_\t\t30000\n"));
    }
    // Clearing the project and releasing and reloading the 2025 catalogue drops every value held
    // in memory, so what follows can come only from the file.
    project->clear();
    catalogue().releaseAll();
    catalogue().loadYear(2025);

    // With an empty command line, autoloadProject falls back to lastProjectName, given here
    // without the .tax6 extension.
    project->lastProjectName = root + QStringLiteral("/Save/road");
    ASSERT_TRUE(autoloadProject(*project, {}));
    FillStateWindow again(*project);
    again.show();
    ASSERT_EQ(project->tree().rootCount(), 1);
    // The first appendix of the reloaded root keeps the filled state, and both values come back.
    EXPECT_EQ(project->tree().root(0)->children.front()->state, int(StFilled));
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("001")), QStringLiteral("1000000"));
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("004")), QStringLiteral("30000"));
    screenshot(&again, "project_road_4_reloaded");
}

TEST_F(ProjectWindow, ProjectMadeByTheCliOpensInTheWindow)
{
    const QString file = root + QStringLiteral("/Save/cli.tax6");
    cli(root, {QStringLiteral("project"), QStringLiteral("new"), file, QStringLiteral("--add"), QStringLiteral("910")});
    cli(root, {QStringLiteral("project"), QStringLiteral("set"), file, QStringLiteral("910.00.001_=500000")});
    ASSERT_TRUE(doLoadProject(*project, file));
    FillStateWindow w(*project);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Заполнение - [cli]"));
    ASSERT_EQ(project->tree().rootCount(), 1);
    EXPECT_EQ(project->tree().root(0)->text, k910);
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("001")), QStringLiteral("500000"));
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("004")), QStringLiteral("15000"));
    EXPECT_EQ(project->tree().root(0)->children.front()->state, int(StDraft));
}

using LanguageSwitchTest = DemoFolder;

TEST_F(LanguageSwitchTest, FormWithoutEnglishVersionKeepsTheProject)
{
    // No 910_2025 eng folder exists yet, so 910 has no English version. The switch is refused even
    // after Yes, the catalogue stays non-English and the typed value is intact.
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    typeInto(910, 0, QStringLiteral("001"), QStringLiteral("1000000"));
    msgs.answers = {Answer::Yes};
    EXPECT_EQ(switchFormLanguage(*project, true), LanguageSwitch::Refused);
    EXPECT_EQ(msgs.shown.back().text, QStringLiteral("У заполняемой формы 910 нет версии \"ENG\""));
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Смена языка не возможна"));
    EXPECT_FALSE(catalogue().english());
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("001")), QStringLiteral("1000000"));

    // "No" to the question changes nothing either.
    msgs.answers = {Answer::No};
    EXPECT_EQ(switchFormLanguage(*project, true), LanguageSwitch::Refused);
    EXPECT_EQ(project->tree().rootCount(), 1);
}

TEST_F(LanguageSwitchTest, SwitchReloadsTheProjectWithItsValuesAndName)
{
    // Copying the 910 form folder under the eng name gives 910 the English version the switch
    // needs.
    copyTree(root + QStringLiteral("/Data/Forms/2025/910_2025"), root + QStringLiteral("/Data/Forms/2025/910_2025 eng"));
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    typeInto(910, 0, QStringLiteral("001"), QStringLiteral("1000000"));
    project->markAllForms(910, 0);
    project->path = root + QStringLiteral("/Save/mine");
    project->saved = false;

    int closed = 0, shown = 0;
    bool inProgressWhileClosing = false;
    // The hooks stand in for the main window: closeForms returning true lets the switch go on.
    // closeProjectWindow records that languageSwitchInProgress is set while windows close, and the
    // flag is clear again once the switch returns.
    LanguageSwitchHooks hooks;
    hooks.closeForms = [] { return true; };
    hooks.closeProjectWindow = [&] { ++closed; inProgressWhileClosing = languageSwitchInProgress(); };
    hooks.showProject = [&] { ++shown; };
    msgs.answers = {Answer::Yes};
    EXPECT_EQ(switchFormLanguage(*project, true, hooks), LanguageSwitch::Switched);
    EXPECT_TRUE(catalogue().english());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(inProgressWhileClosing);
    EXPECT_FALSE(languageSwitchInProgress());
    // After the reload the project keeps its path, its unsaved flag, the draft state and both
    // values.
    EXPECT_EQ(project->path, root + QStringLiteral("/Save/mine"));
    EXPECT_FALSE(project->saved);
    ASSERT_EQ(project->tree().rootCount(), 1);
    EXPECT_EQ(project->tree().root(0)->children.front()->state, int(StDraft));
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("001")), QStringLiteral("1000000"));
    EXPECT_EQ(fieldValue(910, 0, QStringLiteral("004")), QStringLiteral("30000"));
}

TEST_F(LanguageSwitchTest, ClosingDuringTheSwitchDoesNotAsk)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    copyTree(root + QStringLiteral("/Data/Forms/2025/910_2025"), root + QStringLiteral("/Data/Forms/2025/910_2025 eng"));
    // The window is closed from inside the switch while it is in progress, so the unsaved draft
    // raises no close question. The only new message is the switch question, and the project
    // survives.
    auto *w = new FillStateWindow(*project);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->markSelected(StDraft);
    LanguageSwitchHooks hooks;
    hooks.closeProjectWindow = [&] { EXPECT_TRUE(w->close()); };
    msgs.answers = {Answer::Yes};
    const size_t before = msgs.shown.size();
    EXPECT_EQ(switchFormLanguage(*project, true, hooks), LanguageSwitch::Switched);
    EXPECT_EQ(msgs.shown.size(), before + 1); // only "Сменить язык проекта?"
    EXPECT_EQ(project->tree().rootCount(), 1);
}

using CheckForAddFormTest = DemoFolder;

TEST_F(CheckForAddFormTest, AddsAMissingFormAfterTheQuestion)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    // Returns true silently when the declaration is already in the project, and false with a
    // not-found message for an unknown number. A known form outside the project is asked about
    // first: No returns false and adds nothing, while Yes passes the declaration index to the
    // callback and returns true.
    EXPECT_TRUE(checkForAddForm(*project, 910, true, {}));
    EXPECT_TRUE(msgs.shown.empty());

    EXPECT_FALSE(checkForAddForm(*project, 555, true, {}));
    EXPECT_EQ(msgs.shown.back().text, QStringLiteral("Форма 555 не найдена."));

    msgs.answers = {Answer::No};
    EXPECT_FALSE(checkForAddForm(*project, 300, true, {}));
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Открытие формы 300"));
    EXPECT_TRUE(msgs.shown.back().text.endsWith(QStringLiteral("Добавить эту форму в спиок?")));
    EXPECT_EQ(project->tree().rootCount(), 1);

    msgs.answers = {Answer::Yes};
    int added = -1;
    // The add happens in the callback, which gets the index of 300 and adds it, giving two roots.
    EXPECT_TRUE(checkForAddForm(*project, 300, true, [&](int i) { added = i; project->addDeclaration(i); }));
    EXPECT_EQ(added, declarationIndex(300));
    EXPECT_EQ(project->tree().rootCount(), 2);
}

TEST_F(CheckForAddFormTest, AutoloadTakesTheCommandLineOrTheLastProject)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    const QString file = root + QStringLiteral("/Save/last.tax6");
    // Saving records lastProjectName as the path without .tax6. It is set again after clear so an
    // empty command line falls back to it, while a missing file named on the command line makes
    // autoload fail.
    ASSERT_TRUE(doSaveProject(*project, file));
    const QString last = project->lastProjectName;
    EXPECT_EQ(last, root + QStringLiteral("/Save/last"));
    project->clear();
    project->lastProjectName = last;
    EXPECT_TRUE(autoloadProject(*project, {}));
    EXPECT_EQ(project->tree().rootCount(), 1);
    EXPECT_FALSE(autoloadProject(*project, root + QStringLiteral("/Save/missing.tax6")));
}

using ProjectWindowsTest = DemoFolder;

TEST_F(ProjectWindowsTest, ListAddsIntoOneProjectWindowAndTheSwitchKeepsTheProject)
{
    copyTree(root + QStringLiteral("/Data/Forms/2025/910_2025"), root + QStringLiteral("/Data/Forms/2025/910_2025 eng"));
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    // The project window is created on the first fill from the list and reused afterwards.
    // showDecList returns the same list on a second call.
    ProjectWindows windows(&area, *project, faces, root);
    std::vector<QString> opened;
    // Records the form number text and cell of each open; declaration 300, appendix 0 and cell 001
    // give 300.00 001.
    windows.openForm = [&](int d, int p, int, const QString &, const QString &cell) {
        opened.push_back(formNumberText(d, p) + QLatin1Char(' ') + cell);
    };
    TreeWindow *list = windows.showDecList();
    EXPECT_EQ(windows.showDecList(), list); // one list
    EXPECT_EQ(windows.projectWindow(), nullptr);

    ASSERT_TRUE(list->selectNode(k910));
    list->fill();
    ASSERT_NE(windows.projectWindow(), nullptr);
    EXPECT_EQ(project->tree().rootCount(), 1);
    FillStateWindow *first = windows.projectWindow();

    // A link to a form not in the project adds it after the question, then opens it.
    msgs.answers = {Answer::Yes};
    // The link names declaration, appendix and cell. For 300.00.001, Yes adds 300 as a second
    // root, and the form then opens at cell 001 with the same project window.
    richViewJump(QUrl(QStringLiteral("formia-form:300.00.001")));
    EXPECT_EQ(project->tree().rootCount(), 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringLiteral("300.00 001"));
    EXPECT_EQ(windows.projectWindow(), first);

    // 300 has no English version: refused, nothing changes.
    msgs.answers = {Answer::Yes};
    // Checking the English button starts the switch; with 300 in the project it is refused and the
    // button unchecks itself.
    list->engButton()->setChecked(true);
    EXPECT_FALSE(list->engButton()->isChecked());
    EXPECT_EQ(project->tree().rootCount(), 2);

    // Without 300 only 910 is left, and it has an English copy, so the same click switches the
    // catalogue and a project window is shown again with one root.
    project->removeDeclaration(300, false);
    msgs.answers = {Answer::Yes};
    list->engButton()->setChecked(true);
    EXPECT_TRUE(list->engButton()->isChecked());
    EXPECT_TRUE(catalogue().english());
    ASSERT_NE(windows.projectWindow(), nullptr);
    EXPECT_EQ(project->tree().rootCount(), 1);
    screenshot(&area, "project_language_switched");

    // The year switch closes both; the unsaved project asks first.
    msgs.answers = {Answer::Cancel};
    // closeAll returns false when the unsaved question is cancelled and true on No, leaving no
    // project window and an empty tree.
    EXPECT_FALSE(windows.closeAll());
    msgs.answers = {Answer::No};
    EXPECT_TRUE(windows.closeAll());
    EXPECT_EQ(windows.projectWindow(), nullptr);
    EXPECT_TRUE(project->tree().isEmpty());
}

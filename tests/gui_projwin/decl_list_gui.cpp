/*
 * Drives the declarations list through its public hooks and checks what a user sees after each
 * step. It parses and writes the tab-indented declaration tree file. It builds a TreeWindow over
 * the demo catalogue and checks titles, pictures, the info panel and the enabled state of commands
 * as nodes are selected. Instead of opening real dialogs, it replaces the window's std::function
 * hooks (addToProject, ensureTaxpayer, switchLanguage) with lambdas. It also checks the rules the
 * declaration dialog enforces while a user types.
 */
#include "demo_folder.hpp"

#include "catalogue/widgets/dec_tree.h"
#include "catalogue/widgets/enter_dec_dialog.h"
#include "catalogue/widgets/tree_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace formia;
using namespace formia::test;

TEST(DecTreeFile, DepthByLeadingTabsOrBlanksAndRoundTrip)
{
    // The blank line is dropped, a leading tab or a single space both give depth 1, and CRLF and
    // bare LF both end a line. That yields four entries: Group 0, 910 A 1, 200 B 1, Other 0.
    const QByteArray bytes("Group\r\n\t910 A\r\n 200 B\r\n\r\nOther\n");
    const auto lines = parseDeclarationTree(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].depth, 1);
    EXPECT_EQ(lines[2].depth, 1);
    EXPECT_EQ(lines[2].text, QStringLiteral("200 B"));
    EXPECT_EQ(lines[3].depth, 0);
    // Writing and re-parsing keeps the entry count.
    EXPECT_EQ(parseDeclarationTree(declarationTreeBytes(lines)).size(), 4u);
    // Output uses tabs for depth and CRLF endings. The Cyrillic letter comes out as one byte, so
    // the file is not written as UTF-8.
    EXPECT_EQ(declarationTreeBytes({{0, QStringLiteral("Г")}, {1, QStringLiteral("910")}}), QByteArray("\xC3\r\n\t910\r\n"));
}

using DeclarationsList = DemoFolder;

TEST_F(DeclarationsList, ShowsGroupsAndExplainsTheSelection)
{
    TreeWindow w(catalogue());
    w.show();
    // The demo year lacks some per-year data, hence the "*".
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Список деклараций - [отчётный год 2025*]"));
    // The demo catalogue has exactly two top-level groups, so the indexes 0 and 1 below are safe.
    ASSERT_EQ(w.tree()->topLevelItemCount(), 2);
    QTreeWidgetItem *group = w.tree()->topLevelItem(0);
    EXPECT_EQ(group->data(0, TreeWindow::PictureRole).toInt(), int(PicGroupCollapsed));

    // With a group current, no form is chosen: the label prompts for one and Fill stays disabled.
    w.tree()->setCurrentItem(group);
    EXPECT_EQ(w.infoLabel()->text(), QStringLiteral("Выберите форму"));
    EXPECT_FALSE(w.fillCmd()->isEnabled());
    // The group's explanation has "~...~": bold in the panel.
    EXPECT_TRUE(w.infoView()->toHtml().contains(QStringLiteral("Не предназначены")));

    // selectNode matches the full node text and returns false if no node has it, hence ASSERT.
    ASSERT_TRUE(w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    EXPECT_EQ(w.infoLabel()->text(), QStringLiteral("Форма №910"));
    EXPECT_TRUE(w.fillCmd()->isEnabled());
    EXPECT_EQ(w.tree()->currentItem()->data(0, TreeWindow::PictureRole).toInt(), int(PicDec));

    // Applications of the group "Налоговые заявления" have their own picture; 1001 shows as 001.
    ASSERT_TRUE(w.tree()->topLevelItem(1)->childCount() > 0);
    // The first child of the second group is an application, which has its own picture.
    QTreeWidgetItem *statement = w.tree()->topLevelItem(1)->child(0);
    EXPECT_EQ(statement->data(0, TreeWindow::PictureRole).toInt(), int(PicStatement));
    w.tree()->setCurrentItem(statement);
    EXPECT_EQ(w.infoLabel()->text(), QStringLiteral("Форма №001"));
    // The form folder of 1001 lies in its group's sub-folder, so it is found.
    const int dec = w.selectedDecIndex();
    ASSERT_GE(dec, 0);
    EXPECT_TRUE(hasFormData(catalogue(), dec));

    // The tree is expanded before the screenshot so the picture shows every node.
    w.tree()->expandAll();
    w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)"));
    screenshot(&w, "declarations_list");
}

TEST_F(DeclarationsList, FillAddsTheSelectedDeclarationOrExplainsWhyNot)
{
    TreeWindow w(catalogue());
    // -1 marks "addToProject was never called", since valid indexes start at 0.
    int added = -1;
    w.addToProject = [&](int i) { added = i; };
    bool askTaxpayer = false;
    // fill asks this hook first and adds nothing while it returns false.
    w.ensureTaxpayer = [&] { return askTaxpayer; };

    ASSERT_TRUE(w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    w.fill(); // no taxpayer chosen in the requisites dialog: nothing is added
    EXPECT_EQ(added, -1);
    askTaxpayer = true;
    // Return in the tree runs the same fill path as the command.
    QTest::keyClick(w.tree(), Qt::Key_Return);
    EXPECT_EQ(added, declarationIndex(910));

    // Folder of the form missing.
    added = -1;
    // Deleting the copied form folder makes fill find no data for 200. The copy is temporary, so
    // the distribution is untouched.
    QDir(root + QStringLiteral("/Data/Forms/2025/200_2025")).removeRecursively();
    ASSERT_TRUE(w.selectNode(QStringLiteral("200 Декларация по ИПН и социальному налогу (демонстрационная)")));
    w.fill();
    EXPECT_EQ(added, -1);
    // msgs records every message box, so the last one is the refusal.
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text, QStringLiteral("Не найдены данные выбранной формы."));
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Заполнение не возможно"));

    // English forms active and the form has no English version.
    w.engButton()->setChecked(true);
    // No switchLanguage hook is set here, and checking the button switches the catalogue itself.
    EXPECT_TRUE(catalogue().english());
    ASSERT_TRUE(w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    w.fill();
    EXPECT_EQ(added, -1);
    EXPECT_EQ(msgs.shown.back().text, QStringLiteral("У выбранной формы нет версии \"ENG\""));
}

TEST_F(DeclarationsList, RefusedLanguageSwitchRestoresTheButton)
{
    TreeWindow w(catalogue());
    // A hook that refuses the switch must leave both the button and the catalogue in Russian.
    w.switchLanguage = [](bool) { return false; };
    w.engButton()->setChecked(true);
    EXPECT_FALSE(w.engButton()->isChecked());
    EXPECT_FALSE(catalogue().english());
}

TEST_F(DeclarationsList, EditingCommandsOnlyInDebugMode)
{
    TreeWindow w(catalogue());
    QAction *add = w.findChild<QAction *>(QStringLiteral("AddGroupCmd"));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isEnabled());
    // The editing actions are created in every mode, but only debug mode enables them.
    w.setDebugMode(true);
    EXPECT_TRUE(add->isEnabled());
    // A group with children cannot be deleted.
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    EXPECT_FALSE(w.findChild<QAction *>(QStringLiteral("DelGroupCmd"))->isEnabled());
}

TEST_F(DeclarationsList, DeclarationDialogRulesAndDuplicates)
{
    Declaration d;
    // The label shows the value as stored. setColour given 0x0000FF stores it with the end bytes
    // swapped, hence $FF0000.
    d.lightColour = 0xF0FFF0; // TColor: blue in the high byte
    EnterDeclarationDialog dialog(d, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Новая декларация"));
    // OK stays off until both the number and the name are filled in.
    EXPECT_FALSE(dialog.okEnabled());
    EXPECT_EQ(dialog.colourLabel(0), QStringLiteral("Цвет Lighт ($F0FFF0):"));
    dialog.setColour(1, 0x0000FF);
    EXPECT_EQ(dialog.colourLabel(1), QStringLiteral("Цвет Dark ($FF0000):"));
    // Non-digits are refused as typed, so only 910 remains.
    QTest::keyClicks(dialog.edit("e_N"), QStringLiteral("9a1x0"));
    EXPECT_EQ(dialog.edit("e_N")->text(), QStringLiteral("910"));
    // The characters /, @ and | are refused in names.
    QTest::keyClicks(dialog.edit("e_Name"), QStringLiteral("N/E@W|"));
    EXPECT_EQ(dialog.edit("e_Name")->text(), QStringLiteral("NEW"));
    EXPECT_TRUE(dialog.okEnabled());
    EXPECT_EQ(dialog.dec().number, 910);

    Catalogue &cat = catalogue();
    const int i910 = declarationIndex(910);
    const int group = cat.declarations()[size_t(i910)].groupNumber;
    // A name already used in the same group counts as taken; the -1 exclusion matches no entry.
    EXPECT_TRUE(declarationNameTaken(cat, group, cat.declarations()[size_t(i910)].name.toUpper(), -1));
    // Passing the entry's own index excludes it, so a declaration never clashes with itself when
    // edited.
    EXPECT_FALSE(declarationNameTaken(cat, group, cat.declarations()[size_t(i910)].name, i910));
    // Number clashes are checked per year: 910 exists for 2025 but not for 2024.
    EXPECT_TRUE(declarationNumberTaken(cat, 910, 2025, -1));
    EXPECT_FALSE(declarationNumberTaken(cat, 910, 2024, -1));
}

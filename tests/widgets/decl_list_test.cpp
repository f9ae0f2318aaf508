/*
 * Tests the text format of the declaration tree and the declarations list window. DecTreeFile
 * parses and writes tree bytes with no demo folder. DeclarationsList builds each TreeWindow over
 * the catalogue that DemoFolder reloads for 2025 from a fresh copy before every test function, so
 * deleting a folder or switching language in one test does not carry into the next. The dialog and
 * the duplicate checks are tested apart from the window.
 */
#include "demo_folder.h"

#include "catalogue/widgets/dec_tree.h"
#include "catalogue/widgets/enter_dec_dialog.h"
#include "catalogue/widgets/tree_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

using namespace formia;
using namespace formia::test;

class DecTreeFile : public QObject {
    Q_OBJECT
private slots:
    void depthByLeadingTabsOrBlanksAndRoundTrip();
};

void DecTreeFile::depthByLeadingTabsOrBlanksAndRoundTrip()
{
    // CRLF and LF endings, a tab-indented and a blank-indented line, and one empty line: the
    // expected count of 4 shows the empty line is dropped.
    const QByteArray bytes("Group\r\n\t910 A\r\n 200 B\r\n\r\nOther\n");
    const auto lines = parseDeclarationTree(bytes);
    QCOMPARE(lines.size(), 4u);
    QCOMPARE(lines[1].depth, 1);
    // A single leading blank gives depth 1, as a tab does, and the blank is not kept in the text
    // checked below.
    QCOMPARE(lines[2].depth, 1);
    QCOMPARE(lines[2].text, QStringLiteral("200 B"));
    QCOMPARE(lines[3].depth, 0);
    // Writing the parsed lines and parsing them again keeps all four lines.
    QCOMPARE(parseDeclarationTree(declarationTreeBytes(lines)).size(), 4u);
    // Each depth level is written as one tab before the text, and every line ends with CRLF.
    QCOMPARE(declarationTreeBytes({{0, QStringLiteral("Г")}, {1, QStringLiteral("910")}}),
             QByteArray("\xC3\r\n\t910\r\n"));
}

class DeclarationsList : public DemoFolder {
    Q_OBJECT
private slots:
    void showsGroupsAndExplainsTheSelection();
    void fillAddsTheSelectedDeclarationOrExplainsWhyNot();
    void refusedLanguageSwitchRestoresTheButton();
    void editingCommandsOnlyInDebugMode();
    void declarationDialogRulesAndDuplicates();
};

void DeclarationsList::showsGroupsAndExplainsTheSelection()
{
    TreeWindow w(catalogue());
    w.show();
    // The demo year has every per-year folder (forms, images, tax code): no "*".
    QCOMPARE(w.windowTitle(), QStringLiteral("Список деклараций - [отчётный год 2025]"));
    QCOMPARE(w.tree()->topLevelItemCount(), 2);
    QTreeWidgetItem *group = w.tree()->topLevelItem(0);
    // Item 0 is a group, so it is drawn with the collapsed-group picture until it is expanded.
    QCOMPARE(group->data(0, TreeWindow::PictureRole).toInt(), int(PicGroupCollapsed));

    w.tree()->setCurrentItem(group);
    QCOMPARE(w.infoLabel()->text(), QStringLiteral("Выберите форму"));
    // A group cannot be filled, so Fill stays disabled while a group is current.
    QVERIFY(!w.fillCmd()->isEnabled());
    // The group's explanation has "~...~": bold in the panel.
    QVERIFY(w.infoView()->toHtml().contains(QStringLiteral("Не предназначены")));

    QVERIFY(w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    QCOMPARE(w.infoLabel()->text(), QStringLiteral("Форма №910"));
    QVERIFY(w.fillCmd()->isEnabled());
    QCOMPARE(w.tree()->currentItem()->data(0, TreeWindow::PictureRole).toInt(), int(PicDec));

    // Applications of the group "Налоговые заявления" have their own picture; 1001 shows as 001.
    QVERIFY(w.tree()->topLevelItem(1)->childCount() > 0);
    QTreeWidgetItem *statement = w.tree()->topLevelItem(1)->child(0);
    QCOMPARE(statement->data(0, TreeWindow::PictureRole).toInt(), int(PicStatement));
    w.tree()->setCurrentItem(statement);
    QCOMPARE(w.infoLabel()->text(), QStringLiteral("Форма №001"));
    // The form folder of 1001 lies in its group's sub-folder, so it is found.
    const int dec = w.selectedDecIndex();
    QVERIFY(dec >= 0);
    // hasFormData must find the form folder even though 1001 is listed as 001 and sits in its
    // group's sub-folder.
    QVERIFY(hasFormData(catalogue(), dec));

    w.tree()->expandAll();
    w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)"));
    screenshot(&w, "declarations_list");
}

void DeclarationsList::fillAddsTheSelectedDeclarationOrExplainsWhyNot()
{
    TreeWindow w(catalogue());
    int added = -1;
    // The window only reports through these hooks, so `added` stays -1 whenever fill refuses.
    w.addToProject = [&](int i) { added = i; };
    bool askTaxpayer = false;
    w.ensureTaxpayer = [&] { return askTaxpayer; };

    QVERIFY(w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    // ensureTaxpayer returns false here, so fill stops before addToProject.
    w.fill(); // no taxpayer chosen in the requisites dialog: nothing is added
    QCOMPARE(added, -1);
    askTaxpayer = true;
    // Return in the tree runs the same fill as w.fill().
    QTest::keyClick(w.tree(), Qt::Key_Return);
    QCOMPARE(added, declarationIndex(910));

    // Folder of the form missing.
    added = -1;
    // Deleting the folder of form 200 makes fill report that the form's data is missing instead of
    // adding it.
    QDir(root + QStringLiteral("/Data/Forms/2025/200_2025")).removeRecursively();
    QVERIFY(w.selectNode(QStringLiteral("200 Декларация по ИПН и социальному налогу (демонстрационная)")));
    w.fill();
    QCOMPARE(added, -1);
    QVERIFY(!msgs.shown.empty());
    QCOMPARE(msgs.shown.back().text, QStringLiteral("Не найдены данные выбранной формы."));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Заполнение не возможно"));

    // English forms active and the form has no English version.
    w.engButton()->setChecked(true);
    QVERIFY(catalogue().english());
    QVERIFY(w.selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    w.fill();
    QCOMPARE(added, -1);
    QCOMPARE(msgs.shown.back().text, QStringLiteral("У выбранной формы нет версии \"ENG\""));
}

void DeclarationsList::refusedLanguageSwitchRestoresTheButton()
{
    TreeWindow w(catalogue());
    // When switchLanguage refuses, the button must be unchecked again and the catalogue must stay
    // non-English.
    w.switchLanguage = [](bool) { return false; };
    w.engButton()->setChecked(true);
    QVERIFY(!w.engButton()->isChecked());
    QVERIFY(!catalogue().english());
}

void DeclarationsList::editingCommandsOnlyInDebugMode()
{
    TreeWindow w(catalogue());
    QAction *add = w.findChild<QAction *>(QStringLiteral("AddGroupCmd"));
    QVERIFY(add);
    // Editing commands stay disabled until setDebugMode(true).
    QVERIFY(!add->isEnabled());
    w.setDebugMode(true);
    QVERIFY(add->isEnabled());
    // A group with children cannot be deleted.
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    QVERIFY(!w.findChild<QAction *>(QStringLiteral("DelGroupCmd"))->isEnabled());
}

void DeclarationsList::declarationDialogRulesAndDuplicates()
{
    Declaration d;
    // The label shows the stored value with its bytes reversed: 0x0000FF set below shows as
    // $FF0000. 0xF0FFF0 reads the same either way.
    d.lightColour = 0xF0FFF0; // TColor: blue in the high byte
    EnterDeclarationDialog dialog(d, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Новая декларация"));
    // OK stays disabled while the number and the name are empty.
    QVERIFY(!dialog.okEnabled());
    QCOMPARE(dialog.colourLabel(0), QStringLiteral("Цвет Lighт ($F0FFF0):"));
    dialog.setColour(1, 0x0000FF);
    QCOMPARE(dialog.colourLabel(1), QStringLiteral("Цвет Dark ($FF0000):"));
    // Non-digits are refused as they are typed, so "9a1x0" leaves "910".
    QTest::keyClicks(dialog.edit("e_N"), QStringLiteral("9a1x0"));
    QCOMPARE(dialog.edit("e_N")->text(), QStringLiteral("910"));
    // The characters '/', '@' and '|' are refused in the name, so "N/E@W|" leaves "NEW".
    QTest::keyClicks(dialog.edit("e_Name"), QStringLiteral("N/E@W|"));
    QCOMPARE(dialog.edit("e_Name")->text(), QStringLiteral("NEW"));
    QVERIFY(dialog.okEnabled());
    QCOMPARE(dialog.dec().number, 910);

    Catalogue &cat = catalogue();
    const int i910 = declarationIndex(910);
    const int group = cat.declarations()[size_t(i910)].groupNumber;
    // An upper-cased name still counts as taken. Passing -1 excludes no row, while passing i910
    // excludes the declaration's own row, so its name is not taken.
    QVERIFY(declarationNameTaken(cat, group, cat.declarations()[size_t(i910)].name.toUpper(), -1));
    QVERIFY(!declarationNameTaken(cat, group, cat.declarations()[size_t(i910)].name, i910));
    // Number 910 is taken only in 2025, the year loaded by DemoFolder.
    QVERIFY(declarationNumberTaken(cat, 910, 2025, -1));
    QVERIFY(!declarationNumberTaken(cat, 910, 2024, -1));
}

FORMIA_WIDGET_TEST(DecTreeFile);
FORMIA_WIDGET_TEST(DeclarationsList);

#include "decl_list_test.moc"

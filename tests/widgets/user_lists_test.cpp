// The windows of the user lists and of the tax committee codes on a copy of the demo folder.
#include "demo_folder.h"

#include "reference/tax_committees.h"
#include "reference/user_lists.h"
#include "reference/widgets/tax_committee_window.h"
#include "reference/widgets/user_list_windows.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace formia;
using namespace formia::test;

// Each test loads its data from `root`, lets the window act, then loads a fresh copy from `root`
// to check what the window wrote.
class UserListWindows : public DemoFolder {
    Q_OBJECT
private slots:
    void listsWindowAddsAndDeletesKeepingTheOtherLists();
    void oneListWindowAddsOnceAndAsksBeforeDroppingChanges();
    void taxCommitteesRefuseADuplicateAndPickACode();
};

// Adding offers the id after the highest shown, 703 in the third row, so 704; deleting list 701
// after a Yes leaves 3 lists on disk.
void UserListWindows::listsWindowAddsAndDeletesKeepingTheOtherLists()
{
    UserLists lists;
    QVERIFY(lists.load(root));
    QString folder;
    ListsWindow w(lists, &folder);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Списки (3)"));
    QCOMPARE(w.grid()->item(2, 0)->text(), QStringLiteral("703"));
    QCOMPARE(w.grid()->item(2, 2)->text(), QStringLiteral("+"));
    screenshot(&w, "lists_window");

    // The dialog offers the id after the last list.
    int offered = 0;
    // Takes the place of the list dialog: it keeps the id it is offered and supplies a name, so
    // AddCmd runs with no user input.
    w.askList = [&offered](bool, int *id, QString *name, bool *) {
        offered = *id;
        *name = QStringLiteral("Модели ККМ");
        return true;
    };
    w.action("AddCmd")->trigger();
    QCOMPARE(offered, 704);
    QCOMPARE(w.windowTitle(), QStringLiteral("Списки (4)"));

    w.grid()->selectRow(0);
    // The queued Yes answers the delete confirmation, whose default button is also checked.
    msgs.answers = {Answer::Yes};
    w.action("DelCmd")->trigger();
    QCOMPARE(msgs.shown.back().text, QStringLiteral("Удалить список \"Города\"\r\nи все его элементы (8)?"));
    QCOMPARE(msgs.shown.back().defaultButton, 2);
    QVERIFY(w.changed());
    // Four lists after the add, less the deleted 701, leave 3 on a fresh load, so both the add and
    // the delete were written.
    UserLists again;
    QVERIFY(again.load(root));
    QCOMPARE(again.size(), 3);
    QCOMPARE(again.byId(702)->values.size(), 5);
    QVERIFY(!again.byId(701));
}

void UserListWindows::oneListWindowAddsOnceAndAsksBeforeDroppingChanges()
{
    UserLists lists;
    QVERIFY(lists.load(root));
    QString folder;
    {
        OneListWindow w(lists, lists.indexOf(701), &folder);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Список: Города  (8)"));
        QString next = QStringLiteral("  Экибастуз ");
        // Returns whatever `next` holds at each trigger, so the two AddCmd calls add different
        // values.
        w.askValue = [&next](const QString &, QString *value) {
            *value = next;
            return true;
        };
        w.action("AddCmd")->trigger();
        next = QStringLiteral("павлодар"); // already there, in another case
        w.action("AddCmd")->trigger();
        // The count rises from 8 to 9 only once: "павлодар" matches the existing "Павлодар" in
        // another case, adds nothing and selects the existing item.
        QCOMPARE(w.windowTitle(), QStringLiteral("Список: Города  (9)"));
        QCOMPARE(w.valuesBox()->currentItem()->text(), QStringLiteral("Павлодар"));
        screenshot(&w, "one_list_window");
        // Closing without OK asks; "No" drops the change.
        msgs.answers = {Answer::No};
        w.reject();
        QCOMPARE(msgs.shown.back().text, QStringLiteral("Сохранить изменения в списке?"));
        QCOMPARE(msgs.shown.back().caption, QStringLiteral("Были внесены изменения"));
    }
    UserLists again;
    QVERIFY(again.load(root));
    QCOMPARE(again.byId(701)->values.size(), 8);

    // OK writes the values; an import replaces them with the file's lines.
    const QString file = root + QStringLiteral("/import.txt");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The blank line and the spaces around the second name are part of the input.
    f.write("\xD0\xE8\xE4\xE4\xE5\xF0\r\n\r\n  \xC0\xF0\xE0\xEB\xFC\xF1\xEA  \r\n"); // CP1251: Риддер, Аральск
    f.close();
    OneListWindow w(lists, lists.indexOf(701), &folder);
    w.askImportFile = [file](const QString &) { return file; };
    w.action("ImportCmd")->trigger();
    w.accept();
    QVERIFY(again.load(root));
    // The file held Риддер then Аральск, plus a blank line and padding; the import replaced all 8
    // values with just the two names.
    QCOMPARE(again.byId(701)->values, (QStringList{QStringLiteral("Аральск"), QStringLiteral("Риддер")}));
    // The folder of the import file is handed back through `folder`.
    QCOMPARE(folder, root);
}

void UserListWindows::taxCommitteesRefuseADuplicateAndPickACode()
{
    TaxCommittees nk;
    QVERIFY(nk.load(root));
    const QByteArray before = readFile(nk.fileName());
    {
        // With `false` the window is not a picker, so it has no Cancel button.
        TaxCommitteeWindow w(nk, false, nullptr);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Коды налоговых комитетов РК (8)"));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("b_Cancel")));
        int asked = 0;
        // The first call offers code 6001, which is already taken; the window shows a message
        // naming the existing entry and asks again, and the second call cancels.
        w.askCommittee = [&asked](bool, QString *code, QString *name) {
            if (++asked > 1)
                return false; // the dialog cancelled after the message
            *code = QStringLiteral("6001");
            *name = QStringLiteral("Аксу");
            return true;
        };
        w.action("AddCmd")->trigger();
        QCOMPARE(asked, 2);
        QCOMPARE(msgs.shown.back().caption, QStringLiteral("Изменение налогового комитета"));
        QVERIFY(msgs.shown.back().text.contains(QStringLiteral("Код: 6001, Город (район): Павлодар (образец)")));
        // The refused duplicate leaves the committee file byte for byte as it was.
        QCOMPARE(readFile(nk.fileName()), before);
        screenshot(&w, "tax_committees_window");
    }
    TaxCommitteeDialog d(false, QString(), QString());
    // OK starts disabled; a three-character code keeps it disabled even with a name, four enable
    // it.
    QVERIFY(!d.okButton()->isEnabled());
    d.codeEdit()->setText(QStringLiteral("123"));
    d.nameEdit()->setText(QStringLiteral("Город"));
    QVERIFY(!d.okButton()->isEnabled());
    d.codeEdit()->setText(QStringLiteral("1234"));
    QVERIFY(d.okButton()->isEnabled());

    // With `true` the window picks a line: Cancel is shown, and accept hands back the selected
    // row, from which taxCommitteeCode takes 6201.
    TaxCommitteeWindow picker(nk, true, nullptr);
    picker.show();
    QVERIFY(picker.findChild<QPushButton *>(QStringLiteral("b_Cancel")));
    const int row = nk.indexOfCode(QStringLiteral("6201"));
    picker.grid()->selectRow(row);
    picker.accept();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(taxCommitteeCode(picker.chosenLine()), QStringLiteral("6201"));
}

FORMIA_WIDGET_TEST(UserListWindows);

#include "support/files.h"
#include "user_lists_test.moc"

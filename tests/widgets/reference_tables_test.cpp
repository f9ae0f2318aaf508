// The reference table window and its record dialog on a copy of the demo program folder.
#include "demo_folder.h"

#include "reference/reference_tables.h"
#include "reference/widgets/reference_table_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace formia;
using namespace formia::test;

namespace {

// Key presses with any text (QTest's own clicks know only ASCII keys).
void typeText(QWidget *w, const QString &text)
{
    // Sends one KeyPress per character, with key 0 and the character as its text, straight to the
    // widget and at once; no key releases follow.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

// A KeyPress with no text, for navigation keys such as the arrows.
void pressKey(QWidget *w, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Reads the grid's last column at the row; for the countries table that is column 3, Наименование,
// the column the search filters on.
QString nameAt(const ReferenceTableWindow &w, int row)
{
    const QAbstractItemModel *m = w.grid()->model();
    return m->data(m->index(row, w.grid()->model()->columnCount() - 1)).toString();
}

} // namespace

class ReferenceTableWindowTest : public DemoFolder {
    Q_OBJECT
private slots:
    void searchFiltersAndEscClearsThenCloses();
    void recordsAreAddedPaddedEditedAndDeleted();
    void recordDialogNormalisesAsTyped();
    void expiredCommodityIsRedAndAsksBeforeItIsChosen();
    void largeTableFiltersAfterAPause();
    void debugReloadReplacesTheRecords();
};

void ReferenceTableWindowTest::searchFiltersAndEscClearsThenCloses()
{
    ReferenceTable table(*referenceTableDef(1));
    QVERIFY(table.open(root));
    // The record count on disk; the title, a cleared search and a released filter must all come
    // back to it.
    const int all = int(table.records().size());
    ReferenceTableWindow w(table, false);
    w.show();
    // The title keeps two spaces before the count of records shown.
    QCOMPARE(w.windowTitle(), QStringLiteral("Справочник стран  (%1)").arg(all));
    QCOMPARE(w.grid()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    QVERIFY(w.grid()->model()->headerData(3, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!w.grid()->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!w.nameBox()); // names of 59 characters fit the grid
    // Browsed from the menu: one button, "Закрыть".
    QCOMPARE(w.okButton()->text(), QStringLiteral("Закрыть"));
    // A window opened for browsing (second argument false) hides the Cancel button.
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("b_Cancel"))->isVisible());
    QVERIFY(!w.filterButton()->isChecked());
    // For the width checked next, four columns give 5 + 5 + 5 + 59 = 74 characters, 74 × 7 = 518,
    // plus 40 makes 558 pixels.
    QCOMPARE(w.searchBox()->placeholderText(), QStringLiteral("Введите текст для поиска по наименованию"));
    // 7 pixels per display character of the columns (titles count where they are wider).
    QCOMPARE(w.width(), (5 + 5 + 5 + 59) * 7 + 40);

    // A Cyrillic letter typed in the grid goes on in the search box, the first one upper-cased.
    w.grid()->setFocus();
    typeText(w.grid(), QStringLiteral("ра"));
    QCOMPARE(w.searchBox()->text(), QStringLiteral("Ра"));
    // Counted straight from the records' name column with case ignored; more than one match and
    // fewer than all makes sure the filter narrows the list and leaves a second row for the Down
    // key below.
    int expected = 0;
    for (const ReferenceRecord &r : table.records())
        expected += r[3].contains(QStringLiteral("ра"), Qt::CaseInsensitive) ? 1 : 0;
    QVERIFY(expected > 1 && expected < all);
    QCOMPARE(int(w.shownRecords().size()), expected);
    QCOMPARE(w.windowTitle(), QStringLiteral("Справочник стран  (%1)").arg(expected));
    for (int row = 0; row < expected; ++row)
        QVERIFY(nameAt(w, row).contains(QStringLiteral("ра"), Qt::CaseInsensitive));
    QVERIFY(w.filterButton()->isChecked());
    screenshot(&w, "reference_countries_filtered");

    // The search box moves through the records.
    const int first = w.currentRecord();
    // Down makes the second shown record current and Up returns to the first; both presses go to
    // the search box, not the grid.
    pressKey(w.searchBox(), Qt::Key_Down);
    QCOMPARE(w.currentRecord(), w.shownRecords()[1]);
    pressKey(w.searchBox(), Qt::Key_Up);
    QCOMPARE(w.currentRecord(), first);

    // Releasing the filter button clears the search.
    w.filterButton()->click();
    QCOMPARE(w.searchBox()->text(), QString());
    QCOMPARE(int(w.shownRecords().size()), all);

    // A search nothing matches; Esc clears it, the next Esc closes the window.
    w.setSearch(QStringLiteral("щщщ"));
    // Given through setSearch the whole text is upper-cased, unlike typed text where only the
    // first letter is, and the cursor is left at its end (3).
    QCOMPARE(w.searchBox()->text(), QStringLiteral("ЩЩЩ"));
    QCOMPARE(w.searchBox()->cursorPosition(), 3);
    QCOMPARE(w.windowTitle(), QStringLiteral("Справочник стран  (0)"));
    // With no record shown there is nothing to delete.
    QVERIFY(!w.action("DelCmd")->isEnabled());
    // The first Escape only clears the search and keeps the window open; the second one closes it.
    QTest::keyClick(w.searchBox(), Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(w.searchBox()->text(), QString());
    QCOMPARE(int(w.shownRecords().size()), all);
    QTest::keyClick(w.searchBox(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void ReferenceTableWindowTest::recordsAreAddedPaddedEditedAndDeleted()
{
    ReferenceTable table(*referenceTableDef(1));
    QVERIFY(table.open(root));
    const int all = int(table.records().size());
    ReferenceTableWindow w(table, false);
    w.setSearch(QStringLiteral("новая"));
    ReferenceRecord shown;
    bool editing = true;
    ReferenceInput given;
    // Stands in for the record dialog: it notes whether the call is an edit and which record was
    // offered, fills the input from given and accepts.
    w.askRecord = [&](bool e, const ReferenceRecord &r, ReferenceInput *input) {
        editing = e;
        shown = r;
        *input = given;
        return true;
    };
    // The window pads the numeric code to three digits and upper-cases the letter code: "4" is
    // stored as "004" and "nwc" as "NWC".
    given.n1 = QStringLiteral("4");
    given.n2 = QStringLiteral("nwc");
    given.name = QStringLiteral("новая страна");
    w.action("AddCmd")->trigger();
    QVERIFY(!editing);
    QCOMPARE(shown.value(3), QStringLiteral("НОВАЯ")); // the name starts as the search text
    // Stored as the dialog leaves it, and the new record is current.
    ReferenceTable again(*referenceTableDef(1));
    QVERIFY(again.open(root));
    const int added = again.find(3, QStringLiteral("Новая страна"));
    QVERIFY(added >= 0);
    QCOMPARE(again.records()[added].mid(0, 2), QStringList({QStringLiteral("004"), QStringLiteral("NWC")}));
    QCOMPARE(w.currentRecord(), added);
    QCOMPARE(int(again.records().size()), all + 1);

    // A value the table refuses changes nothing and says so.
    given.n1 = QStringLiteral("4a");
    // "4a" is not a number, so the edit is refused; the message names the edit and the record
    // keeps "004".
    w.action("EditCmd")->trigger();
    QVERIFY(editing);
    QCOMPARE(shown.value(3), QStringLiteral("Новая страна"));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Изменение записи"));
    QVERIFY(msgs.shown.back().text.startsWith(QStringLiteral("Не удалось изменить запись.")));
    QCOMPARE(table.records()[added][0], QStringLiteral("004"));

    // Deleting asks with No as the default.
    msgs.answers = {Answer::Yes};
    // The queued Yes answers the delete question.
    w.action("DelCmd")->trigger();
    QCOMPARE(msgs.shown.back().text, QStringLiteral("Удалить запись \"Новая страна\"?"));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Удаление записи"));
    QCOMPARE(msgs.shown.back().defaultButton, 2);
    // Reopened from the folder, the count is back to all and the name can no longer be found.
    QVERIFY(again.open(root));
    QCOMPARE(int(again.records().size()), all);
    QCOMPARE(again.find(3, QStringLiteral("Новая страна")), -1);

    // Table 11 is kept by a reload only: records may be deleted, not added or changed.
    ReferenceTable exempt(*referenceTableDef(11));
    QVERIFY(exempt.open(root));
    ReferenceTableWindow w11(exempt, false);
    QVERIFY(!w11.action("AddCmd")->isEnabled());
    QVERIFY(!w11.action("EditCmd")->isEnabled());
    QVERIFY(w11.action("DelCmd")->isEnabled());
}

void ReferenceTableWindowTest::recordDialogNormalisesAsTyped()
{
    struct Case {
        int table;
        const char *caption;
        const char *secondLabel; // "" when the letter code is hidden
        const char *code;        // typed, then the code is left
        const char *storedCode;
    };
    // Table 1 pads to three digits ("4" → "004"), table 3 to ten ("101210000", nine digits →
    // "0101210000"), table 5 drops all but digits and pads to six ("abc12" → "12" → "000012");
    // table 4 leaves "7" alone.
    const Case cases[] = {
        {1, "Добавление записи:  Справочник стран", "Буквенный код:", "4", "004"},
        {3, "Добавление записи:  Справочник ТН ВЭД", "Дата начала:", "101210000", "0101210000"},
        {4, "Добавление записи:  Справочник полезных ископаемых", "", "7", "7"},        // table 04 is not padded
        {5, "Добавление записи:  Коды бюджетной классификации", "", "abc12", "000012"}, // digits only
    };
    for (const Case &c : cases) {
        const ReferenceTableDef &def = *referenceTableDef(c.table);
        // Each dialog starts over an empty record with one value per field of the table.
        ReferenceRecordDialog d(def, false, ReferenceRecord(def.fields.size()));
        d.show();
        QCOMPARE(d.windowTitle(), QString::fromUtf8(c.caption));
        QStringList labels;
        for (const QLabel *l : d.findChildren<QLabel *>())
            labels << l->text();
        // The letter edit exists exactly when the case gives a second label; where it is hidden,
        // neither possible second label may appear on the dialog.
        QCOMPARE(d.letterEdit() != nullptr, *c.secondLabel != 0);
        if (d.letterEdit())
            QVERIFY(labels.contains(QString::fromUtf8(c.secondLabel)));
        else
            QVERIFY(!labels.contains(QStringLiteral("Буквенный код:")) &&
                    !labels.contains(QStringLiteral("Дата начала:")));
        QTest::keyClicks(d.codeEdit(), QString::fromLatin1(c.code));
        // keyClicks never moves focus away, so leaving the field is signalled by hand; the padding
        // happens only then.
        emit d.codeEdit()->editingFinished(); // the code is left
        QCOMPARE(d.codeEdit()->text(), QString::fromLatin1(c.storedCode));
    }

    // Upper case where the table wants it; characters CP1251 lacks are refused as they are typed.
    const ReferenceTableDef &countries = *referenceTableDef(1);
    ReferenceRecordDialog d(countries, false, ReferenceRecord(countries.fields.size()));
    // OK stays off while the required values are empty.
    QVERIFY(!d.okButton()->isEnabled());
    QTest::keyClicks(d.codeEdit(), QStringLiteral("398"));
    typeText(d.letterEdit(), QStringLiteral("kaz"));
    // қ is not in CP1251 and is dropped as typed; the rest gets a capital first letter, so "аз"
    // becomes "Аз".
    typeText(d.nameEdit(), QStringLiteral("қаз"));
    QCOMPARE(d.letterEdit()->text(), QStringLiteral("KAZ"));
    QCOMPARE(d.nameEdit()->text(), QStringLiteral("Аз"));
    QVERIFY(d.okButton()->isEnabled());
    // A letter code of spaces alone counts as empty and turns OK off again.
    d.letterEdit()->setText(QStringLiteral("  "));
    QVERIFY(!d.okButton()->isEnabled());
}

void ReferenceTableWindowTest::expiredCommodityIsRedAndAsksBeforeItIsChosen()
{
    // The day after the end of the old telephone code.
    setCurrentDate(QDate(2022, 1, 1));
    // The date is set back at the end of the test.
    ReferenceTable table(*referenceTableDef(3));
    QVERIFY(table.open(root));
    // Opened as a picker (second argument true): the button reads Выбрать and Cancel is shown.
    ReferenceTableWindow w(table, true);
    w.show();
    screenshot(&w, "reference_commodities_expired");
    QCOMPARE(w.okButton()->text(), QStringLiteral("Выбрать"));
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("b_Cancel"))->isVisible());
    // locate makes current the record whose column 0 holds the code.
    w.locate(0, QStringLiteral("8517120000"));
    const int expired = w.currentRecord();
    QCOMPARE(table.records()[expired][0], QStringLiteral("8517120000"));
    // Long names are shown whole under the grid.
    QVERIFY(w.nameBox() && w.nameBox()->isVisible());
    QCOMPARE(w.nameBox()->toPlainText(), table.records()[expired][1]);
    // The grid row is the record's place among the shown records; its name cell is red, while row
    // 0's name cell has no colour set at all.
    const int row = int(w.shownRecords().indexOf(expired));
    const QAbstractItemModel *m = w.grid()->model();
    QCOMPARE(m->data(m->index(row, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!m->data(m->index(0, 1), Qt::ForegroundRole).isValid());
    // Not yet valid either: a code that starts in 2028.
    w.locate(0, QStringLiteral("8507600010"));
    const int future = int(w.shownRecords().indexOf(w.currentRecord()));
    QCOMPARE(m->data(m->index(future, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    w.locate(0, QStringLiteral("8517120000"));
    // No keeps the window open with nothing chosen; Yes then closes it as accepted, with the
    // expired record chosen.
    msgs.answers = {Answer::No};
    w.okButton()->click();
    QCOMPARE(msgs.shown.back().text, QStringLiteral("У выбранной записи истёк срок действия.\rПродолжить?"));
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Срок истёк"));
    QVERIFY(w.isVisible());
    QCOMPARE(w.chosen(), -1);
    msgs.answers = {Answer::Yes};
    w.okButton()->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.chosen(), expired);

    // A picker chooses nothing while nothing is shown.
    ReferenceTableWindow empty(table, true);
    // A second picker on the same table whose search matches nothing cannot be confirmed.
    empty.setSearch(QStringLiteral("нет такого"));
    QVERIFY(!empty.okButton()->isEnabled());
    setCurrentDate(QDate(2025, 7, 20));
}

void ReferenceTableWindowTest::largeTableFiltersAfterAPause()
{
    const ReferenceTableDef &def = *referenceTableDef(4);
    QList<ReferenceRecord> records;
    // 3001 records all named Запись except record 2000, whose index is 1999 since indices start at
    // 0.
    for (int i = 1; i <= 3001; ++i)
        records << ReferenceRecord{QString::number(i), i == 2000 ? QStringLiteral("Особая") : QStringLiteral("Запись")};
    const QString path = root + QStringLiteral("/big.dbf");
    QString error;
    QVERIFY2(ReferenceTable::write(def, path, records, &error), qPrintable(error));
    ReferenceTable table(def);
    QVERIFY(table.openFile(path));
    ReferenceTableWindow w(table, true);
    typeText(w.searchBox(), QStringLiteral("ос"));
    QCOMPARE(w.searchBox()->text(), QStringLiteral("Ос"));
    // On a table this large the filter waits for a pause in typing: right after the keys all 3001
    // records are still shown, and QTRY_COMPARE polls until the single match remains.
    QCOMPARE(int(w.shownRecords().size()), 3001); // still typing
    QTRY_COMPARE(int(w.shownRecords().size()), 1);
    QCOMPARE(w.currentRecord(), 1999);
    QCOMPARE(w.windowTitle(), QStringLiteral("Справочник полезных ископаемых  (1)"));
}

void ReferenceTableWindowTest::debugReloadReplacesTheRecords()
{
    ReferenceTable table(*referenceTableDef(1));
    QVERIFY(table.open(root));
    ReferenceTableWindow w(table, false);
    w.show();
    // The reload button is hidden until reloading is offered.
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("b_Reload"))->isVisible());
    w.setReloadOffered(true);
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("b_Reload"))->isVisible());
    const QString source = root + QStringLiteral("/countries.txt");
    // Answers the file question with a path that does not exist yet, so the first reload only
    // reports the missing file.
    w.askReloadFile = [&source] { return source; };
    w.reloadTable();
    QCOMPARE(msgs.texts().last(), QStringLiteral("Файл не найден."));
    // Two tab-separated lines of four values each; the reload replaces the whole table, so the
    // title then counts 2.
    writeFile(source, QStringLiteral("001\tAAA\tAA\tПервая\n002\tBBB\tBB\tВторая страна\n").toUtf8());
    w.reloadTable();
    QCOMPARE(w.windowTitle(), QStringLiteral("Справочник стран  (2)"));
    ReferenceTable again(*referenceTableDef(1));
    QVERIFY(again.open(root));
    // value(1) gives an empty list instead of failing when there is no second record.
    QCOMPARE(again.records().value(1), QStringList({QStringLiteral("002"), QStringLiteral("BBB"), QStringLiteral("BB"),
                                                    QStringLiteral("Вторая страна")}));
}

FORMIA_WIDGET_TEST(ReferenceTableWindowTest);

#include "reference_tables_test.moc"

// The keys and controls of the authoring windows, offscreen: the field editor's grid, the
// control table and page table of the record dialogs, and the item dialog's formatting and
// clipboard capture.
#include "widget_test.h"

#include "authoring/field_grid.h"
#include "authoring/widgets/catalogue_dialogs.h"
#include "authoring/widgets/field_editor_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "support/records.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace formia;
using namespace formia::test;

class AuthoringWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void fieldGridKeys();
    void controlAndPageTables();
    void itemDialog();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Catalogue> cat;
};

void AuthoringWidgetsTest::init()
{
    setKeyMaterial(defaultKeyMaterial());
    dir = std::make_unique<QTemporaryDir>();
    QDir(dir->path()).mkpath(QStringLiteral("Data/Forms/2015"));
    cat = std::make_unique<Catalogue>();
    cat->setRoot(dir->path());
    cat->setTaxYear(2015);
    cat->declarations() = {makeDeclaration(100, 2015)};
    cat->appendices(100) = {makeAppendix(0, 2)};
    std::vector<FieldDef> defs;
    for (const char *no : {"001", "002", "003"}) {
        FieldDef f = makeField(no, "", "N");
        f.inputX = 120;
        f.paperX = 10;
        defs.push_back(f);
    }
    FieldDef second = makeField("010", "", "T");
    second.page = 2;
    defs.push_back(second);
    cat->fieldDefs(FormKind::Page, 100, 0) = defs;
}

void AuthoringWidgetsTest::fieldGridKeys()
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    FieldEditorWindow w(*cat, FormId::page(100, 0), 2015);
    int frozen = -1;
    w.frozenColumnsChanged = [&](int n) { frozen = n; };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.caption(), QStringLiteral("Поля формы 100.00  Стр. 1/2  (3)"));
    QCOMPARE(w.barCaption(), QStringLiteral("Поля формы ~100.00~"));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView *v = w.view();
    v->setFocus();
    // Keys go where the focus is: the grid, or the cell's editor once typing began.
    auto type = [v](const QString &text) {
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v,
                            ch.toLatin1() ? ch.toLatin1() : 'x');
    };

    // Typed and confirmed with Enter: the amount is added and the cursor goes to the next column.
    v->setCurrentIndex(v->model()->index(0, ColInputX));
    type(QStringLiteral("+5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the editor commits through a queued call
    QCOMPARE(w.grid().text(0, ColInputX), QStringLiteral("125"));
    QCOMPARE(v->currentIndex().column(), ColInputX + 1);
    QVERIFY(w.grid().rowChanged(0));
    QVERIFY(!w.goToPage(2)); // not while a row is changed
    QVERIFY(!w.action("NextPageCmd")->isEnabled());

    // Begun by typing, Left goes back a column; begun with Enter, it stays in the cell.
    type(QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(w.grid().text(0, ColInputY), QStringLiteral("7"));
    QCOMPARE(v->currentIndex().column(), ColInputX);
    QTest::keyClick(v, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(v->currentIndex().column(), ColInputX);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // Del empties the selection; Ctrl+Shift+Right moves the paper position.
    v->setCurrentIndex(v->model()->index(1, ColLetter));
    type(QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(w.grid().text(1, ColLetter), QStringLiteral("B"));
    v->setCurrentIndex(v->model()->index(1, ColLetter));
    QTest::keyClick(v, Qt::Key_Delete);
    QCOMPARE(w.grid().text(1, ColLetter), QString());
    v->setCurrentIndex(v->model()->index(2, ColPaperX));
    QTest::keyClick(v, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.grid().text(2, ColPaperX), QStringLiteral("10,20"));

    // "|" refused with a message, the cell unchanged.
    QVERIFY(!v->model()->setData(v->model()->index(2, ColXml), QStringLiteral("a|b")));
    QVERIFY(!rec.shown.empty());
    QCOMPARE(w.grid().text(2, ColXml), QString());

    // Alt+Right: one more frozen column, stored through the hook.
    w.action("FixMoreCmd")->trigger();
    QCOMPARE(w.frozenColumns(), 1);
    QCOMPARE(frozen, 1);

    w.saveCmd();
    QVERIFY(!w.grid().anyChanged());
    QCOMPARE(cat->fieldDefs(FormKind::Page, 100, 0)[0].inputX, 125);
    QVERIFY(w.goToPage(2));
    QCOMPARE(w.caption(), QStringLiteral("Поля формы 100.00  Стр. 2/2  (1)"));
    QVERIFY(!w.action("NextPageCmd")->isEnabled());
}

void AuthoringWidgetsTest::controlAndPageTables()
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    AppendixText t = appendixText(cat->appendices(100)[0]);
    t.control = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                 {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}};
    AppendixDialog d(100, t);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.changed());
    ControlTable *ctrl = d.controlTable();
    ctrl->setFocus();
    ctrl->setCurrentCell(0, 0);
    QTest::keyClick(ctrl, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(ctrl->rows()[0].condition, QString());
    QCOMPARE(ctrl->rows()[1].condition, QStringLiteral("a"));
    QVERIFY(d.changed());
    QTest::keyClick(ctrl, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ctrl->rows()[0].condition, QStringLiteral("a"));
    // "/" never starts an edit; typing two rows below the last rule is refused.
    ctrl->setCurrentCell(0, 2);
    QTest::keyClick(ctrl, Qt::Key_Slash);
    QCOMPARE(ctrl->rows()[0].message, QStringLiteral("c"));
    ctrl->setCurrentCell(3, 0);
    QTest::keyClicks(ctrl, QStringLiteral("x"));
    QCOMPARE(ctrl->rows()[3].condition, QString());

    // The page table counts its complete rows; one page cannot fit its columns on one.
    PageTable *pages = d.pageTable();
    pages->setRows({{"800", "600", {}}, {"800", {}, {}}});
    pages->changed();
    auto *count = d.findChild<QLineEdit *>(QStringLiteral("e_PageKol"));
    auto *fit = d.findChild<QCheckBox *>(QStringLiteral("c_GFit"));
    QCOMPARE(count->text(), QStringLiteral("1"));
    QVERIFY(!fit->isEnabled());
    pages->item(1, 2)->setText(QStringLiteral("600"));
    QCOMPARE(count->text(), QStringLiteral("2"));
    QVERIFY(fit->isEnabled());

    // "00" cannot be an appendix.
    auto *child = d.findChild<QCheckBox *>(QStringLiteral("c_ChildPril"));
    child->setChecked(true);
    QVERIFY(!child->isChecked());

    // "Отмена" with changes asks; Cancel keeps the dialog.
    rec.answers = {Answer::Cancel};
    d.reject();
    QVERIFY(d.isVisible());
    QCOMPARE(rec.shown.back().text, QStringLiteral("Сохранить изменения в параметрах приложения?"));
    QCOMPARE(rec.shown.back().caption, QStringLiteral("Были внесены изменения"));
    rec.answers = {Answer::No};
    d.reject();
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void AuthoringWidgetsTest::itemDialog()
{
    ItemDialog d;
    d.setItem(QString(), QString(), QString());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    d.numberEdit()->setText(QStringLiteral("001"));
    QVERIFY(ok->isEnabled());

    // A text from elsewhere is formatted once; editing it afterwards is left alone.
    d.infoEdit()->setPlainText(QStringLiteral("1) сумма налога;"));
    QCOMPARE(d.info(), QStringLiteral("Cумма налога."));
    d.infoEdit()->moveCursor(QTextCursor::End);
    d.infoEdit()->insertPlainText(QStringLiteral(" и пени;"));
    QVERIFY(d.info().endsWith(QStringLiteral("пени;")));

    // The clipboard is taken only into an empty explanation, and only a Russian text.
    d.infoEdit()->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("plain latin text"));
    d.captureClipboard();
    QVERIFY(d.info().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("см. строку 100.00.001 II A"));
    d.captureClipboard();
    QVERIFY(d.captured());
    QTRY_COMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.info(), QStringLiteral("Cм. строку 100.00.001IIA."));
}

FORMIA_WIDGET_TEST(AuthoringWidgetsTest);

#include "authoring_widgets_test.moc"

#include "demo_folder.h"

#include "taxpayers/id_check.h"
#include "taxpayers/widgets/face_dialog.h"
#include "taxpayers/widgets/faces_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace formia;
using namespace formia::test;

namespace {

// Typing goes through the dialog's key filter, leaving a field through its check.
void typeAndLeave(FaceDialog &d, const char *name, const QString &text)
{
    QLineEdit *e = d.edit(name);
    e->clear();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(e, &press);
    }
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(e, &out);
}

} // namespace

class RequisitesWindows : public DemoFolder {
    Q_OBJECT
private slots:
    void dialogFiltersKeysAndChecksTheIinBinAtTheField();
    void editingKeepsItsOwnShortNameAndIin();
    void listWindowAddsMakesCurrentAndDeletes();
    void sampleListIsPointedOut();
};

void RequisitesWindows::dialogFiltersKeysAndChecksTheIinBinAtTheField()
{
    FaceDialog d(faces, -1);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Добавление налогоплательщика"));
    QCOMPARE(d.typeBox()->currentIndex(), int(FaceCompany));
    QVERIFY(!d.okEnabled());

    typeAndLeave(d, "e_Rnn", QStringLiteral("60a0/4"));
    QCOMPARE(d.edit("e_Rnn")->text(), QStringLiteral("6004"));
    typeAndLeave(d, "e_Share1", QStringLiteral("12.5"));
    QCOMPARE(d.edit("e_Share1")->text(), QStringLiteral("12,5"));
    typeAndLeave(d, "e_FullName", QStringLiteral("ТОО <Альфа> | ?"));
    QCOMPARE(d.edit("e_FullName")->text(), QStringLiteral("ТОО Альфа  "));
    typeAndLeave(d, "e_CertDate", QStringLiteral("01022030"));
    QCOMPARE(d.edit("e_CertDate")->text(), QString()); // after today
    typeAndLeave(d, "e_CertDate", QStringLiteral("01022010"));
    QCOMPARE(d.edit("e_CertDate")->text(), QStringLiteral("01.02.2010"));

    typeAndLeave(d, "e_IinBin", QStringLiteral("123456789012"));
    QCOMPARE(d.fieldMessage(), QStringLiteral("БИН/ИИН указан не верно"));
    typeAndLeave(d, "e_IinBin", QStringLiteral("850701300126")); // the sample individual's
    QCOMPARE(d.fieldMessage(), QStringLiteral("Указанный БИН/ИИН уже существует\r\nв списке налогоплательщиков.\r\n"
                                              "БИН должны быть уникальны."));
    typeAndLeave(d, "e_ShortName", QStringLiteral("ДЕМО-ТОО"));
    QCOMPARE(d.fieldMessage(), QStringLiteral("Указанное краткое название уже существует\r\nв списке "
                                              "налогоплательщиков.\r\nКраткие названия должны быть уникальны."));
    QVERIFY(!d.okEnabled());
    typeAndLeave(d, "e_ShortName", QStringLiteral("АЛЬФА"));
    QVERIFY(d.okEnabled());
    screenshot(&d, "requisites_dialog");

    // An individual has no OKPO, activity codes or VAT certificate; the IIN label follows.
    d.typeBox()->setCurrentIndex(FacePerson);
    auto *form = d.findChild<QFormLayout *>();
    QVERIFY(!form->isRowVisible(d.edit("e_Okpo")));
    QVERIFY(!form->isRowVisible(d.edit("e_Share1")));
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(d.edit("e_IinBin")))->text(), QStringLiteral("ИИН:"));
    // On OK the hidden fields keep what they had (empty for a new taxpayer).
    QCOMPARE(d.face().activityShares[0], QString());
    QCOMPARE(d.face().fullName, QStringLiteral("ТОО Альфа  "));
}

void RequisitesWindows::editingKeepsItsOwnShortNameAndIin()
{
    FaceDialog d(faces, 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("Изменение реквизитов - ДЕМО-ТОО"));
    QVERIFY(d.okEnabled());
    typeAndLeave(d, "e_IinBin", faces.at(0).iinBin);
    QCOMPARE(d.fieldMessage(), QString());
}

void RequisitesWindows::listWindowAddsMakesCurrentAndDeletes()
{
    // Start from an empty list: the first taxpayer added becomes current.
    while (faces.size() > 0)
        faces.remove(0);
    QVERIFY(faces.save(root));
    FacesWindow w(faces, root);
    Face next;
    next.shortName = QStringLiteral("ПЕРВЫЙ");
    next.iinBin = QStringLiteral("850701300126");
    next.fullName = QStringLiteral("Первый");
    w.editFace = [&](int, Face *f) {
        *f = next;
        return true;
    };
    w.show();
    w.addFace();
    QCOMPARE(faces.size(), 1);
    QCOMPARE(faces.current(), 0);
    QVERIFY(w.grid()->item(0, 0)->font().bold());
    next.shortName = QStringLiteral("ВТОРОЙ");
    w.addFace();
    QCOMPARE(faces.size(), 2);
    QCOMPARE(faces.current(), 0);
    QVERIFY(!w.grid()->item(1, 0)->font().bold());
    QVERIFY(w.action("CurrentCmd")->isEnabled());
    w.makeCurrent();
    QCOMPARE(faces.current(), 1);
    QVERIFY(!w.action("CurrentCmd")->isEnabled());
    QVERIFY(w.changed());
    // The headings and the BIN are not cut.
    QVERIFY(w.grid()->columnWidth(0) >
            w.grid()->fontMetrics().horizontalAdvance(QStringLiteral("Краткое наименование")));
    QVERIFY(w.grid()->columnWidth(1) > w.grid()->fontMetrics().horizontalAdvance(QStringLiteral("850701300126")));
    screenshot(&w, "requisites_list");

    // Saved at once: a fresh read sees the current one.
    Faces reread;
    reread.load(root);
    QCOMPARE(reread.current(), 1);

    msgs.answers = {Answer::Yes};
    w.deleteSelected();
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Удаление налогоплательщика"));
    QCOMPARE(faces.size(), 1);
    QCOMPARE(faces.current(), -1); // the current one was deleted
}

void RequisitesWindows::sampleListIsPointedOut()
{
    QVERIFY(faces.isSampleList());
    FacesWindow w(faces, root);
    w.show();
    QVERIFY(w.hintLabel()->isVisible());
    QVERIFY(w.hintLabel()->text().startsWith(QStringLiteral("Этот список налогоплательщиков - для примера.")));
}

FORMIA_WIDGET_TEST(RequisitesWindows);

// The requisites dialog in a real window, driven with keys and clicks: a wrong BIN is said at the
// field until the next key, and OK keeps the dialog open while the number is wrong.
class RequisitesDialogKeys : public DemoFolder {
    Q_OBJECT
private slots:
    void wrongBinIsShownUntilTheNextKeyAndRefusedByOk();
};

void RequisitesDialogKeys::wrongBinIsShownUntilTheNextKeyAndRefusedByOk()
{
    FaceDialog d(faces, -1);
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QLineEdit *bin = d.edit("e_IinBin");
    d.edit("e_ShortName")->setText(QStringLiteral("БЕТА"));
    d.edit("e_FullName")->setText(QStringLiteral("ТОО Бета"));
    bin->setFocus();
    QTest::keyClicks(bin, QStringLiteral("123456789012"));
    QTest::keyClick(d.windowHandle(), Qt::Key_Tab);
    QTRY_VERIFY(!bin->hasFocus());
    // The balloon outlives the focus change and a moment more.
    QTest::qWait(400);
    QVERIFY(d.balloon() && d.balloon()->isVisible());
    QCOMPARE(d.balloon()->text(), QStringLiteral("БИН/ИИН указан не верно"));
    QTest::keyClick(d.windowHandle(), Qt::Key_A);
    QTRY_VERIFY(!d.balloon());

    // OK refuses the number and says why at the field.
    QPushButton *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QTRY_VERIFY(bin->hasFocus());
    QVERIFY(d.balloon() && d.balloon()->isVisible());

    // The number of another taxpayer is named as what was typed (an individual: ИИН).
    d.typeBox()->setCurrentIndex(FacePerson);
    bin->setFocus();
    bin->selectAll();
    QTest::keyClicks(bin, faces.at(faces.size() - 1).iinBin);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QVERIFY(d.balloon() && d.balloon()->text().endsWith(QStringLiteral("ИИН должны быть уникальны.")));

    // A right and free number is taken.
    bin->selectAll();
    QTest::keyClicks(bin, QStringLiteral("123456789013"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.face().iinBin, QStringLiteral("123456789013"));
}

FORMIA_REAL_WINDOW_TEST(RequisitesDialogKeys);

#include "requisites_test.moc"

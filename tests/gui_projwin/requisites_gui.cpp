/*
 * Exercises the taxpayer requisites dialog and list window against the fixture's taxpayer list.
 * Keystrokes and focus-out events are sent straight to named line edits, so the dialog's own
 * filters and field checks act on them, and the dialog's messages and OK state are read back. The
 * list window's add, current and delete commands run through a replaceable edit hook, with the
 * list saved to the root folder.
 */
#include "demo_folder.hpp"

#include "taxpayers/id_check.h"
#include "taxpayers/widgets/face_dialog.h"
#include "taxpayers/widgets/faces_window.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace formia;
using namespace formia::test;

namespace {

// Typing goes through the dialog's key filter, leaving a field through its check.
void typeAndLeave(FaceDialog &d, const char *name, const QString &text)
{
    QLineEdit *e = d.edit(name);
    // The field is cleared first, so each call replaces the text rather than appending to it.
    e->clear();
    for (QChar c : text) {
        // Digits carry their Qt key code and every other character key code 0; the character
        // itself is always the event text.
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(e, &press);
    }
    // The focus-out runs the field's check, which can rewrite or clear the text or set
    // fieldMessage.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(e, &out);
}

} // namespace

using RequisitesWindows = DemoFolder;

TEST_F(RequisitesWindows, DialogFiltersKeysAndChecksTheIinBinAtTheField)
{
    // Index -1 opens the dialog for a new taxpayer.
    FaceDialog d(faces, -1);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Добавление налогоплательщика"));
    EXPECT_EQ(d.typeBox()->currentIndex(), int(FaceCompany));
    EXPECT_FALSE(d.okEnabled());

    // Filtering happens at entry. The number field keeps only digits and a share turns its dot
    // into a comma. The full name drops <, >, | and ? but keeps the spaces around them, so two
    // trailing spaces remain.
    typeAndLeave(d, "e_Rnn", QStringLiteral("60a0/4"));
    EXPECT_EQ(d.edit("e_Rnn")->text(), QStringLiteral("6004"));
    typeAndLeave(d, "e_Share1", QStringLiteral("12.5"));
    EXPECT_EQ(d.edit("e_Share1")->text(), QStringLiteral("12,5"));
    typeAndLeave(d, "e_FullName", QStringLiteral("ТОО <Альфа> | ?"));
    EXPECT_EQ(d.edit("e_FullName")->text(), QStringLiteral("ТОО Альфа  "));
    // An eight-digit date is checked on leaving the field: one after today is cleared, and an
    // earlier one is shown as dd.mm.yyyy.
    typeAndLeave(d, "e_CertDate", QStringLiteral("01022030"));
    EXPECT_EQ(d.edit("e_CertDate")->text(), QString()); // after today
    typeAndLeave(d, "e_CertDate", QStringLiteral("01022010"));
    EXPECT_EQ(d.edit("e_CertDate")->text(), QStringLiteral("01.02.2010"));

    // The IIN/BIN is rejected first when its check fails and then when it is already in the list.
    // A short name already in the list keeps OK off until a unique one is typed.
    typeAndLeave(d, "e_IinBin", QStringLiteral("123456789012"));
    EXPECT_EQ(d.fieldMessage(), QStringLiteral("БИН/ИИН указан не верно"));
    typeAndLeave(d, "e_IinBin", QStringLiteral("850701300126")); // the sample individual's
    EXPECT_EQ(d.fieldMessage(), QStringLiteral("Указанный БИН/ИИН уже существует\r\nв списке налогоплательщиков.\r\n"
                                               "РНН должны быть уникальны."));
    typeAndLeave(d, "e_ShortName", QStringLiteral("ДЕМО-ТОО"));
    EXPECT_EQ(d.fieldMessage(), QStringLiteral("Указанное краткое название уже существует\r\nв списке "
                                               "налогоплательщиков.\r\nКраткие названия должны быть уникальны."));
    EXPECT_FALSE(d.okEnabled());
    typeAndLeave(d, "e_ShortName", QStringLiteral("АЛЬФА"));
    EXPECT_TRUE(d.okEnabled());
    screenshot(&d, "requisites_dialog");

    // An individual has no OKPO, activity codes or VAT certificate; the IIN label follows.
    d.typeBox()->setCurrentIndex(FacePerson);
    auto *form = d.findChild<QFormLayout *>();
    EXPECT_FALSE(form->isRowVisible(d.edit("e_Okpo")));
    EXPECT_FALSE(form->isRowVisible(d.edit("e_Share1")));
    EXPECT_EQ(qobject_cast<QLabel *>(form->labelForField(d.edit("e_IinBin")))->text(), QStringLiteral("ИИН:"));
    // On OK the hidden fields keep what they had (empty for a new taxpayer).
    EXPECT_EQ(d.face().activityShares[0], QString());
    EXPECT_EQ(d.face().fullName, QStringLiteral("ТОО Альфа  "));
}

TEST_F(RequisitesWindows, EditingKeepsItsOwnShortNameAndIin)
{
    // Index 0 edits the first taxpayer. Typing its own IIN/BIN raises no duplicate message, so the
    // entry being edited is not counted against itself.
    FaceDialog d(faces, 0);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Изменение реквизитов - ДЕМО-ТОО"));
    EXPECT_TRUE(d.okEnabled());
    typeAndLeave(d, "e_IinBin", faces.at(0).iinBin);
    EXPECT_EQ(d.fieldMessage(), QString());
}

TEST_F(RequisitesWindows, ListWindowAddsMakesCurrentAndDeletes)
{
    // Start from an empty list: the first taxpayer added becomes current.
    while (faces.size() > 0)
        faces.remove(0);
    // Saved empty first, so the window starts from an empty list on disk as well.
    ASSERT_TRUE(faces.save(root));
    FacesWindow w(faces, root);
    Face next;
    next.shortName = QStringLiteral("ПЕРВЫЙ");
    next.iinBin = QStringLiteral("850701300126");
    next.fullName = QStringLiteral("Первый");
    // Stands in for the dialog: fills the new face with next and returns true as an accepted edit.
    w.editFace = [&](int, Face *f) {
        *f = next;
        return true;
    };
    w.show();
    w.addFace();
    ASSERT_EQ(faces.size(), 1);
    EXPECT_EQ(faces.current(), 0);
    // The current taxpayer's row is drawn bold; the second add leaves current at 0.
    EXPECT_TRUE(w.grid()->item(0, 0)->font().bold());
    next.shortName = QStringLiteral("ВТОРОЙ");
    w.addFace();
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EQ(faces.current(), 0);
    EXPECT_FALSE(w.grid()->item(1, 0)->font().bold());
    EXPECT_TRUE(w.action("CurrentCmd")->isEnabled());
    // makeCurrent moves current to the second, selected row, after which the command is off.
    w.makeCurrent();
    EXPECT_EQ(faces.current(), 1);
    EXPECT_FALSE(w.action("CurrentCmd")->isEnabled());
    EXPECT_TRUE(w.changed());
    screenshot(&w, "requisites_list");

    // Saved at once: a fresh read sees the current one.
    Faces reread;
    reread.load(root);
    EXPECT_EQ(reread.current(), 1);

    msgs.answers = {Answer::Yes};
    // After Yes, deleting the selected current taxpayer leaves one entry and no current one, -1.
    w.deleteSelected();
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Удаление налогоплательщика"));
    EXPECT_EQ(faces.size(), 1);
    EXPECT_EQ(faces.current(), -1); // the current one was deleted
}

TEST_F(RequisitesWindows, SampleListIsPointedOut)
{
    // The fixture's list is the sample one, so the window shows its hint label.
    ASSERT_TRUE(faces.isSampleList());
    FacesWindow w(faces, root);
    w.show();
    EXPECT_TRUE(w.hintLabel()->isVisible());
    EXPECT_TRUE(w.hintLabel()->text().startsWith(QStringLiteral("Этот список налогоплательщиков - для примера.")));
}

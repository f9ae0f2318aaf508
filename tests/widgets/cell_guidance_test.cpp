// The guidance of the focused cell in a real form window of the demo 910.00 (2026): the
// information panel follows the cursor with the current line in bold and the line is marked on
// the blank; the cell menu's dialogs show the core's models. Pictures of the window and of the
// four dialogs.
#include "widget_test.h"

#include "demo_windows.h"

#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/widgets/cell_dialogs.h"
#include "engine/widgets/form_guidance.h"
#include "engine/widgets/form_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

using namespace formia;

namespace {

const int kYear = 2026;

// The texts of the panel that are set in bold.
QStringList boldInPanel(FormWindow *w)
{
    QStringList bold;
    auto *rv = w->findChild<QTextBrowser *>(QStringLiteral("RV"));
    for (QTextBlock b = rv->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                bold << it.fragment().text().trimmed();
    return bold;
}

// The background an input takes typing on.
QColor background(QWidget *input)
{
    return input->palette().color(qobject_cast<QCheckBox *>(input) ? QPalette::Window : QPalette::Base);
}

// Whether the blank's control of a line is marked.
bool marked(FormWindow *w, const QString &name)
{
    QWidget *c = w->pagePanel(w->form().page)->findChild<QWidget *>(name);
    return c && c->property("marked").toBool() && c->font().bold();
}

} // namespace

class CellGuidanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { formia::test::startDemoRun(rec_, QDate(2026, 10, 10)); }

    void init() { QVERIFY(formia::test::openDemoForms(kYear, context_, host_)); }

    void cleanup() { formia::test::closeDemoForms(context_, host_); }

    // Moving through 910.00: the panel explains each line with its name in bold, the line's
    // number box is marked and unmarked again.
    void panelFollowsTheCursor()
    {
        FormWindow *w = openActive(FormId::page(910, 0));
        QVERIFY(w);
        auto *guidance = w->findChild<FormGuidance *>(QStringLiteral("guidance"));
        QVERIFY(guidance);

        w->setFocusTo(QStringLiteral("e_001_"));
        QTRY_VERIFY(boldInPanel(w).contains(QStringLiteral("910.00.001")));
        QVERIFY(marked(w, QStringLiteral("ePunkt_001_")));
        QCOMPARE(guidance->infoPicture(), 0);

        w->setFocusTo(QStringLiteral("e_004_"));
        QTRY_VERIFY(boldInPanel(w).contains(QStringLiteral("Строка 910.00.004")));
        QVERIFY(!marked(w, QStringLiteral("ePunkt_001_")));
        QVERIFY(marked(w, QStringLiteral("ePunkt_004_")));
        formia::test::screenshot(w, "form_910_00_guidance");

        // Shift+Down scrolls the panel without leaving the cell.
        const int input = w->form().inputIndex(QStringLiteral("e_004_"));
        QTest::keyClick(w->inputWidget(input), Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(w->inputWidget(input)->hasFocus());

        // A section button shows its section's explanation; the first section's item has no name.
        QList<QToolButton *> sections;
        for (QToolButton *b : w->pagePanel(1)->findChildren<QToolButton *>())
            if (b->objectName().startsWith(QStringLiteral("sbRazdel_")))
                sections << b;
        QCOMPARE(sections.size(), 2);
        sections.front()->click();
        QVERIFY(boldInPanel(w).contains(QStringLiteral("реквизитов налогоплательщика")));
        sections.back()->click();
        QVERIFY(boldInPanel(w).contains(QStringLiteral("Исчисление налогов")));

        // The cell menu of a cell whose formula reads no earlier quarters.
        QStringList items;
        QTimer::singleShot(200, [&items] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    if (!a->isSeparator())
                        items << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" -"));
                formia::test::screenshot(menu, "form_cell_menu");
                menu->close();
            }
        });
        guidance->cellMenu(input, w->inputWidget(input), w->inputWidget(input)->mapToGlobal(QPoint(10, 10)));
        // Table commands are greyed on a cell outside a table.
        QCOMPARE(items,
                 (QStringList{QStringLiteral("Что это такое?"), QStringLiteral("Координаты печати..."),
                              QStringLiteral("Привязать к списку... -"), QStringLiteral("Убрать список -"),
                              QStringLiteral("Добавить КНО... -"), QStringLiteral("Импорт граф из файла... -"),
                              QStringLiteral("Экспорт таблицы... -"), QStringLiteral("Вставить строку -"),
                              QStringLiteral("Удалить строку -"), QStringLiteral("Очистить столбец -"),
                              QStringLiteral("Вставить несколько значений..."), QStringLiteral("Пересчитать ячейку"),
                              QStringLiteral("Суммы прошлых кварталов... -"), QStringLiteral("Свойства ячейки..."),
                              QStringLiteral("Показать примечание"), QStringLiteral("Изменить примечание")}));

        // A note shows in the panel; the blank's own "Что это такое?".
        w->form().value(w->form().inputs[size_t(input)].fieldPos)->note = QStringLiteral("Проверено");
        w->setFocusTo(input);
        QTRY_VERIFY(w->inputWidget(input)->hasFocus());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("PrimCmd"))->property("note").toBool());
        w->findChild<QAction *>(QStringLiteral("PrimCmd"))->trigger();
        QVERIFY(boldInPanel(w).contains(QStringLiteral("Примечание:")));
        guidance->whatIsThis(w->pagePanel(1), w->mapToGlobal(QPoint(50, 50)));
        QVERIFY(w->property("whatIsThis").toString().startsWith(QStringLiteral("Это - макет")));
        guidance->whatIsThis(w->findChild<QTextBrowser *>(QStringLiteral("RV")), w->mapToGlobal(QPoint(50, 700)));
        QVERIFY(w->property("whatIsThis").toString().startsWith(QStringLiteral("Информация по заполнению")));
        QVERIFY2(rec_.shown.empty(), qPrintable(rec_.texts().join(QLatin1Char('|'))));
    }

    // The dialogs over the core's models, photographed.
    void dialogs()
    {
        FormWindow *w = host_->openForm(FormId::page(300, 0), kYear);
        QVERIFY(w);
        FormState &form = w->form();
        commitInput(form, form.inputIndex(QStringLiteral("e_03_A")), QStringLiteral("3"));
        context_->lastData.setStored(2026, 1, QStringLiteral("300.00.009"), 0, QStringLiteral("85000"));
        const int input = form.inputIndex(QStringLiteral("e_007_"));
        const FieldDef &f = *form.field(form.inputs[size_t(input)].fieldPos);

        CellPropertiesDialog props(cellDesignation(form.id, f), cellPropertiesOf(f));
        props.show();
        QVERIFY(QTest::qWaitForWindowExposed(&props));
        QCOMPARE(props.windowTitle(), QStringLiteral("Свойства ячейки строки 300.00.007"));
        auto *lagerZero = props.findChild<QCheckBox *>(QStringLiteral("c_LagerZero"));
        auto *formula = props.findChild<QPlainTextEdit *>(QStringLiteral("m_FromStr"));
        QVERIFY(!lagerZero->isEnabled());
        formula->setPlainText(QStringLiteral("[300.00.009]|щ"));
        QCOMPARE(formula->toPlainText(), QStringLiteral("[300.00.009]")); // pasted text is filtered too
        formula->clear();
        QVERIFY(lagerZero->isEnabled());
        formula->setPlainText(QStringLiteral("[300.00.009]"));
        formia::test::screenshot(&props, "dialog_cell_properties");

        PrintCoordinatesDialog coords(cellDesignation(form.id, f), printCoordinatesOf(f));
        coords.show();
        QVERIFY(QTest::qWaitForWindowExposed(&coords));
        formia::test::screenshot(&coords, "dialog_print_coordinates");

        NoteDialog note(QStringLiteral("Сумма сверена с декларацией за 2-й квартал."));
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        auto *memo = note.findChild<QPlainTextEdit *>(QStringLiteral("m_Prim"));
        memo->setPlainText(memo->toPlainText() + QStringLiteral("@|"));
        QCOMPARE(note.note(), QStringLiteral("Сумма сверена с декларацией за 2-й квартал."));
        formia::test::screenshot(&note, "dialog_note");

        const auto q = earlierQuartersOf(form, input);
        QVERIFY(q && q->hasPeriod);
        EarlierQuartersDialog sums(QStringLiteral("Суммы прошлых кварталов"), *q, f.decimals);
        sums.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sums));
        auto *q1 = sums.findChild<QLineEdit *>(QStringLiteral("e_Q1"));
        QCOMPARE(q1->text(), QStringLiteral("85 000"));
        QVERIFY(!sums.findChild<QLineEdit *>(QStringLiteral("e_Q3"))->isEnabled());
        sums.findChild<QLineEdit *>(QStringLiteral("e_Q2"))->setText(QStringLiteral("42 000"));
        QCOMPARE(sums.quarters().values[1], QStringLiteral("42000"));
        formia::test::screenshot(&sums, "dialog_earlier_quarters");

        // The open-form button of a cell that takes a column of 300.01 opens that appendix there.
        w->setActivePage(1);
        auto *button = w->pagePanel(1)->findChild<QToolButton *>(QStringLiteral("sb_005_"));
        QVERIFY(button);
        button->click();
        QCOMPARE(host_->windows().size(), size_t(2));
        FormWindow *register_ = host_->windows().back();
        QCOMPARE(register_->form().id, FormId::page(300, 1));
        register_->activateWindow();
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName().startsWith(QStringLiteral("e_g_E_")));
    }

    // Around the focused cell: the selection colour stays on the cell that has the focus (also
    // after a click that commits it), the status bar of debug mode, the panel read with Shift
    // and given back when Shift is released, and the panel hidden by the setting.
    void focusedCell()
    {
        QStringList status;
        bool debug = true;
        host_->debugMode = [&debug] { return debug; };
        host_->cellStatus = [&status](const QString &p0, const QString &p1) { status = QStringList{p0, p1}; };
        FormWindow *w = openActive(FormId::page(910, 0));
        QVERIFY(w);
        const FormState &form = w->form();
        const QColor selection = [&] {
            const std::uint32_t c = catalogue().declarations()[size_t(form.declarationIndex)].selectionColour;
            return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
        }();

        int check = -1;
        for (size_t i = 0; i < form.inputs.size() && check < 0; ++i)
            if (form.inputs[i].kind == InputKind::Check && form.inputs[i].enabled && form.inputs[i].page == 1)
                check = int(i);
        QVERIFY(check >= 0);
        const int first = form.inputIndex(QStringLiteral("e_001_"));
        const int second = form.inputIndex(QStringLiteral("e_002_"));
        w->setFocusTo(first);
        QTRY_VERIFY(w->inputWidget(first)->hasFocus());
        QCOMPARE(background(w->inputWidget(first)), selection);
        QTest::keyClicks(w->inputWidget(first), QStringLiteral("1200"));
        QTest::keyClick(w->inputWidget(first), Qt::Key_Down); // commits 001, recalculates 004
        QTRY_VERIFY(w->inputWidget(second)->hasFocus());
        QCOMPARE(background(w->inputWidget(second)), selection);
        QCOMPARE(background(w->inputWidget(first)), QColor(Qt::white));
        QWidget *box = w->inputWidget(check);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(background(box), selection);

        // Debug mode: the input's name and its formula with the size of its list of values.
        const int third = form.inputIndex(QStringLiteral("e_003_"));
        w->setFocusTo(third);
        QTRY_COMPARE(status, (QStringList{QStringLiteral("e_003_"),
                                          QStringLiteral("910.00.009/IFZ(910.00.002,1)/6      (Length(ValueS)=0)")}));
        debug = false;
        w->setFocusTo(second);
        QTRY_COMPARE(status, (QStringList{QString(), QString()}));

        // 910.00 has no table: hand numbering is offered, the table commands are not.
        auto tableCommands = [](FormWindow *window) {
            QString states;
            for (const char *name : {"ImportGrafaCmd", "InsertLineCmd", "ClearGrafaCmd", "HandNumberCmd"})
                states += window->findChild<QAction *>(QLatin1String(name))->isEnabled() ? u'+' : u'-';
            return states;
        };
        QCOMPARE(tableCommands(w), QStringLiteral("---+"));
        QVERIFY(w->close());
        QTRY_VERIFY(host_->windows().empty());

        // In a table cell they are; Shift+Down reads the panel from the cell: the table commands
        // wait, and come back when Shift is released.
        w = openActive(FormId::page(300, 1));
        QVERIFY(w);
        const int tableCell = w->form().inputIndex(QStringLiteral("e_g_B_1"));
        QVERIFY(tableCell >= 0);
        w->setFocusTo(tableCell);
        QWidget *cell = w->inputWidget(tableCell);
        QTRY_VERIFY(cell->hasFocus());
        QCOMPARE(tableCommands(w), QStringLiteral("++++"));
        auto *guidance = w->findChild<FormGuidance *>(QStringLiteral("guidance"));
        QTest::keyPress(cell, Qt::Key_Down, Qt::ShiftModifier); // Shift stays down
        QVERIFY(cell->hasFocus());
        QVERIFY(guidance->infoFocused());
        QCOMPARE(guidance->infoPicture(), 1);
        QCOMPARE(tableCommands(w), QStringLiteral("---+"));
        QTest::keyRelease(cell, Qt::Key_Down, Qt::ShiftModifier); // and Shift after it
        QVERIFY(!guidance->infoFocused());
        QCOMPARE(guidance->infoPicture(), 0);
        QCOMPARE(tableCommands(w), QStringLiteral("++++"));
        QVERIFY(w->close());
        QTRY_VERIFY(host_->windows().empty());

        // "Информация по заполнению" off: no panel even for a form with items.
        host_->showFillInfo = [] { return false; };
        FormWindow *hidden = host_->openForm(FormId::page(910, 0), kYear);
        QVERIFY(hidden);
        QWidget *panel = hidden->findChild<QWidget *>(QStringLiteral("p_Info"));
        QVERIFY(panel->isHidden());
        // Switched on and off again, the open window follows.
        bool info = true;
        host_->showFillInfo = [&info] { return info; };
        host_->fillInfoSwitched();
        QVERIFY(!panel->isHidden());
        info = false;
        host_->fillInfoSwitched();
        QVERIFY(panel->isHidden());
        host_->showFillInfo = [] { return false; };
        QVERIFY2(rec_.shown.empty(), qPrintable(rec_.texts().join(QLatin1Char('|'))));
    }

    // An open-form button whose target the project does not hold asks the project first: a
    // refusal opens nothing, an addition opens the target in the version the project holds.
    void buttonToAFormOutsideTheProject()
    {
        std::vector<FieldDef> &defs = catalogue().fieldDefs(FormKind::Page, 910, 0);
        const auto it = std::find_if(defs.begin(), defs.end(), [](const FieldDef &f) {
            return f.lineNo == QStringLiteral("002") && f.letter.isEmpty();
        });
        QVERIFY(it != defs.end());
        it->formula = QStringLiteral("300.00.009");
        context_->closeDeclaration(300);
        QList<int> asked;
        bool add = false;
        host_->ensureInProject = [&](int declaration) {
            asked << declaration;
            if (add)
                context_->openDeclaration(300, kYear);
            return add;
        };
        FormWindow *w = host_->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        auto *guidance = w->findChild<FormGuidance *>(QStringLiteral("guidance"));
        const int input = w->form().inputIndex(QStringLiteral("e_002_"));
        QVERIFY(!w->form().inputs[size_t(input)].openTargets.isEmpty());
        guidance->openFromButton(input, nullptr);
        QCOMPARE(asked, QList<int>{300});
        QCOMPARE(host_->windows().size(), size_t(1));
        add = true;
        guidance->openFromButton(input, nullptr);
        QCOMPARE(host_->windows().size(), size_t(2));
        QCOMPARE(host_->windows().back()->form().id, FormId::page(300, 0));
        QCOMPARE(host_->windows().back()->form().version, kYear);
    }

private:
    // The form's window shown at a size that holds its first page, and active.
    FormWindow *openActive(const FormId &form)
    {
        FormWindow *w = host_->openForm(form, kYear);
        if (!w)
            return nullptr;
        w->resize(900, 760);
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        w->activateWindow();
        return QTest::qWaitFor([w] { return w->isActiveWindow(); }) ? w : nullptr;
    }

    RecordingMessages rec_;
    std::unique_ptr<EngineContext> context_;
    std::unique_ptr<FormWindowHost> host_;
};

FORMIA_REAL_WINDOW_TEST(CellGuidanceTest);

#include "cell_guidance_test.moc"

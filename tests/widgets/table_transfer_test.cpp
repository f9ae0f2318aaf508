// "Импорт граф" and "Экспорт таблицы" in a real window: the demo employee file imported into
// the table of 200.01.001 fills its second sheet; pictures of both dialogs.
#include "widget_test.h"

#include "demo_windows.h"

#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/engine_context.h"
#include "engine/widgets/form_window.h"
#include "engine/widgets/table_commands.h"
#include "engine/widgets/table_import_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace formia;

namespace {

const int kYear = 2026;
const QString kSample = QStringLiteral(FORMIA_DIST "/Save/Работники 200 2026 UTF-8.txt");

// Runs `act` on the modal dialog of that name once it is shown; false when none came.
void whenShown(const char *name, std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act, tries] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (d && d->objectName() == QLatin1String(name) && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(d);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

class TableTransferWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { formia::test::startDemoRun(rec_, QDate(2026, 7, 15)); }

    void init()
    {
        QVERIFY(formia::test::openDemoForms(kYear, context_, host_));
        rec_.shown.clear();
    }

    void cleanup()
    {
        for (FormWindow *w : std::vector<FormWindow *>(host_->windows()))
            delete w;
        formia::test::closeDemoForms(context_, host_);
    }

    void importFillsTheSecondSheet()
    {
        FormWindow *w = host_->openForm(FormId::of(200, 1, QStringLiteral("001")), kYear, {}, 1, false);
        QVERIFY(w);
        w->resize(1000, 760);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        w->setFocusTo(QStringLiteral("e_g_B_1"));

        bool seen = false;
        whenShown("TImportGrafa_f", [&](QDialog *d) {
            seen = true;
            auto *dialog = static_cast<TableImportDialog *>(d);
            dialog->findChild<QCheckBox *>(QStringLiteral("c_Zag"))->setChecked(true);
            QVERIFY(dialog->loadFile(kSample));
            QVERIFY(dialog->windowTitle().contains(QStringLiteral("(300 строк)")));
            dialog->resize(900, 600);
            QTest::qWait(300);
            formia::test::screenshot(dialog, "table_import");
            dialog->accept();
        });
        importTableCmd(*w);
        QVERIFY(seen);

        FormState &form = w->form();
        QCOMPARE(form.sheetCount, 15);
        w->nextSheetCmd();
        QCOMPARE(form.sheetNo, 2);
        // Line 21 of the file is line 1 of sheet 2.
        auto *name = qobject_cast<QLineEdit *>(w->inputWidget(form.inputIndex(QStringLiteral("e_g_B_1"))));
        QVERIFY(name);
        QVERIFY(!name->text().isEmpty());
        auto *tax = qobject_cast<QLineEdit *>(w->inputWidget(form.inputIndex(QStringLiteral("e_g_H_1"))));
        QVERIFY(tax);
        QVERIFY2(!tax->text().isEmpty(), "the form was recalculated");
        QVERIFY2(rec_.shown.empty(), qPrintable(rec_.texts().join(QLatin1Char('|'))));

        seen = false;
        whenShown("TExportGrafa_f", [&](QDialog *d) {
            seen = true;
            QTest::qWait(100);
            formia::test::screenshot(d, "table_export");
            d->reject();
        });
        exportTableCmd(*w);
        QVERIFY(seen);
    }

private:
    RecordingMessages rec_;
    std::unique_ptr<EngineContext> context_;
    std::unique_ptr<FormWindowHost> host_;
};

FORMIA_REAL_WINDOW_TEST(TableTransferWindowTest);

// The import dialog's grid against the source it shows: the heading line, the selection and the
// edits that the import takes.
class TableImportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        setMessages(&rec_);
        rec_.shown.clear();
    }
    void cleanup() { setMessages(nullptr); }

    void selectionAndEditsDecideWhatIsImported()
    {
        TableImportDialog d(QStringLiteral("Ф.И.О.\r\nработника - всего"), QString(), true, false);
        d.setClipboardText(QStringLiteral("Имя\tИИН\tДоход\nИванов Иван Петрович\t610320401884\t100\n"
                                          "Петров Пётр\t123\t200\nСидоров С\t770815331604\t300\n"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Импорт граф из буфера обмена"));
        QVERIFY(d.fromCurrentRow());
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("l_Cap"))->text(), QStringLiteral("Ф.И.О. работника всего"));
        QTableView *grid = d.grid();
        QCOMPARE(grid->model()->rowCount(), 3); // the heading line is not a data row
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ИИН"));

        // One cell chosen: every column and every data line.
        d.selectSource(1, 1, 0, 0);
        TableImportOptions o = d.options();
        QVERIFY(o.columns.empty());
        QCOMPARE(o.firstRow, 1);
        QCOMPARE(o.lastRow, -1);

        // Columns 2-3, data lines 2-3.
        d.selectSource(1, 2, 1, 2);
        o = d.options();
        QCOMPARE(o.columns, std::vector<int>({1, 2}));
        QCOMPARE(o.firstRow, 2);
        QCOMPARE(o.lastRow, 3);

        // The first invalid IIN of the column is selected and its reason shown.
        d.selectSource(1, 1, 0, 0);
        d.checkIdentifiers();
        QCOMPARE(grid->currentIndex().row(), 1);
        QVERIFY(!d.findChild<QLabel *>(QStringLiteral("st_Hint"))->text().isEmpty());

        // Del clears a cell, the initials are rewritten: the source holds what the grid shows.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        d.correctInitials();
        QCOMPARE(d.source().cell(1, 0), QStringLiteral("Иванов И. П."));
        grid->setCurrentIndex(grid->model()->index(2, 3));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(d.source().cell(3, 2), QString());
    }

private:
    RecordingMessages rec_;
};

FORMIA_WIDGET_TEST(TableImportDialogTest);

#include "table_transfer_test.moc"

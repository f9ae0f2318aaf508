// "Импорт граф" and "Экспорт таблицы" in a real window: the demo employee file imported into
// the table of 200.01.001 fills its second sheet; pictures of both dialogs.
#include "widget_test.h"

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
    void initTestCase()
    {
        setMessages(&rec_);
        setCurrentDate(QDate(2026, 7, 15));
        setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
    }

    void init()
    {
        Catalogue &cat = catalogue();
        cat.releaseAll();
        cat.setRoot(QStringLiteral(FORMIA_DIST));
        cat.setTaxYear(kYear);
        QVERIFY(cat.loadGroups());
        QVERIFY(cat.loadDeclarations());
        context_ = std::make_unique<EngineContext>(cat);
        host_ = std::make_unique<FormWindowHost>(*context_);
        for (const Declaration &d : cat.declarations())
            context_->openDeclaration(d.number, d.version);
        rec_.shown.clear();
    }

    void cleanup()
    {
        for (FormWindow *w : std::vector<FormWindow *>(host_->windows()))
            delete w;
        host_.reset();
        context_.reset();
        catalogue().releaseAll();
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

#include "table_transfer_test.moc"

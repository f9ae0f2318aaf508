// The export dialog "Сохранить в формате XML" over the project's forms: dialects enable the
// forms that have templates, OK needs a checked form and a folder, and the export writes files.
#include "demo_folder.h"

#include "engine/cell_entry.h"
#include "project/check_project_forms.h"
#include "project/widgets/xml_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QXmlStreamReader>

using namespace formia;
using namespace formia::test;

class XmlDialogTest : public DemoFolder {
    Q_OBJECT
private slots:
    void dialectsChooseTheFormsAndOkExportsThem();
    void optionsComeFromAndGoBackToTheExtraSettings();
    void signingControlsFollowTheSwitchAndKeepNoPassword();
};

void XmlDialogTest::dialectsChooseTheFormsAndOkExportsThem()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    QVERIFY(project->addDeclaration(declarationIndex(300)));
    const auto &fields = catalogue().fieldDefs(FormKind::Page, 910, 0);
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].lineNo == QLatin1String("001") && fields[i].letter.isEmpty())
            (*project->context().values.list(FormKind::Page, 910, 0))[i].value = QStringLiteral("5000000 & <более>");
    const ProjectForms forms = projectFormsOf(*project);
    XmlDialog dialog(catalogue(), forms, dir->filePath(QStringLiteral("export")), QStringLiteral("ДЕМО-ТОО"));
    QListWidget *list = dialog.list();
    QVERIFY(list->count() >= 2);
    // СОНО: both declarations have templates and are checked.
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        checked += list->item(i)->checkState() == Qt::Checked;
    QVERIFY(checked >= 2);
    // EFNO: 300.00 has no template there and is disabled.
    dialog.setDialect(XmlDialect::Efno);
    bool someDisabled = false;
    for (int i = 0; i < list->count(); ++i)
        someDisabled = someDisabled || !(list->item(i)->flags() & Qt::ItemIsEnabled);
    QVERIFY(someDisabled);
    dialog.setDialect(XmlDialect::Sono);
    screenshot(&dialog, "xml_dialog");

    const XmlExportOptions options = dialog.options();
    QCOMPARE(options.dialect, XmlDialect::Sono);
    QDir().mkpath(options.folder);
    const QStringList written = exportXml(project->context(), forms, dialog.checkedItems(), options);
    QVERIFY(!written.isEmpty());
    for (const QString &file : written) {
        QFile f(QDir(options.folder).filePath(file));
        if (!f.exists())
            f.setFileName(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        QXmlStreamReader xml(&f);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(file + QStringLiteral(": ") + xml.errorString()));
    }
}

#include "settings/config_dop.h"

#include <QCheckBox>

// The folder and naming options come from the extra settings and go back into them.
void XmlDialogTest::optionsComeFromAndGoBackToTheExtraSettings()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    XmlDialog dialog(catalogue(), projectFormsOf(*project), dir->filePath(QStringLiteral("export")), {});
    ExtraConfig saved;
    saved.addYear = true;
    saved.openFolder = false;
    dialog.setSaveOptions(saved);
    QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("c_xmlSave_AddYear"))->isChecked());
    QVERIFY(!dialog.openFolder());
    QVERIFY(dialog.options().addYear);
    dialog.findChild<QCheckBox *>(QStringLiteral("c_xmlSave_FoldersByName"))->setChecked(true);
    ExtraConfig back;
    dialog.storeSaveOptions(&back);
    QVERIFY(back.addYear);
    QVERIFY(back.foldersByName);
    QVERIFY(!back.openFolder);
    const QString ini = dir->filePath(QStringLiteral("NalogDop.ini"));
    QVERIFY(saveExtraConfig(ini, back));
    QVERIFY(loadExtraConfig(ini).foldersByName);
}

#include "project/signing.h"

#include <QLabel>

// The signing box is offered once the provider is set up; while it is on, its caption is bold and
// blue and the key fields are open, otherwise they are greyed. The settings keep the switch and
// the key file, never the password.
void XmlDialogTest::signingControlsFollowTheSwitchAndKeepNoPassword()
{
    QVERIFY(project->addDeclaration(declarationIndex(910)));
    const ProjectForms forms = projectFormsOf(*project);
    if (!signingAvailable()) {
        XmlDialog before(catalogue(), forms, dir->filePath(QStringLiteral("export")), {});
        QVERIFY(!before.findChild<QCheckBox *>(QStringLiteral("c_xmlSign"))->isEnabled());
    }
    setupSigningProvider(dir->filePath(QStringLiteral("Certs")), false);
    XmlDialog dialog(catalogue(), forms, dir->filePath(QStringLiteral("export")), {});
    auto *sign = dialog.findChild<QCheckBox *>(QStringLiteral("c_xmlSign"));
    auto *keyFile = dialog.findChild<QLineEdit *>(QStringLiteral("e_KeyFN"));
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("e_KeyPass"));
    QVERIFY(sign->isEnabled());
    ExtraConfig saved;
    saved.sign = true;
    saved.keyPath = QStringLiteral("/home/user/keys/AUTH_RSA.p12");
    dialog.setSaveOptions(saved);
    password->setText(QStringLiteral("typed-secret"));
    const QColor grey(229, 229, 229);
    QVERIFY(dialog.signingActive());
    QVERIFY(sign->font().bold());
    QCOMPARE(sign->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(keyFile->isEnabled() && password->isEnabled());
    QVERIFY(keyFile->palette().color(QPalette::Base) != grey);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.keyFile(), saved.keyPath);
    screenshot(&dialog, "xml_dialog_signing");

    ExtraConfig back;
    dialog.storeSaveOptions(&back);
    QVERIFY(back.sign);
    QCOMPARE(back.keyPath, saved.keyPath);
    QVERIFY(!back.rememberPassword);
    const QString ini = dir->filePath(QStringLiteral("NalogDop.ini"));
    QVERIFY(saveExtraConfig(ini, back));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("typed-secret"));

    // "Remember": the secret store takes the password, or, without one (a headless session), the
    // user is told and nothing is kept anywhere.
    dialog.findChild<QCheckBox *>(QStringLiteral("c_KeyPassRemember"))->setChecked(true);
    msgs.shown.clear();
    ExtraConfig remembered;
    dialog.storeSaveOptions(&remembered);
    QVERIFY(remembered.rememberPassword || msgs.texts().join(QString()).contains(QStringLiteral("Пароль не сохранён")));
    QVERIFY(saveExtraConfig(ini, remembered));
    QFile again(ini);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(!again.readAll().contains("typed-secret"));

    sign->setChecked(false);
    QVERIFY(!dialog.signingActive());
    QVERIFY(!sign->font().bold());
    QVERIFY(!keyFile->isEnabled() && !password->isEnabled());
    QCOMPARE(keyFile->palette().color(QPalette::Disabled, QPalette::Base), grey);
}

FORMIA_WIDGET_TEST(XmlDialogTest);

#include "xml_dialog_test.moc"

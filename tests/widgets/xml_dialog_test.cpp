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

FORMIA_WIDGET_TEST(XmlDialogTest);

#include "xml_dialog_test.moc"

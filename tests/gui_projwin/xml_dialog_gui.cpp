// The export dialog "Сохранить в формате XML" over the project's forms: dialects enable the
// forms that have templates, OK needs a checked form and a folder, and the export writes files.
#include "demo_folder.hpp"

#include "engine/cell_entry.h"
#include "project/check_project_forms.h"
#include "project/widgets/xml_dialog.h"

#include <QListWidget>
#include <QLineEdit>
#include <QXmlStreamReader>

using namespace formia;
using namespace formia::test;

// A fixture type of its own, over the demo folder, for the export dialog tests.
class XmlDialogTest : public DemoFolder {};

TEST_F(XmlDialogTest, DialectsChooseTheFormsAndOkExportsThem)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    ASSERT_TRUE(project->addDeclaration(declarationIndex(300)));
    for (FieldDef &f : catalogue().fieldDefs(FormKind::Page, 910, 0))
        if (f.lineNo == QLatin1String("001") && f.letter.isEmpty())
            f.value = QStringLiteral("5000000 & <более>");
    const ProjectForms forms = projectFormsOf(project->tree());
    // The dialog takes the catalogue, the project's forms, the default export folder and the
    // taxpayer short name.
    XmlDialog dialog(catalogue(), forms, dir.filePath(QStringLiteral("export")), QStringLiteral("ДЕМО-ТОО"));
    QListWidget *list = dialog.list();
    ASSERT_GE(list->count(), 2);
    // СОНО: both declarations have templates and are checked.
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        checked += list->item(i)->checkState() == Qt::Checked;
    EXPECT_GE(checked, 2);
    // EFNO: 300.00 has no template there and is disabled.
    dialog.setDialect(XmlDialect::Efno);
    bool someDisabled = false;
    for (int i = 0; i < list->count(); ++i)
        someDisabled = someDisabled || !(list->item(i)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(someDisabled);
    dialog.setDialect(XmlDialect::Sono);
    screenshot(&dialog, "xml_dialog");

    const XmlExportOptions options = dialog.options();
    EXPECT_EQ(options.dialect, XmlDialect::Sono);
    // The folder is created first so the export writes into an existing directory.
    QDir().mkpath(options.folder);
    const QStringList written = exportXml(catalogue(), forms, dialog.checkedItems(), options);
    ASSERT_FALSE(written.isEmpty());
    // Each returned name is tried relative to the folder first and then as given; the file must
    // parse to its end without an XML error.
    for (const QString &file : written) {
        QFile f(QDir(options.folder).filePath(file));
        if (!f.exists())
            f.setFileName(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QXmlStreamReader xml(&f);
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << file.toStdString() << ": " << xml.errorString().toStdString();
    }
}

#include "settings/config_dop.h"

#include <QCheckBox>

// The folder and naming options come from the extra settings and go back into them.
TEST_F(XmlDialogTest, OptionsComeFromAndGoBackToTheExtraSettings)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(910)));
    XmlDialog dialog(catalogue(), projectFormsOf(project->tree()), dir.filePath(QStringLiteral("export")), {});
    ExtraConfig saved;
    saved.addYear = true;
    saved.openFolder = false;
    // setSaveOptions sets the checkboxes from the settings, and storeSaveOptions writes them back,
    // including the folders-by-name box checked by hand. Saving to an ini file and loading it
    // again keeps that flag.
    dialog.setSaveOptions(saved);
    EXPECT_TRUE(dialog.findChild<QCheckBox *>(QStringLiteral("c_xmlSave_AddYear"))->isChecked());
    EXPECT_FALSE(dialog.openFolder());
    EXPECT_TRUE(dialog.options().addYear);
    dialog.findChild<QCheckBox *>(QStringLiteral("c_xmlSave_FoldersByName"))->setChecked(true);
    ExtraConfig back;
    dialog.storeSaveOptions(&back);
    EXPECT_TRUE(back.addYear);
    EXPECT_TRUE(back.foldersByName);
    EXPECT_FALSE(back.openFolder);
    const QString ini = dir.filePath(QStringLiteral("NalogDop.ini"));
    ASSERT_TRUE(saveExtraConfig(ini, back));
    EXPECT_TRUE(loadExtraConfig(ini).foldersByName);
}

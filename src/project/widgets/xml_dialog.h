#pragma once
// The export dialog XmlDialog "Сохранить в формате XML": the forms of the project with check
// boxes, the three dialects, the folder and the naming options; OK runs the core export.
#include "project/check_form_ref.h"
#include "project/xml_export.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace formia {

class Catalogue;
class EngineContext;
struct ExtraConfig;

class XmlDialog : public QDialog {
    Q_OBJECT
public:
    XmlDialog(const Catalogue &catalogue, const ProjectForms &project, const QString &folder, const QString &taxpayer,
              QWidget *parent = nullptr);

    // The options of the dialog's controls and the checked forms.
    XmlExportOptions options() const;
    std::vector<FormRef> checkedItems() const;
    bool openFolder() const;
    QListWidget *list() const { return lb_; }
    void setDialect(XmlDialect dialect);
    // Signing: the box is checked and a provider is set up.
    bool signingActive() const;
    QString keyFile() const;
    QString password() const;
    // The folder and naming options kept in the extra settings ("xmlSave"), and the signing
    // switch and key file ("xmlSign"); a remembered password comes from the secret store.
    void setSaveOptions(const ExtraConfig &saved);
    void storeSaveOptions(ExtraConfig *saved) const;

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSigning();
    void chooseKeyFile();
    void dialectChanged();
    void selectAll();
    void updateOk();

    const Catalogue &catalogue_;
    ProjectForms project_;
    std::vector<FormRef> items_;
    QString taxpayer_;
    XmlDialect dialect_ = XmlDialect::Sono;
    QToolButton *sbEfno_, *sbSono_, *sbKab_;
    QListWidget *lb_;
    QLineEdit *deExport_, *eMaxPril_, *eListN_;
    QCheckBox *byYear_, *byName_, *addYear_, *addName_, *addDate_, *openFolder_, *onePage_;
    QCheckBox *cXmlSign_, *cRemember_;
    QLabel *lKeyFN_, *lKeyPass_;
    QLineEdit *eKeyFN_, *eKeyPass_;
    QToolButton *keyBrowse_;
    QPushButton *ok_;
};

// XMLCmd: the dialog, then the export with the progress; false when cancelled. `saved` (may be
// null) gives the dialog its options and takes them back when it is confirmed.
bool runXmlExport(QWidget *parent, const EngineContext &context, const ProjectForms &project, QString *folder,
                  const QString &taxpayer, ExtraConfig *saved = nullptr);

} // namespace formia

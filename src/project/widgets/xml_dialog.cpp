/*
 * Shows the project's exportable forms as a checkable list under three exclusive dialect buttons,
 * together with the target folder, folder and file-name options, limits and an optional signing
 * block, and turns the choices into XmlExportOptions. Switching the dialect recomputes which rows
 * have a template and which are pre-checked, and every change to the list or the folder
 * re-evaluates the OK button. setSaveOptions fills the controls from ExtraConfig before exec, and
 * storeSaveOptions writes them back after acceptance, keeping the remembered password in the
 * secret store. runXmlExport chains these steps: the dialog, the saved options, an optional
 * signer, the export itself and the closing message.
 */
#include "project/widgets/xml_dialog.h"
#include "platform/help_anchors.h"
#include "platform/widgets/desktop.h"

#include "settings/config_dop.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "engine/engine_context.h"
#include "project/signing.h"
#include "project/widgets/password_store.h"
#include "project/xml_template.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace formia {

namespace {

// Builds a list row: the form's own text followed by the catalogue name of its appendix. When
// several appendices of the declaration share the number, the last one's name wins. When none
// matches, the row ends in the form text and a trailing space. Line breaks become spaces and
// simplified() collapses runs of whitespace, so a two-line catalogue name shows on one row.
QString itemText(const Catalogue &cat, const FormRef &f)
{
    QString name;
    for (const Appendix &p : cat.appendices(f.declaration))
        if (p.appendix == f.appendix)
            name = p.name;
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name = name.simplified();
    return f.text() + QLatin1Char(' ') + name;
}

// Makes a checkable, text-only tool button; the exclusive button group in the constructor is what
// keeps only one dialect checked at a time.
QToolButton *dialectButton(QWidget *parent, const char *objectName, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

XmlDialog::XmlDialog(const Catalogue &catalogue, const ProjectForms &project, const QString &folder,
                     const QString &taxpayer, QWidget *parent)
    : QDialog(parent), catalogue_(catalogue), project_(project), taxpayer_(taxpayer)
{
    setObjectName(QStringLiteral("TXML_f"));
    setWindowTitle(QStringLiteral("Сохранить в формате XML"));
    // items_ fixes the row order: row i of lb_ is items_[i], and checkedItems and dialectChanged
    // rely on that match.
    items_ = xmlExportItems(catalogue, project);

    sbEfno_ = dialectButton(this, "sb_EFNO", QStringLiteral("EFNO / NDS / ISID"),
                            QStringLiteral("XML для EFNO/NDS/ISID (старый формат)"));
    sbSono_ = dialectButton(this, "sb_SONO", QStringLiteral("СОНО / Кабинет"),
                            QStringLiteral("XML для СОНО или для\r\nкабинета налогоплательщика"));
    sbKab_ = dialectButton(this, "sb_Kab", QStringLiteral("Кабинет ф.300"),
                           QStringLiteral("XML для кабинета налогоплательщика, форма 300"));
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton *b : {sbEfno_, sbSono_, sbKab_}) {
        group->addButton(b);
        // Unchecking the previous button also emits toggled, with false; only the newly checked
        // button triggers dialectChanged.
        connect(b, &QToolButton::toggled, this, [this](bool on) {
            if (on)
                dialectChanged();
        });
    }

    lb_ = new QListWidget(this);
    lb_->setObjectName(QStringLiteral("lb"));
    for (const FormRef &f : items_) {
        auto *item = new QListWidgetItem(itemText(catalogue, f), lb_);
        // Rows start unchecked and enabled; dialectChanged then decides which stay enabled and
        // which get checked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Any check-box change re-evaluates OK, including each change made row by row by
    // dialectChanged and selectAll.
    connect(lb_, &QListWidget::itemChanged, this, [this] { updateOk(); });

    deExport_ = new QLineEdit(folder, this);
    deExport_->setObjectName(QStringLiteral("de_Export"));
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, [this] {
        // An empty result means the chooser was cancelled, so the field keeps its text.
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), deExport_->text());
        if (!dir.isEmpty())
            deExport_->setText(dir);
    });
    connect(deExport_, &QLineEdit::textChanged, this, [this] { updateOk(); });

    auto box = [this](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    byYear_ = box("c_xmlSave_FoldersByYear", QStringLiteral("По отчётному году"));
    byName_ = box("c_xmlSave_FoldersByName", QStringLiteral("По наименованию налогоплателььщика"));
    addYear_ = box("c_xmlSave_AddYear", QStringLiteral("Отчётный год"));
    addName_ = box("c_xmlSave_AddName", QStringLiteral("Наименование налогоплательщика"));
    addDate_ = box("c_xmlSave_AddDate", QStringLiteral("Дату сохранения"));
    openFolder_ = box("c_xmlSave_OpenFolder", QStringLiteral("Открыть папку после сохранения"));
    onePage_ = box("cb_GrafsOnePage", QStringLiteral("Умещать табличные формы в одну страницу"));
    eMaxPril_ = new QLineEdit(QStringLiteral("0"), this);
    eMaxPril_->setObjectName(QStringLiteral("e_MaxPril"));
    eListN_ = new QLineEdit(this);
    eListN_->setObjectName(QStringLiteral("e_ListN"));

    // Signing: only offered when the provider was set up at start.
    cXmlSign_ = box("c_xmlSign", QStringLiteral("Подписать XML (тестовый режим)"));
    cXmlSign_->setEnabled(signingAvailable());
    lKeyFN_ = new QLabel(QStringLiteral("Файл ключа GOST"), this);
    lKeyFN_->setObjectName(QStringLiteral("l_KeyFN"));
    eKeyFN_ = new QLineEdit(this);
    eKeyFN_->setObjectName(QStringLiteral("e_KeyFN"));
    // The filter lets a double click on the key field open the file chooser; see eventFilter.
    eKeyFN_->installEventFilter(this);
    keyBrowse_ = new QToolButton(this);
    keyBrowse_->setObjectName(QStringLiteral("sb_KeyFN"));
    keyBrowse_->setText(QStringLiteral("..."));
    keyBrowse_->setToolTip(QStringLiteral("Выбрать файл ключа"));
    connect(keyBrowse_, &QToolButton::clicked, this, [this] { chooseKeyFile(); });
    lKeyPass_ = new QLabel(QStringLiteral("Пароль"), this);
    lKeyPass_->setObjectName(QStringLiteral("l_KeyPass"));
    eKeyPass_ = new QLineEdit(this);
    eKeyPass_->setObjectName(QStringLiteral("e_KeyPass"));
    eKeyPass_->setEchoMode(QLineEdit::Password);
    cRemember_ = box("c_KeyPassRemember", QStringLiteral("Запомнить пароль"));
    cRemember_->setToolTip(QStringLiteral("Пароль хранится в защищённом хранилище паролей рабочего стола"));
    connect(cXmlSign_, &QCheckBox::toggled, this, [this] { updateSigning(); });

    auto *selectAllButton = new QPushButton(QStringLiteral("Выбрать всё"), this);
    connect(selectAllButton, &QPushButton::clicked, this, &XmlDialog::selectAll);
    // Ctrl+A runs the same toggle as the button: it checks every enabled row or, when all of them
    // are already checked, clears them.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this, [this] { selectAll(); });
    auto *help = new QPushButton(QStringLiteral("Справка"), this);
    auto openHelp = [this] { formia::openHelp(catalogue_.fullPath(QString()), help::fragment(help::SaveXML)); };
    connect(help, &QPushButton::clicked, this, openHelp);
    new QShortcut(QKeySequence(Qt::Key_F1), this, openHelp);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    // OK goes through the overridden accept, which may create the folder or keep the dialog open.
    connect(ok_, &QPushButton::clicked, this, &XmlDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *dialects = new QHBoxLayout;
    for (QToolButton *b : {sbEfno_, sbSono_, sbKab_})
        dialects->addWidget(b);
    dialects->addStretch();
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(deExport_);
    folderRow->addWidget(browse);
    auto *options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Папки:"), this), 0, 0);
    options->addWidget(byYear_, 1, 0);
    options->addWidget(byName_, 2, 0);
    options->addWidget(new QLabel(QStringLiteral("В имени файла:"), this), 0, 1);
    options->addWidget(addYear_, 1, 1);
    options->addWidget(addName_, 2, 1);
    options->addWidget(addDate_, 3, 1);
    options->addWidget(openFolder_, 3, 0);
    options->addWidget(onePage_, 4, 0, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Ограничение количества приложений:"), this), 5, 0);
    options->addWidget(eMaxPril_, 5, 1);
    options->addWidget(new QLabel(QStringLiteral("Ограничение количества листов (5-7):"), this), 6, 0);
    options->addWidget(eListN_, 6, 1);
    auto *signing = new QGridLayout;
    signing->addWidget(cXmlSign_, 0, 0, 1, 3);
    signing->addWidget(lKeyFN_, 1, 0);
    signing->addWidget(eKeyFN_, 1, 1, 1, 2);
    signing->addWidget(keyBrowse_, 1, 3);
    signing->addWidget(lKeyPass_, 2, 0);
    signing->addWidget(eKeyPass_, 2, 1);
    signing->addWidget(cRemember_, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(selectAllButton);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dialects);
    layout->addWidget(lb_);
    layout->addWidget(
        new QLabel(QStringLiteral("Папка для сохранения (существующие файлы будут перезаписаны):"), this));
    layout->addLayout(folderRow);
    layout->addLayout(options);
    layout->addLayout(signing);
    layout->addLayout(buttons);
    resize(560, 640);
    // Sets the signing block's enabled state and colours for the initial unchecked box;
    // setSaveOptions repeats this once the saved switch is known.
    updateSigning();

    // Checking the Sono button fires toggled and so dialectChanged; the direct call after it runs
    // the same refresh again, so the row states, the one-page box and OK are settled before the
    // constructor returns.
    sbSono_->setChecked(true);
    dialectChanged();
}

// Checking a button emits toggled only when it was unchecked, so choosing the dialect already
// shown leaves the list and its check marks unchanged.
void XmlDialog::setDialect(XmlDialect dialect)
{
    (dialect == XmlDialect::Efno ? sbEfno_ : dialect == XmlDialect::Kabinet ? sbKab_ : sbSono_)->setChecked(true);
}

void XmlDialog::dialectChanged()
{
    // Reads the dialect back from the buttons; Sono is the result when neither of the other two is
    // checked.
    dialect_ = sbEfno_->isChecked() ? XmlDialect::Efno : sbKab_->isChecked() ? XmlDialect::Kabinet : XmlDialect::Sono;
    // An item can be exported only where one of its templates exists.
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        QListWidgetItem *item = lb_->item(i);
        const FormRef &f = items_[static_cast<size_t>(i)];
        // A row counts as usable when a template path exists for period 0 or for period 1 under
        // the current dialect.
        const bool usable = !xmlTemplatePath(catalogue_, f, dialect_, 0).isEmpty() ||
                            !xmlTemplatePath(catalogue_, f, dialect_, 1).isEmpty();
        item->setFlags(usable ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        // Every usable row of a declaration numbered above 9 is pre-checked and all others are
        // cleared, so switching the dialect discards the user's earlier selection.
        item->setCheckState(usable && f.declaration > 9 ? Qt::Checked : Qt::Unchecked);
    }
    // The one-page box is hidden for Efno, and its check is reset to the new dialect's default on
    // every switch.
    onePage_->setVisible(dialect_ != XmlDialect::Efno);
    onePage_->setChecked(xmlOnePageDefault(catalogue_.taxYear(), items_, dialect_));
    updateOk();
}

void XmlDialog::selectAll()
{
    // The first pass leaves all true only if every enabled row is checked; disabled rows are
    // ignored. The second pass flips the enabled rows together: with 3 enabled rows of which 2 are
    // checked, all three become checked, and a second call clears all three.
    bool all = true;
    for (int i = 0; i < lb_->count(); ++i)
        if ((lb_->item(i)->flags() & Qt::ItemIsEnabled) && lb_->item(i)->checkState() != Qt::Checked)
            all = false;
    for (int i = 0; i < lb_->count(); ++i)
        if (lb_->item(i)->flags() & Qt::ItemIsEnabled)
            lb_->item(i)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
}

void XmlDialog::updateOk()
{
    // OK needs at least one checked row and a non-blank folder. The folder need not exist yet,
    // because accept handles that.
    bool any = false;
    for (int i = 0; i < lb_->count(); ++i)
        any = any || lb_->item(i)->checkState() == Qt::Checked;
    ok_->setEnabled(any && !deExport_->text().trimmed().isEmpty());
}

XmlExportOptions XmlDialog::options() const
{
    XmlExportOptions o;
    o.dialect = dialect_;
    o.folder = deExport_->text().trimmed();
    o.foldersByYear = byYear_->isChecked();
    o.foldersByName = byName_->isChecked();
    o.addYear = addYear_->isChecked();
    o.addName = addName_->isChecked();
    o.addDate = addDate_->isChecked();
    // Under Efno the flag is false whatever the box shows.
    o.grafsOnePage = onePage_->isChecked() && dialect_ != XmlDialect::Efno;
    // toInt gives 0 for text that is not a number. documentForms applies only a positive limit, so
    // 0 leaves the number of appendices unlimited.
    o.maxPril = eMaxPril_->text().toInt();
    o.sheetLimit = eListN_->text().trimmed();
    o.taxpayerName = taxpayer_;
    return o;
}

std::vector<FormRef> XmlDialog::checkedItems() const
{
    std::vector<FormRef> out;
    // Relies on row i matching items_[i]; the result keeps the list order.
    for (int i = 0; i < lb_->count(); ++i)
        if (lb_->item(i)->checkState() == Qt::Checked)
            out.push_back(items_[static_cast<size_t>(i)]);
    return out;
}

bool XmlDialog::openFolder() const
{
    return openFolder_->isChecked();
}

void XmlDialog::accept()
{
    const QString folder = deExport_->text().trimmed();
    // A missing folder is offered for creation. Declining, or a failed mkpath, returns without
    // closing so the user can edit the path. mkpath also creates missing parent folders.
    if (!QDir(folder).exists()) {
        if (askConfirmation(QStringLiteral("Указанная папка для выгрузки не существует:\r\n") + folder +
                                QStringLiteral("\r\n\r\nСоздать?"),
                            QStringLiteral("Папка не существует")) != Answer::Yes)
            return;
        if (!QDir().mkpath(folder)) {
            showError(QStringLiteral("Не удалось создать указанную папку:\r\n") + folder,
                      QStringLiteral("Не удалось создать папку"));
            return;
        }
    }
    QDialog::accept();
}

bool XmlDialog::signingActive() const
{
    // Both conditions are needed: setSaveOptions can check the box even when it is disabled
    // because no provider is set up.
    return cXmlSign_->isChecked() && signingAvailable();
}

QString XmlDialog::keyFile() const
{
    return eKeyFN_->text().trimmed();
}

QString XmlDialog::password() const
{
    return eKeyPass_->text();
}

void XmlDialog::updateSigning()
{
    const bool active = signingActive();
    QFont font = cXmlSign_->font();
    font.setBold(active);
    cXmlSign_->setFont(font);
    QPalette caption = cXmlSign_->palette();
    // Active signing shows the caption in bold blue; otherwise it is plain black.
    caption.setColor(QPalette::WindowText, active ? QColor(Qt::blue) : QColor(Qt::black));
    cXmlSign_->setPalette(caption);
    // The key file, its label and button, the password and the remember box all follow the active
    // state together.
    for (QWidget *w : std::initializer_list<QWidget *>{lKeyFN_, eKeyFN_, keyBrowse_, lKeyPass_, eKeyPass_,
                                                                  cRemember_})
        w->setEnabled(active);
    for (QLineEdit *e : {eKeyFN_, eKeyPass_}) {
        QPalette p = e->palette();
        // The base colour is set for both the normal and the Disabled group. Inactive fields
        // therefore show the fixed grey (229, 229, 229), and active ones the dialog's own base
        // colour.
        const QColor base = active ? palette().color(QPalette::Active, QPalette::Base) : QColor(229, 229, 229);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::Disabled, QPalette::Base, base);
        e->setPalette(p);
    }
}

void XmlDialog::chooseKeyFile()
{
    // Starts the chooser at the current key path and lists only .p12 files; a cancelled chooser
    // leaves the field as it was.
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), eKeyFN_->text(), QStringLiteral("Ключи p12 (*.p12)"));
    if (file.isEmpty())
        return;
    eKeyFN_->setText(QDir::toNativeSeparators(file));
    // Putting the cursor at the end keeps the file name, the tail of a long path, in view.
    eKeyFN_->setCursorPosition(int(eKeyFN_->text().size()));
}

bool XmlDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double click so the line edit does not handle it as well. On a
    // disabled field the event passes on unchanged.
    if (watched == eKeyFN_ && event->type() == QEvent::MouseButtonDblClick && eKeyFN_->isEnabled()) {
        chooseKeyFile();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void XmlDialog::setSaveOptions(const ExtraConfig &saved)
{
    cXmlSign_->setChecked(saved.sign);
    eKeyFN_->setText(saved.keyPath);
    cRemember_->setChecked(saved.rememberPassword);
    // A stored password is fetched only when all three hold: remembering is on, signing is on and
    // a key path is set. It is looked up by that key path.
    if (saved.rememberPassword && saved.sign && !saved.keyPath.isEmpty())
        eKeyPass_->setText(readRememberedPassword(saved.keyPath));
    // Setting a box emits toggled only on a change, so updateSigning runs here explicitly to match
    // the loaded state in either case.
    updateSigning();
    byYear_->setChecked(saved.foldersByYear);
    byName_->setChecked(saved.foldersByName);
    addYear_->setChecked(saved.addYear);
    addName_->setChecked(saved.addName);
    addDate_->setChecked(saved.addDate);
    openFolder_->setChecked(saved.openFolder);
}

void XmlDialog::storeSaveOptions(ExtraConfig *saved) const
{
    saved->foldersByYear = byYear_->isChecked();
    saved->foldersByName = byName_->isChecked();
    saved->addYear = addYear_->isChecked();
    saved->addName = addName_->isChecked();
    saved->addDate = addDate_->isChecked();
    saved->openFolder = openFolder_->isChecked();
    // The old key path is kept before it is overwritten because the stored password is filed under
    // it. That entry is forgotten when remembering was on and is now off, or when the key changed;
    // switching from a.p12 to b.p12, for example, drops a.p12's entry.
    const QString previousKey = saved->keyPath;
    saved->sign = cXmlSign_->isChecked();
    saved->keyPath = keyFile();
    // The password goes only to the secret store, and only when the user asks for it.
    if (saved->rememberPassword && (!cRemember_->isChecked() || previousKey != saved->keyPath))
        forgetPassword(previousKey);
    saved->rememberPassword = cRemember_->isChecked();
    // A new password is stored only when signing is active and a key is set. If the store refuses,
    // the setting is turned off and the user is warned, so the next run does not expect a stored
    // password.
    if (saved->rememberPassword && signingActive() && !keyFile().isEmpty() &&
        !rememberPassword(keyFile(), password())) {
        saved->rememberPassword = false;
        showWarning(QStringLiteral("Пароль не сохранён: хранилище паролей рабочего стола недоступно.\r"
                                   "Пароль нужно будет ввести при следующей выгрузке."));
    }
}

bool runXmlExport(QWidget *parent, const EngineContext &context, const ProjectForms &project, QString *folder,
                  const QString &taxpayer, ExtraConfig *saved)
{
    // *folder seeds the folder field and receives the trimmed folder after OK. A null saved gives
    // default options, and nothing is stored back.
    XmlDialog dialog(context.cat(), project, *folder, taxpayer, parent);
    dialog.setSaveOptions(saved ? *saved : ExtraConfig{});
    // On cancel nothing is stored and false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (saved)
        dialog.storeSaveOptions(saved);
    XmlExportOptions options = dialog.options();
    *folder = options.folder;
    // Signing with "Sign" on but no provider writes the unsigned files only, without a word.
    std::unique_ptr<XmlSigner> signer;
    // The signer lives in this function until exportXml returns; options only carries its raw
    // pointer.
    if (dialog.signingActive() && signingProvider()) {
        signer = std::make_unique<XmlSigner>(*signingProvider(), dialog.keyFile(), dialog.password().toUtf8());
        options.signer = signer.get();
    }
    // exportXml derives the folder again from the same options and lists each written file, with a
    // signed copy right after its file.
    const QStringList written = exportXml(context, project, dialog.checkedItems(), options);
    // The files are named relative to the export folder: the user is told that folder, and it
    // is the one opened.
    const QString target = xmlExportFolder(context.cat(), options);
    const QString caption = QStringLiteral("Сохранить в формате XML");
    if (written.isEmpty()) {
        showWarning(QStringLiteral("Файлы XML не сохранены."), caption);
        // Returns true even when no file was written, because the dialog was confirmed; failures
        // inside the export show their own messages.
        return true;
    }
    if (dialog.openFolder())
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    showInformation(QStringLiteral("Сохранено файлов XML: %1\r\nПапка: %2")
                        .arg(written.size())
                        .arg(QDir::toNativeSeparators(target)),
                    caption);
    return true;
}

} // namespace formia

/*
 * Builds one form of line edits for every requisite and switches rows and labels by taxpayer type.
 * Each edit carries its input kind as a property and is watched by eventFilter. That filter
 * screens typed characters, handles Enter, Ctrl+Enter and F2, and runs the field checks when focus
 * leaves. Every text change and type change reruns updateOk, which asks faceAcceptable about the
 * edited record. The constructor loads the edited taxpayer, or an empty company, into previous_;
 * face() merges the edits into it and cuts the fields to their widths.
 */
#include "taxpayers/widgets/face_dialog.h"

#include "common/widgets/balloon.h"

#include "taxpayers/face_input.h"
#include "taxpayers/faces.h"
#include "taxpayers/id_check.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace formia {

namespace {

// Dynamic property names: one holds the FaceInput kind of an edit, the other flags the date edits.
const char *kKind = "faceInput";
const char *kDate = "faceDate";

} // namespace

FaceDialog::FaceDialog(const Faces &faces, int editing, QWidget *parent)
    : QDialog(parent), faces_(faces), editing_(editing)
{
    setObjectName(QStringLiteral("Rekvizit_f"));
    form_ = new QFormLayout(this);
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("cb_Type"));
    type_->addItems({QStringLiteral("Физическое лицо"), QStringLiteral("Юридическое лицо"),
                     QStringLiteral("Индивидуальный предприниматель")});
    form_->addRow(QStringLiteral("Тип:"), type_);
    // The kinds are stored in a QVariant property as int and turned back into FaceInput in
    // eventFilter.
    const int text = int(FaceInput::Text), digits = int(FaceInput::Digits), dec = int(FaceInput::Decimal);
    // Edits are looked up later by object name through edit(), so each name given here has to
    // match the names used in setFace, dialogFace and typeChanged.
    addEdit("e_ShortName", QStringLiteral("Краткое название:"), FaceWidth::ShortName, text);
    addEdit("e_Rnn", QStringLiteral("РНН:"), FaceWidth::Rnn, digits);
    addEdit("e_IinBin", QStringLiteral("БИН:"), FaceWidth::IinBin, digits);
    // The limit of 150 holds only until typeChanged sets the limit for the type.
    addEdit("e_FullName", QStringLiteral("Полное наименование"), 150, text);
    addEdit("e_CertSeries", QStringLiteral("Серия свидетельства индивидуального предпринимателя:"),
            FaceWidth::CertSeries, text);
    addEdit("e_CertNumber", QStringLiteral("Номер свидетельства гос. регистрации:"), FaceWidth::CertNumber, text);
    addEdit("e_CertDate", QStringLiteral("Дата выдачи свидетельства:"), FaceWidth::CertDate, digits)
        ->setProperty(kDate, true);
    addEdit("e_Okpo", QStringLiteral("ОКПО:"), FaceWidth::Okpo, text);
    // Three pairs of activity code and share edits, named e_Okad1/e_Share1 to e_Okad3/e_Share3.
    for (int i = 1; i <= 3; ++i) {
        addEdit(QStringLiteral("e_Okad%1").arg(i).toLatin1().constData(), QStringLiteral("ОКЭД %1").arg(i),
                FaceWidth::Activity, dec);
        addEdit(QStringLiteral("e_Share%1").arg(i).toLatin1().constData(), QStringLiteral("Уд. вес %1").arg(i),
                FaceWidth::Activity, dec);
    }
    auto *vat = new QLabel(QStringLiteral("Свидетельство о постановке на учёт по НДС"));
    vat->setObjectName(QStringLiteral("l_Vat"));
    form_->addRow(vat);
    addEdit("e_VatSeries", QStringLiteral("Серия:"), FaceWidth::Vat, text);
    addEdit("e_VatNumber", QStringLiteral("Номер:"), FaceWidth::Vat, text);
    addEdit("e_VatDate", QStringLiteral("Дата постановки:"), FaceWidth::Vat, digits)->setProperty(kDate, true);
    addEdit("e_Person1", QStringLiteral("ФИО руководителя:"), 50, text);
    addEdit("e_Person2", QStringLiteral("ФИО гл. бухгалтера:"), 50, text);
    addEdit("e_Person3", QStringLiteral("ФИО должностного лица:"), 50, text);
    addEdit("e_Person4", QStringLiteral("ФИО представителя:"), 50, text);
    addEdit("e_ReprRnn", QStringLiteral("РНН представителя:"), FaceWidth::Rnn, digits);
    // The code edit is kept so the picker button can write into it directly.
    QLineEdit *code = addEdit("e_TaxAuthority", QStringLiteral("Код НО:"), FaceWidth::TaxAuthority, digits);
    auto *pick = new QToolButton;
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this, code] {
        if (pickTaxAuthority) {
            const QString line = pickTaxAuthority().trimmed();
            if (!line.isEmpty())
                code->setText(line.section(QLatin1Char(' '), 0, 0).left(FaceWidth::TaxAuthority));
        }
    });
    form_->addRow(QString(), pick);

    // Created before setFace below, because its setText calls emit textChanged and updateOk then
    // needs buttons_.
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form_->addRow(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });

    // An index outside the list is treated as a new taxpayer.
    if (editing_ >= 0 && editing_ < faces_.size()) {
        previous_ = faces_.at(editing_);
        setWindowTitle(QStringLiteral("Изменение реквизитов") + QStringLiteral(" - ") + previous_.shortName);
    } else {
        // A new taxpayer starts as a company.
        previous_.type = FaceCompany;
        setWindowTitle(QStringLiteral("Добавление налогоплательщика"));
    }
    setFace(previous_);
    // Called directly because setCurrentIndex emits no currentIndexChanged when the index is
    // already the combo's current one, which would leave the labels and rows unset.
    typeChanged();
}

QLineEdit *FaceDialog::addEdit(const char *name, const QString &label, int maxLength, int kind)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setProperty(kKind, kind);
    // The dialog filters the events of every edit; see eventFilter.
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
    form_->addRow(label, e);
    return e;
}

QLineEdit *FaceDialog::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

void FaceDialog::setFace(const Face &f)
{
    // A stored type outside 0..2 is clamped to the nearest item.
    type_->setCurrentIndex(qBound(0, f.type, 2));
    edit("e_ShortName")->setText(f.shortName);
    edit("e_Rnn")->setText(f.rnn);
    edit("e_IinBin")->setText(f.iinBin);
    edit("e_FullName")->setText(f.fullName);
    edit("e_CertSeries")->setText(f.certSeries);
    edit("e_CertNumber")->setText(f.certNumber);
    edit("e_CertDate")->setText(f.certDate);
    edit("e_Okpo")->setText(f.okpo);
    for (int i = 0; i < 3; ++i) {
        edit(QStringLiteral("e_Okad%1").arg(i + 1).toLatin1().constData())->setText(f.activityCodes[size_t(i)]);
        edit(QStringLiteral("e_Share%1").arg(i + 1).toLatin1().constData())->setText(f.activityShares[size_t(i)]);
    }
    edit("e_VatSeries")->setText(f.vatSeries);
    edit("e_VatNumber")->setText(f.vatNumber);
    edit("e_VatDate")->setText(f.vatDate);
    for (int i = 0; i < 4; ++i)
        edit(QStringLiteral("e_Person%1").arg(i + 1).toLatin1().constData())->setText(f.persons[size_t(i)]);
    edit("e_ReprRnn")->setText(f.reprRnn);
    edit("e_TaxAuthority")->setText(f.taxAuthority);
}

Face FaceDialog::dialogFace() const
{
    Face f;
    // The combo index is taken as the type, so the item order in the constructor has to follow the
    // type numbering.
    f.type = type_->currentIndex();
    // Only the short name, RNN and IIN/BIN are trimmed; the other fields keep their blanks.
    f.shortName = edit("e_ShortName")->text().trimmed();
    f.rnn = edit("e_Rnn")->text().trimmed();
    f.iinBin = edit("e_IinBin")->text().trimmed();
    f.fullName = edit("e_FullName")->text();
    f.certSeries = edit("e_CertSeries")->text();
    f.certNumber = edit("e_CertNumber")->text();
    f.certDate = edit("e_CertDate")->text();
    f.okpo = edit("e_Okpo")->text();
    for (int i = 0; i < 3; ++i) {
        f.activityCodes[size_t(i)] = edit(QStringLiteral("e_Okad%1").arg(i + 1).toLatin1().constData())->text();
        f.activityShares[size_t(i)] = edit(QStringLiteral("e_Share%1").arg(i + 1).toLatin1().constData())->text();
    }
    f.vatSeries = edit("e_VatSeries")->text();
    f.vatNumber = edit("e_VatNumber")->text();
    f.vatDate = edit("e_VatDate")->text();
    for (int i = 0; i < 4; ++i)
        f.persons[size_t(i)] = edit(QStringLiteral("e_Person%1").arg(i + 1).toLatin1().constData())->text();
    f.reprRnn = edit("e_ReprRnn")->text();
    f.taxAuthority = edit("e_TaxAuthority")->text();
    return f;
}

Face FaceDialog::face() const
{
    // previous_ supplies what the edits do not decide; the result is then cut to the field widths.
    Face f = storeDialogFace(previous_, dialogFace());
    cutFaceToWidths(f);
    return f;
}

bool FaceDialog::okEnabled() const
{
    // Reads the button itself, so it reflects the last updateOk.
    return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

void FaceDialog::updateOk()
{
    // Rerun on each text change of any edit and on each type change. editing_ lets the checks skip
    // the taxpayer's own record.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(faceAcceptable(faces_, dialogFace(), editing_));
}

void FaceDialog::typeChanged()
{
    const int t = type_->currentIndex();
    // Company and entrepreneur both count as business and share the activity and VAT rows.
    const bool business = t != FacePerson;
    auto label = [this](const char *name, const QString &text) {
        // Labels are found through the form by their field, so no label needs an object name.
        if (auto *l = qobject_cast<QLabel *>(form_->labelForField(edit(name))))
            l->setText(text);
    };
    auto show = [this](const char *name, bool on) { form_->setRowVisible(edit(name), on); };
    label("e_IinBin", t == FacePerson ? QStringLiteral("ИИН:") : QStringLiteral("БИН:"));
    label("e_FullName", t == FacePerson    ? QStringLiteral("ФИО полностью:")
                        : t == FaceCompany ? QStringLiteral("Полное наименование")
                                           : QStringLiteral("ФИО или наименование:"));
    // setMaxLength cuts text already longer than the limit, so switching away from a company trims
    // a full name past 100 characters.
    edit("e_FullName")->setMaxLength(t == FaceCompany ? 150 : 100);
    label("e_CertNumber", t == FaceCompany ? QStringLiteral("Номер свидетельства гос. регистрации:")
                                           : QStringLiteral("Номер свидетельства налогоплательщика РК:"));
    label("e_Person1",
          t == FacePerson ? QStringLiteral("ФИО налогоплательщика:") : QStringLiteral("ФИО руководителя:"));
    show("e_CertSeries", t == FaceEntrepreneur);
    show("e_Okpo", t == FaceCompany);
    for (const char *n : {"e_Okad1", "e_Okad2", "e_Okad3", "e_Share1", "e_Share2", "e_Share3", "e_VatSeries",
                          "e_VatNumber", "e_VatDate"})
        show(n, business);
    // The VAT heading has no field, so its row is found by the label's object name.
    form_->setRowVisible(findChild<QLabel *>(QStringLiteral("l_Vat")), business);
    // The type decides which fields count, so the OK state is checked again.
    updateOk();
}

void FaceDialog::showAt(QWidget *w, const QString &text)
{
    // The message is kept even when no balloon is shown, for example while the dialog is hidden.
    fieldMessage_ = text;
    // QPointer is null once the balloon is gone, so deleting it a second time does nothing.
    delete balloon_.data();
    // The balloon stays until the next key: a tool tip went with the focus moving on.
    if (!text.isEmpty() && isVisible())
        balloon_ = makeBalloon(this, w, text);
}

QLabel *FaceDialog::balloon() const
{
    return qobject_cast<QLabel *>(balloon_.data());
}

QString FaceDialog::iinBinMessage() const
{
    const QString v = edit("e_IinBin")->text().trimmed();
    // An empty IIN/BIN passes checkIinBin and skips the duplicate check below, so it raises no
    // message.
    if (!checkIinBin(v))
        return QStringLiteral("БИН/ИИН указан не верно");
    // The taxpayer being edited is skipped, so keeping its own number does not count as a
    // duplicate.
    if (!v.isEmpty() && faces_.findIinBin(v, editing_) >= 0)
        // The last line names the number the user typed, not the RNN.
        return QStringLiteral("Указанный БИН/ИИН уже существует\r\nв списке налогоплательщиков.\r\n") +
               (type_->currentIndex() == FacePerson ? QStringLiteral("ИИН") : QStringLiteral("БИН")) +
               QStringLiteral(" должны быть уникальны.");
    return {};
}

void FaceDialog::accept()
{
    // A number with a wrong check digit or one another taxpayer has would go into every form.
    if (const QString message = iinBinMessage(); !message.isEmpty()) {
        QLineEdit *e = edit("e_IinBin");
        // Focus moves first so the balloon appears at the field the user has to correct.
        e->setFocus();
        showAt(e, message);
        return;
    }
    // Only a passing IIN/BIN closes the dialog; both Ctrl+Enter and the OK button arrive here.
    QDialog::accept();
}

void FaceDialog::fieldLeft(QLineEdit *e)
{
    // Date edits are only normalised and get no other check here; an empty date is left empty.
    if (e->property(kDate).toBool()) {
        if (!e->text().trimmed().isEmpty())
            e->setText(normaliseFaceDate(e->text()));
        return;
    }
    // Only the IIN/BIN and short name checks clear fieldMessage_ when they pass; leaving any other
    // field keeps the last message.
    if (e == edit("e_IinBin")) {
        if (const QString message = iinBinMessage(); !message.isEmpty())
            showAt(e, message);
        else
            fieldMessage_.clear();
    } else if (e == edit("e_ShortName")) {
        // The short name is compared trimmed, as dialogFace stores it, with the edited taxpayer
        // skipped.
        if (faces_.findShortName(e->text().trimmed(), editing_) >= 0)
            showAt(e, QStringLiteral("Указанное краткое название уже существует\r\nв списке налогоплательщиков.\r\n"
                                     "Краткие названия должны быть уникальны."));
        else
            fieldMessage_.clear();
    }
}

bool FaceDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    // Focus loss is not consumed, so the base filter still runs.
    if (e && event->type() == QEvent::FocusOut)
        fieldLeft(e);
    if (e && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Any key pressed in an edit removes the balloon.
        delete balloon_.data();
        // Enter never reaches the edit or the dialog's default button. Plain Enter moves to the
        // next field, and Ctrl+Enter accepts only while OK is enabled.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ControlModifier)) {
                if (okEnabled())
                    accept();
            } else {
                focusNextChild();
            }
            return true;
        }
        // F2 in the code edit does what the "..." button does; without a picker the key goes on as
        // usual.
        if (key->key() == Qt::Key_F2 && e == edit("e_TaxAuthority") && pickTaxAuthority) {
            const QString line = pickTaxAuthority().trimmed();
            if (!line.isEmpty())
                e->setText(line.section(QLatin1Char(' '), 0, 0).left(FaceWidth::TaxAuthority));
            return true;
        }
        const QString typed = key->text();
        // Only single printable characters are screened; multi-character and control input is left
        // alone.
        if (typed.size() == 1 && typed[0].isPrint()) {
            const QChar c = filterFaceChar(typed[0], FaceInput(e->property(kKind).toInt()));
            // A null result rejects the character. A different character is inserted in its place
            // and the original key is swallowed. The same character goes through as typed.
            if (c.isNull())
                return true;
            if (c != typed[0]) {
                e->insert(QString(c));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace formia

/*
 * Dialog that edits a copy of one declaration: its numbers, name, note and three colours, together
 * with the duplicate checks a caller runs on the result. The constructor builds a form whose
 * editable fields route key presses, and whose colour labels route mouse releases, through
 * eventFilter, which drops characters a field must not hold and opens a hex entry box for a
 * clicked label. Colours are held in colours_ packed with red in the low byte and are shown as
 * RGB; dec() merges the field texts and colours back into the stored copy, leaving every other
 * member as it was.
 */
#include "catalogue/widgets/enter_dec_dialog.h"

#include "catalogue/catalogue.h"
#include "common/text.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace formia {

namespace {

const char *kNames[] = {"Lighт", "Dark", "Sel"}; // the first as the system spells it

// Red sits in the low byte and blue in bits 16..23, so 0x0000FF is pure red.
QColor toQColor(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::uint32_t fromQColor(const QColor &c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// RGB as the user reads it.
QString hex(std::uint32_t c)
{
    // Printed in red, green, blue order, so the packed 0x0000FF reads "FF0000".
    const QColor q = toQColor(c);
    return QStringLiteral("%1%2%3")
        .arg(q.red(), 2, 16, QLatin1Char('0'))
        .arg(q.green(), 2, 16, QLatin1Char('0'))
        .arg(q.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

EnterDeclarationDialog::EnterDeclarationDialog(const Declaration &dec, bool editing, QWidget *parent)
    : QDialog(parent), dec_(dec)
{
    setWindowTitle(editing ? QStringLiteral("Изменение декларации") : QStringLiteral("Новая декларация"));
    colours_[0] = dec.lightColour;
    colours_[1] = dec.darkColour;
    colours_[2] = dec.selectionColour;
    auto *form = new QFormLayout(this);
    // Each digit field gets the object name that edit() finds it by, a length limit, the shared
    // key filter and a re-check of the OK button on every change.
    auto digits = [this](const char *name, int max, const QString &text) {
        auto *e = new QLineEdit(text);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &EnterDeclarationDialog::updateOk);
        return e;
    };
    // A zero number shows as an empty field, which keeps OK disabled until one is typed.
    number_ = digits("e_N", 4, dec.number ? QString::number(dec.number) : QString());
    ver_ = digits("e_Ver", 4, QString::number(dec.version));
    rasch_ = digits("e_RaschN", 3, QString::number(dec.calculationNumber));
    auto *count = new QLineEdit(QString::number(dec.appendixCount));
    count->setReadOnly(true);
    name_ = new QLineEdit(dec.name);
    name_->setObjectName(QStringLiteral("e_Name"));
    name_->setMaxLength(200);
    name_->installEventFilter(this);
    connect(name_, &QLineEdit::textChanged, this, &EnterDeclarationDialog::updateOk);
    info_ = new QPlainTextEdit(dec.info);
    info_->installEventFilter(this);
    form->addRow(QStringLiteral("Главная форма №"), number_);
    form->addRow(QStringLiteral("Ver."), ver_);
    form->addRow(QStringLiteral("Кол-во приложений:"), count);
    form->addRow(QStringLiteral("Расчёт №"), rasch_);
    form->addRow(QStringLiteral("Краткое название:"), name_);
    form->addRow(QStringLiteral("Пояснение:"), info_);
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel;
        labels_[i]->installEventFilter(this);
        swatches_[i] = new QPushButton;
        swatches_[i]->setFixedWidth(60);
        connect(swatches_[i], &QPushButton::clicked, this, [this, i] {
            // A cancelled colour dialog returns an invalid colour and leaves the stored one
            // unchanged.
            const QColor c = QColorDialog::getColor(toQColor(colours_[i]), this, colourLabel(i));
            if (c.isValid())
                setColour(i, fromQColor(c));
        });
        form->addRow(labels_[i], swatches_[i]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateLabels();
    updateOk();
}

QLineEdit *EnterDeclarationDialog::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

QString EnterDeclarationDialog::colourLabel(int which) const
{
    return QStringLiteral("Цвет %1 ($%2):").arg(QString::fromUtf8(kNames[which]), hex(colours_[which]));
}

void EnterDeclarationDialog::setColour(int which, std::uint32_t colour)
{
    // Only the low 24 bits are kept.
    colours_[which] = colour & 0xFFFFFF;
    updateLabels();
}

void EnterDeclarationDialog::updateLabels()
{
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setText(colourLabel(i));
        swatches_[i]->setStyleSheet(QStringLiteral("background: %1").arg(toQColor(colours_[i]).name()));
    }
}

bool EnterDeclarationDialog::okEnabled() const
{
    return ok_->isEnabled();
}

void EnterDeclarationDialog::updateOk()
{
    // OK requires a positive main form number and a name that is not blank; toInt gives 0 for
    // empty or non-numeric text.
    ok_->setEnabled(number_->text().toInt() > 0 && !name_->text().trimmed().isEmpty());
}

Declaration EnterDeclarationDialog::dec() const
{
    Declaration d = dec_;
    // The numbers are narrowed to the widths of the Declaration fields; the 4- and 3-digit length
    // limits keep typed values within them.
    d.number = std::uint16_t(number_->text().toInt());
    d.version = ver_->text().toInt();
    d.calculationNumber = std::int16_t(rasch_->text().toInt());
    d.name = removeSeparators(name_->text().trimmed());
    // The note is cut to 4096 characters before removeSeparators is applied, and the name is
    // trimmed first.
    d.info = removeSeparators(info_->toPlainText().left(4096));
    d.lightColour = colours_[0];
    d.darkColour = colours_[1];
    d.selectionColour = colours_[2];
    return d;
}

bool EnterDeclarationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 3; ++i)
            if (watched == labels_[i]) {
                bool ok = false;
                QString text =
                    QInputDialog::getText(this, colourLabel(i), QStringLiteral("Введите цвет в формате RGB (hex):"),
                                          QLineEdit::Normal, hex(colours_[i]), &ok)
                        .trimmed();
                if (text.startsWith(QLatin1Char('$')))
                    text.remove(0, 1);
                // QColor::fromRgb reads the number as 0xRRGGBB, so "$FF0000" becomes red, and
                // fromQColor repacks it; text that does not parse as hex leaves the colour as it
                // was. The release is consumed either way.
                const uint rgb = text.toUInt(&ok, 16);
                if (ok)
                    setColour(i, fromQColor(QColor::fromRgb(rgb)));
                return true;
            }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const QString typed = static_cast<QKeyEvent *>(event)->text();
    // Only single printable characters are filtered, so backspace, arrows and shortcuts reach the
    // fields unchanged.
    if (typed.size() != 1 || !typed[0].isPrint())
        return QDialog::eventFilter(watched, event);
    const QChar c = typed[0];
    // Returning true swallows the key: digit fields accept only digits, and the name and note
    // refuse '/', '@' and '|'.
    if (watched == number_ || watched == ver_ || watched == rasch_)
        return !c.isDigit();
    if (watched == name_ || watched == info_)
        return c == u'/' || c == u'@' || c == u'|';
    return QDialog::eventFilter(watched, event);
}

// except is the index of the declaration being edited, so it does not collide with itself; a
// negative value excludes none. Names match within one group without regard to case.
bool declarationNameTaken(const Catalogue &cat, int groupN, const QString &name, int except)
{
    for (size_t i = 0; i < cat.declarations().size(); ++i)
        if (int(i) != except && cat.declarations()[i].groupNumber == groupN &&
            cat.declarations()[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A number clashes only when normalVersion gives the same result for both versions, and this is
// checked across all groups.
bool declarationNumberTaken(const Catalogue &cat, int n, int version, int except)
{
    for (size_t i = 0; i < cat.declarations().size(); ++i)
        if (int(i) != except && cat.declarations()[i].number == n &&
            normalVersion(cat.declarations()[i].version) == normalVersion(version))
            return true;
    return false;
}

} // namespace formia

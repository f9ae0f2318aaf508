/*
 * Turns a Message into a modal QMessageBox with captions in the program's words and maps the
 * button pressed back to an Answer. show picks an owner window, build makes the box, exec runs it,
 * and show then deletes the box itself, which is why build turns off delete-on-close.
 */
#include "common/widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace formia {

namespace {

// A kind outside the switch gets NoIcon.
QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QMessageBox *MessageBoxes::build(const Message &m, QWidget *owner)
{
    // Each CRLF pair in the text becomes a single newline before the box gets it.
    auto *box = new QMessageBox(iconFor(m.kind), m.caption,
                                QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                QMessageBox::NoButton, owner);
    // The box belongs to the caller: show deletes it after exec, so closing it must not delete it
    // first.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowModality(Qt::ApplicationModal);
    auto add = [box](QMessageBox::StandardButton b, const char *text) {
        box->addButton(b)->setText(QString::fromUtf8(text));
    };
    switch (m.buttons) {
    case Buttons::Ok:
        add(QMessageBox::Ok, "OK");
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        add(QMessageBox::Yes, "Да");
        add(QMessageBox::No, "Нет");
        // A defaultButton of 2 makes No the default; any other value makes it Yes. Escape answers
        // No.
        box->setDefaultButton(m.defaultButton == 2 ? QMessageBox::No : QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        add(QMessageBox::Yes, "Да");
        add(QMessageBox::No, "Нет");
        add(QMessageBox::Cancel, "Отмена");
        // Here 2 selects No, 3 selects Cancel, and anything else Yes; Escape answers Cancel.
        box->setDefaultButton(m.defaultButton == 2   ? QMessageBox::No
                              : m.defaultButton == 3 ? QMessageBox::Cancel
                                                     : QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    }
    return box;
}

Answer MessageBoxes::show(const Message &message)
{
    // The owner is searched in order: the active modal dialog, then the active window, then the
    // fallback given at construction.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner)
        owner = fallbackOwner_;
    if (owner && !owner->isVisible())
        owner = nullptr; // during start-up: centred on the screen, not on a window not yet shown
    QMessageBox *box = build(message, owner);
    // Only warnings are raised and activated before they run.
    if (message.kind == MessageKind::Warning) {
        box->raise();
        box->activateWindow();
    }
    const int r = box->exec();
    delete box;
    switch (r) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Ok and any other unlisted result map to Answer::Ok for a plain OK box and to Cancel for the
    // others.
    default: return message.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

} // namespace formia

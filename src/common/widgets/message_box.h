#pragma once
// The GUI face of the Messages interface: modal message boxes with the system's captions and
// icons, owned by the foreground window.
#include "common/messages.h"

class QMessageBox;
class QWidget;

namespace formia {

class MessageBoxes : public Messages {
public:
    // `fallbackOwner`: the owner when no window of ours is in the foreground (not owned).
    explicit MessageBoxes(QWidget *fallbackOwner = nullptr) : fallbackOwner_(fallbackOwner) {}
    Answer show(const Message &message) override;
    void setFallbackOwner(QWidget *owner) { fallbackOwner_ = owner; }

    // Builds the box for a message without showing it (used by show() and by tests).
    static QMessageBox *build(const Message &message, QWidget *owner);

private:
    QWidget *fallbackOwner_;
};

} // namespace formia

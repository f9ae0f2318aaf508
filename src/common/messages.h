#pragma once
// Messages to the user. The GUI shows boxes, formia-cli writes lines, tests record them.
#include <QString>
#include <QStringList>
#include <vector>

namespace formia {

enum class MessageKind { Error, Information, Warning, Confirmation };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Message {
    MessageKind kind;
    Buttons buttons;
    QString caption;
    QString text;
    int defaultButton; // 1-based
};

// A cell-entry message: attached to an input, shown as a balloon (a MSG line in the CLI).
struct CellMessage {
    QString cellId;
    QString text;
};

class Messages {
public:
    virtual ~Messages() = default;
    virtual Answer show(const Message &message) = 0;
    virtual void cellMessage(const CellMessage &message) { (void)message; }
};

// The process-wide sink; a null sink answers every question with its default button.
Messages &messages();
// Installs a sink (not owned); nullptr restores the null sink.
void setMessages(Messages *sink);

// The default captions.
QString captionFor(MessageKind kind);

void showError(const QString &text, const QString &caption = {});
void showInformation(const QString &text, const QString &caption = {});
void showWarning(const QString &text, const QString &caption = {});
// Default button 1 = Yes, 2 = No.
Answer askWarningYesNo(const QString &text, int defaultButton = 1, const QString &caption = {});
// Default button 1..3; any other value answers Cancel without asking.
Answer askWarningYesNoCancel(const QString &text, int defaultButton = 1, const QString &caption = {});
Answer askConfirmation(const QString &text, const QString &caption = {});
Answer askConfirmationYesNoCancel(const QString &text, const QString &caption = {});

// Keeps every message and answers from a preset list (then with the default button).
class RecordingMessages : public Messages {
public:
    Answer show(const Message &message) override;
    void cellMessage(const CellMessage &message) override;
    std::vector<Message> shown;
    std::vector<CellMessage> cellMessages;
    std::vector<Answer> answers;
    QStringList texts() const;
};

// Installs a sink for the lifetime of the scope.
class ScopedMessages {
public:
    explicit ScopedMessages(Messages *sink);
    ~ScopedMessages();
    ScopedMessages(const ScopedMessages &) = delete;
    ScopedMessages &operator=(const ScopedMessages &) = delete;

private:
    Messages *previous_;
};

} // namespace formia

/*
 * Routes every user message through a sink chosen at each call. A thread-local sink set by
 * ThreadMessages takes precedence over the process-wide one set by setMessages or ScopedMessages.
 * The fallback null sink answers without showing anything. The show and ask helpers build a
 * Message with a default caption and default button and pass it to messages().show.
 * RecordingMessages keeps what it is shown and answers from a queue, falling back to the same
 * default-button rule as the null sink. The scoped installers save the previous sink on
 * construction and restore it on destruction, so nested scopes must end in reverse order.
 */
#include "common/messages.h"

#include "common/thread_sinks.h"

namespace formia {

namespace {

// Maps the 1-based default button to its answer: 2 gives No, 3 gives Cancel for YesNoCancel, and
// anything else gives Yes. For example, YesNo with defaultButton 3 still answers Yes. The final
// return covers a Buttons value outside the switch.
Answer defaultAnswer(const Message &m)
{
    switch (m.buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return m.defaultButton == 2 ? Answer::No : Answer::Yes;
    case Buttons::YesNoCancel:
        return m.defaultButton == 2 ? Answer::No : m.defaultButton == 3 ? Answer::Cancel : Answer::Yes;
    }
    return Answer::Ok;
}

class NullMessages : public Messages {
public:
    Answer show(const Message &message) override { return defaultAnswer(message); }
};

NullMessages nullSink;
// Never null, because setMessages replaces nullptr with the null sink, so messages() can always
// dereference it.
Messages *currentSink = &nullSink;
// Set only by ThreadMessages; when non-null it takes precedence over currentSink for this thread
// alone.
thread_local Messages *threadSink = nullptr;

Answer ask(MessageKind kind, Buttons buttons, const QString &text, const QString &caption, int def)
{
    // An empty caption falls back to the kind's default caption from captionFor.
    Message m{kind, buttons, caption.isEmpty() ? captionFor(kind) : caption, text, def};
    return messages().show(m);
}

} // namespace

Messages &messages()
{
    return threadSink ? *threadSink : *currentSink;
}

void setMessages(Messages *sink)
{
    currentSink = sink ? sink : &nullSink;
}

QString captionFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QStringLiteral("Ошибка");
    case MessageKind::Information: return QStringLiteral("Информация");
    case MessageKind::Warning: return QStringLiteral("Предупреждение");
    case MessageKind::Confirmation: return QStringLiteral("Подтверждение");
    }
    return {};
}

void showError(const QString &text, const QString &caption)
{
    ask(MessageKind::Error, Buttons::Ok, text, caption, 1);
}

void showInformation(const QString &text, const QString &caption)
{
    ask(MessageKind::Information, Buttons::Ok, text, caption, 1);
}

void showWarning(const QString &text, const QString &caption)
{
    ask(MessageKind::Warning, Buttons::Ok, text, caption, 1);
}

Answer askWarningYesNo(const QString &text, int defaultButton, const QString &caption)
{
    // Any default other than 2 is passed on as 1, so a Yes/No box never receives a default of 3.
    return ask(MessageKind::Warning, Buttons::YesNo, text, caption, defaultButton == 2 ? 2 : 1);
}

Answer askWarningYesNoCancel(const QString &text, int defaultButton, const QString &caption)
{
    // An out-of-range default answers Cancel without reaching any sink, so a RecordingMessages
    // sink records nothing for it.
    if (defaultButton < 1 || defaultButton > 3)
        return Answer::Cancel;
    return ask(MessageKind::Warning, Buttons::YesNoCancel, text, caption, defaultButton);
}

Answer askConfirmation(const QString &text, const QString &caption)
{
    return ask(MessageKind::Confirmation, Buttons::YesNo, text, caption, 1);
}

Answer askConfirmationYesNoCancel(const QString &text, const QString &caption)
{
    return ask(MessageKind::Confirmation, Buttons::YesNoCancel, text, caption, 1);
}

// Preset answers are consumed from the front, one per message in order; once the list is empty,
// the default button answers.
Answer RecordingMessages::show(const Message &message)
{
    shown.push_back(message);
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return defaultAnswer(message);
}

void RecordingMessages::cellMessage(const CellMessage &message)
{
    cellMessages.push_back(message);
}

QStringList RecordingMessages::texts() const
{
    QStringList out;
    for (const Message &m : shown)
        out << m.text;
    return out;
}

// Captures currentSink, not messages(), so a thread sink in effect is neither saved nor changed by
// this scope.
ScopedMessages::ScopedMessages(Messages *sink) : previous_(currentSink)
{
    setMessages(sink);
}

ScopedMessages::~ScopedMessages()
{
    setMessages(previous_);
}

ThreadMessages::ThreadMessages(Messages *sink) : previous_(threadSink)
{
    threadSink = sink;
}

ThreadMessages::~ThreadMessages()
{
    threadSink = previous_;
}

} // namespace formia

/*
 * Adapts the engine's message and progress interfaces to the command line. CliMessages turns every
 * message into an output line and answers yes/no questions from the fixed yes setting instead of
 * asking. CliProgress draws a 30-character bar on stderr only when stderr is a terminal, redrawing
 * one line with a carriage return. prepare must come before step, since step does nothing while
 * maximum_ is zero, as it is again after close.
 */
#include "cli/cli_sinks.h"

#include <cstdio>
#include <unistd.h>

namespace formia::cli {

Answer CliMessages::show(const Message &m)
{
    const bool info = m.kind == MessageKind::Information || m.kind == MessageKind::Confirmation;
    out_.line({QStringLiteral("type"), QStringLiteral("caption"), QStringLiteral("text")},
              {info ? QStringLiteral("INFO") : QStringLiteral("WARN"), m.caption, m.text});
    switch (m.buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo:
    // Questions never yield Cancel; the answer is whatever yes_ was set to at construction.
    case Buttons::YesNoCancel: return yes_ ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

void CliMessages::cellMessage(const CellMessage &m)
{
    out_.line({QStringLiteral("type"), QStringLiteral("cell"), QStringLiteral("text")},
              {QStringLiteral("MSG"), m.cellId, m.text});
}

CliProgress::CliProgress() : tty_(isatty(STDERR_FILENO) == 1) {}

void CliProgress::prepare(int maximum, const QString &text)
{
    maximum_ = maximum;
    text_ = text;
    step(0);
}

void CliProgress::step(int position)
{
    if (!tty_ || maximum_ <= 0)
        return;
    const int width = 30;
    // Example: position 5 of maximum 20 fills 5 * 30 / 20 = 7 cells; qBound keeps a position past
    // the maximum, or a negative one, within the bar.
    const int filled = qBound(0, position * width / maximum_, width);
    std::fprintf(stderr, "\r%s [%s%s] %d/%d", qPrintable(text_), QByteArray(filled, '#').constData(),
                 QByteArray(width - filled, '.').constData(), position, maximum_);
    std::fflush(stderr);
}

void CliProgress::close()
{
    if (tty_ && maximum_ > 0)
        std::fputs("\n", stderr);
    maximum_ = 0;
}

} // namespace formia::cli

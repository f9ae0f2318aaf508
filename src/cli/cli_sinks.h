#pragma once
// Messages become output lines; progress is a bar on stderr when stderr is a terminal.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/progress.h"

namespace formia::cli {

class CliMessages : public Messages {
public:
    CliMessages(Output &out, bool yes) : out_(out), yes_(yes) {}
    Answer show(const Message &message) override;
    void cellMessage(const CellMessage &message) override;

private:
    Output &out_;
    bool yes_;
};

class CliProgress : public Progress {
public:
    CliProgress();
    void prepare(int maximum, const QString &text) override;
    void step(int position) override;
    void close() override;

private:
    bool tty_;
    int maximum_ = 0;
    QString text_;
};

} // namespace formia::cli

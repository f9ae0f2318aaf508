#pragma once
// The command framework of formia-cli: global options, output lines, command registry.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace formia {
class Catalogue;
}

namespace formia::cli {

enum ExitCode { ExitOk = 0, ExitUsage = 1, ExitData = 2, ExitCheck = 3 };

// Tab-separated lines, or with --json one JSON array of objects with the same field names.
class Output {
public:
    void setJson(bool on) { json_ = on; }
    bool json() const { return json_; }
    void line(const QStringList &names, const QStringList &values);
    // Bytes written to stdout as they are (codec decode).
    void raw(const QByteArray &bytes);
    void finish();

private:
    bool json_ = false;
    bool anyJson_ = false;
};

struct Context {
    QString root;
    int year = 0;
    QDate today;
    QString lang = QStringLiteral("ru");
    bool autocalc = true;
    QString rnn;
    bool json = false;
    bool yes = true;
    std::optional<std::uint64_t> seed;
    QString command;
    QStringList args; // the command's own arguments
    Output *out = nullptr;
    // The catalogue the commands read and load forms into (set up by main).
    Catalogue *cat = nullptr;
};

// Arguments of one command: options are taken out, what remains is positional.
class Args {
public:
    explicit Args(QStringList args) : args_(std::move(args)) {}
    bool flag(const QString &name);
    // The value after `name` (or of name=value); nullopt when absent. A missing value is a usage error.
    std::optional<QString> option(const QString &name);
    QStringList options(const QString &name); // every occurrence
    QStringList positional() const;
    bool hasUnknownOptions(QString *which) const;
    bool error() const { return error_; }
    QString errorText() const { return errorText_; }

private:
    QStringList args_;
    bool error_ = false;
    QString errorText_;
};

using CommandFn = int (*)(Context &);

struct Command {
    const char *name;
    CommandFn fn;
    const char *help;
};

class Registrar {
public:
    Registrar(const char *name, CommandFn fn, const char *help);
};

const std::vector<Command> &commands();

// Subcommands of a command group ("project get", "project set", ...), registered from separate
// files; the group's own command dispatches with runSubcommand.
class SubRegistrar {
public:
    SubRegistrar(const char *group, const char *name, CommandFn fn, const char *help);
};
// Runs ctx.args[0] of the group with the rest of the arguments; a usage error when unknown.
int runSubcommand(const char *group, Context &ctx);

// Prints a usage error on stderr and returns ExitUsage.
int usage(const Context &ctx, const QString &text);
// Prints a data error (a WARN line) and returns ExitData.
int dataError(const Context &ctx, const QString &text);

// A malformed or unknown option: prints the usage error and returns its exit code; ExitOk (0)
// when the options are fine.
int checkOptions(const Context &ctx, Args &args);

} // namespace formia::cli

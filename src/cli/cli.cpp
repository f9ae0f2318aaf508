/*
 * Keeps command registries filled by registrar objects, parses arguments by removing options as
 * they are consumed, and writes output as TSV lines or as a JSON array. The JSON bracket opens on
 * the first record, so finish must run to close it, or to print "[]" when nothing was written.
 */
#include "cli/cli.h"

#include "common/text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace formia::cli {

namespace {
std::vector<Command> &registry()
{
    // A function-local static is built on first use, so registrars in other files can add to it
    // during static initialisation in any order.
    static std::vector<Command> r;
    return r;
}
struct Sub {
    const char *group;
    Command command;
};

std::vector<Sub> &subRegistry()
{
    static std::vector<Sub> r;
    return r;
}

} // namespace

SubRegistrar::SubRegistrar(const char *group, const char *name, CommandFn fn, const char *help)
{
    subRegistry().push_back({group, {name, fn, help}});
}

int runSubcommand(const char *group, Context &ctx)
{
    const QString sub = ctx.args.value(0);
    for (const Sub &s : subRegistry()) {
        // A match needs both the name and the group. The subcommand is then removed from args, and
        // the command string becomes "group sub" for messages.
        if (sub == QLatin1String(s.command.name) && qstrcmp(group, s.group) == 0) {
            ctx.args.removeFirst();
            ctx.command = QString::fromLatin1(group) + QLatin1Char(' ') + sub;
            return s.command.fn(ctx);
        }
    }
    // With no match, the usage text lists every subcommand of this group with its help.
    QString names;
    for (const Sub &s : subRegistry())
        if (qstrcmp(group, s.group) == 0)
            names += QStringLiteral("\n  %1 %2  %3")
                         .arg(QLatin1String(group), QLatin1String(s.command.name), QLatin1String(s.command.help));
    return usage(
        ctx, (sub.isEmpty() ? QStringLiteral("a subcommand is needed") : QStringLiteral("unknown subcommand ") + sub) +
                 names);
}

void Output::line(const QStringList &names, const QStringList &values)
{
    if (json_) {
        QJsonObject o;
        for (int i = 0; i < values.size(); ++i)
            o.insert(i < names.size() ? names[i] : QStringLiteral("f%1").arg(i), values[i]);
        const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
        // The separator is written before each record, so no trailing comma appears.
        std::fputs(anyJson_ ? ",\n" : "[\n", stdout);
        std::fwrite(text.constData(), 1, text.size(), stdout);
        anyJson_ = true;
        return;
    }
    QStringList escaped;
    escaped.reserve(values.size());
    for (const QString &v : values)
        escaped << escapeTsvField(v);
    const QByteArray text = escaped.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, text.size(), stdout);
}

void Output::raw(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
}

void Output::finish()
{
    if (json_)
        std::fputs(anyJson_ ? "\n]\n" : "[]\n", stdout);
    std::fflush(stdout);
}

bool Args::flag(const QString &name)
{
    const qsizetype i = args_.indexOf(name);
    if (i < 0)
        return false;
    args_.removeAt(i);
    return true;
}

std::optional<QString> Args::option(const QString &name)
{
    for (qsizetype i = 0; i < args_.size(); ++i) {
        // "--" ends option scanning, and the words after it stay positional.
        if (args_[i] == QLatin1String("--"))
            break;
        if (args_[i] == name) {
            // An option name with no value after it sets the error, is dropped, and returns
            // nothing; checkOptions later reports the error.
            if (i + 1 >= args_.size()) {
                error_ = true;
                errorText_ = name + QStringLiteral(" needs a value");
                args_.removeAt(i);
                return std::nullopt;
            }
            const QString v = args_[i + 1];
            args_.remove(i, 2);
            return v;
        }
        if (args_[i].startsWith(name + QLatin1Char('='))) {
            const QString v = args_[i].mid(name.size() + 1);
            args_.removeAt(i);
            return v;
        }
    }
    return std::nullopt;
}

QStringList Args::options(const QString &name)
{
    QStringList out;
    // Collects repeated options, so "--tag a --tag=b" gives ["a", "b"].
    while (auto v = option(name))
        out << *v;
    return out;
}

QStringList Args::positional() const
{
    QStringList out;
    bool rest = false;
    for (const QString &a : args_) {
        // Only the first "--" is dropped; a later one is kept as a word.
        if (!rest && a == QLatin1String("--")) {
            rest = true;
            continue;
        }
        out << a;
    }
    return out;
}

bool Args::hasUnknownOptions(QString *which) const
{
    for (const QString &a : args_) {
        if (a == QLatin1String("--"))
            return false;
        // Any "--" word left before the end marker counts as unknown, so known options must be
        // consumed before this check.
        if (a.startsWith(QLatin1String("--"))) {
            if (which)
                *which = a;
            return true;
        }
    }
    return false;
}

Registrar::Registrar(const char *name, CommandFn fn, const char *help)
{
    registry().push_back({name, fn, help});
}

const std::vector<Command> &commands()
{
    return registry();
}

int usage(const Context &ctx, const QString &text)
{
    const QByteArray t = (QStringLiteral("formia-cli %1: %2\n").arg(ctx.command, text)).toUtf8();
    std::fwrite(t.constData(), 1, t.size(), stderr);
    return ExitUsage;
}

int checkOptions(const Context &ctx, Args &args)
{
    QString unknown;
    if (args.error())
        return usage(ctx, args.errorText());
    if (args.hasUnknownOptions(&unknown))
        return usage(ctx, QStringLiteral("unknown option ") + unknown);
    return ExitOk;
}

int dataError(const Context &ctx, const QString &text)
{
    // The error goes to the normal output as a WARN record, not to stderr.
    ctx.out->line({QStringLiteral("type"), QStringLiteral("caption"), QStringLiteral("text")},
                  {QStringLiteral("WARN"), QStringLiteral("Ошибка"), text});
    return ExitData;
}

} // namespace formia::cli

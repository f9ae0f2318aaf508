// formia-cli: the core's operations without a window.
#include "catalogue/catalogue.h"
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "catalogue/tax_year.h"
#include "cli/cli.h"
#include "cli/cli_sinks.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/progress.h"
#include "platform/termination.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace formia;
using namespace formia::cli;

namespace {

// Printed ahead of the command list that printHelp adds from commands().
const char *kUsage =
    "usage: formia-cli [--root DIR] [--year YYYY] [--today YYYY-MM-DD] [--lang ru|eng] [--no-autocalc]\n"
    "                  [--rnn RNN] [--key-head S --key-tail S] [--seed N] [--json] [--yes|--no]\n"
    "                  <command> ...\n\ncommands:\n";

// Whether the command is "project render|print|check-images|register-328": its word is the
// first argument that is no global option or option value, its subcommand the next one.
bool drawsPages(int argc, char **argv)
{
    // Options that take a value: their value is skipped so it never counts as a word, e.g. "--root
    // project render" leaves only "render".
    static const char *const withValue[] = {"--root", "--year", "--today", "--lang", "--rnn",
                                           "--key-head", "--key-tail", "--seed"};
    std::vector<const char *> words;
    // Scanning stops after two words or at "--"; any other "--" argument counts as a flag.
    for (int i = 1; i < argc && words.size() < 2; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            break;
        if (a[0] == '-' && a[1] == '-') {
            for (const char *o : withValue)
                if (std::strcmp(a, o) == 0)
                    ++i;
            continue;
        }
        words.push_back(a);
    }
    if (words.size() < 2)
        return false;
    if (std::strcmp(words[0], "batch") == 0)
        return std::strcmp(words[1], "pdf") == 0;
    // Importing a package draws its page blanks.
    if (std::strcmp(words[0], "catalogue") == 0)
        return std::strcmp(words[1], "import-package") == 0;
    if (std::strcmp(words[0], "project") != 0)
        return false;
    for (const char *command : {"render", "print", "check-images", "register-328"})
        if (std::strcmp(words[1], command) == 0)
            return true;
    return false;
}

void printHelp()
{
    std::fputs(kUsage, stdout);
    for (const Command &c : commands())
        std::printf("  %-12s %s\n", c.name, c.help);
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering pages needs fonts, hence a GUI application there; it never opens a window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Headless runs (CI, cron) often have no session runtime folder; give Qt a private one
    // instead of a warning on every call.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The variable is set only when both creating the folder and restricting it to its owner
        // succeed.
        const QByteArray dir = QDir::homePath().toLocal8Bit() + "/.cache/formia-runtime";
        if (QDir().mkpath(QString::fromLocal8Bit(dir)) &&
            QFile::setPermissions(QString::fromLocal8Bit(dir),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    reportFileSizeLimitAsWriteError();
    // Only drawing pages needs the GUI library's fonts; every other command starts without
    // loading a platform plugin and the font configuration. The command word decides, never a
    // file name or a value that happens to read the same.
    const bool draws = drawsPages(argc, argv);
    // The application type is fixed before Qt reads the arguments; arguments() then has its
    // program name dropped.
    std::unique_ptr<QCoreApplication> app;
    if (draws)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList all = app->arguments().mid(1);

    Context ctx;
    Output out;
    ctx.out = &out;
    Catalogue catalogue;
    ctx.cat = &catalogue;
    // FORMIA_ROOT, else the executable's folder; --root below overrides both.
    ctx.root = qEnvironmentVariable("FORMIA_ROOT");
    if (ctx.root.isEmpty())
        ctx.root = QCoreApplication::applicationDirPath();
    QString keyHead, keyTail, year, today;
    bool seedGiven = false;

    // Global options may stand before or after the command; "--" ends option parsing.
    QStringList rest;
    bool literal = false;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString a = all[i];
        // Takes the next argument as the value; false when the option comes last, which ends in
        // "needs a value" and ExitUsage.
        auto value = [&](QString *dst) {
            if (i + 1 >= all.size())
                return false;
            *dst = all[++i];
            return true;
        };
        if (literal) {
            rest << a;
            continue;
        }
        // "--" itself is passed on in rest, and every later argument goes there unread, so a
        // command sees its own "--".
        if (a == QLatin1String("--")) {
            literal = true;
            rest << a;
            continue;
        }
        QString seedText;
        bool ok = true;
        if (a == QLatin1String("--root"))
            ok = value(&ctx.root);
        else if (a == QLatin1String("--year"))
            ok = value(&year);
        else if (a == QLatin1String("--today"))
            ok = value(&today);
        else if (a == QLatin1String("--lang"))
            ok = value(&ctx.lang);
        else if (a == QLatin1String("--no-autocalc"))
            ctx.autocalc = false;
        else if (a == QLatin1String("--rnn"))
            ok = value(&ctx.rnn);
        else if (a == QLatin1String("--key-head"))
            ok = value(&keyHead);
        else if (a == QLatin1String("--key-tail"))
            ok = value(&keyTail);
        else if (a == QLatin1String("--seed")) {
            // A value that is no unsigned number is reported like a missing one.
            ok = value(&seedText);
            bool num = false;
            const qulonglong s = seedText.toULongLong(&num);
            if (ok && !num)
                ok = false;
            ctx.seed = s;
            seedGiven = true;
        } else if (a == QLatin1String("--json"))
            ctx.json = true;
        else if (a == QLatin1String("--yes"))
            ctx.yes = true;
        else if (a == QLatin1String("--no"))
            ctx.yes = false;
        else if ((a == QLatin1String("--help") || a == QLatin1String("-h")) && rest.isEmpty()) {
            // Help is printed only before the first non-option word; after the command word
            // "--help" goes to the command's arguments.
            printHelp();
            return ExitOk;
        } else
            rest << a;
        if (!ok) {
            std::fprintf(stderr, "formia-cli: %s needs a value\n", qPrintable(a));
            return ExitUsage;
        }
    }
    if (rest.isEmpty()) {
        printHelp();
        return ExitUsage;
    }
    if (ctx.lang != QLatin1String("ru") && ctx.lang != QLatin1String("eng")) {
        std::fprintf(stderr, "formia-cli: --lang takes ru or eng\n");
        return ExitUsage;
    }
    // A relative root is resolved against the current directory once, before any command uses it.
    ctx.root = QDir(ctx.root).absolutePath();
    // The first remaining word is the command; the others, in their order, become its arguments.
    ctx.command = rest.takeFirst();
    ctx.args = rest;
    ctx.json = ctx.json;
    out.setJson(ctx.json);

    // --today pins the shared clock for the whole run; ctx.today is then read back from the clock,
    // so without the option it is the system date.
    if (!today.isEmpty()) {
        ctx.today = QDate::fromString(today, Qt::ISODate);
        if (!ctx.today.isValid()) {
            std::fprintf(stderr, "formia-cli: --today takes YYYY-MM-DD\n");
            return ExitUsage;
        }
        setCurrentDate(ctx.today);
    }
    ctx.today = currentDate();

    // Key material from the root folder, with --key-head and --key-tail each replacing its half as
    // Latin-1 bytes; the codec seed is set only when --seed was given.
    KeyMaterial km = loadKeyMaterial(ctx.root);
    if (!keyHead.isEmpty())
        km.head = keyHead.toLatin1();
    if (!keyTail.isEmpty())
        km.tail = keyTail.toLatin1();
    setKeyMaterial(km);
    if (seedGiven)
        setCodecSeed(*ctx.seed);

    if (!year.isEmpty()) {
        bool ok = false;
        ctx.year = year.toInt(&ok);
        // An explicit year must lie in 1990 to 2999, so "--year 95" is refused.
        if (!ok || ctx.year < 1990 || ctx.year > 2999) {
            std::fprintf(stderr, "formia-cli: --year takes a four-digit year\n");
            return ExitUsage;
        }
    } else {
        // Without --year the latest installed year, or today's year when that lookup gives 0.
        ctx.year = latestInstalledYear(ctx.root);
        if (ctx.year == 0)
            ctx.year = ctx.today.year();
    }

    // Messages and progress go to the command-line sinks while a command runs and are unset once
    // it returns.
    CliMessages sink(out, ctx.yes);
    setMessages(&sink);
    CliProgress bar;
    setProgress(&bar);

    // Commands are found by exact name; the command's exit code becomes main's after the output is
    // finished.
    for (const Command &c : commands()) {
        if (ctx.command == QLatin1String(c.name)) {
            const int rc = c.fn(ctx);
            out.finish();
            setMessages(nullptr);
            setProgress(nullptr);
            return rc;
        }
    }
    std::fprintf(stderr, "formia-cli: unknown command %s\n", qPrintable(ctx.command));
    return ExitUsage;
}

// formia-cli news and updates: the news window's items and its "OK", the seen items, and the
// update notice's rule and answers on "up/up_dates.txt".
#include "catalogue/start_up.h"
#include "cli/cli.h"
#include "reference/news.h"
#include "reference/update_notice.h"

#include <QDate>

namespace formia::cli {

namespace {

// Field names of the news lines. history adds a "batch" field to them.
const QStringList kNewsFields{QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("icon"),
                              QStringLiteral("text")};

QStringList newsValues(const NewsItem &item)
{
    // A negative icon becomes an empty field, and the text is printed as newsPlainText renders it.
    return {item.id, QString::number(item.type), item.icon < 0 ? QString() : QString::number(item.icon),
            newsPlainText(item)};
}

int runNews(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    // The path is given to both setProgramFolderPath and News with a trailing '/'.
    const QString root = ctx.root + QLatin1Char('/');
    // The seen list lives where the GUI keeps it: the local folder when the program folder is
    // read-only.
    setProgramFolderPath(root);
    // Runs after the program folder path is set and before News is given localFolderPath().
    prepareLocalFolder();
    const News news(root, localFolderPath());
    const QString sub = p.value(0);
    // The check for exactly one positional comes after News is built, so the folders are prepared
    // even for a wrong command line.
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("news show|ack|history"));
    if (sub == QLatin1String("show")) {
        for (const NewsItem &item : news.unseen())
            ctx.out->line(kNewsFields, newsValues(item));
        return ExitOk;
    }
    if (sub == QLatin1String("ack")) {
        // ack works out the unseen items again, so it acknowledges the same items that show would
        // list.
        const std::vector<NewsItem> shown = news.unseen();
        if (shown.empty())
            return ExitOk; // the window closes at once and writes nothing
        QString reason;
        if (!news.acknowledge(shown, &reason))
            return dataError(ctx, reason);
        return ExitOk;
    }
    if (sub == QLatin1String("history")) {
        for (const NewsItem &item : news.history())
            ctx.out->line(kNewsFields + QStringList{QStringLiteral("batch")},
                          newsValues(item) << (item.earlier ? QStringLiteral("earlier") : QStringLiteral("last")));
        return ExitOk;
    }
    return usage(ctx, QStringLiteral("news show|ack|history"));
}

int runUpdates(Context &ctx)
{
    Args a(ctx.args);
    const auto release = a.option(QStringLiteral("--release-date"));
    const bool again = a.flag(QStringLiteral("--again"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString file = updateDatesFile(ctx.root + QLatin1Char('/'));
    if (p.size() == 1 && p[0] == QLatin1String("check")) {
        // --release-date is checked only when it is given. Without it, programReleaseDate() is
        // used.
        if (release && !QDate::fromString(*release, QStringLiteral("yyyy-MM-dd")).isValid())
            return usage(ctx, QStringLiteral("--release-date YYYY-MM-DD"));
        const auto entry = readUpdateEntry(file);
        // --again turns the last argument of updateDue to false. A file without an entry prints
        // "none", just as an update that is not due does.
        if (entry && updateDue(*entry, release.value_or(programReleaseDate()), !again))
            ctx.out->line({QStringLiteral("state"), QStringLiteral("date")}, {QStringLiteral("due"), entry->date});
        else
            ctx.out->line({QStringLiteral("state")}, {QStringLiteral("none")});
        return ExitOk;
    }
    if (p.size() == 2 && p[0] == QLatin1String("answer")) {
        UpdateAnswer answer;
        // The answer word is checked before the file is read, so a wrong word never touches the
        // file.
        if (p[1] == QLatin1String("go"))
            answer = UpdateAnswer::Go;
        else if (p[1] == QLatin1String("later"))
            answer = UpdateAnswer::Later;
        else if (p[1] == QLatin1String("skip"))
            answer = UpdateAnswer::Skip;
        else
            return usage(ctx, QStringLiteral("updates answer go|later|skip"));
        const auto entry = readUpdateEntry(file);
        // An answer needs an existing entry, because the entry's date is written back together
        // with the answer.
        if (!entry)
            return dataError(ctx, QStringLiteral("Нет даты обновления в ") + file);
        QString reason;
        if (!writeUpdateAnswer(file, entry->date, answer, &reason))
            return dataError(ctx, reason);
        return ExitOk;
    }
    return usage(ctx, QStringLiteral("updates check [--release-date YYYY-MM-DD] [--again] | answer go|later|skip"));
}

Registrar newsReg("news", runNews, "show, ack, history: the news window's items, its OK, and the seen items");
Registrar updatesReg("updates", runUpdates, "check, answer go|later|skip: the update notice on up/up_dates.txt");

} // namespace

} // namespace formia::cli

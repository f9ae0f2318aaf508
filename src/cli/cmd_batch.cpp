// formia-cli batch recalc|check|xml|pdf|get CELL... DIR|LIST: one command over many projects.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/form_access.h"
#include "cli/xml_options.h"
#include "print/project_pdf.h"
#include "project/batch.h"
#include "project/batch_report.h"
#include "project/batch_tasks.h"
#include "taxpayers/faces.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace formia::cli {

namespace {

// Set only by the SIGINT handler and handed to runBatch as its cancel flag.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int)
{
    interrupted.store(true);
}

// Ctrl+C while it lives finishes the projects in flight instead of ending the process.
class InterruptGuard {
public:
    // Installs the handler and keeps the previous one, which the destructor puts back, so Ctrl+C
    // is caught only while a guard exists.
    InterruptGuard() : previous_(std::signal(SIGINT, onInterrupt)) {}
    ~InterruptGuard() { std::signal(SIGINT, previous_); }

private:
    void (*previous_)(int);
};

// done/total, the rate and the time left, on one line of a terminal.
class ProgressLine {
public:
    ProgressLine() : on_(isatty(fileno(stderr)) != 0) { timer_.start(); }
    void show(int done, int total)
    {
        if (!on_)
            return;
        const double seconds = timer_.elapsed() / 1000.0;
        // The rate is projects per second since construction. Example: 30 done after 10 s gives
        // 3.0/s, and with 90 in total the 60 left print as int(60 / 3 + 0.5) = 20 s. Before any
        // time passes or any project finishes, both print as 0.
        const double rate = seconds > 0 ? done / seconds : 0;
        const int left = rate > 0 ? int((total - done) / rate + 0.5) : 0;
        std::fprintf(stderr, "\rbatch: %d/%d  %.1f/s  %d s left   ", done, total, rate, left);
        std::fflush(stderr);
    }
    void end()
    {
        if (on_)
            std::fputc('\n', stderr);
    }

private:
    bool on_;
    QElapsedTimer timer_;
};

// Parses "I/N" into a zero-based shard index and a shard count. "2/4" succeeds; "4/4", "0/0" and
// "3" fail. The outputs may be written even when the result is false.
bool parseShard(const QString &text, int *index, int *count)
{
    const QStringList parts = text.split(u'/');
    bool a = false, b = false;
    if (parts.size() == 2) {
        *index = parts[0].toInt(&a);
        *count = parts[1].toInt(&b);
    }
    return a && b && *count >= 1 && *index >= 0 && *index < *count;
}

// Resolver handed to GetBatchTask. It fails when resolveCell fails, and it reports each cell under
// the text exactly as typed.
bool resolveForBatch(const Catalogue &cat, const QString &text, FieldId *field, int *index, QString *name)
{
    CellAddress cell;
    if (!resolveCell(cat, text, false, &cell))
        return false;
    *field = cell.field();
    *index = cell.index;
    *name = text;
    return true;
}

const char *kArguments = "recalc|check|pdf|get CELL...|xml [XML OPTIONS] DIR|LIST [--out DIR] [--jobs N] "
                         "[--report FILE.json|FILE.tsv] [--shard I/N] [--continue]";

int runBatchCommand(Context &ctx)
{
    Args a(ctx.args);
    const std::optional<QString> jobsText = a.option(QStringLiteral("--jobs"));
    const std::optional<QString> report = a.option(QStringLiteral("--report"));
    const std::optional<QString> shardText = a.option(QStringLiteral("--shard"));
    const bool resume = a.flag(QStringLiteral("--continue"));
    const std::optional<QString> out = a.option(QStringLiteral("--out"));
    const QString command = ctx.args.value(0);
    XmlExportOptions xml;
    XmlSigning signing;
    if (command == u"xml")
        if (int rc = takeXmlOptions(ctx, a, &xml, &signing))
            return rc;
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString syntax = QStringLiteral("batch ") + QString::fromLatin1(kArguments);
    // The positionals are the subcommand, then for get the cells, and last the directory or list.
    // get needs at least one cell and the others need none: "get A B DIR" has 4 positionals,
    // "check DIR" has 2, and "get DIR" is a usage error.
    if (p.size() < 2 || (command == u"get") != (p.size() > 2))
        return usage(ctx, syntax);
    // jobs stays 0 when --jobs is absent and is passed on as it is. Without --shard, the whole
    // list is shard 0 of 1.
    int jobs = 0, shard = 0, shards = 1;
    if (jobsText) {
        bool ok = false;
        jobs = jobsText->toInt(&ok);
        if (!ok || jobs < 1 || jobs > 256)
            return usage(ctx, QStringLiteral("--jobs must be 1..256"));
    }
    if (shardText && !parseShard(*shardText, &shard, &shards))
        return usage(ctx, QStringLiteral("--shard I/N with 0 <= I < N"));
    if (resume && !report)
        return usage(ctx, QStringLiteral("--continue needs --report FILE"));

    // The xml and pdf branches are reached only when --out was given; an unknown subcommand gets
    // the full syntax.
    std::unique_ptr<BatchTask> task;
    if (command == u"recalc")
        task = std::make_unique<RecalcBatchTask>();
    else if (command == u"check")
        task = std::make_unique<CheckBatchTask>();
    else if (command == u"get")
        task = std::make_unique<GetBatchTask>(p.mid(1, p.size() - 2), resolveForBatch);
    else if ((command == u"xml" || command == u"pdf") && !out)
        return usage(ctx, command + QStringLiteral(" needs --out DIR"));
    else if (command == u"pdf")
        task = std::make_unique<PdfBatchTask>(*out);
    else if (command == u"xml") {
        // Signing setup can fail with its own exit code before any project is listed.
        if (int rc = signing.prepare(ctx))
            return rc;
        xml.folder = *out;
        task = std::make_unique<XmlBatchTask>(xml, signing.sign ? signing.keyFile : QString(), signing.password);
    } else
        return usage(ctx, syntax);

    QStringList projects;
    BatchOptions o;
    QString error;
    if (!listBatchProjects(p.last(), &projects, &o.base, &error))
        return dataError(ctx, error);
    // The shard is cut first, so carryPassedRows works on this shard's list only. The rows it
    // fills into carried are merged with the new rows after the run.
    projects = batchShard(projects, shard, shards);
    std::vector<BatchRow> carried;
    if (resume && QFileInfo::exists(*report)) {
        std::vector<BatchRow> earlier;
        if (!readBatchReport(*report, &earlier, &error))
            return dataError(ctx, error);
        carryPassedRows(earlier, &projects, &carried);
    }

    // The faces file is optional; when it is missing, an empty Faces is passed.
    Faces faces;
    if (QFileInfo::exists(Faces::fileName(ctx.root)))
        faces.load(ctx.root);
    o.root = ctx.root;
    o.english = ctx.lang == u"eng";
    o.defaultYear = ctx.year;
    o.autocalc = ctx.autocalc;
    o.storeKey = ctx.rnn;
    o.faces = &faces;
    o.yes = ctx.yes;
    o.jobs = jobs;
    // Reset before each run so that an interrupt from an earlier run does not cancel this one.
    interrupted.store(false);
    o.cancel = &interrupted;
    ProgressLine line;
    // Redraws the progress line after each finished project. It captures line by reference, so it
    // must not be kept beyond this function.
    o.finished = [&line](const BatchRow &, int done, int total) { line.show(done, total); };
    BatchResult result;
    {
        // The guard's scope covers exactly the run; once it closes, Ctrl+C reaches the previous
        // handler again.
        const InterruptGuard guard;
        result = mergeBatchResults(std::move(carried), runBatch(projects, *task, o));
    }
    line.end();

    for (const BatchRow &r : result.rows)
        ctx.out->line({QStringLiteral("path"), QStringLiteral("status"), QStringLiteral("message")},
                      {r.path, batchStatusText(r.status), r.message});
    // Every project missing from result.rows is counted as not done.
    if (result.cancelled)
        std::fprintf(stderr, "formia-cli batch: cancelled, %d projects not done\n",
                     result.total - int(result.rows.size()));
    // Any failed row gives ExitData. A report that cannot be written also gives ExitData with a
    // printed error, and the summary line is still written after it.
    int rc = result.failed() > 0 ? ExitData : ExitOk;
    if (report && !writeBatchReport(*report, QStringLiteral("batch ") + command, result, &error))
        rc = dataError(ctx, QStringLiteral("cannot write ") + *report + QStringLiteral(" (") + error + u')');
    ctx.out->line({QStringLiteral("summary")},
                  {QStringLiteral("%1 passed, %2 failed").arg(result.passed()).arg(result.failed())});
    return rc;
}

Registrar reg("batch", runBatchCommand, kArguments);

} // namespace

} // namespace formia::cli

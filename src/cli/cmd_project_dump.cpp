// formia-cli project dump: the stored form of a project file, for round-trip checks.
#include "cli/cli.h"
#include "common/cp1251.h"
#include "project/project_file.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace formia::cli {

namespace {

// A values line as text: UTF-8 when it is valid UTF-8, 8-bit otherwise.
QString lineText(const QByteArray &line)
{
    // A stateless decoder treats each line on its own. Any invalid byte sets hasError, and the
    // whole line is then reread as CP1251.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec(line);
    return dec.hasError() ? fromCp1251(line) : s;
}

int runDump(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("project dump PROJECT"));
    // Existence is tested first, so a missing file gets a different message from a damaged one.
    if (!QFileInfo::exists(p[0]))
        return dataError(ctx, QStringLiteral("no such project: ") + p[0]);
    ProjectMembers m;
    QString reason;
    if (!readProjectMembers(p[0], &m, &reason))
        return dataError(ctx, QStringLiteral("damaged project ") + p[0] + QStringLiteral(": ") + reason);

    const QStringList names{QStringLiteral("section"), QStringLiteral("key"), QStringLiteral("value")};
    const MainFileInfo info = parseMainFile(m.main);
    ctx.out->line(names, {QStringLiteral("header"), QStringLiteral("name"), m.name});
    ctx.out->line(names, {QStringLiteral("header"), QStringLiteral("year"), QString::number(info.year)});
    // The layout is "current" when info.current is set. Otherwise it is "old" with a nonzero
    // headerLength and "oldest" without one.
    ctx.out->line(names, {QStringLiteral("header"), QStringLiteral("layout"),
                          info.current        ? QStringLiteral("current")
                          : info.headerLength ? QStringLiteral("old")
                                              : QStringLiteral("oldest")});
    // Zero entries are skipped. Each printed version is the stored value minus one, so a stored 3
    // prints as 2.
    for (size_t n = 0; n < info.versions.size(); ++n)
        if (info.versions[n])
            ctx.out->line(names,
                          {QStringLiteral("version"), QString::number(n), QString::number(info.versions[n] - 1)});
    for (size_t i = 0; i < info.numbers.size(); ++i)
        ctx.out->line(names, {QStringLiteral("number"), QString::number(i), QString::number(info.numbers[i])});
    std::vector<TreeLine> tree;
    // Tree lines are printed only when the tree member parses. A failure leaves them out without
    // an error.
    if (parseTreeMember(m.tree, &tree))
        for (size_t i = 0; i < tree.size(); ++i)
            ctx.out->line({QStringLiteral("section"), QStringLiteral("key"), QStringLiteral("level"),
                           QStringLiteral("state"), QStringLiteral("text")},
                          {QStringLiteral("tree"), QString::number(i), QString::number(tree[i].level),
                           QString::number(tree[i].state), tree[i].text});
    for (const auto &[section, bytes] :
         {std::pair{QStringLiteral("v"), m.values}, std::pair{QStringLiteral("dv"), m.dvalues}}) {
        int i = 0;
        // Lines are split on '\n' and a trailing '\r' is dropped, so CRLF and LF files dump alike.
        // Only lines containing '=' are printed, numbered from 0 in each section.
        for (QByteArray line : bytes.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.contains('='))
                ctx.out->line(names, {section, QString::number(i++), lineText(line)});
        }
    }
    return ExitOk;
}

SubRegistrar reg("project", "dump", runDump,
                 "PROJECT: header, version bytes, counters, tree and value lines as stored");

} // namespace

} // namespace formia::cli

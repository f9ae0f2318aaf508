// formia-cli deadlines: the filing deadlines of the program folder ("Data/Sroks.dat").
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "reference/deadlines.h"

namespace formia::cli {

namespace {

// Column names of a list row, in the order the values are printed.
const QStringList kFields{QStringLiteral("month"),           QStringLiteral("index"),
                          QStringLiteral("forms"),           QStringLiteral("submission"),
                          QStringLiteral("payment"),         QStringLiteral("submission-articles"),
                          QStringLiteral("payment-articles")};

// Accepts only whole numbers from 1 to 12, so "13", "0" and "abc" all return false.
bool monthNumber(const QString &text, int *month)
{
    bool ok = false;
    *month = text.toInt(&ok);
    return ok && *month >= 1 && *month <= 12;
}

// INDEX counts from 1, as the rows of the window do.
int entryIndex(const Context &ctx, const Deadlines &d, int month, const QString &text, int *index)
{
    // The 1-based INDEX becomes 0-based: "1" gives 0, "0" gives -1 and is rejected, and any value
    // at or past the month's count is rejected too.
    bool ok = false;
    *index = text.toInt(&ok) - 1;
    if (!ok || *index < 0 || *index >= d.count(month))
        return dataError(ctx, QStringLiteral("Нет срока с номером %1 в месяце %2").arg(text).arg(month));
    return ExitOk;
}

int runDeadlines(Context &ctx)
{
    Args a(ctx.args);
    // All options are read for every sub-command before checkOptions, whatever the sub-command
    // turns out to be.
    const auto monthOpt = a.option(QStringLiteral("--month"));
    const auto forms = a.option(QStringLiteral("--forms"));
    const auto submission = a.option(QStringLiteral("--submission"));
    const auto payment = a.option(QStringLiteral("--payment"));
    const auto submissionArticles = a.option(QStringLiteral("--submission-articles"));
    const auto paymentArticles = a.option(QStringLiteral("--payment-articles"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString sub = p.value(0);
    const QString help = QStringLiteral(
        "deadlines list [--month M] | add M --forms TEXT [--submission TEXT] [--payment TEXT] "
        "[--submission-articles TEXT] [--payment-articles TEXT] | edit M INDEX [the same options] | delete M INDEX");
    int month = 0;
    // list takes no positional after itself and may narrow output with --month; every other
    // sub-command needs the month as its second positional.
    if (sub == QLatin1String("list")) {
        if (p.size() != 1 || (monthOpt && !monthNumber(*monthOpt, &month)))
            return usage(ctx, help);
    } else if (p.size() < 2 || !monthNumber(p[1], &month)) {
        return usage(ctx, help);
    }

    Deadlines deadlines;
    // A load failure ends with ExitData and no message here.
    if (!deadlines.load(ctx.root))
        return ExitData;
    QString error;
    int index = -1;
    // Overlays the given options on a Deadline, so add starts from an empty entry while edit keeps
    // every field whose option was not given.
    auto entry = [&](Deadline d) {
        d.forms = forms.value_or(d.forms);
        d.submission = submission.value_or(d.submission);
        d.payment = payment.value_or(d.payment);
        d.submissionArticles = submissionArticles.value_or(d.submissionArticles);
        d.paymentArticles = paymentArticles.value_or(d.paymentArticles);
        return d;
    };
    if (sub == QLatin1String("list")) {
        // The catalogue is loaded only for list, to turn form numbers into appendix names.
        Catalogue &cat = *ctx.cat;
        cat.setRoot(ctx.root);
        cat.setEnglish(ctx.lang == QLatin1String("eng"));
        cat.loadYear(ctx.year);
        CatalogueAppendixNames names(cat);
        const AppendixNameLookup lookup = [&names](int n, int appendix) { return names(n, appendix); };
        // With no --month, month stays 0 and the loop covers months 1 to 12; otherwise it covers
        // only that month.
        for (int m = month ? month : 1; m <= (month ? month : 12); ++m)
            for (int i = 0; i < deadlines.count(m); ++i) {
                const Deadline &d = deadlines.month(m)[static_cast<size_t>(i)];
                // The index is printed from 1 so it can be passed straight back to edit or delete.
                ctx.out->line(kFields, {QString::number(m), QString::number(i + 1), deadlineFormsText(d.forms, lookup),
                                        d.submission, d.payment, d.submissionArticles, d.paymentArticles});
            }
        return ExitOk;
    }
    if (sub == QLatin1String("add") && p.size() == 2) {
        // A new entry must name its forms; the other fields may be left empty.
        if (!forms)
            return usage(ctx, help);
        return deadlines.add(month, entry({}), &error) ? ExitOk : ExitData;
    }
    if (sub == QLatin1String("edit") && p.size() == 3) {
        if (int rc = entryIndex(ctx, deadlines, month, p[2], &index))
            return rc;
        // The entry at index is copied, changed by the given options and written back.
        return deadlines.edit(month, index, entry(deadlines.month(month)[static_cast<size_t>(index)]), &error)
                   ? ExitOk
                   : ExitData;
    }
    if (sub == QLatin1String("delete") && p.size() == 3) {
        if (int rc = entryIndex(ctx, deadlines, month, p[2], &index))
            return rc;
        return deadlines.remove(month, index, &error) ? ExitOk : ExitData;
    }
    // Reached by an unknown sub-command or a wrong count of positionals, such as add with an
    // index.
    return usage(ctx, help);
}

Registrar reg("deadlines", runDeadlines, "the filing deadlines: list, add, edit, delete");

} // namespace

} // namespace formia::cli

/*
 * Gathers the charges of the project's imported declarations. For each declaration the charges
 * file in its form folder is read, the cell names in it are resolved against the trimmed page
 * values of all the declaration's appendices, and one PackageCharge is emitted for each line whose
 * amount is filled and not zero, with a due date computed from the period cells named on the
 * PERIOD line.
 */
#include "project/package_charges.h"

#include "catalogue/catalogue.h"
#include "catalogue/field_def.h"
#include "engine/engine_context.h"

#include <QDate>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace formia {

QString chargeDueDate(int day, int monthOffset, int quarter, int year)
{
    // Covers an unfilled period too: an empty quarter or year cell reads as 0 and gives an empty
    // date.
    if (quarter < 1 || quarter > 4 || year < 1900)
        return {};
    // The month is counted from the quarter's third month. For quarter 4 with offset 1, month 13
    // becomes January of the next year; negative offsets run back into the previous year the same
    // way.
    int month = quarter * 3 + monthOffset;
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    const QDate first(year, month, 1);
    // The day is clamped to the month's length, so day 31 in February 2023 becomes 28.02.2023.
    return QDate(year, month, std::clamp(day, 1, first.daysInMonth())).toString(QStringLiteral("dd.MM.yyyy"));
}

std::vector<PackageCharge> projectCharges(const EngineContext &context, const std::vector<int> &declarations,
                                          int version)
{
    std::vector<PackageCharge> out;
    const Catalogue &cat = context.cat();
    for (const int n : declarations) {
        // A declaration without a charges file contributes no charges.
        QFile file(cat.fullPath(cat.formFolder(n, version) + QLatin1String(kPackageChargesFile)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QHash<QString, QString> values; // cell -> plain value
        for (const Appendix &a : cat.appendices(n)) {
            const auto &list = cat.fieldDefs(FormKind::Page, n, a.appendix);
            for (int i = 0; i < int(list.size()); ++i) {
                const FieldValue &fv = context.values.get(FormKind::Page, n, a.appendix, i);
                // Only the plain value of each field is taken, not its per-sheet values.
                values.insert(cellIdentifier(FormKind::Page, n, a.appendix, list[i]), fv.value.trimmed());
            }
        }
        // Lines read before the PERIOD line keep quarter 0 and so get an empty due date.
        int quarter = 0, year = 0;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList parts = QString::fromUtf8(raw).remove(u'\r').split(u'\t');
            // This also skips empty lines such as the one after the final newline.
            if (parts.size() < 3)
                continue;
            if (parts[0] == u"PERIOD") {
                quarter = values.value(parts[1]).toInt();
                year = values.value(parts[2]).toInt();
                continue;
            }
            QString amount = values.value(parts[0]);
            amount.remove(u' ');
            // replace() changes amount itself, so a charge's amount is stored with '.' as its
            // separator. A text that does not read as a number gives 0 and is skipped like a zero
            // amount.
            if (amount.isEmpty() || amount.replace(u',', u'.').toDouble() == 0)
                continue;
            // A line without both the day and the offset columns gives a charge with no due date.
            const QString due =
                parts.size() >= 4 ? chargeDueDate(parts[2].toInt(), parts[3].toInt(), quarter, year) : QString();
            // The form is written with three digits and ".00": declaration 200 becomes "200.00".
            out.push_back({QStringLiteral("%1.00").arg(n, 3, 10, QLatin1Char('0')), parts[0], parts[1], amount, due});
        }
    }
    return out;
}

} // namespace formia

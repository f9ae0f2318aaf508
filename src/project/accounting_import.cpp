/*
 * Reads an accounting program's export file into a project's cell values. importAccountingFile
 * checks the header line and joins continued lines with records(). For each record it takes the
 * declaration number, appendix and cell name from fixed positions, adds the declaration if it is
 * not open, and finds the field by comparing cellIdentifier strings with the record's own prefix.
 * storeValue then writes the value, splitting lists and recomputing table totals. The touched
 * forms are gathered in the result, recalculated once at the end when asked, and marked unsaved by
 * name. accountingImportSummary turns the same result into the message text.
 */
#include "project/accounting_import.h"

#include "catalogue/catalogue.h"
#include "catalogue/field_def.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/progress.h"
#include "engine/cell_display.h"
#include "engine/formula_values.h"
#include "engine/value_lists.h"
#include "project/form_addition.h"
#include "project/project.h"
#include "reference/text_file.h"

#include <QFileInfo>

#include <algorithm>

namespace formia {

namespace {

// 910.00, 200.01.001: a form as the messages name it.
QString formNumberText(const FormId &form)
{
    // The line key is appended only for additional forms, so a page form gives just "NNN.PP".
    return threeDigits(form.declaration) + u'.' + twoDigits(form.appendix) +
           (form.isAdditional() ? u'.' + form.lineKey : QString());
}

// The physical lines joined while they end in "@"; runs of two blanks become one, "@" goes.
QStringList records(const QStringList &lines)
{
    QStringList out;
    QString joined;
    for (const QString &line : lines) {
        joined += line;
        // A line ending in "@" is kept and the next line is appended to it. "a@" followed by "b"
        // becomes the single record "ab" once the "@" is removed.
        if (joined.endsWith(QLatin1Char('@')))
            continue;
        // One replace pass halves a run of blanks but does not end it, hence the loop. Four blanks
        // become two, and then one.
        while (joined.contains(QLatin1String("  ")))
            joined.replace(QLatin1String("  "), QLatin1String(" "));
        joined.remove(QLatin1Char('@'));
        out << joined;
        joined.clear();
    }
    // A last line that still ends in "@" becomes a record without its "@", but its blanks are not
    // collapsed.
    if (!joined.isEmpty())
        out << joined.remove(QLatin1Char('@'));
    return out;
}

// A field that may receive a value: a value of its own, not one its formula gives. Without the
// import's recalculation the file's figure for a computed cell is kept as given.
bool receives(const FieldDef &f, bool noRecalculation)
{
    if (f.fieldKind == FieldKind::Label)
        return false;
    // A field is receivable in any of these cases: its line number is not three characters long
    // and it is not a table column; it is double-entry; it has no formula; or its formula starts
    // with "=". Any other computed field receives only when recalculation is off.
    return (f.lineNo.size() != 3 && !isTableColumn(f)) || f.tag == FieldTag::DoubleEntry || f.formula.isEmpty() ||
           f.formula.startsWith(QLatin1Char('=')) || noRecalculation;
}

QString dateValue(const FieldDef &f, const QString &item, const QDate &today)
{
    QString t = item;
    t.remove(QLatin1Char(' '));
    // Blanks are removed first, so " . . " reduces to ".." and counts as an empty date. An
    // unparsable date, or a future date in a field that does not allow one, also gives an empty
    // value.
    if (t.isEmpty() || t == QLatin1String(".."))
        return {};
    const QDate d = parseDate(t);
    if (!d.isValid() || (d > today && !f.futureDateAllowed()))
        return {};
    // Table columns store dateDayNumber of the formatted date; other fields store the formatted
    // text itself.
    return isTableColumn(f) ? dateDayNumber(formatDate(d)) : formatDate(d);
}

QString itemValue(const FieldDef &f, const QString &item, const QDate &today)
{
    if (f.fieldKind == FieldKind::Date)
        return dateValue(f, item, today);
    if (f.fieldKind == FieldKind::Text)
        return item.trimmed();
    // Numbers and other kinds lose every blank, so "1 234" becomes "1234". Text is only trimmed.
    QString t = item;
    t.remove(QLatin1Char(' '));
    return t;
}

void storeValue(const FieldDef &f, FieldValue &v, const QString &value, const QDate &today)
{
    if (!f.perSheet && !isTableColumn(f)) {
        // A single-valued field takes the value whole; only dates are normalised.
        v.value = f.fieldKind == FieldKind::Date ? dateValue(f, value, today) : value;
        return;
    }
    QString list = value;
    // The trailing slash lets the loop skip the last, empty split element. Both "5/7" and "5/7/"
    // split to "5", "7" and "", which fill entries 1 and 2. "5//7" leaves entry 2 empty.
    if (!list.endsWith(QLatin1Char('/')))
        list += QLatin1Char('/');
    const QStringList items = list.split(QLatin1Char('/'));
    for (int k = 0; k + 1 < items.size(); ++k)
        setValueEntry(v, k + 1, itemValue(f, items[k], today));
    // For a numeric table column with a total, entry 0 is the sum of the entries filtered by the
    // field's sign tag. A zero sum stores an empty total.
    if (isTableColumn(f) && f.hasTotal && f.fieldKind == FieldKind::Number) {
        const LineSign sign = f.tag == FieldTag::PositiveOnly   ? LineSign::Positive
                              : f.tag == FieldTag::NegativeOnly ? LineSign::Negative
                                                                : LineSign::All;
        const long double sum = sumLineValues(v.values, nullptr, sign);
        setValueEntry(v, 0, sum == 0 ? QString() : totalText(static_cast<double>(sum)));
    }
}

} // namespace

bool importAccountingFile(Project &project, const QString &path, const AccountingImportOptions &options,
                          AccountingImportResult *result)
{
    AccountingImportResult local;
    // The counters are always filled; a caller that passes no result gets them in a discarded
    // local.
    AccountingImportResult &r = result ? *result : local;
    QStringList lines;
    bool missing = false;
    // An unreadable or missing file returns false without any message.
    if (!readTextLines(path, &lines, &missing) || missing)
        return false;
    // The first line must contain both ">>" and "FORMIA" (in any case). It is skipped when the
    // records are built.
    if (lines.isEmpty() || !lines.first().contains(QLatin1String(">>")) ||
        !lines.first().contains(QLatin1String("FORMIA"), Qt::CaseInsensitive)) {
        if (!lines.isEmpty())
            showWarning(QStringLiteral("Указанный файл не является файлом приёма\r\nили имеет неправильный формат."),
                        QStringLiteral("Не правильный формат файла"));
        return false;
    }
    const QDate today = options.today.isValid() ? options.today : currentDate();
    Catalogue &cat = project.cat();
    const bool calculationOff = project.context().calculationOff;
    const QStringList recs = records(lines.mid(1));
    prepareProgress(static_cast<int>(recs.size()), QStringLiteral("Приём ") + QFileInfo(path).fileName());
    for (const QString &raw : recs) {
        stepProgress();
        const bool additional = raw.startsWith(QLatin1Char('d'));
        const QString rec = additional ? raw.mid(1) : raw;
        // The fields sit at fixed positions. In "300.08.004g_B1=5", n is 300, the appendix is 8,
        // the name runs from index 7 up to the separator, and the value is "5".
        const int n = rec.left(3).toInt();
        bool appendixOk = false;
        const int appendix = rec.mid(4, 2).toInt(&appendixOk);
        // The separator is looked for in the cell name, after "NNN.PP.", so that "." serves too.
        const qsizetype sep = options.nameSeparator.isEmpty() ? -1 : rec.indexOf(options.nameSeparator, 7);
        if (n <= 0 || !appendixOk || sep < 0) {
            ++r.skipped;
            continue;
        }
        // When adding the declaration fails, only this record is skipped. A declaration that was
        // added is listed once, because it is open for the records that follow.
        if (!project.context().isOpen(n)) {
            if (!project.addDeclaration(declarationToAdd(cat, n))) {
                ++r.skipped;
                continue;
            }
            r.added.push_back(n);
        }
        QString name = rec.mid(7, sep - 7).trimmed();
        QString value = rec.mid(sep + options.nameSeparator.size());
        const FormKind kind = additional ? FormKind::Additional : FormKind::Page;
        const auto &defs = cat.fieldDefs(kind, n, appendix);
        // In declaration 300, appendix 08, "004g_B1" and "004g_C1" are the fields after "004g_B"
        // and "004g_C".
        const bool following =
            n == 300 && appendix == 8 && (name == QLatin1String("004g_B1") || name == QLatin1String("004g_C1"));
        // The name is matched without its "1", and found takes the definition after the match. The
        // receives test is bypassed here, so the next field gets the value even if it is computed.
        if (following)
            name.chop(1);
        // The record's own first seven characters, plus "d" for additional forms, make up the
        // wanted identifier. The catalogue identifier must spell "NNN.PP." the same way.
        const QString wanted = (additional ? QStringLiteral("d") : QString()) + rec.left(7) + name;
        const bool withUnderscore = name.contains(QLatin1Char('_'));
        int found = -1;
        for (int pos = 0; pos < static_cast<int>(defs.size()) && found < 0; ++pos) {
            const FieldDef &f = defs[static_cast<size_t>(pos)];
            if (!receives(f, !options.recalculate) && !following)
                continue;
            QString id = cellIdentifier(kind, n, appendix, f);
            // A name written without underscores matches an identifier with its underscores
            // removed. A name containing an underscore must match exactly.
            if (!withUnderscore)
                id.remove(QLatin1Char('_'));
            if (id == wanted)
                found = following ? pos + 1 : pos;
        }
        ValueStore::List *list = project.context().values.list(kind, n, appendix);
        // The bounds check also catches a following field whose match was the last definition.
        if (found < 0 || found >= static_cast<int>(defs.size()) || !list) {
            ++r.skipped;
            continue;
        }
        if (options.multiSeparator != QLatin1String("/")) {
            // A literal "/" is first turned into "\" so it cannot split the value, and then the
            // file's separator becomes "/". With ";" as the separator, "1/2;3" becomes "1\2/3".
            value.replace(QLatin1Char('/'), QLatin1Char('\\'));
            value.replace(options.multiSeparator, QLatin1String("/"));
        }
        ++r.received;
        // The record still counts as received, but its form is not added to touched.
        if (value == QLatin1String("0"))
            continue; // a zero is not received: the cell keeps its value
        const FieldDef &f = defs[static_cast<size_t>(found)];
        storeValue(f, (*list)[static_cast<size_t>(found)], value, today);
        const FormId form = FormId::of(n, appendix, additional ? f.lineKey : QString());
        // touched holds each form once, in the order the forms were first reached.
        if (std::find(r.touched.begin(), r.touched.end(), form) == r.touched.end())
            r.touched.push_back(form);
    }
    closeProgress();
    // Recalculation runs once per touched form after all records are stored, using the version of
    // that form's declaration.
    if (options.recalculate && !calculationOff)
        for (const FormId &form : r.touched)
            project.engine().recalcFormHidden(form, project.versionOf(form.declaration));
    // The project is marked changed even when no record was stored.
    project.markAllForms();
    project.setUnsaved();
    // The question on closing names every form the file changed.
    for (const FormId &form : r.touched)
        project.setUnsaved(formNumberText(form));
    return true;
}

QString accountingImportSummary(const AccountingImportResult &result)
{
    QStringList forms, added;
    for (const FormId &form : result.touched)
        forms << formNumberText(form);
    for (int n : result.added)
        added << threeDigits(n);
    QString text = QStringLiteral("Принято значений: %1").arg(result.received);
    // The forms line appears only when values were stored and the added line only when
    // declarations were added; the skipped count is always shown.
    if (!forms.isEmpty())
        text += QStringLiteral("\r\nЗаполнены формы: ") + forms.join(QStringLiteral(", "));
    text += QStringLiteral("\r\nПропущено записей: %1").arg(result.skipped);
    if (!added.isEmpty())
        text += QStringLiteral("\r\nДобавлены в проект декларации: ") + added.join(QStringLiteral(", "));
    return text;
}

} // namespace formia

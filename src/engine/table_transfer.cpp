/*
 * Moves table-column values between a form and tab-separated text. Import walks the chosen source
 * columns from left to right, pairs each one with the next importable table column through
 * ImportRun::nextTarget, and turns every source cell into what that field may hold with cellValue.
 * It writes the value into the field's list at its absolute line and keeps the filled-cell counter
 * and column totals in step; afterwards it renumbers, refills the shown sheet and, when asked,
 * recalculates. Export lays the stored lists out as rows in a Rows grid, one CR LF line per row,
 * and the file helpers choose CP1251 or UTF-8 for writing. The no-break space that export writes
 * before numbers is stripped again by import.
 */
#include "engine/table_transfer.h"

#include "common/cp1251.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/save_file.h"
#include "engine/calculation.h"
#include "engine/cell_display.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "engine/rounding.h"
#include "engine/sheets.h"
#include "engine/table_source.h"
#include "engine/value_lists.h"
#include "taxpayers/id_check.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>

namespace formia {

namespace {

constexpr QChar kNoBreakSpace(0x00A0);
constexpr int kMaxClipboardLines = 50000;
constexpr int kListedRnnLines = 30;

bool isNumbering(const FieldDef &f)
{
    return isNumberingLabel(f.label);
}

// An empty cell, or a date cell's empty mask.
bool emptyCell(const QString &text)
{
    // The mask "  .  .  " is how an untouched date cell reads, so the filled-cell counter treats
    // it as empty.
    return text.isEmpty() || text == QLatin1String("  .  .  ");
}

bool isWholeNumber(QStringView t)
{
    // At most one leading '-', then one or more digits: neither "-" nor "" is a number.
    if (t.startsWith(u'-'))
        t = t.mid(1);
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// [-]digits[(.|,)digits]
bool isDecimalNumber(QStringView t)
{
    if (t.startsWith(u'-'))
        t = t.mid(1);
    // The later of '.' and ',' splits the number: "1,5" passes, "1." fails on its empty right
    // part, and "1.2.3" fails on its left part "1.2".
    const qsizetype sep = std::max(t.indexOf(u'.'), t.indexOf(u','));
    if (sep < 0)
        return isWholeNumber(t);
    return isWholeNumber(t.left(sep)) && isWholeNumber(t.mid(sep + 1));
}

bool fitsCp1251(const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate() || unicodeToCp1251(c.unicode()) < 0)
            return false;
    return true;
}

// A cell of the export as a number: blanks and the no-break space dropped, "," read as ".".
bool exportedNumber(QString t, double *value)
{
    t.remove(kNoBreakSpace);
    t.remove(u' ');
    t.replace(u',', u'.');
    // An empty cell reads as 0 and counts as a number, so blanks under a total add nothing and do
    // not fail the test.
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}

struct ImportRun {
    FormState &form;
    const SourceTable &source;
    const TableImportOptions &options;
    TableImportResult result;
    // The position of the field being filled, recorded with the first refusal.
    int currentTarget = -1;

    void refuse(QString &v, int line)
    {
        v.clear();
        // Only the first refusal's line and column are kept; later refusals only add to the count.
        if (result.refused++ == 0) {
            result.firstRefusedLine = line;
            result.firstRefusedColumn = currentTarget;
        }
    }

    // A source value made what a cell of the column may hold.
    QString cellValue(const FieldDef &f, QString v, int line, int row, int sourceColumn, int previousTarget)
    {
        const bool quick = options.quick;
        switch (f.fieldKind) {
        case FieldKind::Number: {
            // The export writes a no-break space before numbers; a blank may stand there too.
            if (!v.isEmpty() && (v[0] == kNoBreakSpace || v[0] == u' '))
                v.remove(0, 1);
            // Right-aligned number fields keep the value as given, apart from the first '.'
            // becoming ','; the checks below skip them.
            if (f.alignment == QLatin1String("R")) {
                const qsizetype dot = v.indexOf(u'.');
                if (dot >= 0)
                    v[dot] = u',';
            }
            // A one-character field keeps only a single digit; anything else empties it without
            // counting as refused.
            if (f.length == 1 && !(v.size() == 1 && v[0] >= u'0' && v[0] <= u'9'))
                v.clear();
            if (!quick && f.alignment != QLatin1String("R") && f.tag != FieldTag::VatRate) {
                v = v.trimmed();
                bool rejected = false;
                if (v.isEmpty()) {
                } else if (f.decimals > 0 && isDecimalNumber(v)) {
                    QString typed = v;
                    typed.replace(u',', u'.');
                    // A decimal field rounds to its decimals and is then cut to its length:
                    // "3.14159" with 2 decimals gives "3,14", and a whole "5" becomes "5,00".
                    v = cutToCell(roundCellValue(typed.toDouble(), f.decimals, -1), f.decimals, f.length);
                } else if (!isWholeNumber(v)) {
                    // A value that is not whole is refused, except in an RNN field, where it is
                    // counted among the rejected RNNs instead.
                    if (f.tag != FieldTag::Rnn)
                        refuse(v, line);
                    v.clear();
                    rejected = true;
                }
                if (f.tag == FieldTag::Rnn && !v.isEmpty() && !checkRnn(v)) {
                    v.clear();
                    rejected = true;
                }
                if (rejected && f.tag == FieldTag::Rnn) {
                    ++result.rejectedRnn;
                    // Only the first 30 lines are listed for the message; rejectedRnn keeps
                    // counting past them.
                    if (result.rejectedLines.size() < kListedRnnLines)
                        result.rejectedLines << line;
                }
            }
            break;
        }
        case FieldKind::Check:
            // A check box holds "-1" or nothing.
            v = v.isEmpty() || v == QLatin1String("0") ? QString() : QStringLiteral("-1");
            break;
        case FieldKind::Text:
            // Text is cut to the field length before the characters below are removed, so a value
            // may end up shorter than the field.
            if (f.length > 0 && v.size() > f.length)
                v.truncate(f.length);
            if (!quick) {
                // These characters would break the project's record lines.
                v.remove(u'<');
                v.remove(u'>');
                v.remove(u'|');
                v.remove(u'@');
                v.replace(u'/', u'\\');
            }
            // A field that holds only CP1251 refuses a value containing any other character, and
            // the cell is left empty.
            if (!isUnicodeValueField(f) && !fitsCp1251(v))
                refuse(v, line);
            break;
        case FieldKind::Date:
            if (!quick) {
                v.replace(u'/', u'.');
                v.remove(u' ');
                const QString typed = v;
                // ".." is the blank date mask with its spaces removed and counts as empty; a typed
                // value with digits that does not normalise is refused.
                v = v.isEmpty() || v == QLatin1String("..") ? QString() : normaliseTypedDate(v, f.length);
                if (v.isEmpty() && std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }))
                    refuse(v, line);
            }
            break;
        default: break;
        }
        // The goods name from its customs code in the previous column.
        if (v.isEmpty() && options.codeName && !quick && !options.clearBefore && previousTarget >= 0 &&
            sourceColumn > 0 && form.id.declaration < 10) {
            const FieldDef &prev = form.fields()[previousTarget];
            // Only a previous column whose reference binding has four '/'-separated parts offers a
            // name, looked up from the source cell to the left of this one in the same row.
            if (prev.referenceBinding.split(u'/').size() == 4) {
                const QString code = source.cell(row, sourceColumn - 1).trimmed();
                if (!code.isEmpty())
                    v = options.codeName(code);
            }
        }
        return v;
    }

    int nextTarget(int target, int after)
    {
        const auto &list = form.fields();
        // after < 0 starts at target itself, so the first source column goes to target when target
        // qualifies.
        for (int pos = after < 0 ? target : after + 1; pos < static_cast<int>(list.size()); ++pos) {
            const FieldDef &f = list[pos];
            if (!form.ownsField(f) || !isTableColumn(f) || f.fieldKind == FieldKind::Label)
                continue;
            if (isNumbering(f)) {
                // A numbering column is filled only when the user numbers by hand, numbers are
                // imported and the column is on page 1; otherwise it is passed over.
                if (form.handNumbering() && options.importNumbers && f.page == 1)
                    return pos;
                continue;
            }
            return pos;
        }
        return -1;
    }
};

// Whether the source row is the totals row that the export writes before the lines: a column
// without a total has nothing there, a total is the sum of the lines below it (or, split by
// months, numbers joined by "|"), and the numbering column a whole number.
bool isExportTotalsRow(const FormState &form, const SourceTable &source, const std::vector<int> &columns,
                       const std::vector<int> &targets, int row, int lastRow)
{
    const auto &list = form.fields();
    // A row of empty cells is a totals row only above lines with values: empty lines alone are
    // an import that empties cells.
    bool empty = true, valuesBelow = false;
    // empty turns false on any non-empty cell of the row, and valuesBelow turns true on any
    // non-empty cell of a later row, within the mapped columns.
    for (size_t j = 0; j < targets.size(); ++j) {
        empty = empty && source.cell(row, columns[j]).trimmed().isEmpty();
        for (int r = row + 1; r <= lastRow && !valuesBelow; ++r)
            valuesBelow = !source.cell(r, columns[j]).trimmed().isEmpty();
    }
    if (empty && !valuesBelow)
        return false;
    for (size_t j = 0; j < targets.size(); ++j) {
        const int pos = targets[j];
        const FieldDef &f = list[pos];
        const QString cell = source.cell(row, columns[j]).trimmed();
        if (isNumbering(f)) {
            if (!cell.isEmpty() && !isWholeNumber(cell))
                return false;
            continue;
        }
        // A column followed by a sheet-subtotal field counts as a column with a total.
        const bool subtotal = pos + 1 < static_cast<int>(list.size()) && list[pos + 1].tag == FieldTag::SheetSubtotal;
        if (!f.hasTotal && !subtotal) {
            if (!cell.isEmpty())
                return false;
            continue;
        }
        double total = 0;
        // Month-split totals are only checked to be numbers; they are not summed.
        if (cell.contains(u'|')) {
            for (const QString &part : cell.split(u'|'))
                if (!exportedNumber(part, &total))
                    return false;
            continue;
        }
        // An empty total reads as 0, so an empty row above lines counts as the totals row only
        // when every totalled column sums to about zero below it.
        if (!exportedNumber(cell, &total))
            return false;
        double sum = 0;
        // Cells that do not parse add nothing to the sum, and the total must agree within 0.005:
        // "10,00" above 3.33 and 6.67 passes.
        for (int r = row + 1; r <= lastRow; ++r) {
            double x = 0;
            if (exportedNumber(source.cell(r, columns[j]), &x))
                sum += x;
        }
        if (std::fabs(sum - total) > 0.005)
            return false;
    }
    return true;
}

} // namespace

bool isImportableColumn(const FormState &form, int pos)
{
    const FieldDef *f = form.field(pos);
    if (!f || !form.ownsField(*f) || !isTableColumn(*f))
        return false;
    // A computed column (a formula not starting with '=') takes no import unless calculation is
    // off.
    if (!f->formula.isEmpty() && !f->formula.startsWith(u'=') && !form.context.calculationOff)
        return false;
    // Numbering columns can be imported only when the form is numbered by hand.
    return !isNumbering(*f) || form.handNumbering();
}

bool isExportableColumn(const FormState &form, int pos)
{
    const FieldDef *f = form.field(pos);
    if (!f || !form.ownsField(*f) || !isTableColumn(*f))
        return false;
    return !isNumbering(*f) || form.handNumbering();
}

int firstFocusableInput(const FormState &form)
{
    for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
        const InputControl &in = form.inputs[i];
        if (in.enabled && !in.readOnly && in.tabStop && in.kind != InputKind::Mark)
            return i;
    }
    return -1;
}

int findTransferColumn(const FormState &form, TransferUse use, int focusedInput, bool fromStart)
{
    auto qualifies = [&](int pos) {
        return use == TransferUse::Import ? isImportableColumn(form, pos) : isExportableColumn(form, pos);
    };
    // The focused field wins when it qualifies. Otherwise the search runs from the field of the
    // first focusable input, or from position 0 with fromStart.
    if (focusedInput >= 0 && focusedInput < static_cast<int>(form.inputs.size()) &&
        qualifies(form.inputs[focusedInput].fieldPos))
        return form.inputs[focusedInput].fieldPos;
    int start = 0;
    if (!fromStart) {
        const int home = firstFocusableInput(form);
        // Without fromStart, a form with no focusable input has no transfer column.
        if (home < 0)
            return -1;
        start = form.inputs[home].fieldPos;
    }
    for (int pos = std::max(start, 0); pos < static_cast<int>(form.fields().size()); ++pos)
        if (qualifies(pos))
            return pos;
    return -1;
}

int startOffsetAt(const FormState &form, int input)
{
    int line = 1;
    if (input >= 0 && input < static_cast<int>(form.inputs.size()) && form.inputs[input].line > 0)
        line = form.inputs[input].line;
    // A table of one line per sheet names its inputs without a line: that line is line 1.
    if (form.linesPerSheet <= 1)
        line = 1;
    return (std::max(form.sheetNo, 1) - 1) * std::max(form.linesPerSheet, 1) + line - 1;
}

QString importNote(const QString &letter, int row, int lastRow)
{
    const QChar first = letter.isEmpty() ? QChar() : letter.at(0).toUpper();
    // place is the letter's position in A-Z, or 0 for any other first character: "c2" gives 3.
    const int place = first >= u'A' && first <= u'Z' ? first.unicode() - u'A' + 1 : 0;
    return QStringLiteral("Графа %1(%2): %3 / %4")
        .arg(letter)
        .arg(place)
        .arg(groupDigits(QString::number(row)), groupDigits(QString::number(lastRow)));
}

TableImportResult importTable(FormState &form, int target, const SourceTable &source, const TableImportOptions &options)
{
    ImportRun run{form, source, options, {}};
    // A negative target or an empty source returns an empty result with no progress shown.
    if (target < 0 || source.lineCount() == 0)
        return run.result;
    // When no columns are chosen, every source column is taken in order.
    std::vector<int> columns = options.columns;
    if (columns.empty())
        for (int c = 0; c < source.columnCount(); ++c)
            columns.push_back(c);
    int firstRow = std::max(options.firstRow, 0);
    const int lastRow =
        options.lastRow < 0 ? source.lineCount() - 1 : std::min(options.lastRow, source.lineCount() - 1);
    if (lastRow - firstRow + 1 <= 0 || columns.empty())
        return run.result;
    // The export writes its totals row before the lines: read back, it is no line of the table.
    if (options.skipExportTotals) {
        // planned repeats the pairing of the main loop, so the totals test checks each source
        // column against its own field.
        std::vector<int> planned;
        for (size_t j = 0; j < columns.size(); ++j) {
            const int pos = run.nextTarget(target, planned.empty() ? -1 : planned.back());
            if (pos < 0)
                break;
            planned.push_back(pos);
        }
        if (isExportTotalsRow(form, source, columns, planned, firstRow, lastRow)) {
            ++firstRow;
            run.result.totalsRowSkipped = true;
        }
    }
    const int rows = std::max(lastRow - firstRow + 1, 0);
    if (rows == 0)
        return run.result;

    const auto &list = form.fields();
    auto &values = form.values();
    FormCounters *counters = form.counters();
    // With quick or clearBefore, every non-empty value adds to filledOwn whatever the cell held;
    // otherwise the count follows each change between empty and filled. Without counters, nothing
    // is counted.
    const bool countEvery = options.quick || options.clearBefore;
    // rows times columns can exceed int, so the product is taken in 64 bits and capped at INT_MAX.
    prepareProgress(static_cast<int>(std::min<qint64>(qint64(rows) * qint64(columns.size()), INT_MAX)),
                    QStringLiteral("Импорт..."), true);
    int previous = -1;
    int step = 0;
    std::vector<int> targets;
    for (const int column : columns) {
        const int pos = run.nextTarget(target, previous);
        if (pos < 0)
            break;
        const FieldDef &f = list[pos];
        FieldValue &v = values[pos];
        run.currentTarget = pos;
        // With firstNumber set, a numbering column takes numbers counting up from it instead of
        // the source cells.
        const bool numbered = isNumbering(f) && options.firstNumber != 0;
        int number = options.firstNumber;
        for (int r = firstRow; r <= lastRow && !run.result.cancelled; ++r) {
            // line is the 1-based target line in the field's value list: the row's place in the
            // import plus startOffset.
            const int line = r - firstRow + 1 + options.startOffset;
            const QString raw = numbered ? QString::number(number++) : source.cell(r, column);
            const QString value = run.cellValue(f, raw, line, r, column, previous);
            const QString old = valueEntry(v, line);
            if (counters) {
                if (countEvery) {
                    if (!value.isEmpty())
                        ++counters->filledOwn;
                } else if (emptyCell(old) && !emptyCell(value)) {
                    ++counters->filledOwn;
                } else if (!emptyCell(old) && emptyCell(value)) {
                    --counters->filledOwn;
                }
            }
            // Only changed entries are written.
            if (value != old)
                setValueEntry(v, line, value);
            // Every 1000 rows the progress note shows the column and the row count, except in a
            // quick import.
            if (!options.quick && (r - firstRow + 1) % 1000 == 0)
                noteProgress(importNote(f.letter, r - firstRow + 1, rows));
            stepProgress(++step);
            // A cancel stops the row loop after this row; the column is still trimmed and totalled
            // below, and then the column loop ends.
            if (progressCancelled())
                run.result.cancelled = true;
        }
        // Trailing empty entries are trimmed, but entry 0 always stays.
        while (!v.values.isEmpty() && v.values.size() > 1 && v.values.last().isEmpty())
            v.values.removeLast();
        targets.push_back(pos);
        ++run.result.columns;
        const bool subtotal = pos + 1 < static_cast<int>(list.size()) && list[pos + 1].tag == FieldTag::SheetSubtotal;
        if ((f.hasTotal || subtotal) && !isNumbering(f))
            updateColumnTotal(form, FieldId{form.id, pos}, 1, true);
        previous = pos;
        if (run.result.cancelled)
            break;
    }
    // rows is the number of rows per column and is reported only when at least one column was
    // filled.
    run.result.rows = run.result.columns > 0 ? rows : 0;

    prepareProgress(0, QStringLiteral("Завершение..."));
    // Renumbering can shrink the sheet count, so the shown sheet is pulled back to the last sheet.
    renumberTable(form, true);
    if (form.sheetNo > form.sheetCount)
        form.sheetNo = std::max(form.sheetCount, 1);
    fillValues(form, true);
    form.changed = true;
    closeProgress();

    // There is no recalculation after a cancel, without recalculate, or when no column was filled;
    // a single non-number column is not recalculated at all.
    if (run.result.cancelled || !options.recalculate || targets.empty())
        return run.result;
    if (targets.size() > 1) {
        recalcForm(form);
    } else if (list[targets.front()].fieldKind == FieldKind::Number) {
        // One number column: each of its lines committed again, sheet by sheet.
        const int pos = targets.front();
        const int shown = form.sheetNo;
        prepareProgress(std::max(form.linesPerSheet, 1) * std::max(form.sheetCount, 1), QStringLiteral("Пересчёт"),
                        true);
        int done = 0;
        for (int sheet = 1; sheet <= form.sheetCount && !progressCancelled(); ++sheet) {
            // goToSheet may stop short; the walk then ends, and the shown sheet is restored after
            // the loop in either case.
            goToSheet(form, sheet);
            if (form.sheetNo != sheet)
                break;
            for (int line = 1; line <= form.linesPerSheet; ++line) {
                const int input = form.inputOf(pos, line);
                // Lines of the sheet without an input are only counted for progress.
                if (input >= 0)
                    commitInput(form, input, form.inputs[input].text, true);
                stepProgress(++done);
            }
        }
        goToSheet(form, shown);
        closeProgress();
    }
    return run.result;
}

QString rejectedRnnText(const TableImportResult &result)
{
    if (result.rejectedRnn == 0)
        return {};
    QString lines;
    for (int i = 0; i < result.rejectedLines.size(); ++i) {
        if (i > 0)
            lines += QStringLiteral(", ");
        // A CR breaks the list after the 14th number, and "..." follows when more than 30 were
        // rejected: 32 rejected give 30 numbers and then "...".
        if (i == 14)
            lines += QLatin1Char('\r');
        lines += QString::number(result.rejectedLines[i]);
    }
    if (result.rejectedRnn > kListedRnnLines)
        lines += QStringLiteral("...");
    return QStringLiteral("Некоторые из импортируемых РНН (") + QString::number(result.rejectedRnn) +
           QStringLiteral(")\r\n") + QStringLiteral("небыли приняты т.к. содержали ошибку.\r\n\r\n") +
           QStringLiteral("Строки: ") + lines;
}

void reportRejectedRnn(const TableImportResult &result)
{
    const QString text = rejectedRnnText(result);
    if (!text.isEmpty())
        showInformation(text, QStringLiteral("Ошибочные РНН"));
}

QString firstRefusedCell(const FormState &form, const TableImportResult &result)
{
    // With refused 0, or a column position that is no field, the identifier is empty.
    const FieldDef *f = result.refused > 0 ? form.field(result.firstRefusedColumn) : nullptr;
    if (!f)
        return {};
    // The cell identifier, then '@' and the line of the first refused value.
    return cellIdentifier(form.id.kind, form.id.declaration, form.id.appendix, *f) + QLatin1Char('@') +
           QString::number(result.firstRefusedLine);
}

QString refusedValuesText(const TableImportResult &result)
{
    if (result.refused == 0)
        return {};
    return QStringLiteral("Не приняты значения (%1), которые ячейки не могут хранить: они оставлены пустыми.\r\n"
                          "Первое из них - в строке %2.")
        .arg(result.refused)
        .arg(result.firstRefusedLine);
}

// Export

int exportLineCount(const FormState &form)
{
    bool withTotal = false;
    const int pos = numberingColumn(form, &withTotal);
    if (pos < 0)
        return 0;
    const FieldDef &f = form.fields()[pos];
    bool ok = false;
    const int n = valueEntry(form.valueAt(pos), 0).trimmed().toInt(&ok);
    // Entry 0 of the numbering column holds the highest used line index that renumberLines writes
    // there. An unreadable or negative entry counts as 0, and a total line adds one.
    return (ok ? std::max(n, 0) : 0) + (f.hasTotal ? 1 : 0);
}

namespace {

QString exportCellText(const FieldDef &f, const QString &stored)
{
    QString t = stored.trimmed();
    // A date stored as a day count (no '.') within the range below is written as dd.MM.yyyy,
    // counted from the fixed base date; a text starting with "Графа" is left as it is.
    if (f.fieldKind == FieldKind::Date && !t.isEmpty() && !t.startsWith(QStringLiteral("Графа")) && !t.contains(u'.')) {
        bool ok = false;
        const qint64 serial = t.toLongLong(&ok);
        if (ok && serial > -700000 && serial < 3000000)
            t = QDate(1899, 12, 30).addDays(serial).toString(QStringLiteral("dd.MM.yyyy"));
    }
    // Numbers that are not right-aligned get a leading no-break space, which cellValue strips on
    // import.
    if (f.fieldKind == FieldKind::Number && f.alignment != QLatin1String("R") && !t.isEmpty())
        t.prepend(kNoBreakSpace);
    return t;
}

struct Rows {
    std::vector<QString> rows;
    void put(int row, int column, const QString &text)
    {
        if (row < 0)
            return;
        // Rows grow on demand, and put pads the row with TABs up to column: put(2, 3, "x") on an
        // empty row writes "\t\t\tx". The padding counts the TABs already there, so each row is
        // built from left to right and a column with nothing on a row is still placed correctly
        // later.
        if (static_cast<int>(rows.size()) <= row)
            rows.resize(row + 1);
        QString &r = rows[row];
        int tabs = static_cast<int>(r.count(u'\t'));
        while (tabs < column) {
            r += u'\t';
            ++tabs;
        }
        r += text;
    }
};

} // namespace

QString tableExportText(const FormState &form, int target, const TableExportOptions &options)
{
    if (target < 0)
        return {};
    const auto &list = form.fields();
    const int n = exportLineCount(form);
    int from = 1, to = 0;
    if (!options.file) {
        from = options.from;
        // The clipboard takes lines from..to, with to defaulting to the line count capped at
        // 50000; a file ignores both.
        to = options.to < 0 ? std::min(n, kMaxClipboardLines) : options.to;
        if (from < 1 || to < 1 || to < from)
            return {};
    }

    // The columns in definition order.
    struct Column {
        int pos;
        bool generated;
    };
    std::vector<Column> columns;
    const int first = options.allColumns ? 0 : target;
    const int last = options.allColumns ? static_cast<int>(list.size()) - 1 : target;
    for (int pos = first; pos <= last; ++pos) {
        const FieldDef &f = list[pos];
        if (!form.ownsField(f) || !isTableColumn(f) || f.fieldKind == FieldKind::Label ||
            f.fieldKind == FieldKind::Check)
            continue;
        if (isNumbering(f)) {
            // A numbering column is exported only from page 1, and only when the form is numbered
            // by hand or numbers are generated; generated numbers replace the stored values.
            if (f.page != 1 || !(form.handNumbering() || options.numbers))
                continue;
            columns.push_back({pos, options.numbers});
        } else {
            columns.push_back({pos, false});
        }
    }
    if (columns.empty())
        return {};

    // The file takes every used line: the highest used entry of any column decides how far the
    // generated numbers go.
    int fileLast = 0;
    // fileLast is the longest stored list among the non-generated columns; when there is none, it
    // falls back to the numbering count.
    for (const Column &c : columns)
        if (!c.generated)
            fileLast = std::max(fileLast, static_cast<int>(form.valueAt(c.pos).values.size()));
    if (fileLast == 0)
        fileLast = n;

    Rows out;
    const int h = options.header ? 1 : 0;
    const int firstLine = std::max(from, 2);
    int x = 0;
    for (int j = 0; j < static_cast<int>(columns.size()); ++j) {
        const Column &c = columns[j];
        const FieldDef &f = list[c.pos];
        const FieldValue &v = form.valueAt(c.pos);
        if (options.header) {
            QString heading = f.label;
            heading.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            heading.replace(u'\r', u' ');
            heading.replace(u'\n', u' ');
            out.put(0, j, f.letter + QStringLiteral(": ") + heading);
        }
        out.put(h, j, c.generated ? QString(kNoBreakSpace) + QLatin1Char('1') : exportCellText(f, valueEntry(v, 0)));
        // x stretches the clipboard range by one line for a column without a total that is a
        // numbering column or the only column; once set, it stays for the later columns.
        if (!f.hasTotal && (isNumbering(f) || columns.size() == 1))
            x = 1;
        const int count = static_cast<int>(v.values.size());
        int lo = firstLine, hi = 0;
        if (options.file) {
            hi = c.generated ? fileLast : count;
        } else {
            int fc = from, tc = to;
            // On the clipboard the range is cut to the column's own list, except that generated
            // numbers run up to to, bounded by the line count.
            if (fc > count)
                fc = std::max(count, 1);
            if (tc > count && !c.generated)
                tc = std::max(count, 1);
            if (c.generated)
                tc = std::min(tc, n);
            lo = std::max(fc, 2);
            hi = tc + x;
        }
        for (int line = lo; line <= hi; ++line) {
            const int row = h + 1 + (line - firstLine);
            out.put(row, j,
                    c.generated ? QString(kNoBreakSpace) + QString::number(line)
                                : exportCellText(f, valueEntry(v, line - 1)));
        }
    }
    QString text;
    for (const QString &r : out.rows) {
        text += r;
        // Every row, the last one included, ends with CR LF.
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString tableExportText(EngineContext &context, const FormId &form, const TableExportOptions &options)
{
    int version = context.openVersion(form.declaration);
    // A declaration that is not open gives no text.
    if (version == kNotLoaded)
        return {};
    if (version > 9)
        version += 2000;
    auto state = buildForm(context, form, version, false);
    // A form that cannot be built gives no text; otherwise its values are filled and the first
    // exportable column from position 0 is taken.
    if (!state)
        return {};
    fillValues(*state, true);
    const int target = findTransferColumn(*state, TransferUse::Export, -1, true);
    return tableExportText(*state, target, options);
}

QString defaultExportFileName(const FormState &form, const QString &importFolder)
{
    QString folder = importFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    // The folder, declaration and appendix joined with '.', plus the first three characters of the
    // line key for an additional form, then ".txt".
    QString name = folder + threeDigits(form.id.declaration) + QLatin1Char('.') + twoDigits(form.id.appendix);
    if (form.id.isAdditional())
        name += QLatin1Char('.') + form.id.lineKey.left(3);
    return name + QStringLiteral(".txt");
}

QString exportFileName(const QString &name)
{
    QString t = name.trimmed();
    // ".txt" is added when missing, in any letter case: "report" becomes "report.txt". A name that
    // is only ".txt", or whose file name has 4 characters or fewer, is refused with an empty
    // result.
    if (!t.right(4).endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        t += QStringLiteral(".txt");
    if (t.compare(QStringLiteral(".txt"), Qt::CaseInsensitive) == 0 || QFileInfo(t).fileName().size() <= 4)
        return {};
    return t;
}

QByteArray exportFileBytes(const QString &text)
{
    // A single character outside CP1251 makes the whole file UTF-8 with a byte-order mark, which
    // decodeSourceText reads back on import; otherwise the whole file is CP1251.
    for (const QChar c : text)
        if (unicodeToCp1251(c.unicode()) < 0)
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return toCp1251(text);
}

QString exportFailureText(const QString &path)
{
    return QStringLiteral("Не удалось записать файл \"") + path + QStringLiteral("\".\r\n") +
           QStringLiteral("Убедитесь в наличии прав доступа.");
}

bool writeExportFile(const QString &path, const QString &text)
{
    if (saveFileBytes(path, exportFileBytes(text)))
        return true;
    // The user is told of the failure here; callers only get false.
    showError(exportFailureText(path));
    return false;
}

} // namespace formia

/*
 * Pastes clipboard text into a form's fields one value at a time. The text is flattened into a
 * single list in which TABs and line breaks alike end a value. pasteValues feeds that list to the
 * fields in definition order, starting from the focused one, and commits each value as a typed
 * entry would be committed. When a page ends on a per-sheet field, the walk moves to the next
 * sheet and starts again at the same field. pasteConfirmationText counts the same text for the
 * question that is asked first.
 */
#include "engine/table_paste.h"

#include "common/messages.h"
#include "engine/cell_entry.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <QRegularExpression>

namespace formia {

namespace {

const QString kCaption = QStringLiteral("Вставка нескольких значений");

// Lines at CR LF, LF or CR; a last line end makes no empty line.
QStringList splitLines(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // Only one trailing empty piece is dropped: "a\n" gives one line, and "a\n\n" gives two, the
    // second of them empty.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString pasteConfirmationText(const QString &text)
{
    const qsizetype firstEnd = text.indexOf(QStringLiteral("\r\n"));
    // Columns count the TABs of the first CR LF line only: "a\tb\r\nc\td\r\n" gives 2 columns, 2
    // rows and, once TABs are turned into line ends, 4 cells.
    const int columns = static_cast<int>(text.left(firstEnd < 0 ? text.size() : firstEnd).count(u'\t')) + 1;
    int rows = static_cast<int>(text.count(QStringLiteral("\r\n")));
    // A text with no CR LF whose first line has content counts as one row.
    if (rows == 0 && !splitLines(text).value(0).isEmpty())
        rows = 1;
    QString cells = text;
    cells.replace(u'\t', QStringLiteral("\r\n"));
    const int count = static_cast<int>(splitLines(cells).size());
    return QStringLiteral("Заполнить ячейки последовательно, начиная с текущей, значениями из буфера обмена?\r\r"
                          "столбцов: ") +
           QString::number(columns) + QStringLiteral("\r") + QStringLiteral("строк: ") + QString::number(rows) +
           QStringLiteral("\r") + QStringLiteral("ячеек: ") + QString::number(count) + QStringLiteral("\r\r") +
           QStringLiteral("Для корректного заполнения псевдо-табличных форм, ") +
           QStringLiteral("столбцы в буфере обмена должны соответствовать ") +
           QStringLiteral("столбцам формы. Курсор должен находиться в первой ") +
           QStringLiteral("строке текущего листа таблицы.");
}

PasteResult pasteValues(FormState &form, int input, const QString &text)
{
    PasteResult result;
    if (input < 0 || input >= static_cast<int>(form.inputs.size()) || !form.field(form.inputs[input].fieldPos))
        return result;
    if (text.trimmed().isEmpty()) {
        showInformation(QStringLiteral("Буфер обмена пуст."), kCaption);
        return result;
    }
    const int start = form.inputs[input].fieldPos;
    // A table column is handed back to the caller before the question is asked.
    if (isTableColumn(*form.field(start))) {
        result.outcome = PasteOutcome::TableColumn;
        return result;
    }
    if (askConfirmation(pasteConfirmationText(text), kCaption) != Answer::Yes) {
        result.outcome = PasteOutcome::Declined;
        return result;
    }
    result.outcome = PasteOutcome::Pasted;
    QString cells = text;
    cells.replace(u'\t', QStringLiteral("\r\n"));
    const QStringList values = splitLines(cells);
    const auto &list = form.fields();
    const int page = form.inputs[input].page;
    int next = 0;
    while (next < values.size()) {
        const int before = next;
        int previous = -1;
        bool nextSheet = false;
        for (int pos = start; pos < static_cast<int>(list.size()) && next < values.size(); ++pos) {
            const FieldDef &f = list[pos];
            // A field on another page, or one lettered "_", ends this sheet's walk; the next sheet
            // follows only when the last field walked was a per-sheet field.
            if (f.page != page || f.letter == QLatin1String("_")) {
                nextSheet = previous >= 0 && list[previous].perSheet;
                break;
            }
            previous = pos;
            // Passed-over fields take no value. The walk restarts from start on every sheet, so
            // each sheet fills the same run of fields.
            if (!form.ownsField(f) || f.fieldKind == FieldKind::Label || !f.predefined.isEmpty() ||
                (!f.formula.isEmpty() && !f.formula.startsWith(u'=')))
                continue;
            const QString value = values[next++];
            const int in = form.inputOf(pos);
            if (in < 0)
                continue; // the value is used up all the same
            switch (form.inputs[in].kind) {
            case InputKind::Check:
                // Only "-1" and "+" tick the box and any other value clears it; clickCheck then
                // runs for the input.
                form.inputs[in].checked = value == QLatin1String("-1") || value == QLatin1String("+");
                clickCheck(form, in);
                break;
            case InputKind::Date: {
                QString d = value;
                // Dates typed with '/' are read with '.'.
                d.replace(u'/', u'.');
                result.refused += commitEntry(form, in, d, true).refused;
                break;
            }
            case InputKind::Edit: result.refused += commitEntry(form, in, value, true).refused; break;
            default: break;
            }
        }
        // A sheet field's page goes on with the next sheet; a walk that took nothing or a sheet
        // that cannot be shown ends the pasting.
        if (!nextSheet || next == before || next >= values.size())
            break;
        // goToSheet may fail to reach the next sheet; the pasting then stops, and the values taken
        // so far are counted in used.
        const int sheet = form.sheetNo + 1;
        goToSheet(form, sheet);
        if (form.sheetNo != sheet)
            break;
    }
    result.used = next;
    // The form is marked changed even when every value was refused or skipped.
    form.changed = true;
    return result;
}

} // namespace formia

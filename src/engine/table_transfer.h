#pragma once
// Moving table columns in and out of a form as tab-separated text: the column a command starts
// at, the import of a source table into the lists of values, and the export of the lists as
// text. Everything works on the project's store through a FormState, shown or not; the dialogs
// only choose what to move and where the text goes.
#include "catalogue/form_id.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace formia {

class EngineContext;
class FormState;
class SourceTable;

enum class TransferUse { Import, Export };

// A table column of the form that the import may fill: its formula empty, overwritable ("=")
// or calculation switched off; the "№" column only while lines are numbered by hand.
bool isImportableColumn(const FormState &form, int pos);
// A table column the export may start at (formulas do not matter).
bool isExportableColumn(const FormState &form, int pos);
// The first input a window focuses (enabled, editable, in the tab order), -1 when none.
int firstFocusableInput(const FormState &form);
// The column a command works on: the focused input's field when it qualifies, else the
// first qualifying position from the first focusable input's field on (fromStart: from
// position 0, the export asked for without a window). -1 when none qualifies.
int findTransferColumn(const FormState &form, TransferUse use, int focusedInput = -1, bool fromStart = false);
// The entry offset of "Заполнять графу начиная с текущей строки": the line of the input on the
// current sheet, counted over all sheets, less one.
int startOffsetAt(const FormState &form, int input);

struct TableImportOptions {
    int startOffset = 0;      // the first value goes into entry startOffset + 1
    std::vector<int> columns; // source columns from 0, in order; empty: every column
    int firstRow = 0;         // source lines from 0
    int lastRow = -1;         // inclusive; -1: the last line
    bool quick = false;       // "Быстрый импорт": most checks off
    bool clearBefore = false; // "Очищать форму перед импортом всех граф": every value counts
    bool importNumbers = false; // "Импорт номеров строк" into the "№" column (hand numbering)
    int firstNumber = 0;        // numbers the "№" column from this value when not 0
    bool recalculate = true;    // "Пересчёт после импорта"
    // The first source row is this program's export's totals row when it reads as one (every
    // column without a total empty, every total the sum of the lines below): it is not a line.
    bool skipExportTotals = true;
    // The code look-up of declarations below 10 ("03_TNVed.dbf"): the name of a code, empty
    // when not found. Unset: no look-up.
    std::function<QString(const QString &code)> codeName;
};

struct TableImportResult {
    int columns = 0; // source columns imported
    int rows = 0;    // source rows per column
    bool cancelled = false;
    int rejectedRnn = 0;
    QList<int> rejectedLines; // the lines of the first 30 rejected RNNs
    // Values the cells could not hold (characters outside the cell's code page, a text in a
    // number column, an impossible date): left empty, as the window shows them.
    int refused = 0;
    int firstRefusedLine = 0;   // its line, counted over all sheets from 1
    int firstRefusedColumn = -1; // its target column's position
    bool totalsRowSkipped = false;
};

// The status line every 1000 source rows: "Графа " + letter + "(" + its place in the alphabet +
// "): " + row + " / " + last row, with digit groups.
QString importNote(const QString &letter, int row, int lastRow);
// Imports the source into the form from column `target` on (steps: value rules by kind,
// counters, totals, recalculation). The caller refreshes its window.
TableImportResult importTable(FormState &form, int target, const SourceTable &source,
                              const TableImportOptions &options);
// The information about rejected RNNs ("Ошибочные РНН"), empty when none were.
QString rejectedRnnText(const TableImportResult &result);
// Tells the user about rejected RNNs, when there are any.
void reportRejectedRnn(const TableImportResult &result);
// The cell of the first value the import refused ("d200.01.001g_B@3") and the text that counts
// them; empty when none was refused.
QString firstRefusedCell(const FormState &form, const TableImportResult &result);
QString refusedValuesText(const TableImportResult &result);

struct TableExportOptions {
    bool allColumns = true; // "Экспортировать все графы", else only the target
    bool header = true;     // "Включать заголовки"
    bool numbers = false;   // "Включать номера строк": the "№" column's numbers generated
    bool file = false;      // the file's range: every used line of every column
    int from = 1;           // the clipboard's lines (the totals row is line 1)
    int to = -1;            // -1: min(line count, 50000)
};

// n: the number of used lines in the "№" column's entry 0, one more when it has a total line.
int exportLineCount(const FormState &form);
// The export text of the columns from `target` (see findTransferColumn): rows of TAB-separated
// cells, each ending in CR LF: the header row, the totals row, then the lines. Empty when the
// range is empty or there is no column.
QString tableExportText(const FormState &form, int target, const TableExportOptions &options);
// The same for a form of a project without any window (the export asked for without a
// control): all columns from the first exportable one, with headers, the clipboard's default
// range unless options say otherwise. The form's declaration must be open in the context.
// Empty when the form cannot be built or has no table.
QString tableExportText(EngineContext &context, const FormId &form, const TableExportOptions &options = {});

// NNN.PP[.KKK].txt in the import folder.
QString defaultExportFileName(const FormState &form, const QString &importFolder);
// The name trimmed, ".txt" appended unless it ends so; empty when nothing but ".txt" is left.
QString exportFileName(const QString &name);
// The file's bytes: CR LF lines in CP1251, or UTF-8 after a byte-order mark when a character
// has no CP1251 byte.
QByteArray exportFileBytes(const QString &text);
// Writes through a temporary file; on failure tells the user with the file's name.
bool writeExportFile(const QString &path, const QString &text);
QString exportFailureText(const QString &path);

} // namespace formia

#pragma once
// The table commands of a form window: "Импорт граф из файла...", "Экспорт таблицы...",
// "Импорт из XML..." and "Вставить несколько значений...", with their keys, and the tool-bar
// button sb_Import with its drop-down.
class QToolBar;

namespace formia {

class FormWindow;
class TableImportDialog;

// Adds the commands to the window (as its actions) and sb_Import to the tool bar.
void addTableCommands(FormWindow &window, QToolBar *tool);

// Enables the table commands, the line commands, "Очистить столбец" and hand numbering as the
// focused input allows (sb_Import follows the import and the line commands).
void enableTableCommands(FormWindow &window, int input);

// The commands. fromClipboard: the clipboard import that pasting into a table column starts.
void importTableCmd(FormWindow &window, bool fromClipboard = false);
void exportTableCmd(FormWindow &window);
void importXmlCmd(FormWindow &window);
void pasteValuesCmd(FormWindow &window);

// The import dialog while it is open (tests drive it); nullptr otherwise.
TableImportDialog *openTableImportDialog();

} // namespace formia

/*
 * Builds the table commands of a form window and runs them. command() wraps each one as a QAction
 * owned by the window, with a shortcut scoped to the window, that does nothing while
 * operationRunning() reports an operation. addTableCommands puts these actions, plus the line
 * commands found by object name, into the sb_Import drop-down. enableTableCommands later finds the
 * same actions by object name and enables them from tableCommandStates. Each command picks a
 * target column from the focused input, runs a dialog and hands the work to the core's transfer
 * functions. When values changed, it calls valuesFilled and announceValuesChanged so the window
 * redraws and the project recomputes its fill states.
 */
#include "engine/widgets/table_commands.h"

#include "catalogue/start_up.h"
#include "common/messages.h"
#include "common/widgets/status_progress.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "engine/table_paste.h"
#include "engine/table_transfer.h"
#include "engine/widgets/form_window.h"
#include "engine/widgets/table_export_dialog.h"
#include "engine/widgets/table_import_dialog.h"
#include "engine/xml_table_import.h"
#include "reference/customs_code_lookup.h"
#include "settings/config.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace formia {

namespace {

// What the commands remember while the program runs: the last imported file and the folder of
// the last XML import.
QString &lastImportedFile()
{
    // Function-local static: it lives for the whole program run, is shared by every window and
    // host, and stays empty until the first accepted file import.
    static QString file;
    return file;
}

QString &lastXmlFolder()
{
    static QString folder;
    return folder;
}

// A QPointer becomes null when its dialog is destroyed, so openTableImportDialog cannot hand out a
// pointer to a dialog that is gone.
QPointer<TableImportDialog> &importDialog()
{
    static QPointer<TableImportDialog> dialog;
    return dialog;
}

// The host's settings, or defaults kept while the program runs.
Config &config(FormWindow &window)
{
    // Windows without a host, or whose host has no Config, all share this one static, and what
    // they remember lasts until the program ends.
    static Config defaults;
    FormWindowHost *host = window.host();
    return host && host->config ? *host->config : defaults;
}

// The hint may be "short|long"; section(u'|', -1) keeps the text after the last bar, so "Импорт
// граф из файла|Заполнить таблицу..." gives the tooltip "Заполнить таблицу...", and a hint without
// a bar is used whole.
QAction *command(FormWindow &w, const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                 void (*run)(FormWindow &))
{
    auto *a = new QAction(caption, &w);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint.section(u'|', -1));
    a->setStatusTip(hint.section(u'|', -1));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The window is captured by reference; the action is its child and is destroyed with it, so
    // the handler cannot outlive the window. A trigger during a running operation is dropped
    // silently.
    QObject::connect(a, &QAction::triggered, &w, [&w, run] {
        if (!operationRunning())
            run(w);
    });
    w.addAction(a);
    return a;
}

} // namespace

void addTableCommands(FormWindow &window, QToolBar *tool)
{
    // The import is wrapped in a lambda because importTableCmd has a defaulted second parameter
    // and so does not convert to void (*)(FormWindow &).
    QAction *import = command(window, "ImportGrafaCmd", QStringLiteral("Импорт граф из файла..."),
                              QStringLiteral("Импорт граф из файла|Заполнить таблицу данными из текстового файла"),
                              QKeySequence(Qt::CTRL | Qt::Key_I), [](FormWindow &w) { importTableCmd(w); });
    QAction *exportCmd = command(window, "ExportGrafaCmd", QStringLiteral("Экспорт таблицы..."),
                                 QStringLiteral("Сохранить таблицу в текстовый файл"),
                                 QKeySequence(Qt::CTRL | Qt::Key_E), exportTableCmd);
    QAction *xml = command(window, "ImportXMLcmd", QStringLiteral("Импорт из XML..."),
                           QStringLiteral("Заполнить таблицу данными из файла XML"), QKeySequence(Qt::CTRL | Qt::Key_L),
                           importXmlCmd);
    // The paste command becomes one of the window's actions only and is not put into the drop-down
    // below.
    command(window, "InsGroupCmd", QStringLiteral("Вставить несколько значений..."),
            QStringLiteral("Вставить несколько значений"), QKeySequence(Qt::CTRL | Qt::Key_G), pasteValuesCmd);

    auto *button = new QToolButton(tool);
    button->setObjectName(QStringLiteral("sb_Import"));
    button->setText(QStringLiteral("Таблица"));
    button->setToolTip(QStringLiteral("Импорт из файла, удаление и добавление строк и др."));
    // With MenuButtonPopup, the main part of the button runs the import (connected below) and the
    // arrow opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(button);
    menu->addAction(import);
    menu->addAction(exportCmd);
    menu->addSeparator();
    menu->addAction(xml);
    // The button is enabled while the import or a line command is.
    std::vector<QAction *> opening{import};
    // The line commands must already be window actions when this runs; one that is not found is
    // left out of both the menu and the enable rule.
    for (const char *name : {"InsertLineCmd", "DeleteLineCmd"})
        if (QAction *line = window.findChild<QAction *>(QLatin1String(name))) {
            menu->addAction(line);
            opening.push_back(line);
        }
    // A change to any action in the list recounts all of them: the button is enabled when at least
    // one is, so with the import off but InsertLineCmd on it stays live. Each lambda holds its own
    // copy of the vector.
    for (QAction *a : opening)
        QObject::connect(a, &QAction::changed, button, [button, opening] {
            button->setEnabled(std::any_of(opening.begin(), opening.end(), [](QAction *o) { return o->isEnabled(); }));
        });
    button->setMenu(menu);
    // The click bypasses the import action's handler, so the check against a running operation is
    // repeated here.
    QObject::connect(button, &QToolButton::clicked, &window, [&window] {
        if (!operationRunning())
            importTableCmd(window);
    });
    tool->addWidget(button);
}

void enableTableCommands(FormWindow &window, int input)
{
    // Actions are matched by object name, so these strings must equal the names given in command()
    // and to the window's line and hand-numbering actions; a renamed action is no longer enabled
    // or disabled here.
    const TableCommandStates s = tableCommandStates(window.form(), input);
    // The window's own actions, not a search through every input of the blank.
    for (QAction *a : window.actions()) {
        const QString name = a->objectName();
        if (name == u"ClearGrafaCmd")
            a->setEnabled(s.clearColumn);
        else if (name == u"InsertLineCmd" || name == u"DeleteLineCmd")
            a->setEnabled(s.lineCommands);
        else if (name == u"HandNumberCmd")
            a->setEnabled(s.handNumbering);
        else if (name == u"ImportGrafaCmd" || name == u"ExportGrafaCmd" || name == u"ImportXMLcmd")
            a->setEnabled(s.transfer);
    }
}

TableImportDialog *openTableImportDialog()
{
    return importDialog().data();
}

void importTableCmd(FormWindow &window, bool fromClipboard)
{
    FormState &form = window.form();
    const int focused = window.currentInput();
    // A negative result means no column of the form takes an import, and the command ends without
    // a message.
    const int target = findTransferColumn(form, TransferUse::Import, focused);
    if (target < 0)
        return;
    Config &c = config(window);
    TableImportDialog dialog(form.fields()[target].label, c.lastTableFolder, c.firstLineHeaders, form.handNumbering(),
                             &window);
    // Published for openTableImportDialog only while exec runs, and cleared right after, so the
    // static never points at this stack dialog once it is gone.
    importDialog() = &dialog;
    if (fromClipboard) {
        const QClipboard *clip = QGuiApplication::clipboard();
        dialog.setClipboardText(clip ? clip->text() : QString());
    } else {
        dialog.setReloadFile(lastImportedFile());
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    importDialog() = nullptr;
    // The heading-line choice is remembered even on Cancel. The folder and the file are stored
    // only on acceptance and only for file imports, so a clipboard import leaves the reload file
    // as it was.
    c.firstLineHeaders = dialog.firstLineHeaders();
    if (!accepted)
        return;
    if (!fromClipboard) {
        c.lastTableFolder = dialog.importFolder();
        lastImportedFile() = dialog.loadedFile();
    }
    TableImportOptions options = dialog.options();
    // Whether the column is cleared first comes from the configuration, not from the dialog.
    options.clearBefore = c.clearBeforeImport;
    if (dialog.fromCurrentRow())
        options.startOffset = startOffsetAt(form, focused);
    // For forms whose declaration number is below 10, the options carry a code-name lookup built
    // from the program folder.
    if (form.id.declaration < 10)
        options.codeName = customsCodeLookup(programFolderPath());
    const TableImportResult result = importTable(form, target, dialog.source(), options);
    // The window is refreshed and the change is announced before the rejected values are reported,
    // since the import may have written part of its values.
    window.valuesFilled();
    window.announceValuesChanged();
    reportRejectedRnn(result);
    if (const QString refused = refusedValuesText(result); !refused.isEmpty())
        showInformation(refused, QStringLiteral("Импорт граф"));
}

void exportTableCmd(FormWindow &window)
{
    FormState &form = window.form();
    const int target = findTransferColumn(form, TransferUse::Export, window.currentInput());
    if (target < 0)
        return;
    Config &c = config(window);
    // The line count lets the dialog propose a line range that ends at the table's last line.
    TableExportDialog dialog(defaultExportFileName(form, c.lastTableFolder), exportLineCount(form), &window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TableExportOptions options = dialog.options();
    // No return follows before restoreOverrideCursor, so the wait cursor is always taken down
    // again.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (dialog.toFile()) {
        // When exportFileName gives an empty name, nothing is written and no message is shown.
        const QString name = exportFileName(dialog.fileName());
        if (!name.isEmpty())
            writeExportFile(name, tableExportText(form, target, options));
    } else {
        const QString text = tableExportText(form, target, options);
        QClipboard *clip = QGuiApplication::clipboard();
        if (!text.isEmpty()) {
            if (clip)
                clip->setText(text);
            // The clipboard is read back to check that the text arrived. An empty export text
            // leaves the clipboard untouched and shows no error.
            if (!clip || clip->text() != text)
                showError(QStringLiteral("Не удалось поместить таблицу в буфер обмена.\r\n") +
                          QStringLiteral("Убедитесь в наличии прав доступа."));
        }
    }
    QApplication::restoreOverrideCursor();
}

void importXmlCmd(FormWindow &window)
{
    FormState &form = window.form();
    const int target = xmlImportTarget(form, window.currentInput());
    if (target < 0)
        return;
    // XML import only fills a form whose target is still empty; otherwise the user is told why and
    // nothing is read.
    if (!xmlImportFormEmpty(form, target)) {
        showInformation(QStringLiteral("Для импорта из XML форма должна быть пустой."),
                        QStringLiteral("Форма не пуста"));
        return;
    }
    const QString path = QFileDialog::getOpenFileName(&window, QStringLiteral("Импорт из XML"), lastXmlFolder(),
                                                      QStringLiteral("Файлы XML (*.xml *.efn *.nds *.isd *.mop)"));
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if opening or importing it fails
    // afterwards.
    lastXmlFolder() = QFileInfo(path).absolutePath();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("Не удалось открыть файл \"") + path + QStringLiteral("\".\r\n") + f.errorString());
        return;
    }
    // Only the Imported outcome refreshes the window and announces the change.
    if (importXml(form, target, f.readAll()) == XmlImportOutcome::Imported) {
        window.valuesFilled();
        window.announceValuesChanged();
    }
}

void pasteValuesCmd(FormWindow &window)
{
    const int input = window.currentInput();
    const QClipboard *clip = QGuiApplication::clipboard();
    const PasteResult r = pasteValues(window.form(), input, clip ? clip->text() : QString());
    // When the focused input is in a table column, the paste becomes the clipboard import: the
    // import dialog opens with the clipboard text.
    if (r.outcome == PasteOutcome::TableColumn) {
        importTableCmd(window, true);
        return;
    }
    if (r.outcome == PasteOutcome::Pasted) {
        window.valuesFilled();
        window.announceValuesChanged();
    }
}

} // namespace formia

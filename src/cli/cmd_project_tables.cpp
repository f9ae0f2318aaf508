// formia-cli project table-import | table-export | paste | xml-import: table columns moved in
// and out of a form as "Импорт граф", "Экспорт таблицы", "Вставить несколько значений..." and
// "Импорт из XML" do.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/engine_session.h"
#include "cli/form_access.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/table_paste.h"
#include "engine/table_source.h"
#include "engine/table_transfer.h"
#include "engine/value_lists.h"
#include "engine/xml_table_import.h"
#include "reference/customs_code_lookup.h"

#include <QFile>

#include <cstdio>

namespace formia::cli {

namespace {

// Moves table data into and out of a form's columns. table-import, paste and xml-import read FILE
// or stdin before loading the project for writing, open the form through a FormCache and choose a
// target column by its letter or by the form's default. They write back only through saveChanged.
// table-export loads read-only and sends tab-separated text to a file or standard output, and the
// parsing helpers turn the 1-based numbers users type into the 0-based positions
// TableImportOptions takes.
bool readInput(const QString &name, QByteArray *bytes)
{
    QFile f;
    // "-" opens the process's stdin; any other name is set and opened in one expression through
    // the comma operator, and the whole input is then read at once.
    const bool ok = name == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                               : (f.setFileName(name), f.open(QIODevice::ReadOnly));
    if (!ok)
        return false;
    *bytes = f.readAll();
    return true;
}

// The input FILE|- (the third argument) read, then the project (the first) loaded for writing.
int readAndLoad(EngineSession &s, const QStringList &p, QByteArray *bytes)
{
    // The input is read before the project is loaded, so a missing file fails without opening the
    // project for writing.
    if (!readInput(p[2], bytes))
        return dataError(s.ctx, QStringLiteral("Файл не найден: ") + p[2]);
    return s.load(p[0], true);
}

// The options checked, then PROJECT X FILE|- as readAndLoad takes them.
int openWithInput(Args &a, EngineSession &s, const QString &syntax, QStringList *p, QByteArray *bytes)
{
    if (int rc = checkOptions(s.ctx, a))
        return rc;
    *p = a.positional();
    if (p->size() != 3)
        return usage(s.ctx, syntax);
    return readAndLoad(s, *p, bytes);
}

// The table column with that letter ("БС"), -1 when the form has none.
int columnByLetter(const FormState &form, const QString &letter)
{
    // The first owned table column whose letter matches exactly wins, in field order.
    const auto &list = form.fields();
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
        if (form.ownsField(list[pos]) && isTableColumn(list[pos]) && list[pos].letter == letter)
            return pos;
    return -1;
}

// "1,3-4" as columns from 0; false when malformed.
bool parseColumnList(const QString &text, std::vector<int> *out)
{
    // Example: "1,3-4" gives 0, 2, 3. Duplicates are kept ("1,1" gives 0, 0) and positions are
    // appended to what *out held. "3-1", "0", "1-2-3", an empty part or a column past
    // kMaxSourceColumns each make the whole list false.
    for (const QString &part : text.split(u',')) {
        const QStringList ends = part.split(u'-');
        bool ok1 = false, ok2 = true;
        const int a = ends.value(0).trimmed().toInt(&ok1);
        const int b = ends.size() > 1 ? ends[1].trimmed().toInt(&ok2) : a;
        if (!ok1 || !ok2 || ends.size() > 2 || a < 1 || b < a || b > kMaxSourceColumns)
            return false;
        for (int c = a; c <= b; ++c)
            out->push_back(c - 1);
    }
    return !out->empty();
}

// "A-B", "A-" or "A" from 1; last -1 runs to the end.
bool parseRange(const QString &text, int *first, int *last)
{
    // Examples: "2-5" gives 2 and 5, "3-" gives 3 and -1, "4" gives 4 and 4, while "5-2", "0" and
    // "1-2-3" fail.
    const QStringList ends = text.split(u'-');
    bool ok = false;
    *first = ends.value(0).trimmed().toInt(&ok);
    if (!ok || *first < 1 || ends.size() > 2)
        return false;
    *last = *first;
    if (ends.size() == 2) {
        if (ends[1].trimmed().isEmpty()) {
            *last = -1;
        } else {
            *last = ends[1].trimmed().toInt(&ok);
            if (!ok || *last < *first)
                return false;
        }
    }
    return true;
}

// On failure *rc holds the usage or data error and nullptr is returned; on success *rc is
// untouched.
FormState *openFormArg(Context &ctx, FormCache &cache, const QString &text, int *rc)
{
    FormAddress addr;
    if (!parseFormAddress(text, &addr)) {
        *rc = usage(ctx, QStringLiteral("FORM is DDD.PP or DDD.PP.L: ") + text);
        return nullptr;
    }
    FormState *form = cache.form(addr.declaration, addr.appendix, addr.lineKey);
    if (!form)
        *rc = dataError(ctx, QStringLiteral("the form cannot be opened: ") + text);
    return form;
}

// The imported line; with refused values a MSG line naming the first of them and their count.
void printImported(Context &ctx, const FormState &form, const TableImportResult &result)
{
    reportRejectedRnn(result);
    ctx.out->line({QStringLiteral("what"), QStringLiteral("columns"), QStringLiteral("rows")},
                  {QStringLiteral("imported"), QString::number(result.columns), QString::number(result.rows)});
    if (result.refused == 0)
        return;
    // The message goes to the first refused cell, and a separate output line then gives the count.
    messages().cellMessage({firstRefusedCell(form, result), refusedValuesText(result)});
    ctx.out->line({QStringLiteral("what"), QStringLiteral("count")},
                  {QStringLiteral("refused"), QString::number(result.refused)});
}

// Reads the options, loads the project for writing, imports the source text into one column of the
// form and saves. If a value was refused and --accept-refused is absent, it returns ExitData
// without saving.
int runTableImport(Context &ctx)
{
    const QString syntax = QStringLiteral(
        "project table-import PROJECT FORM FILE|- [--column X] [--line L] [--header] [--columns LIST] [--rows A-B] "
        "[--number-from K] [--quick] [--clear-before] [--no-recalc] [--accept-refused]");
    Args a(ctx.args);
    EngineSession s(ctx);
    s.session.takeSaveOptions(a);
    const bool acceptRefused = a.flag(QStringLiteral("--accept-refused"));
    const auto column = a.option(QStringLiteral("--column"));
    const auto line = a.option(QStringLiteral("--line"));
    const bool header = a.flag(QStringLiteral("--header"));
    const auto columns = a.option(QStringLiteral("--columns"));
    const auto rows = a.option(QStringLiteral("--rows"));
    const auto numberFrom = a.option(QStringLiteral("--number-from"));
    TableImportOptions options;
    options.quick = a.flag(QStringLiteral("--quick"));
    options.clearBefore = a.flag(QStringLiteral("--clear-before"));
    options.recalculate = !a.flag(QStringLiteral("--no-recalc"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 3)
        return usage(ctx, syntax);
    bool ok = true;
    // --line L starts the import at table line L, stored from 0; 0 or non-numeric text is a usage
    // error.
    if (line) {
        const int l = line->toInt(&ok);
        if (!ok || l < 1)
            return usage(ctx, syntax);
        options.startOffset = l - 1;
    }
    if (columns && !parseColumnList(*columns, &options.columns))
        return usage(ctx, syntax);
    int first = 1, last = -1;
    if (rows && !parseRange(*rows, &first, &last))
        return usage(ctx, syntax);
    // The header line shifts both row bounds: --rows 2-5 gives firstRow 1 and lastRow 4 without
    // --header, and 2 and 5 with it; without --rows, firstRow is 0 or 1 and lastRow is -1.
    options.firstRow = first - 1 + (header ? 1 : 0);
    options.lastRow = last < 0 ? -1 : last - 1 + (header ? 1 : 0);
    if (numberFrom) {
        options.firstNumber = numberFrom->toInt(&ok);
        if (!ok)
            return usage(ctx, syntax);
        // --number-from also imports line numbers, which needs a form with hand numbering.
        options.importNumbers = true;
    }
    QByteArray bytes;
    if (int rc = readAndLoad(s, p, &bytes))
        return rc;
    FormCache cache(s.context());
    int rc = ExitOk;
    FormState *form = openFormArg(ctx, cache, p[1], &rc);
    if (!form)
        return rc;
    if (options.importNumbers && !form->handNumbering())
        return dataError(ctx, QStringLiteral("--number-from needs hand numbering: ") + p[1]);
    const int target = column ? columnByLetter(*form, *column) : findTransferColumn(*form, TransferUse::Import);
    // A column named by --column must be importable, or be the numbering column when --number-from
    // is given; the default column is only checked to exist.
    if (target < 0 || (column && !isImportableColumn(*form, target) &&
                       !(isNumberingLabel(form->fields()[target].label) && options.importNumbers)))
        return dataError(ctx, QStringLiteral("no importable column: ") + (column ? *column : p[1]));
    // Only forms of declarations below 10 get the customs code lookup.
    if (form->id.declaration < 10)
        options.codeName = customsCodeLookup(ctx.root);
    const SourceTable source = SourceTable::parse(decodeSourceText(bytes));
    // Export totals are skipped only when no --rows range was given.
    options.skipExportTotals = !rows;
    const TableImportResult result = importTable(*form, target, source, options);
    printImported(ctx, *form, result);
    if (result.refused > 0 && !acceptRefused)
        return ExitData;
    return s.saveChanged();
}

// Loads the project read-only and never saves; the text of one column, or of all columns when
// --current is absent, goes to a file or to standard output.
int runTableExport(Context &ctx)
{
    const QString syntax = QStringLiteral("project table-export PROJECT FORM [--column X] [--current] [--no-header] "
                                          "[--numbers] [--range F-T] [--out FILE]");
    Args a(ctx.args);
    const auto column = a.option(QStringLiteral("--column"));
    const auto range = a.option(QStringLiteral("--range"));
    const auto out = a.option(QStringLiteral("--out"));
    TableExportOptions options;
    options.allColumns = !a.flag(QStringLiteral("--current"));
    options.header = !a.flag(QStringLiteral("--no-header"));
    options.numbers = a.flag(QStringLiteral("--numbers"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 2)
        return usage(ctx, syntax);
    // Exactly one dash is required, so "5" or "1-2-3" is a usage error, while "a-5" gives from 0
    // and to 5.
    if (range) {
        // The clipboard's range as the dialog reads its edits: what is not a number is 0.
        const QStringList ends = range->split(u'-');
        if (ends.size() != 2)
            return usage(ctx, syntax);
        options.from = ends[0].trimmed().toInt();
        options.to = ends[1].trimmed().toInt();
    }
    EngineSession s(ctx);
    if (int rc = s.load(p[0], false))
        return rc;
    FormCache cache(s.context());
    int rc = ExitOk;
    FormState *form = openFormArg(ctx, cache, p[1], &rc);
    if (!form)
        return rc;
    const int target = column ? columnByLetter(*form, *column) : findTransferColumn(*form, TransferUse::Export);
    if (target < 0 || !isExportableColumn(*form, target))
        return dataError(ctx, QStringLiteral("no exportable column: ") + (column ? *column : p[1]));
    if (out) {
        options.file = true;
        const QString name = exportFileName(*out);
        // An --out that exportFileName cannot turn into a name is a usage error, and a failed
        // write returns ExitData with no message here.
        if (name.isEmpty())
            return usage(ctx, syntax);
        if (!writeExportFile(name, tableExportText(*form, target, options)))
            return ExitData;
        ctx.out->line({QStringLiteral("file")}, {name});
        return ExitOk;
    }
    QString text = tableExportText(*form, target, options);
    // On standard output, line ends become plain newlines; the file keeps what tableExportText
    // gives.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ctx.out->raw(text.toUtf8());
    return ExitOk;
}

// Pastes the input text at one cell. When pasteValues reports a table column, the text becomes a
// table import starting at that input's line; otherwise the values pasteValues stored are saved
// unless one was refused.
int runPaste(Context &ctx)
{
    const QString syntax = QStringLiteral("project paste PROJECT CELL[@i] FILE|-");
    Args a(ctx.args);
    EngineSession s(ctx);
    s.session.takeSaveOptions(a);
    const bool names = a.flag(QStringLiteral("--name"));
    QStringList p;
    QByteArray bytes;
    if (int rc = openWithInput(a, s, syntax, &p, &bytes))
        return rc;
    CellAddress cell;
    if (!resolveCell(s.context().cat(), p[1], names, &cell))
        return dataError(ctx, QStringLiteral("no such cell: ") + p[1]);
    FormCache cache(s.context());
    FormState *form = cache.formOf(cell);
    if (!form)
        return dataError(ctx, QStringLiteral("the form cannot be opened: ") + p[1]);
    const FieldDef &f = form->fields()[cell.pos];
    const QString text = decodeSourceText(bytes);
    int line = 1;
    if (isTableColumn(f)) {
        // The line over all sheets: its sheet is shown and its input focused.
        const int index = std::max(cell.index, 1);
        const int perSheet = std::max(form->linesPerSheet, 1);
        form->sheetNo = (index - 1) / perSheet + 1;
        line = (index - 1) % perSheet + 1;
    } else if (f.perSheet) {
        // A per-sheet cell outside a table uses its index as the sheet number.
        form->sheetNo = std::max(cell.index, 1);
    }
    fillValues(*form, true);
    const int input = form->inputOf(cell.pos, isTableColumn(f) ? line : -1);
    if (input < 0)
        return dataError(ctx, QStringLiteral("the cell has no input: ") + p[1]);
    const PasteResult result = pasteValues(*form, input, text);
    // Any outcome other than a table column or Pasted ends with ExitOk and no save, and Pasted
    // with a refused value ends with ExitData.
    if (result.outcome == PasteOutcome::TableColumn) {
        const int target = findTransferColumn(*form, TransferUse::Import, input);
        // With no importable column at that input, the command ends with ExitOk and nothing is
        // saved.
        if (target < 0)
            return ExitOk;
        TableImportOptions options;
        // The import starts at the table line of the pasted-into input.
        options.startOffset = startOffsetAt(*form, input);
        if (form->id.declaration < 10)
            options.codeName = customsCodeLookup(ctx.root);
        const TableImportResult r = importTable(*form, target, SourceTable::parse(text), options);
        printImported(ctx, *form, r);
        // A value a cell refused fails the command: the project keeps what it held.
        if (r.refused > 0)
            return ExitData;
    } else if (result.outcome != PasteOutcome::Pasted) {
        return ExitOk;
    } else if (result.refused > 0) {
        return ExitData;
    }
    return s.saveChanged();
}

// Fills a form from an XML file into the column named by --column or the form's XML target, prints
// how many values were stored and saves through saveChanged.
int runXmlImport(Context &ctx)
{
    const QString syntax = QStringLiteral("project xml-import PROJECT FORM FILE [--column X]");
    Args a(ctx.args);
    EngineSession s(ctx);
    s.session.takeSaveOptions(a);
    const auto column = a.option(QStringLiteral("--column"));
    QStringList p;
    QByteArray bytes;
    if (int rc = openWithInput(a, s, syntax, &p, &bytes))
        return rc;
    FormCache cache(s.context());
    int rc = ExitOk;
    FormState *form = openFormArg(ctx, cache, p[1], &rc);
    if (!form)
        return rc;
    const int target = column ? columnByLetter(*form, *column) : xmlImportTarget(*form);
    if (target < 0)
        return dataError(ctx, QStringLiteral("no importable column: ") + (column ? *column : p[1]));
    int stored = 0;
    // Only Imported goes on; a file without this form gets a message naming both the form and the
    // file, and every other outcome returns ExitData with no message here.
    switch (importXml(*form, target, bytes, &stored)) {
    case XmlImportOutcome::Imported: break;
    case XmlImportOutcome::FormNotFound:
        return dataError(ctx, QStringLiteral("the file holds no form ") + p[1] + QStringLiteral(": ") + p[2]);
    default: return ExitData;
    }
    ctx.out->line({QStringLiteral("what"), QStringLiteral("values")},
                  {QStringLiteral("imported"), QString::number(stored)});
    return s.saveChanged();
}

SubRegistrar r1("project", "table-import", runTableImport, "fill table columns from tab-separated text");
SubRegistrar r2("project", "table-export", runTableExport, "table columns as tab-separated text");
SubRegistrar r3("project", "paste", runPaste, "paste several values from a file or stdin");
SubRegistrar r4("project", "xml-import", runXmlImport, "fill an empty form from an XML file");

} // namespace

} // namespace formia::cli

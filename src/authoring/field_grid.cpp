/*
 * Backs an editing grid over one page of form field definitions held in a Catalogue: each FieldDef
 * becomes a row of strings, one per kColumns entry, in the order fixed by fieldRowTexts and
 * applyFieldRowTexts. FieldGrid::fill copies one contiguous run of matching definitions into rows_
 * and records how many rows came from the catalogue. Edits then work only on those strings and
 * flag rows in changed_. save writes every row back in place, inserting new definitions after the
 * run, before asking the catalogue to persist. Bulk edits (coordinate shifts, find and replace,
 * column fills, paper moves, the next-block step) go through setCellChecked so that only real
 * changes flag a row, and copied rows pass between grids through one static buffer.
 */
#include "authoring/field_grid.h"

#include "catalogue/catalogue.h"
#include "catalogue/field_def.h"
#include "common/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace formia {

namespace {

using T = GridColumnType;

// Column order here is the row layout: entry c describes string c of fieldRowTexts and
// applyFieldRowTexts, and the fixed indices in isCoordinateColumn and applyFieldRowTexts follow
// it, so reordering or inserting an entry means changing all of them. The type member decides how
// a cell is parsed and formatted and whether it takes relative or stepped numeric entry. The
// caption is what gridColumnFromText matches.
const GridColumn kColumns[kGridColumns] = {
    {QStringLiteral("Стр./П"), QStringLiteral("Строка/пункт"),
     QStringLiteral("Номер строки или пункта, как он напечатан на бланке (не больше 3 символов); \"g\" - графа "
                    "таблицы дополнительной формы; у простых меток пусто."),
     36, T::Text},
    {QStringLiteral("БС"), QStringLiteral("Буква строки"),
     QStringLiteral("Буква строки (А, В, I, II ...), у графы таблицы - буква графы. Хранится прописными."), 28,
     T::Text},
    {QStringLiteral("Метка/текст"), QStringLiteral("Метка/текст"),
     QStringLiteral("Текст метки на экране; у графы таблицы - её заголовок (графа \"№\" нумерует строки)."), 194,
     T::Text},
    {QStringLiteral("М.X"), QStringLiteral("Координата Х метки"),
     QStringLiteral("Экранная координата X метки в точках; у метки пункта - X номера пункта."), 37, T::Integer},
    {QStringLiteral("М.Y"), QStringLiteral("Координата Y метки"),
     QStringLiteral("Экранная координата Y метки в точках."), 35, T::Integer},
    {QStringLiteral("Ком"), QStringLiteral("Компанент"),
     QStringLiteral("Вид поля: N - число, T - текст, D - дата, C - флажок, P - отметки приложений; пусто - "
                    "метка без поля ввода."),
     36, T::Text},
    {QStringLiteral("К.X"), QStringLiteral("Координата Х компанента"),
     QStringLiteral("Экранная координата X поля ввода."), 35, T::Integer},
    {QStringLiteral("K.Y"), QStringLiteral("Координата Y компанента"),
     QStringLiteral("Экранная координата Y поля ввода."), 34, T::Integer},
    {QStringLiteral("Длина"), QStringLiteral("Максимальная длина"),
     QStringLiteral("Сколько символов можно ввести; у поля P - сколько приложений оно предлагает."), 41, T::Integer},
    {QStringLiteral("Дроб"), QStringLiteral("Количество знаков после запятой"),
     QStringLiteral("Знаков после запятой у числового поля."), 38, T::IntegerBlankZero},
    {QStringLiteral("Разр?"), QStringLiteral("Показывать число разрядами? (+ да)"),
     QStringLiteral("Число показывается с разделением на разряды (для сумм)."), 35, T::YesNo},
    {QStringLiteral("Выр"), QStringLiteral("Выравнивание содержимого поля"),
     QStringLiteral("L - влево, R - вправо, C - по центру."), 30, T::Text},
    {QStringLiteral("Проц?"), QStringLiteral("Это проценты? (+ да)"),
     QStringLiteral("Значение в процентах: после поля выводится знак \"%\"."), 34, T::YesNo},
    {QStringLiteral("TAG"), QStringLiteral("Дополнительная информация о компаненте"),
     QStringLiteral("Особый смысл поля: 1 - РНН, 2 - год, 3 - месяц, 5 - квартал, 8/9 - номер и число листов, "
                    "10 - формула с ручным вводом, 801-850 - реквизиты налогоплательщика и др."),
     32, T::IntegerBlankZero},
    {QStringLiteral("БумX"), QStringLiteral("Координата Х поля на бумаге (мм)"),
     QStringLiteral("Левый верхний угол первой клетки поля на бумаге, мм."), 46, T::Millimetres},
    {QStringLiteral("БумY"), QStringLiteral("Координата Y поля на бумаге (мм)"),
     QStringLiteral("Верх поля на бумаге, мм."), 46, T::Millimetres},
    {QStringLiteral("Кл?"), QStringLiteral("Печатать по клеткам? (+ да)"),
     QStringLiteral("Печатать по символу в клетках бланка; иначе длину на бумаге задаёт \"Б.Дл\"."), 25, T::YesNo},
    {QStringLiteral("Ст?"), QStringLiteral("Сколько строк если не по клеткам?"),
     QStringLiteral("Строк печати у поля не по клеткам; у флажков - группа переключателей; у чисел 1 - не "
                    "отрицательное, 2 - дополнять нулями, 3 - итог только на первом листе; у дат - можно позже "
                    "сегодняшней."),
     25, T::IntegerBlankZero},
    {QStringLiteral("П-носы"), QStringLiteral("Переносы текстовых полей при печати (если есть)"),
     QStringLiteral("Тройки через \"/\": символов в строке, сдвиг следующей строки в клетках, расстояние до "
                    "неё в мм; одно число - высота поля на экране."),
     45, T::Text},
    {QStringLiteral("Э.Дл"), QStringLiteral("Длина компанента на экране (если нет - считает сам)"),
     QStringLiteral("Ширина поля ввода на экране в точках; 0 - по длине."), 30, T::Integer},
    {QStringLiteral("Э.Дл.М"), QStringLiteral("Длина метки на экране"),
     QStringLiteral("Ширина метки на экране (для заголовков двойных граф)."), 40, T::IntegerBlankZero},
    {QStringLiteral("Б.Дл"), QStringLiteral("Длина на бумаге"),
     QStringLiteral("Длина поля на бумаге в мм, когда оно печатается не по клеткам."), 30, T::IntegerBlankZero},
    {QStringLiteral("Bold"), QStringLiteral("Полужирный шрифт? (+ да)"),
     QStringLiteral("Метка полужирным шрифтом (только на экране)."), 32, T::YesNo},
    {QStringLiteral("Лист?"), QStringLiteral("Листовое ли поле"),
     QStringLiteral("Поле хранит по значению на каждый лист многолистовой формы."), 35, T::YesNo},
    {QStringLiteral("Граф?"), QStringLiteral("Является ли поле графой? (+ да)"),
     QStringLiteral("Поле - графа таблицы."), 35, T::YesNo},
    {QStringLiteral("Итог?"), QStringLiteral("Имеет ли эта графа итог? (+ да)"),
     QStringLiteral("У графы есть итоговая строка."), 35, T::YesNo},
    {QStringLiteral("Откуда"), QStringLiteral("Выражение, из которого вычисляется значение строки"),
     QStringLiteral("Формула значения поля; у поля P - приложение (xxx.xx), за отметкой которого оно следует."), 177,
     T::Text},
    {QStringLiteral("Графа.Доп. DY"), QStringLiteral("Дополнительные смещения по Y графы"),
     QStringLiteral("У графы - смещения строк печати по Y в мм через \"/\"; у строки \"+\" - значение "
                    "переносится в следующие периоды."),
     87, T::Text},
    {QStringLiteral("Предопределённое значение"), QStringLiteral("Default value типа"),
     QStringLiteral("Значение, напечатанное на бланке: показывается, не редактируется и не печатается."), 60, T::Text},
    {QStringLiteral("Req?"), QStringLiteral("Для чисел: сохранять ли не значащие нули в конце? (+ да)"),
     QStringLiteral("Нули в конце дробной части сохраняются."), 30, T::YesNo},
    {QStringLiteral("XML"), QStringLiteral("Имя тэга"),
     QStringLiteral("Имя тэга XML; у графы - два имени через \"/\" (итог и строки); у строк - маска, где \"#\" - "
                    "имя строки."),
     150, T::Text},
    {QStringLiteral("1C"), QStringLiteral("Теперь здесь всё может быть..."),
     QStringLiteral("Привязка к справочнику \"XX/Y\": справочник XX, в ячейку берётся его поле Y."), 100, T::Text},
};

// Shown to the user when entered or replacement text contains either character rejected by
// hasSeparators.
const QString kRefusal = QStringLiteral("Символы \"|\" и \"@\" в полях недопустимы.");

// Checked by setText, enterText, findReplace and the XML branch of fillColumn; text holding either
// character is refused whole rather than stripped.
bool hasSeparators(const QString &t)
{
    return t.contains(QLatin1Char('|')) || t.contains(QLatin1Char('@'));
}

// Users type either decimal separator in the grid.
double parseDecimal(const QString &text, bool *ok)
{
    // Trimming first lets " 1,5 " parse: it becomes "1.5" and yields 1.5. Text that does not
    // parse, and non-finite results, report failure and yield 0, so callers passing nullptr treat
    // bad input as zero.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double v = t.toDouble(&good);
    const bool fine = good && std::isfinite(v);
    if (ok)
        *ok = fine;
    return fine ? v : 0;
}

// Trimmed and read in base ten with no decimal point, so "12.0" or an out-of-range value fails and
// gives 0, which numeric columns treat the same as an empty cell.
long long parseInteger(const QString &text, bool *ok)
{
    bool good = false;
    const long long v = text.trimmed().toLongLong(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// Saturates instead of wrapping when a typed value exceeds the target field: 40000 becomes 32767
// for std::int16_t, and -5 becomes 0 for std::uint8_t.
template <typename I> I clampTo(long long v)
{
    return static_cast<I>(std::clamp<long long>(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
}

// IntegerBlankZero columns show zero as an empty cell; every other integer column shows it as "0".
QString integerText(long long v, GridColumnType type)
{
    return v == 0 && type == T::IntegerBlankZero ? QString() : QString::number(v);
}

// Flag columns use "+" for true and an empty cell for false, matching what applyFieldRowTexts
// reads back.
QString yesNo(bool b)
{
    return b ? QStringLiteral("+") : QString();
}

// Line breaks are held as CR LF, whatever the editor gave.
QString normalBreaks(QString t)
{
    // Order matters: pairs are collapsed to LF first so they are not doubled, then lone CRs, then
    // every LF is widened, so "a\rb\r\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// Millimetre cells parse as decimals and all other numeric columns as integers; empty or
// unparsable text yields 0, which the bulk edits treat as an unset cell to leave alone.
double numberOf(const QString &text, GridColumnType type)
{
    return type == T::Millimetres ? parseDecimal(text, nullptr) : static_cast<double>(parseInteger(text, nullptr));
}

// Millimetre values keep two decimals. Integer columns round half away from zero through
// std::llround, so 2.5 becomes "3" and -2.5 becomes "-3", and a zero in an IntegerBlankZero column
// becomes empty.
QString numberText(double v, GridColumnType type)
{
    if (type == T::Millimetres)
        return formatNumber(v, 2);
    return integerText(std::llround(v), type);
}

} // namespace

// Out-of-range indices are clamped rather than rejected, so -1 gives the first column and any
// index past the end gives the last.
const GridColumn &gridColumn(int col)
{
    return kColumns[std::clamp(col, 0, kGridColumns - 1)];
}

// Numeric text is read as a column index, giving -1 when it lies outside the table; otherwise the
// text must equal a caption exactly, case and punctuation included, or -1 is returned.
int gridColumnFromText(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        return n >= 0 && n < kGridColumns ? n : -1;
    for (int c = 0; c < kGridColumns; ++c)
        if (kColumns[c].caption == text)
            return c;
    return -1;
}

// Columns where enterText turns a typed single space into "+": every YesNo column, plus the
// column-DY column, which is Text but also takes "+".
bool isYesNoEntryColumn(int col)
{
    return (col >= 0 && col < kGridColumns && kColumns[col].type == T::YesNo) || col == ColColumnDy;
}

// Only these columns accept relative "+n"/"-n" entry in enterText and "start step" fills in
// fillColumn.
bool isNumericColumn(int col)
{
    if (col < 0 || col >= kGridColumns)
        return false;
    const T t = kColumns[col].type;
    return t == T::Integer || t == T::IntegerBlankZero || t == T::Millimetres;
}

bool isCoordinateColumn(int col)
{
    // Indices follow kColumns: label X and Y, input X and Y, length, paper X and Y, input width,
    // label width and paper length. changeCoordinates refuses any other column.
    static const int cols[] = {3, 4, 6, 7, 8, 14, 15, 19, 20, 21};
    return std::find(std::begin(cols), std::end(cols), col) != std::end(cols);
}

// Produces one string per column in kColumns order, and applyFieldRowTexts must read the same
// indices back. Plain coordinates always show a number, zero included, while fields in
// IntegerBlankZero columns show empty for zero, and a Label kind shows no letter.
QStringList fieldRowTexts(const FieldDef &f)
{
    return {
        f.lineNo,
        f.letter,
        f.label,
        QString::number(f.labelX),
        QString::number(f.labelY),
        f.fieldKind == FieldKind::Label ? QString() : QString(kindLetter(f.fieldKind)),
        QString::number(f.inputX),
        QString::number(f.inputY),
        QString::number(f.length),
        integerText(f.decimals, T::IntegerBlankZero),
        yesNo(f.groupDigits),
        f.alignment,
        yesNo(f.percent),
        integerText(tagNumber(f.tag), T::IntegerBlankZero),
        formatNumber(f.paperX, 2),
        formatNumber(f.paperY, 2),
        yesNo(f.printInCells),
        integerText(f.st, T::IntegerBlankZero),
        f.wrapSpec,
        QString::number(f.inputWidth),
        integerText(f.labelWidth, T::IntegerBlankZero),
        integerText(f.paperLength, T::IntegerBlankZero),
        yesNo(f.bold),
        yesNo(f.perSheet),
        yesNo(f.isColumn),
        yesNo(f.hasTotal),
        f.formula,
        f.columnDy,
        f.predefined,
        yesNo(f.keepZeros),
        f.xmlTags,
        f.referenceBinding,
    };
}

// Inverse of fieldRowTexts: missing list entries read as empty, and unparsable numbers read as 0.
// Numbers are narrowed by saturation to the field widths and line numbers are cut to 3 characters.
// The letter, kind and alignment are uppercased, with kind and alignment taken from their first
// character only. Flags are true only for a trimmed "+", and millimetre values are rounded to two
// decimals by roundHalfAway.
void applyFieldRowTexts(const QStringList &t, FieldDef &f)
{
    auto s = [&](int c) { return t.value(c); };
    auto i16 = [&](int c) { return clampTo<std::int16_t>(parseInteger(s(c), nullptr)); };
    auto yes = [&](int c) { return s(c).trimmed() == QLatin1String("+"); };
    auto mm = [&](int c) { return roundHalfAway(parseDecimal(s(c), nullptr), 2); };
    f.lineNo = s(0).left(3);
    f.letter = s(1).toUpper();
    f.label = s(2);
    f.labelX = i16(3);
    f.labelY = i16(4);
    const QString kind = s(5).left(1).toUpper();
    f.fieldKind = fieldKindFromLetter(kind.isEmpty() ? QChar() : kind[0]);
    f.inputX = i16(6);
    f.inputY = i16(7);
    f.length = i16(8);
    f.decimals = clampTo<std::uint8_t>(parseInteger(s(9), nullptr));
    f.groupDigits = yes(10);
    f.alignment = s(11).left(1).toUpper();
    f.percent = yes(12);
    f.tag = fieldTag(i16(13));
    f.paperX = mm(14);
    f.paperY = mm(15);
    f.printInCells = yes(16);
    f.st = clampTo<std::int32_t>(parseInteger(s(17), nullptr));
    f.wrapSpec = s(18);
    f.inputWidth = i16(19);
    f.labelWidth = i16(20);
    f.paperLength = i16(21);
    f.bold = yes(22);
    f.perSheet = yes(23);
    f.isColumn = yes(24);
    f.hasTotal = yes(25);
    f.formula = s(26);
    f.columnDy = s(27);
    f.predefined = s(28);
    f.keepZeros = yes(29);
    f.xmlTags = s(30);
    f.referenceBinding = s(31);
}

// Process-wide copy buffer shared by every FieldGrid, so rows copied in one grid can be pasted
// into another; copyRows replaces its contents and pasteRows empties it after use.
std::vector<QStringList> &fieldRowBuffer()
{
    static std::vector<QStringList> buffer;
    return buffer;
}

// Only additional forms are split by line key; page forms carry an empty key, so save writes an
// empty key for them.
FieldGrid::FieldGrid(Catalogue &cat, FormKind kind, int declaration, int version, int appendix, const QString &lineKey)
    : cat_(cat), kind_(kind), declaration_(declaration), version_(version), appendix_(appendix),
      lineKey_(kind == FormKind::Additional ? lineKey : QString())
{
}

// Returns the catalogue's own vector by reference, so save and deleteDefinition modify the
// catalogue directly and restore a copy when persisting fails. version_ plays no part in which
// list is chosen.
std::vector<FieldDef> &FieldGrid::list() const
{
    return cat_.fieldDefs(kind_, declaration_, appendix_);
}

// For page forms the count comes from the matching appendix. For additional forms an exact match
// on appendix and line list wins. Failing that, additionalFormIndex is asked with the key cut at
// its first '/' (a key "12/3" is looked up as "12"), and its result indexes the same list. A
// result below 1, including no match at all, becomes 1.
int FieldGrid::pageCount() const
{
    int pages = 0;
    if (kind_ == FormKind::Page) {
        for (const Appendix &a : cat_.appendices(declaration_))
            if (a.appendix == appendix_) {
                pages = a.pageCount;
                break;
            }
    } else {
        const auto &forms = cat_.additionalForms(declaration_);
        int index = -1;
        for (size_t i = 0; i < forms.size() && index < 0; ++i)
            if (forms[i].appendix == appendix_ && forms[i].lineList == lineKey_)
                index = static_cast<int>(i);
        if (index < 0)
            index = cat_.additionalFormIndex(declaration_, appendix_, lineKey_.section(QLatin1Char('/'), 0, 0));
        if (index >= 0)
            pages = forms[index].pageCount;
    }
    return std::max(pages, 1);
}

// Reloads rows_ from the catalogue for the given page and clears every change flag. first_ is the
// catalogue position of the first matching definition, or -1 when the page has none. filledRows_
// is how many rows came from the catalogue; save uses it to tell rows that overwrite definitions
// from rows that need new ones.
void FieldGrid::fill(int page)
{
    page_ = page;
    rows_.clear();
    first_ = -1;
    const auto &l = list();
    auto ours = [&](const FieldDef &d) {
        return d.page == page_ && (kind_ == FormKind::Page || d.lineKey == lineKey_);
    };
    for (size_t i = 0; i < l.size(); ++i)
        if (ours(l[i])) {
            first_ = static_cast<int>(i);
            break;
        }
    // Only the run from the first definition on: the rows go back to consecutive positions.
    if (first_ >= 0)
        for (size_t i = first_; i < l.size() && ours(l[i]); ++i)
            rows_.push_back(fieldRowTexts(l[i]));
    filledRows_ = rowCount();
    changed_.assign(rows_.size(), false);
}

// Out-of-range cells read as a shared empty string instead of failing, so views may ask for any
// index.
const QString &FieldGrid::text(int row, int col) const
{
    static const QString none;
    if (row < 0 || row >= rowCount() || col < 0 || col >= kGridColumns)
        return none;
    return rows_[row][col];
}

// Out-of-range rows report as unchanged rather than failing.
bool FieldGrid::rowChanged(int row) const
{
    return row >= 0 && row < rowCount() && changed_[row];
}

bool FieldGrid::anyChanged() const
{
    return std::find(changed_.begin(), changed_.end(), true) != changed_.end();
}

void FieldGrid::markChanged(int row)
{
    if (row >= 0 && row < rowCount())
        changed_[row] = true;
}

// Performs no bounds check, so callers validate row and column first. A row is flagged only when
// the text really differs, so rewriting a cell with its own value leaves the row clean.
void FieldGrid::setCellChecked(int row, int col, const QString &t)
{
    if (rows_[row][col] == t)
        return;
    rows_[row][col] = t;
    markChanged(row);
}

// Returns false without touching the cell on bad indices or a separator; true means the text was
// accepted, whether or not it differed. Label and predefined-value text has its line breaks
// normalised, so multi-line cells are stored one way.
bool FieldGrid::setText(int row, int col, const QString &t)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= kGridColumns || hasSeparators(t))
        return false;
    setCellChecked(row, col, col == ColLabel || col == ColPredefined ? normalBreaks(t) : t);
    return true;
}

// Handles a user's typed entry, while setText takes raw assignments. In numeric columns a signed
// entry of two or more characters is a change to the previous text, so a signed number is never
// taken as the new value: before "120" with "+15" gives "135", and before "10,5" with "-0,25" in a
// millimetre column gives 10.25. A single space in a flag column becomes "+". Returns false only
// for bad indices or separators, filling refusal when one is given.
bool FieldGrid::enterText(int row, int col, const QString &typed, const QString &before, QString *refusal)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= kGridColumns)
        return false;
    if (hasSeparators(typed)) {
        if (refusal)
            *refusal = kRefusal;
        return false;
    }
    QString t = typed;
    const T type = kColumns[col].type;
    const bool relative =
        isNumericColumn(col) && t.size() >= 2 && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'));
    if (relative) {
        bool ok = false;
        if (type == T::Millimetres) {
            const double d = parseDecimal(t, &ok);
            if (!ok)
                return true; // an amount that does not parse changes nothing
            t = formatNumber(parseDecimal(before, nullptr) + d, 2);
        } else {
            const long long d = parseInteger(t, &ok);
            if (!ok)
                return true;
            // Integer results go through integerText, so adding -5 to "5" in an IntegerBlankZero
            // column leaves the cell empty.
            t = integerText(parseInteger(before, nullptr) + d, type);
        }
    } else if (t == QLatin1String(" ") && isYesNoEntryColumn(col)) {
        t = QStringLiteral("+");
    }
    setText(row, col, t);
    // A label moved usually takes its input along.
    if (!relative && (col == ColLabelX || col == ColLabelY)) {
        // Three columns on from label X and Y lie input X and Y in kColumns order. The input
        // follows only when it is not exactly "0" and its text is shorter than the new one. For
        // example, label X typed as "105" moves an input X of "90", or an empty one, to "105", but
        // leaves "250" alone. Relative entries never move the input.
        const int input = col + 3;
        const QString &current = rows_[row][input];
        if (current != QLatin1String("0") && current.size() < t.size())
            setCellChecked(row, input, t);
    }
    return true;
}

// New rows are flagged changed so save creates definitions for them. When two or more rows exist,
// the new row inherits the line number, label X, kind, input X, length, digit grouping, alignment
// and cell printing of the last row.
void FieldGrid::appendRow()
{
    QStringList r;
    for (int c = 0; c < kGridColumns; ++c)
        r << QString();
    if (rowCount() >= 2) {
        const QStringList &above = rows_.back();
        for (int c :
             {ColLineNo, ColLabelX, ColKind, ColInputX, ColLength, ColGroupDigits, ColAlignment, ColPrintInCells})
            r[c] = above[c];
    }
    rows_.push_back(r);
    changed_.push_back(true);
}

// An index outside the grid appends a blank row, without the inheritance appendRow applies.
void FieldGrid::insertRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        QStringList r;
        for (int c = 0; c < kGridColumns; ++c)
            r << QString();
        rows_.push_back(r);
        changed_.push_back(true);
        return;
    }
    QStringList r;
    for (int c = 0; c < kGridColumns; ++c)
        r << QString();
    rows_.insert(rows_.begin() + row, r);
    changed_.insert(changed_.begin() + row, true);
    // The rows below now go to other positions.
    for (int i = row + 1; i < rowCount(); ++i)
        changed_[i] = true;
}

// Clears cells from fromCol to the last column; a negative fromCol clears the whole row, and the
// row is flagged only if some cell was non-empty.
void FieldGrid::clearRow(int row, int fromCol)
{
    if (row < 0 || row >= rowCount())
        return;
    for (int c = std::max(fromCol, 0); c < kGridColumns; ++c)
        setCellChecked(row, c, QString());
}

// Indices are sorted, de-duplicated and stripped of out-of-range values, so rows paste in grid
// order whatever the selection order. The previous buffer contents are discarded even when no
// index is valid.
void FieldGrid::copyRows(const std::vector<int> &rows) const
{
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    auto &buffer = fieldRowBuffer();
    buffer.clear();
    for (int r : sorted)
        if (r >= 0 && r < rowCount())
            buffer.push_back(rows_[r]);
}

// Overwrites rows from the clamped start and appends where the buffer runs past the end: with five
// rows and three buffered, pasting at 4 overwrites row 4 and appends two, giving seven. The buffer
// is emptied afterwards, so each copy pastes once. An empty buffer returns false.
bool FieldGrid::pasteRows(int row)
{
    auto &buffer = fieldRowBuffer();
    if (buffer.empty())
        return false;
    row = std::clamp(row, 0, rowCount());
    for (size_t i = 0; i < buffer.size(); ++i) {
        const int target = row + static_cast<int>(i);
        if (target >= rowCount()) {
            rows_.push_back(buffer[i]);
            changed_.push_back(true);
        } else {
            rows_[target] = buffer[i];
            changed_[target] = true;
        }
    }
    buffer.clear();
    return true;
}

int FieldGrid::insertionPointForEmptyPage() const
{
    // Keep the list ordered by page: after the last earlier page of the same key, else before the
    // first later one, else at the end.
    const auto &l = list();
    // Example: definitions for pages 1, 1, 3 with page_ 2 give after = 1 and an insertion point of
    // 2; with only pages 3 and 4, before = 0 and the page goes first.
    int after = -1, before = -1;
    for (size_t i = 0; i < l.size(); ++i) {
        if (kind_ == FormKind::Additional && l[i].lineKey != lineKey_)
            continue;
        if (l[i].page < page_)
            after = static_cast<int>(i);
        else if (before < 0)
            before = static_cast<int>(i);
    }
    if (after >= 0)
        return after + 1;
    if (before >= 0)
        return before;
    return static_cast<int>(l.size());
}

// Writes every grid row back in place, then persists. Row i goes to catalogue position first + i,
// and each row takes the grid's page and line key. Rows beyond filledRows_ first get default
// definitions inserted right after the loaded run. With first_ 10, four loaded rows and six in the
// grid, two are inserted at 14 and positions 10 to 15 are rewritten.
bool FieldGrid::save()
{
    auto &l = list();
    const std::vector<FieldDef> kept = l;
    const int first = first_ >= 0 ? first_ : insertionPointForEmptyPage();
    const int added = rowCount() - filledRows_;
    if (added > 0)
        l.insert(l.begin() + first + filledRows_, added, FieldDef{});
    for (int i = 0; i < rowCount(); ++i) {
        FieldDef &d = l[first + i];
        applyFieldRowTexts(rows_[i], d);
        d.page = static_cast<std::int16_t>(page_);
        d.lineKey = lineKey_;
    }
    // On a failed save the list is restored from the copy taken before any change and touched
    // again.
    cat_.touch();
    if (!cat_.saveFieldDefs(kind_, declaration_, version_)) {
        l = kept;
        cat_.touch();
        return false;
    }
    // positionsMoved, when set, hears of the inserted block so anything holding catalogue
    // positions after it can shift. A successful save reloads the grid, which clears change flags,
    // and re-enables nextBlock.
    if (added > 0 && positionsMoved)
        positionsMoved(first + filledRows_, added);
    fill(page_);
    nextBlockEnabled_ = true;
    return true;
}

// Deletes the loaded definition under a row straight from the catalogue. Refused while any row has
// unsaved edits, since the refill would discard them, and for rows not loaded from the catalogue.
// positionsMoved receives a count of -1 for the removal.
bool FieldGrid::deleteDefinition(int row)
{
    if (anyChanged() || first_ < 0 || row < 0 || row >= filledRows_)
        return false;
    auto &l = list();
    const std::vector<FieldDef> kept = l;
    const int position = first_ + row;
    l.erase(l.begin() + position);
    cat_.touch();
    if (!cat_.saveFieldDefs(kind_, declaration_, version_)) {
        l = kept;
        cat_.touch();
        return false;
    }
    if (positionsMoved)
        positionsMoved(position, -1);
    fill(page_);
    return true;
}

namespace {

// Links each label coordinate to the matching input coordinate and back; other columns have no
// pair.
int pairedColumn(int col)
{
    switch (col) {
    case ColLabelX: return ColInputX;
    case ColLabelY: return ColInputY;
    case ColInputX: return ColLabelX;
    case ColInputY: return ColLabelY;
    default: return -1;
    }
}

// Sorted ascending, with duplicates and out-of-range indices removed; progressive and stepped
// edits depend on this order.
std::vector<int> sortedRows(std::vector<int> rows, int count)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }), rows.end());
    return rows;
}

} // namespace

// Amount syntax: a leading '_' makes the shift progressive, moving the k-th selected row (from 0)
// by amount × (k+1), so "_10" over rows 2, 5, 7 gives +10, +20, +30. A doubled sign such as "++5"
// or "--5" also shifts the paired label/input coordinate, as does a progressive shift of a single
// row. Zero or unparsable amounts return false.
bool FieldGrid::changeCoordinates(int col, const std::vector<int> &rowsIn, const QString &amount)
{
    if (!isCoordinateColumn(col))
        return false;
    QString a = amount.trimmed();
    const bool progressive = a.startsWith(QLatin1Char('_'));
    if (progressive)
        a = a.mid(1);
    const bool both = a.startsWith(QLatin1String("++")) || a.startsWith(QLatin1String("--"));
    if (both)
        a = a.mid(1);
    bool ok = false;
    const double d = parseDecimal(a, &ok);
    if (!ok || d == 0)
        return false;
    const std::vector<int> rows = sortedRows(rowsIn, rowCount());
    const int pair = pairedColumn(col);
    const bool pairToo = pair >= 0 && (both || (progressive && rows.size() == 1));
    bool any = false;
    // Cells whose value is 0, including empty or unparsable ones, are treated as unset and left as
    // they are; integer columns round the result.
    auto bump = [&](int r, int c, double by) {
        const T type = kColumns[c].type;
        const double v = numberOf(rows_[r][c], type);
        if (v == 0)
            return;
        setCellChecked(r, c, numberText(v + by, type));
        any = true;
    };
    for (size_t k = 0; k < rows.size(); ++k) {
        const double by = progressive ? d * static_cast<double>(k + 1) : d;
        bump(rows[k], col, by);
        if (pairToo)
            bump(rows[k], pair, by);
    }
    return any;
}

// Returns an empty outcome for a bad column, empty search text, or a replacement that contains the
// search text. A selection of zero or one row searches every row. The outcome reports the number
// of replacements and affected rows, or an error when nothing matched.
GridOutcome FieldGrid::findReplace(int col, std::vector<int> rows, const QString &find, const QString &replacement)
{
    GridOutcome out;
    if (col < 0 || col >= kGridColumns || find.isEmpty() || replacement.contains(find))
        return out;
    if (hasSeparators(replacement)) {
        out.caption = QStringLiteral("Поиск и замена");
        out.text = kRefusal;
        out.error = true;
        return out;
    }
    rows = sortedRows(rows, rowCount());
    if (rows.size() <= 1) {
        rows.clear();
        for (int r = 0; r < rowCount(); ++r)
            rows.push_back(r);
    }
    long long count = 0, lines = 0;
    for (int r : rows) {
        QString t = rows_[r][col];
        // Matching is case-sensitive, as both count and replace default to it.
        const qsizetype n = t.count(find);
        if (n == 0)
            continue;
        t.replace(find, replacement);
        setCellChecked(r, col, t);
        count += n;
        ++lines;
    }
    if (count > 0) {
        out.done = true;
        out.caption = QStringLiteral("Поиск и замена");
        out.text = QStringLiteral("Произведено %1 замен в %2 строках.").arg(count).arg(lines);
    } else {
        out.error = true;
        out.text = QStringLiteral("Подстрока \"%1\" не найдена").arg(find);
    }
    return out;
}

// A single selected row extends the fill to every row below it. The XML column takes the typed
// text as is in each row. Numeric columns take "start step" and give row r the value start + step
// × (r − first selected row), measured by row distance rather than selection position, so "100 5"
// over rows 3, 4, 6 gives 100, 105, 115. Rows whose cell is 0 or empty are skipped, and other
// columns return false.
bool FieldGrid::fillColumn(int col, std::vector<int> rows, const QString &typed)
{
    rows = sortedRows(rows, rowCount());
    if (rows.empty())
        return false;
    if (rows.size() == 1)
        for (int r = rows[0] + 1; r < rowCount(); ++r)
            rows.push_back(r);
    bool any = false;
    if (col == ColXml) {
        if (hasSeparators(typed))
            return false;
        for (int r : rows) {
            any = any || rows_[r][col] != typed;
            setCellChecked(r, col, typed);
        }
        return any;
    }
    if (!isNumericColumn(col))
        return false;
    // simplified() collapses whitespace before the split, so exactly two tokens are required: "100
    // 5" works, while "100" or "100 5 2" does not.
    const QStringList parts = typed.simplified().split(QLatin1Char(' '));
    bool ok1 = false, ok2 = false;
    const double start = parseDecimal(parts.value(0), &ok1);
    const double step = parseDecimal(parts.value(1), &ok2);
    if (parts.size() != 2 || !ok1 || !ok2)
        return false;
    const T type = kColumns[col].type;
    for (int r : rows) {
        if (numberOf(rows_[r][col], type) == 0)
            continue;
        setCellChecked(r, col, numberText(start + step * (r - rows[0]), type));
        any = true;
    }
    return any;
}

namespace {

// The first number in the text raised by `by`, its zero padding kept.
QString raiseFirstNumber(const QString &text, int by)
{
    // Only the first digit run changes, zero-padded to at least its old width: "x09" becomes "x10"
    // and "99" becomes "100". Text without digits, or a run too long for long long, comes back
    // unchanged.
    qsizetype i = 0;
    while (i < text.size() && !text[i].isDigit())
        ++i;
    if (i == text.size())
        return text;
    qsizetype j = i;
    while (j < text.size() && text[j].isDigit())
        ++j;
    bool ok = false;
    const long long v = text.mid(i, j - i).toLongLong(&ok);
    if (!ok)
        return text;
    const QString n = QStringLiteral("%1").arg(v + by, static_cast<int>(j - i), 10, QLatin1Char('0'));
    return text.left(i) + n + text.mid(j);
}

} // namespace

// Advances the last table block in place to the next one. The grid must end with three
// column-heading rows (line number "g") followed by six rows, with an optional fourth heading
// before them, so n must be at least 9. The first heading's label has its first number raised by
// one, and headings move down by dy. In the six rows, numeric line numbers rise by one, input Y by
// dy and paper Y by dmm, and wide picks the larger steps. It then stays disabled until the next
// successful save.
bool FieldGrid::nextBlock(bool wide)
{
    const int n = rowCount();
    if (!nextBlockEnabled() || n < 9)
        return false;
    auto heading = [&](int r) { return r >= 0 && rows_[r][ColLineNo] == QLatin1String("g"); };
    if (!heading(n - 7) || !heading(n - 8) || !heading(n - 9))
        return false;
    const int firstHeading = heading(n - 10) ? n - 10 : n - 9;
    const int dy = wide ? 27 : 20;
    const double dmm = wide ? 7.77 : 4.77;
    setCellChecked(firstHeading, ColLabel, raiseFirstNumber(rows_[firstHeading][ColLabel], 1));
    for (int r = firstHeading; r <= n - 7; ++r)
        setCellChecked(r, ColLabelY, QString::number(parseInteger(rows_[r][ColLabelY], nullptr) + dy));
    for (int r = n - 6; r < n; ++r) {
        const QString &no = rows_[r][ColLineNo];
        bool ok = false;
        no.toInt(&ok);
        // Only line numbers that are wholly an integer are raised, so "g" or a number followed by
        // a letter stays; the result is cut to the three-character limit.
        if (ok)
            setCellChecked(r, ColLineNo, raiseFirstNumber(no, 1).left(3));
        setCellChecked(r, ColInputY, QString::number(parseInteger(rows_[r][ColInputY], nullptr) + dy));
        setCellChecked(r, ColPaperY, formatNumber(parseDecimal(rows_[r][ColPaperY], nullptr) + dmm, 2));
    }
    nextBlockEnabled_ = false;
    return true;
}

// Shifts paper X and Y of the selected rows by dx and dy millimetres. A zero offset leaves that
// axis alone, and a cell whose value is 0 or empty is treated as unset and not moved. Returns
// whether any cell was rewritten.
bool FieldGrid::movePaper(const std::vector<int> &rowsIn, double dx, double dy)
{
    bool any = false;
    for (int r : sortedRows(rowsIn, rowCount()))
        for (auto [col, d] : {std::pair{int(ColPaperX), dx}, std::pair{int(ColPaperY), dy}}) {
            const double v = parseDecimal(rows_[r][col], nullptr);
            if (d == 0 || v == 0)
                continue;
            setCellChecked(r, col, formatNumber(v + d, 2));
            any = true;
        }
    return any;
}

} // namespace formia

/*
 * Takes the text typed or set into a form input, normalises and checks it by field kind, stores it
 * in the field's value and shows it, then tells the calculation, linked fields and fill counters.
 * commitEntry wraps the commit in an Entry and runs fixed steps in order: typing limit, date,
 * grouped-number arithmetic, identification check, number rounding and cutting, sign and numbering
 * rules, period cells, zero held empty, and the CP1251 check. Each step may change the text, leave
 * a message or refuse it. A refused entry is still stored, empty, with its message shown. Check
 * and mark boxes go through clickCheck and clickMark instead, while calculator results are
 * evaluated and cut first and then go through commitInput.
 */
#include "engine/cell_entry.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "engine/calculation.h"
#include "engine/cell_display.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/formula.h"
#include "engine/formula_arith.h"
#include "engine/last_data.h"
#include "engine/last_data_period.h"
#include "engine/rounding.h"
#include "engine/value_lists.h"
#include "taxpayers/id_check.h"

#include <algorithm>
#include <cmath>

namespace formia {

namespace {

bool hasArithmetic(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A "-" counts only after the first character, so the leading minus of "-5" is a sign
        // while "5-3" is arithmetic.
        if (c == u'+' || c == u'*' || c == u'/' || c == u'(' || c == u')' || (c == u'-' && i > 0))
            return true;
    }
    return false;
}

// Dates: a missing month comes from today, a missing year becomes this year.
QString normaliseDate(const QString &typed, int length)
{
    QString t = typed.trimmed();
    // Commas and hyphens become dots and spaces are dropped, so "7-2-24" and "7,2,24" both split
    // into day 7, month 2 and year 24.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.replace(QLatin1Char('-'), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    QStringList parts = t.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QDate today = currentDate();
    bool okD = false, okM = true, okY = true;
    const int d = parts.value(0).toInt(&okD);
    const int m = parts.size() > 1 ? parts[1].toInt(&okM) : today.month();
    int y = today.year();
    if (parts.size() > 2) {
        y = parts[2].toInt(&okY);
        // A year of one or two digits gets the century of today's year added.
        if (okY && parts[2].size() <= 2)
            y += (today.year() / 100) * 100;
    }
    // Unreadable parts or more than three parts give empty text, as does a day the month lacks,
    // checked below.
    if (!okD || !okM || !okY || parts.size() > 3)
        return {};
    const QDate date(y, m, d);
    if (!date.isValid())
        return {};
    // Length 8 writes the four-digit year, any other length the two-digit one, and the cut leaves
    // either form whole.
    return date.toString(length == 8 ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yy"))
        .left(length == 8 || length <= 0 ? 10 : 8);
}

QDate dateOf(const QString &text)
{
    QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(text, QStringLiteral("dd.MM.yy"));
        // Qt reads "yy" years into the 1900s, and the shift moves them into the current century.
        if (d.isValid())
            d = d.addYears(((currentDate().year() / 100) * 100) - 1900);
    }
    return d;
}

QString yearMessage(int reportingYear)
{
    return QStringLiteral("Указанный год не совпадает с выбранным отчётным годом\r(Меню - Файл - Отчётный год -") +
           QLatin1Char(' ') + QString::number(reportingYear) + QLatin1Char(')');
}

// TAG 2: returns the normalised year text, or sets *message and returns empty.
QString normaliseYear(const FieldDef &f, const QString &typed, QString *message)
{
    const QString t = withoutSpaces(typed);
    if (t.isEmpty())
        return {};
    const int current = currentDate().year();
    bool ok = false;
    int v = t.toInt(&ok);
    const QString bad = QStringLiteral("Год должен быть не больше текущего");
    if (!ok || v < 0) {
        *message = bad;
        return {};
    }
    if (f.length == 2) {
        // In a two-digit field a single digit takes the tens digit of the current year, so in a
        // year ending in 2x, "5" becomes 25.
        if (t.size() == 1)
            v = ((current / 10) % 10) * 10 + v;
        if (v > 99) {
            *message = bad;
            return {};
        }
        // Two-digit years below 31 belong to the current century and others to the 1900s. The
        // result must lie within the last 50 years up to now.
        const int full = (v < 31 ? (current / 100) * 100 : 1900) + v;
        if (full < current - 50 || full > current) {
            *message = bad;
            return {};
        }
        return zeroPadded(full % 100, 2);
    }
    int full = v;
    // Three digits take the current millennium, and one or two digits follow the century rule
    // above.
    if (t.size() == 3)
        full = (current / 1000) * 1000 + v;
    else if (t.size() <= 2)
        full = (v < 31 ? (current / 100) * 100 : 1900) + v;
    if (!f.anyYearAllowed() && (full < current - 50 || full > current)) {
        *message = bad;
        return {};
    }
    return QString::number(full);
}

// Copies an item's text to every field whose formula is exactly the item's name.
void copyToFollowers(FormState &form, const FieldId &itemId, const FieldDef &item, const QString &text)
{
    QString name;
    // This builds the name formulas use for the item. Additional forms prefix "d" and put the
    // first part of the line key before the line number.
    if (form.id.kind == FormKind::Additional)
        name = QLatin1Char('d') + form.formNumber() + QLatin1Char('.') + item.lineKey.section(QLatin1Char('/'), 0, 0) +
               item.lineNo + item.letter;
    else
        name = form.formNumber() + QLatin1Char('.') + item.lineNo + item.letter;
    EngineContext &context = form.context;
    for (const FieldId &id : context.dependents(name)) {
        const FieldDef &g = context.cat().fieldDefs(id.form)[id.position];
        // Only fields whose formula is exactly this name follow it. The item itself and sheet
        // value counters are skipped.
        if (g.formula != name || g.tag == FieldTag::SheetValueCount || id == itemId)
            continue;
        FieldValue *gv = context.values.find(id);
        if (!gv)
            continue;
        QString v = g.fieldKind == FieldKind::Text ? text.trimmed() : withoutSpaces(text);
        // An overlong text keeps its right-most characters.
        if (g.length > 0 && v.size() > g.length)
            v = v.right(g.length);
        const int index = g.perSheet ? form.sheetNo : -1;
        const QString old = shownValue(*gv, index);
        setShownValue(*gv, index, v);
        const FormKind kind = id.form.kind;
        // The fill counters of the follower's form are updated with the replaced entry and the new
        // one.
        updateFillCounters(
            form,
            FormId{kind, id.form.declaration, id.form.appendix, kind == FormKind::Additional ? g.lineKey : QString()},
            v, old);
        // Every open form of the follower's kind, declaration and appendix that shows the field
        // gets the new text.
        for (FormState *other : context.forms.forms()) {
            if (other->id.kind != kind || other->id.declaration != id.form.declaration ||
                other->id.appendix != id.form.appendix)
                continue;
            const int i = other->inputOf(id.position);
            if (i >= 0) {
                other->inputs[i].text = displayText(g, v);
                other->notifyInput(i);
            }
        }
    }
}

// Gives relabelPeriod the quarter and year texts of a form, and a field the form lacks reads as
// nullopt.
class FormPeriodOf : public FormPeriod {
public:
    explicit FormPeriodOf(const FormState &form) : form_(form) {}
    std::optional<QString> quarterText() const override { return text(form_.quarterField); }
    std::optional<QString> yearText() const override { return text(form_.yearField); }

private:
    std::optional<QString> text(int pos) const
    {
        return form_.field(pos) ? std::optional<QString>(form_.valueAt(pos).value) : std::nullopt;
    }
    const FormState &form_;
};

} // namespace

QString normaliseTypedDate(const QString &typed, int length)
{
    return normaliseDate(typed, length);
}

void clearShownEntry(FormState &form, int input)
{
    InputControl &in = form.inputs[input];
    const FieldDef *f = form.field(in.fieldPos);
    FieldValue *v = form.value(in.fieldPos);
    if (!f || !v)
        return;
    // A plain field loses its value, and a list entry is cleared only if it exists. The shown
    // text, counters and calculation are not touched here.
    const int idx = shownIndex(form, in, *f);
    if (idx < 0)
        v->value.clear();
    else if (idx < v->values.size())
        setValueEntry(*v, idx, QString());
}

bool takesCalculator(const FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return false;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    // Only enabled, writable, tab-stop edits of number fields that have decimals or digit grouping
    // take calculator results.
    return f && in.kind == InputKind::Edit && in.enabled && !in.readOnly && in.tabStop &&
           f->fieldKind == FieldKind::Number && (f->groupDigits || f->decimals > 0);
}

QString calculatorCutMessage()
{
    return QStringLiteral("Введённое число было автоматически урезано для соответствия размерности ячейки.\r\n"
                          "ПРОВЕРЬТЕ ПОЛУЧЕННОЕ ЗНАЧЕНИЕ");
}

bool commitCalculatorResult(FormState &form, int input, const QString &result)
{
    if (!takesCalculator(form, input))
        return false;
    const FieldDef &f = *form.field(form.inputs[static_cast<size_t>(input)].fieldPos);
    QString text = withoutSpaces(result);
    bool cut = false;
    // The expression is evaluated with "." for ",". A failed evaluation or empty result goes to
    // commitInput with only its blanks removed.
    if (const ArithmeticResult r = evaluateExpression(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
        r.status == ArithmeticStatus::Ok && !text.isEmpty()) {
        const long double value = r.value;
        const QString full = f.decimals > 0 ? fixedDecimalText(value, f.decimals) : roundCellValue(value, 0, -1);
        // Digits are counted without "," and "-". With length 5 and no decimals, a result
        // "-1234567" has 7 digits and is cut to "-12345", and the cut message is set.
        const qsizetype digits = full.size() - full.count(QLatin1Char(',')) - full.count(QLatin1Char('-'));
        cut = f.length > 0 && digits > f.length;
        if (f.decimals > 0)
            text = cutToCell(full, f.decimals, f.length);
        else
            text = cut ? full.left(f.length + (full.startsWith(QLatin1Char('-')) ? 1 : 0)) : full;
    }
    // The cut message is set after the commit, so it replaces any message commitInput left on the
    // input.
    const bool ok = commitInput(form, input, text);
    if (ok && cut)
        form.inputs[static_cast<size_t>(input)].message = calculatorCutMessage();
    return ok;
}

QString readOnlyMessage(const FormState &form, int input)
{
    const InputControl &in = form.inputs[input];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f)
        return {};
    // The checks run in order and the first match chooses the text. A period field's text names
    // the first six characters of its formula.
    if (isPeriod(f->tag) && f->lineNo.size() < 3 && !f->formula.isEmpty())
        return QStringLiteral(
                   "Налоговый период указывается на первой странице главной формы декларации (расчёта, заявления) - ") +
               f->formula.left(6);
    if (f->tag == FieldTag::DoubleEntry)
        return QStringLiteral("Эта ячейка может быть заполнена как вручную так и автоматически в зависимости от "
                              "условий заполнения (см. информацию по заполнению)");
    if (isRequisite(f->tag))
        return QStringLiteral("Значение этой ячейки заполняется данными из реквизитов. \r\nЧтобы изменить реквизиты "
                              "налогоплательщика выберите Меню - Файл - Реквизиты.");
    QString text = QStringLiteral(
        "Значение этой ячейки рассчитывается автоматически и его нельзя исправить вручную при включенном авторасчёте.");
    // Inputs with a tab stop add how to open the linked form.
    if (in.tabStop)
        text += QStringLiteral("\r\n") + QStringLiteral("Чтобы открыть связанную с данной ячейкой форму, ") +
                QStringLiteral("нажмите кнопку рядом с ячейкой или клавишу ") + QStringLiteral("<Enter> или <F2>");
    return text;
}

namespace {

// One commit on its way through the steps: the input and its field, the text as it is
// normalised, and the message that says why it was changed or refused.
struct Entry {
    FormState &form;
    int input;
    InputControl &in;
    const FieldDef &f;
    FieldValue &v;
    const QString &typed;
    // Set when the value is committed again rather than typed. Then no typing limit applies, the
    // formula flag is kept, and VAT rates are cut like other numbers.
    bool recommit;
    bool editable;  // the user may type into the input
    bool numbering; // the numbering column of a table
    QString text;
    QString message;
    // Set by refuse, and the cleared text is still stored by commitEntry.
    bool refused = false;

    void refuse(const QString &why)
    {
        text.clear();
        message = why;
        refused = true;
    }
};

// Dates: completed from today, and kept within their range.
void normaliseDateText(Entry &e)
{
    if (e.in.kind != InputKind::Date)
        return;
    // The text before normalising decides below whether an unreadable date was mistyped or left
    // empty.
    const QString typed = e.text;
    e.text = normaliseDate(e.text, e.f.length);
    const QDate d = dateOf(e.text);
    if (!d.isValid()) {
        // An empty mask is no date; anything with digits that names no day was mistyped.
        if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            e.refuse(QStringLiteral("Дата указана не верно"));
        return;
    }
    const QDate today = currentDate();
    // Dates more than 840 months (70 years) ahead or 600 months (50 years) back are refused. Dates
    // after today pass only where the field allows them.
    if (d > today.addMonths(840) || d < today.addMonths(-600))
        e.refuse(QStringLiteral("Дата указана не верно"));
    else if (d > today && !e.f.futureDateAllowed())
        e.refuse(QStringLiteral("Дата не может быть больше текущей"));
}

// Grouped numbers are arithmetic.
void evaluateGroupedNumber(Entry &e)
{
    const FieldDef &f = e.f;
    if (f.fieldKind != FieldKind::Number || !f.groupDigits || f.alignment != QLatin1String("R") || !e.editable ||
        withoutSpaces(e.text).isEmpty())
        return;
    const QString typed = withoutSpaces(e.text);
    QString expr = typed;
    expr.replace(QLatin1Char(','), QLatin1Char('.'));
    // For example, "1 000+250,5" is evaluated as 1000+250.5 and rounded by roundCellValue to the
    // field's decimals.
    e.text = roundCellValue(evaluateExpression(expr).value, f.decimals, -1);
}

// Identification numbers are checked by their control digit (not again while recalculating).
void checkIdentification(Entry &e)
{
    // During a recalculation stored numbers are taken as they are, and empty texts have nothing to
    // check.
    if (e.form.inRecalc || withoutSpaces(e.text).isEmpty())
        return;
    if (e.f.tag == FieldTag::Rnn && !checkRnn(withoutSpaces(e.text)))
        e.refuse(QStringLiteral("РНН указан не верно"));
    else if (e.f.tag == FieldTag::IinBin && !checkIinBin(withoutSpaces(e.text)))
        e.refuse(QStringLiteral("ИИН (БИН) указан не верно"));
}

// The text with "." for ",", in a buffer of the thread that is used again (every input of a
// whole recalculation passes here). Valid until the next call.
const QString &withDecimalPoint(const QString &text)
{
    thread_local QString buffer;
    buffer.resize(text.size());
    QChar *out = buffer.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[i] == u',' ? QChar(u'.') : text[i];
    return buffer;
}

// A number ("." decimal point), or arithmetic over numbers with + - * / ^ and parentheses.
bool readsAsNumber(const QString &expr)
{
    if (hasArithmetic(expr)) {
        // When an operator is present only digits, ".", operators and parentheses pass, so "2*x"
        // is refused.
        for (const QChar c : expr)
            if (!c.isDigit() && !QStringView(u".+-*/^()").contains(c))
                return false;
        return true;
    }
    bool ok = false;
    parseNumber(expr, &ok);
    return ok;
}

// What the evaluator makes of the text; a plain [-]digits[.digits] is read directly, as the
// evaluator's sum of its one term would read it (a zero without its sign).
ArithmeticResult plainNumberValue(const QString &expr)
{
    long double value = 0;
    if (readCellNumber(expr, &value)) {
        ArithmeticResult r;
        r.value = value == 0 ? 0 : value;
        return r;
    }
    return evaluateExpression(expr);
}

// Numbers with decimals or digit groups, and arithmetic typed into a plain number, are
// evaluated, rounded and cut to the cell.
void normaliseNumber(Entry &e)
{
    const FieldDef &f = e.f;
    const FieldKind kind = f.fieldKind;
    const bool numberish = (kind == FieldKind::Number || kind == FieldKind::Text) && (f.decimals > 0 || f.groupDigits);
    // Identification numbers and tags from Year to Quarter are excluded, so a "-" inside them is
    // not taken as subtraction.
    const bool plainArithmetic = kind == FieldKind::Number && !numberish && hasArithmetic(withoutSpaces(e.text)) &&
                                 f.tag != FieldTag::Rnn && f.tag != FieldTag::IinBin &&
                                 !(f.tag >= FieldTag::Year && f.tag <= FieldTag::Quarter);
    // Numbering columns of a hand-numbered form are left to applyNumberRules.
    if (!(numberish || plainArithmetic) || withoutSpaces(e.text).isEmpty() || (e.numbering && e.form.handNumbering()))
        return;
    const QString typed = withoutSpaces(e.text);
    const QString &expr = withDecimalPoint(typed);
    // The evaluator reads what is not a number as 0: a text that is neither a number nor
    // arithmetic would be cleared without a word.
    if (!readsAsNumber(expr)) {
        e.refuse(QStringLiteral("Число введено не верно"));
        return;
    }
    const ArithmeticResult r = plainNumberValue(expr);
    QString full;
    // Formula fields of a three-character line with no decimals round to whole numbers, while a
    // Year keeps its typed digits without blanks.
    if (!f.formula.isEmpty() && f.lineNo.size() == 3 && f.decimals == 0)
        full = roundCellValue(r.value, 0, -1, &typed);
    else if (f.tag != FieldTag::Year)
        full = roundCellValue(r.value, f.decimals, -1, &typed);
    else
        full = withoutSpaces(e.text);
    const qsizetype digits = full.size() - full.count(QLatin1Char(',')) - full.count(QLatin1Char('-'));
    // Centre-aligned fields get no cut message, but the cut itself still happens below.
    if (f.alignment != QLatin1String("C") && f.length > 0 && digits > f.length)
        e.message = QStringLiteral("Введённое число было автоматически изменено или урезано для соответствия "
                                   "размерности ячейки.\r\nПРОВЕРЬТЕ ПОЛУЧЕННОЕ ЗНАЧЕНИЕ");
    // VAT rates on a first commit keep their full rounded text, and numbers with decimals go
    // through cutToCell. Whole numbers longer than the length (sign not counted) keep their first
    // length characters.
    if ((f.tag == FieldTag::VatRate && !e.recommit) || f.tag == FieldTag::Year)
        e.text = full;
    else if (f.decimals > 0)
        e.text = cutToCell(full, f.decimals, f.length);
    else
        e.text = f.length > 0 && full.size() > f.length + (full.startsWith(QLatin1Char('-')) ? 1 : 0)
                     ? full.left(f.length)
                     : full;
}

// No negatives where the form forbids them; hand numbering keeps a positive whole number.
void applyNumberRules(Entry &e)
{
    const FieldDef &f = e.f;
    // A negative is refused only in editable inputs of number fields of at most 12 characters that
    // the form marks as not negative.
    if (f.fieldKind == FieldKind::Number && f.length <= 12 && f.notNegative() && f.tag != FieldTag::Year &&
        e.editable && cellNumber(e.text) < 0)
        e.refuse(QStringLiteral("Значение этой ячейки не может быть отрицательным"));
    if ((e.numbering || e.in.sheetNumber) && e.form.handNumbering()) {
        bool ok = false;
        const int n = withoutSpaces(e.text).toInt(&ok);
        // "007" becomes "7", while "0", negatives and unreadable texts leave the cell empty.
        e.text = ok && n > 0 ? QString::number(n) : QString();
    }
}

// Year, month, day and quarter cells.
void normalisePeriod(Entry &e)
{
    const FieldDef &f = e.f;
    const bool period =
        f.tag == FieldTag::Year || f.tag == FieldTag::Month || f.tag == FieldTag::Day || f.tag == FieldTag::Quarter;
    if (!period || f.fieldKind != FieldKind::Number || withoutSpaces(e.text).isEmpty())
        return;
    bool ok = false;
    const int n = withoutSpaces(e.text).toInt(&ok);
    switch (f.tag) {
    case FieldTag::Year: {
        QString m;
        e.text = normaliseYear(f, e.text, &m);
        if (!m.isEmpty())
            e.message = m;
        // A year message may be only a warning, so the entry is refused only when normaliseYear
        // rejected the year.
        e.refused = e.text.isEmpty() && !m.isEmpty();
        const int year = e.form.context.cat().taxYear();
        // Only a single-character line item that belongs to no sheet is checked against the
        // catalogue's tax year.
        if (!e.text.isEmpty() && f.lineNo.size() == 1 && !f.anyYearAllowed() && !f.perSheet && year > 0) {
            const int y = f.length == 2 ? 2000 + e.text.toInt() : e.text.toInt();
            if (y != year) {
                e.message = yearMessage(year);
                // The year before the reporting year is kept with the warning, and any later or
                // earlier year is refused.
                if (y > year || y < year - 1)
                    e.refuse(e.message);
            }
        }
        break;
    }
    case FieldTag::Month:
        if (ok && n >= 1 && n <= 12)
            e.text = zeroPadded(n, 2);
        else
            e.refuse(QStringLiteral("Месяц указан неверно"));
        break;
    case FieldTag::Day:
        // Day fields longer than two characters hold counts 1..99999 padded to their length, and
        // an out-of-range count is cleared without a message.
        if (f.length > 2)
            e.text = ok && n >= 1 && n <= 99999 ? zeroPadded(n, f.length) : QString();
        else if (ok && n >= 1 && n <= 31)
            e.text = zeroPadded(n, f.length);
        else
            e.refuse(QStringLiteral("День (число) указан неверно"));
        break;
    case FieldTag::Quarter:
        // Two-character quarter fields take a leading zero, so "3" becomes "03".
        if (ok && n >= 1 && n <= 4)
            e.text = f.length == 2 ? zeroPadded(n, 2) : QString::number(n);
        else
            e.refuse(QStringLiteral("Квартал указан неверно"));
        break;
    default: break;
    }
}

// A field kept in CP1251 cannot hold other characters (Kazakh letters, emoji): the value is
// refused with their names rather than stored with "?" in their place.
void refuseUnstorable(Entry &e)
{
    if (isUnicodeValueField(e.f))
        return;
    // Nearly every text fits: looked at first without building anything.
    bool allFit = true;
    // Surrogates fail here, so any character outside the BMP leads to the naming pass below.
    for (const QChar c : std::as_const(e.text))
        allFit = allFit && !c.isSurrogate() && unicodeToCp1251(c.unicode()) >= 0;
    if (allFit)
        return;
    QString lost;
    for (const uint ch : e.text.toUcs4()) {
        // Each character that does not fit is named once, in the order met.
        const bool fits = ch <= 0xFFFF && unicodeToCp1251(char16_t(ch)) >= 0;
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1);
        if (!fits && !lost.contains(one))
            lost += one;
    }
    if (!lost.isEmpty())
        e.refuse(QStringLiteral("В этой ячейке не могут храниться символы: ") + lost);
}

// Zero is held empty; a text that reads as zero but is not "0" was mistyped.
void holdZeroEmpty(Entry &e)
{
    const FieldDef &f = e.f;
    if (f.fieldKind != FieldKind::Number || f.tag == FieldTag::VatRate || f.tag == FieldTag::Year || e.text.isEmpty() ||
        cellNumber(e.text) != 0 || e.in.sheetNumber || e.numbering)
        return;
    const QString t = withoutSpaces(e.typed);
    // A message left by an earlier step, such as a cut, is kept instead. Either way the cell is
    // held empty.
    if (!t.isEmpty() && t != QLatin1String("0") && e.message.isEmpty())
        e.refuse(QStringLiteral("Число введено не верно"));
    e.text.clear();
}

// The text as the store keeps it: numbers and list entries without blanks.
QString storedText(const Entry &e)
{
    const FieldDef &f = e.f;
    const bool list = f.perSheet || isTableColumn(f);
    if (f.fieldKind == FieldKind::Text)
        return list ? e.text.trimmed() : e.text;
    // Other kinds outside lists keep their text as typed, blanks included.
    return list || f.fieldKind == FieldKind::Number ? withoutSpaces(e.text) : e.text;
}

// Stores the text, moves the earlier-quarter records with a changed period, shows the text and
// its message.
void store(Entry &e, const QString &stored, const QString &oldShown, int index)
{
    FormState &form = e.form;
    // Typing takes a double field out of its formula.
    if (!e.recommit)
        e.v.flags &= static_cast<std::uint8_t>(~kFlagFromFormula);
    const int pos = e.in.fieldPos;
    if ((pos == form.quarterField || pos == form.yearField) && stored != oldShown) {
        // relabelPeriod runs before the new text is stored, and the new part is passed as stored.
        FormPeriodOf period(form);
        relabelPeriod(form.context.lastData, period, pos == form.quarterField ? PeriodPart::Quarter : PeriodPart::Year,
                      stored);
    }
    setShownValue(e.v, index, stored);
    e.in.text = displayText(e.f, stored);
    e.in.message = e.message;
    // The message goes to messages() under the cell's identifier, with "@" and the entry index
    // added for list entries.
    if (!e.message.isEmpty())
        messages().cellMessage({cellIdentifier(form.id.kind, form.id.declaration, form.id.appendix, e.f) +
                                    (index >= 0 ? QLatin1Char('@') + QString::number(index) : QString()),
                                e.message});
    form.notifyInput(e.input);
}

// The formulas of the same additional form that use the field's letter (table columns only)
// or its line token (all).
void evaluateOwnColumns(FormState &form, int pos, int index, bool columnsOnly)
{
    const auto &list = form.fields();
    const FieldFacts &facts = form.context.readersOf(FieldId{form.id, pos});
    for (const int i : columnsOnly ? facts.letterReaders : facts.lineReaders)
        if (!columnsOnly || isTableColumn(list[i]))
            evaluateColumnCell(form, FieldId{form.id, i}, index);
}

// Tells the calculation what changed. A calculation fault (CalcAborted) goes to the caller.
void announce(Entry &e, int index)
{
    FormState &form = e.form;
    const FieldDef &f = e.f;
    const int pos = e.in.fieldPos;
    form.changed = true;
    form.cleared = false;
    const auto prefix = [&form] { return form.formNumber() + QLatin1Char('.'); };
    if (isTableColumn(f)) {
        const auto &list = form.fields();
        // The field right after a column may be its per-sheet subtotal, which also needs the total
        // updated.
        const bool subtotal = pos + 1 < static_cast<int>(list.size()) && list[pos + 1].tag == FieldTag::SheetSubtotal &&
                              list[pos + 1].perSheet;
        // The numbering column has no total to update.
        if (!e.numbering && (f.hasTotal || subtotal))
            updateColumnTotal(form, FieldId{form.id, pos}, index, e.recommit);
        announceChange(form, FieldId{form.id, pos}, index);
        if (form.id.kind == FormKind::Additional)
            evaluateOwnColumns(form, pos, index, true);
        // A whole-form recalculation numbers each sheet once at its end.
        if (!form.inRecalc)
            renumberTable(form, true);
    } else if (f.lineNo.size() == 3) {
        // Page forms are told by name with the sheet number, and other forms by field id with
        // their line readers evaluated.
        if (form.id.kind == FormKind::Page) {
            announceChange(form, prefix() + f.lineNo + f.letter, form.sheetNo);
        } else {
            announceChange(form, FieldId{form.id, pos}, -1);
            // The name ends in the key part and the line token.
            evaluateOwnColumns(form, pos, -1, false);
        }
    } else if (!f.lineNo.isEmpty() && f.groupDigits) {
        announceChange(form, prefix() + f.lineNo + f.letter, form.sheetNo);
    }
    // A new quarter or year changes the form's period references.
    if (pos == form.quarterField || pos == form.yearField)
        updatePeriodReferences(form);
}

} // namespace

bool commitInput(FormState &form, int input, const QString &typed, bool recommit)
{
    // Returns true when the commit left no message, whether it was refused or not.
    return !commitEntry(form, input, typed, recommit).message;
}

CommitResult commitEntry(FormState &form, int input, const QString &typed, bool recommit)
{
    // Reset so that the evaluation count covers this commit alone.
    form.evaluationCount = 0;
    CommitResult result;
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return result;
    InputControl &in = form.inputs[input];
    const FieldDef *f = form.field(in.fieldPos);
    // Check and mark boxes are handled by clickCheck and clickMark instead.
    if (!f || in.kind == InputKind::Check || in.kind == InputKind::Mark)
        return result;
    Entry e{form,
            input,
            in,
            *f,
            *form.value(in.fieldPos),
            typed,
            recommit,
            in.enabled && !in.readOnly,
            isTableColumn(*f) && isNumberingLabel(f->label),
            typed,
            {}};

    // What the window takes when typed into: a text set from elsewhere is cut the same way (the
    // blanks of a number, which typing never puts there, not counted).
    if (const int limit = typingLimit(in, *f); !recommit && limit > 0) {
        if (f->fieldKind == FieldKind::Number && e.text.size() > limit)
            e.text = withoutSpaces(e.text);
        // In a number field with limit 8, "1 234 567 890" loses its blanks and is still 10
        // characters long. So cut is set and "12345678" is kept.
        result.cut = e.text.size() > limit;
        e.text.truncate(limit);
    }
    // Normalise and validate by kind; each step may change the text and leave a message.
    normaliseDateText(e);
    evaluateGroupedNumber(e);
    checkIdentification(e);
    normaliseNumber(e);
    applyNumberRules(e);
    normalisePeriod(e);
    holdZeroEmpty(e);
    refuseUnstorable(e);

    // The old entry is read before store replaces it, so changed and the fill counters compare
    // against it.
    const QString oldShown = storedShown(form, in, *f, e.v);
    const QString stored = storedText(e);
    const int index = shownIndex(form, in, *f);
    store(e, stored, oldShown, index);
    // The same text committed again is announced only when recommitting.
    const bool changed = stored != oldShown || recommit;
    try {
        if (changed)
            announce(e, index);
        // A heading item's text goes to the fields that repeat it.
        if (changed && f->lineNo.size() >= 1 && f->lineNo.size() <= 2 && !isTableColumn(*f))
            copyToFollowers(form, FieldId{form.id, in.fieldPos}, *f, stored);
    } catch (const CalcAborted &) {
        // The chain was reported on its way out; the commit stops here.
        result.message = !e.message.isEmpty();
        result.refused = e.refused;
        return result;
    }
    // This is reached only when no CalcAborted left the chain, and during a double refill the fill
    // counters are left alone.
    if (!form.inDoubleRefill)
        updateFillCounters(form,
                           FormId{form.id.kind, form.id.declaration, form.id.appendix,
                                  form.id.isAdditional() ? f->lineKey : QString()},
                           stored, oldShown);
    checkOverflow(form.context.overflow, stored, form.id, *f);
    result.message = !e.message.isEmpty();
    result.refused = e.refused;
    return result;
}

bool clickCheck(FormState &form, int input, bool bulk)
{
    form.evaluationCount = 0;
    InputControl &in = form.inputs[input];
    const FieldDef *fp = form.field(in.fieldPos);
    if (!fp)
        return false;
    const FieldDef &f = *fp;
    auto &values = form.values();
    FieldValue &v = values[in.fieldPos];
    // A box driven by a formula, with calculation on and outside bulk changes, is not stored. Its
    // checked state is flipped and false is returned, with a message only on a shown form outside
    // bulk changes.
    if (!f.formula.isEmpty() && !form.context.calculationOff && !bulk) {
        in.checked = !in.checked;
        if (form.shown && !form.inBulkChange)
            in.message = QStringLiteral("Эта ячейка отмечается автоматически");
        return false;
    }
    // A checked box stores "-1" and an unchecked one empty text.
    const QString value = in.checked ? QStringLiteral("-1") : QString();
    const int idx = shownIndex(form, in, f);
    const QString old = shownValue(v, idx);
    setShownValue(v, idx, value);
    form.changed = true;
    updateFillCounters(
        form,
        FormId{form.id.kind, form.id.declaration, form.id.appendix, form.id.isAdditional() ? f.lineKey : QString()},
        value, old);
    const auto &list = form.fields();
    const QString self = f.lineNo + QLatin1Char('.') + f.letter;
    // A calculation fault ends the updates below without a message, but the input is still
    // notified and true returned.
    try {
        for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
            InputControl &other = form.inputs[i];
            if (i == input || other.kind != InputKind::Check)
                continue;
            const FieldDef &g = list[other.fieldPos];
            FieldValue &gv = values[other.fieldPos];
            // Boxes whose formula names this box as "line.letter" take its state and its value.
            if (g.formula == self && other.checked != in.checked) {
                other.checked = in.checked;
                setShownValue(gv, shownIndex(form, other, g), value);
                form.notifyInput(i);
            }
            // Radio groups: the other boxes of the group are cleared and announced.
            if (f.radioGroup() > 0 && in.checked && g.radioGroup() == f.radioGroup() && other.fieldPos != in.fieldPos &&
                other.checked && !form.inBulkChange && g.formula != self) {
                other.checked = false;
                const int gi = shownIndex(form, other, g);
                const QString gold = shownValue(gv, gi);
                setShownValue(gv, gi, QString());
                updateFillCounters(form,
                                   FormId{form.id.kind, form.id.declaration, form.id.appendix,
                                          form.id.isAdditional() ? g.lineKey : QString()},
                                   QString(), gold);
                form.notifyInput(i);
                announceChange(form, form.formNumber() + QLatin1Char('.') + g.lineNo + g.letter, form.sheetNo);
            }
        }
        // A month mark changes the month sums of the form.
        if (form.monthField >= 0 && list[form.monthField].lineNo == f.lineNo) {
            // Each number column with a total that this form owns is recomputed at entry (sheetNo
            // - 1) * linesPerSheet + 1, so the month sums follow the mark.
            for (int i = 0; i < static_cast<int>(list.size()); ++i)
                if (isTableColumn(list[i]) && list[i].hasTotal && list[i].fieldKind == FieldKind::Number &&
                    form.ownsField(list[i]))
                    updateColumnTotal(form, FieldId{form.id, i}, (form.sheetNo - 1) * form.linesPerSheet + 1, true);
        }
        announceChange(form, form.formNumber() + QLatin1Char('.') + f.lineNo + f.letter, form.sheetNo);
    } catch (const CalcAborted &) {
    }
    form.notifyInput(input);
    return true;
}

void clickMark(FormState &form, int input, bool shift)
{
    InputControl &in = form.inputs[input];
    FieldValue *fp = form.value(in.fieldPos);
    if (!fp)
        return;
    const bool newState = !in.checked;
    in.checked = newState;
    if (shift) {
        // A shift-click spreads the new state backwards over adjacent marks of the same field,
        // until one already has it.
        for (int i = input - 1; i >= 0; --i) {
            InputControl &o = form.inputs[i];
            if (o.fieldPos != in.fieldPos || o.kind != InputKind::Mark || o.checked == newState)
                break;
            o.checked = newState;
        }
    }
    QString value;
    // The value lists twoDigits of each checked mark's appendix number, each followed by "|", in
    // input order.
    for (const InputControl &o : form.inputs)
        if (o.fieldPos == in.fieldPos && o.kind == InputKind::Mark && o.checked)
            value += twoDigits(o.markAppendix) + QLatin1Char('|');
    const QString old = fp->value;
    fp->value = value;
    form.changed = true;
    updateFillCounters(form, FormId{form.id.kind, form.id.declaration, form.id.appendix, QString()}, value, old);
    form.notifyFilled();
}

} // namespace formia

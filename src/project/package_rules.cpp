/*
 * Runs a package's field validators and check scripts against the page values of one form. Value
 * carries a field's text together with its number when the text reads as one, and Parser evaluates
 * a script condition over such values by recursive descent, looking cells up through a callback.
 * checkPackageRules reads the rules file, keeps the lines whose cell lies in the form's appendix,
 * and tests each rule once per sheet of a per-sheet or column field. It appends a RuleViolation
 * for each failure, with a location and a line or sheet suffix on the message.
 */
#include "project/package_rules.h"

#include "catalogue/catalogue.h"
#include "catalogue/field_def.h"
#include "engine/engine_context.h"

#include <QFile>
#include <QHash>

#include <cmath>

namespace formia {

namespace {

// Empty, text and number are separate flags: a text that reads as a number is both, so a
// comparison can use its number while s keeps the original text.
struct Value {
    bool empty = true;
    bool number = false;
    double n = 0;
    QString s;

    // Spaces are removed and a comma is read as the decimal point before conversion, so "1 234,5"
    // also gets the number 1234.5.
    static Value ofText(const QString &text)
    {
        Value v;
        v.empty = text.isEmpty();
        v.s = text;
        bool ok = false;
        QString t = text;
        t.remove(u' ').replace(u',', u'.');
        const double d = t.toDouble(&ok);
        if (ok && !t.isEmpty()) {
            v.number = true;
            v.n = d;
        }
        return v;
    }
    static Value ofNumber(double d)
    {
        Value v;
        v.empty = false;
        v.number = true;
        // A non-finite result, such as an overflowing product, is stored as 0.
        v.n = std::isfinite(d) ? d : 0;
        return v;
    }
    // A text or empty value counts 0 in arithmetic.
    double numeric() const { return number ? n : 0; }
};

// The grammar runs from comparison through sum, product and unary down to primary, each level
// calling the next. The parser keeps references to the text and the lookup, so both must outlive
// it.
class Parser {
public:
    Parser(const QString &text, const std::function<ScriptValue(const QString &)> &lookup)
        : t_(text), lookup_(lookup)
    {
    }

    // The whole text must be consumed: for "1 2", the 1 is parsed, p_ stops at 2, and the parse
    // fails with errorAt 2. On success the result is the value's number, so a bare text gives 0.
    bool run(double *result, int *errorAt)
    {
        const Value v = comparison();
        skip();
        if (failed_ || p_ != t_.size()) {
            if (errorAt)
                *errorAt = int(failed_ ? failAt_ : p_);
            return false;
        }
        *result = v.numeric();
        return true;
    }

private:
    void skip()
    {
        while (p_ < t_.size() && t_[p_].isSpace())
            ++p_;
    }
    // Leading whitespace is skipped even when the token does not match, so tokens may be separated
    // by spaces.
    bool eat(QStringView token)
    {
        skip();
        if (QStringView(t_).mid(p_).startsWith(token)) {
            p_ += token.size();
            return true;
        }
        return false;
    }
    // Only the first failure position is kept, and an empty value is returned so that the callers
    // can unwind without checks of their own.
    Value fail()
    {
        if (!failed_) {
            failed_ = true;
            failAt_ = p_;
        }
        return {};
    }

    // Comparisons bind loosest: "a<>b + c" compares a with the sum.
    Value comparison()
    {
        // Comparisons chain from the left: "1<2<3" is (1<2)=1, then 1<3, giving 1.
        Value left = sum();
        for (;;) {
            QString op;
            // The two-character operators are tried first, so "<>" is not read as "<" followed by
            // a stray ">".
            for (const char *o : {"<>", "<=", ">=", "=", "<", ">"})
                if (eat(QString::fromLatin1(o))) {
                    op = QString::fromLatin1(o);
                    break;
                }
            if (op.isEmpty())
                return left;
            const Value right = sum();
            // A comparison always yields the number 1 or 0.
            left = Value::ofNumber(compare(left, op, right) ? 1 : 0);
        }
    }

    static bool compare(const Value &a, const QString &op, const Value &b)
    {
        int c = 0;
        // Numbers are compared with a tolerance of 1e-9 only when both sides are non-empty
        // numbers. Otherwise the texts are compared by code units, so '0' against an empty field
        // is unequal ("0" against ""), while '' against an empty field is equal.
        if (!a.empty && !b.empty && a.number && b.number) {
            const double d = a.n - b.n;
            c = std::fabs(d) < 1e-9 ? 0 : (d < 0 ? -1 : 1);
        } else {
            // The empty value equals only the empty value ('').
            c = QString::compare(a.empty ? QString() : textOf(a), b.empty ? QString() : textOf(b));
        }
        if (op == u"=")
            return c == 0;
        if (op == u"<>")
            return c != 0;
        if (op == u"<")
            return c < 0;
        if (op == u">")
            return c > 0;
        if (op == u"<=")
            return c <= 0;
        // ">=" is the only operator left at this point, because comparison() produces only the six
        // listed.
        return c >= 0;
    }
    // A number is written with up to 15 significant digits, so 5 compared with 'abc' compares "5"
    // with "abc".
    static QString textOf(const Value &v) { return v.number ? QString::number(v.n, 'g', 15) : v.s; }

    // Left-associative: "5-2-1" gives 2. Each step turns the result into a number, with empty
    // operands counting 0.
    Value sum()
    {
        Value left = product();
        for (;;) {
            if (eat(u"+"))
                left = Value::ofNumber(left.numeric() + product().numeric());
            else if (eat(u"-"))
                left = Value::ofNumber(left.numeric() - product().numeric());
            else
                return left;
        }
    }
    Value product()
    {
        Value left = unary();
        for (;;) {
            if (eat(u"*")) {
                left = Value::ofNumber(left.numeric() * unary().numeric());
            } else if (eat(u"/")) {
                const double d = unary().numeric();
                // Division by zero gives 0 rather than infinity: "5/0" is 0.
                left = Value::ofNumber(d == 0 ? 0 : left.numeric() / d);
            } else {
                return left;
            }
        }
    }
    Value unary()
    {
        // The operand is parsed recursively, so "--3" is 3.
        if (eat(u"-"))
            return Value::ofNumber(-unary().numeric());
        if (eat(u"+"))
            return unary();
        return primary();
    }
    Value primary()
    {
        skip();
        if (p_ >= t_.size())
            return fail();
        const QChar c = t_[p_];
        // A parenthesised expression recurses to the loosest level, so comparisons may appear
        // inside it; a missing ")" fails.
        if (c == u'(') {
            ++p_;
            const Value v = comparison();
            if (!eat(u")"))
                return fail();
            return v;
        }
        // A quoted text has no escape and runs to the next quote. '' gives the empty value, and an
        // unclosed quote fails.
        if (c == u'\'') {
            const qsizetype end = t_.indexOf(u'\'', p_ + 1);
            if (end < 0)
                return fail();
            const QString text = t_.mid(p_ + 1, end - p_ - 1);
            p_ = end + 1;
            return Value::ofText(text);
        }
        // The text between the braces is passed to the lookup unchanged. Without a lookup, every
        // reference is the empty value.
        if (c == u'{') {
            const qsizetype end = t_.indexOf(u'}', p_ + 1);
            if (end < 0)
                return fail();
            const QString cell = t_.mid(p_ + 1, end - p_ - 1);
            p_ = end + 1;
            return lookup_ ? Value::ofText(lookup_(cell).text) : Value();
        }
        // Digits and dots are gathered together: ".5" parses, while "1.2.3" fails at its first
        // digit. A comma is not part of a literal.
        if (c.isDigit() || c == u'.') {
            const qsizetype start = p_;
            while (p_ < t_.size() && (t_[p_].isDigit() || t_[p_] == u'.'))
                ++p_;
            bool ok = false;
            const double d = t_.mid(start, p_ - start).toDouble(&ok);
            if (!ok) {
                p_ = start;
                return fail();
            }
            return Value::ofNumber(d);
        }
        return fail();
    }

    const QString &t_;
    const std::function<ScriptValue(const QString &)> &lookup_;
    qsizetype p_ = 0;
    bool failed_ = false;
    qsizetype failAt_ = 0;
};

// The columns of one rules line, in file order; the Kazakh message is empty when the line has only
// four columns.
struct RuleLine {
    QString cell, kind, argument, russian, kazakh;
};

// The field's index in its appendix's field list, together with its definition; a position of -1
// means the cell is unknown.
struct FieldAt {
    int position = -1;
    const FieldDef *def = nullptr;
};

// Only spaces are removed; the comma stays.
QString plain(const QString &value)
{
    QString v = value;
    v.remove(u' ');
    return v;
}

// The digits of a number, without its sign and decimal separator.
int digitCount(const QString &v)
{
    // For example, "-12,50" counts 4.
    int n = 0;
    for (QChar c : v)
        n += c.isDigit();
    return n;
}

} // namespace

// The result is written only when the condition parses. On success errorPosition is left
// untouched.
bool evaluateScriptCondition(const QString &condition, const std::function<ScriptValue(const QString &)> &value,
                             double *result, int *errorPosition)
{
    double r = 0;
    Parser parser(condition, value);
    if (!parser.run(&r, errorPosition))
        return false;
    if (result)
        *result = r;
    return true;
}

void checkPackageRules(const EngineContext &context, const FormRef &form, bool firstOnly,
                       std::vector<RuleViolation> *violations)
{
    // Additional forms carry no package rules.
    if (form.isAdditional())
        return;
    const Catalogue &cat = context.cat();
    // Without a rules file in the form folder, the form gets no package violations.
    QFile file(cat.fullPath(cat.formFolder(form.declaration, form.version) + QLatin1String(kPackageRulesFile)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The declaration's digits, then the two-digit appendix: appendix 3 gives a prefix ending in
    // ".03.". Only rules whose cell starts with it are kept.
    const QString prefix = declarationDigits(form.declaration) + u'.' +
                           QStringLiteral("%1").arg(form.appendix, 2, 10, QLatin1Char('0')) + u'.';
    std::vector<RuleLine> rules;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(raw).remove(u'\r').split(u'\t');
        // Lines with fewer than four columns are skipped.
        if (parts.size() < 4 || !parts[0].startsWith(prefix))
            continue;
        rules.push_back({parts[0], parts[1], parts[2], parts[3], parts.value(4)});
    }
    if (rules.empty())
        return;

    // Cells of the whole declaration: a script may name another appendix.
    QHash<QString, std::pair<int, FieldAt>> cells; // cell -> appendix, field
    // The map is built on the first lookup and then reused by every rule and every sheet. An
    // unknown cell gives appendix -1 and position -1.
    auto fieldOf = [&](const QString &cell) -> std::pair<int, FieldAt> {
        if (cells.isEmpty()) {
            for (const Appendix &a : cat.appendices(form.declaration)) {
                const auto &list = cat.fieldDefs(FormKind::Page, form.declaration, a.appendix);
                for (int i = 0; i < int(list.size()); ++i)
                    cells.insert(cellIdentifier(FormKind::Page, form.declaration, a.appendix, list[i]),
                                 {a.appendix, FieldAt{i, &list[i]}});
            }
        }
        return cells.value(cell, {-1, FieldAt{}});
    };
    // For per-sheet and column fields, the value comes from entry `sheet` of the per-sheet values,
    // where sheet 1 is entry 1. Sheet 0 or an index past the end reads as empty, so a script
    // referring to another appendix uses the same sheet number there.
    auto entry = [&](const QString &cell, int sheet) -> QString {
        const auto [appendix, at] = fieldOf(cell);
        if (at.position < 0)
            return {};
        const FieldValue &fv = context.values.get(FormKind::Page, form.declaration, appendix, at.position);
        if (!at.def->perSheet && !at.def->isColumn)
            return plain(fv.value);
        return sheet > 0 && sheet < fv.values.size() ? plain(fv.values[sheet]) : QString();
    };

    for (const RuleLine &rule : rules) {
        // Rules on cells the catalogue does not know are skipped.
        const auto [appendix, at] = fieldOf(rule.cell);
        if (at.position < 0)
            continue;
        const FieldDef &f = *at.def;
        // Fields of a cloneable appendix hold one value per copy (sheet); the rule holds on each.
        const bool perSheet = f.perSheet || f.isColumn;
        int sheets = 1;
        if (perSheet) {
            const FieldValue &fv = context.values.get(FormKind::Page, form.declaration, appendix, at.position);
            // The entry count minus the total at entry 0, and at least 1: four entries give sheets
            // 1..3, while an empty list still gives one pass that reads the empty value.
            sheets = std::max<int>(1, int(fv.values.size()) - 1);
        }
        QStringList scriptCells;
        if (rule.kind == u"SCRIPT") {
            for (qsizetype p = rule.argument.indexOf(u'{'); p >= 0; p = rule.argument.indexOf(u'{', p + 1))
                scriptCells << rule.argument.mid(p + 1, rule.argument.indexOf(u'}', p) - p - 1);
        }
        for (int sheet = 1; sheet <= sheets; ++sheet) {
            const QString v = entry(rule.cell, perSheet ? sheet : 0);
            bool violated = false;
            if (rule.kind == u"MANDATORY") {
                // A table column has as many lines as were filled: an empty line is no omission.
                violated = v.isEmpty() && !f.isColumn;
            } else if (rule.kind == u"FIXLENGTH") {
                // A number counts its digits (no sign, no separator); a text its characters.
                const int length = f.fieldKind == FieldKind::Number ? digitCount(v) : int(v.size());
                // An empty value never breaks a fixed length. With argument 12, a number field
                // holding "12345" counts 5 digits and is reported.
                violated = !v.isEmpty() && length != rule.argument.toInt();
            } else if (rule.kind == u"MINVALUE" || rule.kind == u"MAXVALUE") {
                bool okV = false, okL = false;
                const double d = QString(v).replace(u',', u'.').toDouble(&okV);
                const double limit = rule.argument.toDouble(&okL);
                // The check is skipped when the value or the limit does not read as a number.
                // MINVALUE 0 with "-5" is reported.
                violated = okV && okL && !v.isEmpty() && (rule.kind == u"MINVALUE" ? d < limit : d > limit);
            } else if (rule.kind == u"SCRIPT") {
                double r = 0;
                const bool ok = evaluateScriptCondition(
                    rule.argument, [&](const QString &cell) { return ScriptValue{entry(cell, sheet)}; }, &r);
                // The script states when the message is shown, so a non-zero result is the
                // violation: "{X}=''" fires when X is empty. A script that does not parse never
                // fires.
                violated = ok && r != 0;
            }
            if (!violated)
                continue;
            RuleViolation out;
            out.form = form;
            out.rule = -1;
            out.references << rule.cell;
            // The Kazakh text stays in the file for a Kazakh form variant; the forms are Russian.
            QString message = rule.russian;
            if (message.trimmed().isEmpty())
                message = QStringLiteral("Ошибка заполнения");
            RuleLocation &loc = out.location;
            loc.reference = rule.cell;
            loc.kind = FormKind::Page;
            loc.form = form;
            // The location takes the appendix the cell map found for the field.
            loc.form.appendix = appendix;
            loc.position = at.position;
            if (perSheet) {
                loc.indexed = true;
                loc.index = sheet;
                loc.sheetField = f.perSheet && !f.isColumn;
                loc.tableColumn = f.isColumn;
                // A column reports its line and a per-sheet field its sheet: sheet 2 of a column
                // adds " (строка 2)".
                message += f.isColumn ? QStringLiteral(" (строка %1)").arg(sheet) : QStringLiteral(" (лист %1)").arg(sheet);
            }
            out.message = message;
            violations->push_back(std::move(out));
            // With firstOnly, the remaining sheets and rules are not checked.
            if (firstOnly)
                return;
        }
    }
}

} // namespace formia

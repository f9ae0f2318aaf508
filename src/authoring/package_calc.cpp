/*
 * Tokenizes the package's script language and uses the tokens in two ways. scriptConstructCounts
 * tallies a construct name for each token across every script and across the formula and condition
 * attributes of the rules tree. translateCalcScript hands one script's tokens to a Translator. The
 * Translator first checks every page reference and column sum against the ScriptCells map. It then
 * builds either a plain arithmetic formula from "res = expression;" or an ITE(...) formula from a
 * single if/then/else. Each failure is stored in out_ by fail, so a helper that returns false
 * leaves its reason there for run to return.
 */
#include "authoring/package_calc.h"

#include <QMap>

#include <algorithm>

namespace formia {
namespace {

// kind starts as Bad, so an "@" reference whose head matches no known prefix stays Bad unless it
// qualifies as a bare reference. position is the index of the token's first character in the
// script text, and messages report it as position + 1.
struct Token {
    enum Kind { PageRef, BareRef, RowRef, ColumnSum, Function, Empty, Quoted, Number, Operator, Word, Bad } kind = Bad;
    QString page;  // PageRef: "" for @page (the script's own page), else page_...
    QString name;  // the field, function, operator, word or number
    int position = 0;
};

// isLetterOrNumber accepts any Unicode letter or digit, so names in any script (Latin or Cyrillic)
// read as one name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Moves i past the run of name characters and returns that run. When text[i] is not a name
// character, or i is at the end, it returns an empty string and leaves i unchanged.
QString readName(QStringView text, int &i)
{
    const int start = i;
    while (i < text.size() && isNameChar(text[i]))
        ++i;
    return text.mid(start, i - start).toString();
}

// The script's text as tokens; an unknown character becomes a Bad token and ends the list.
QList<Token> tokenize(QStringView text)
{
    QList<Token> out;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Whitespace only separates tokens and never becomes one, so "a+b" and "a + b" give the
        // same tokens.
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
        // The head after "@" is read first, then an optional dot, then the name. For example,
        // "@page.sum" gives a PageRef with an empty page and name "sum", and "@page_2.sum" gives
        // page "page_2".
        if (c == u'@') {
            ++i;
            const QString head = readName(text, i);
            const bool dot = i < text.size() && text[i] == u'.';
            if (dot)
                ++i;
            if (head == u"page" || head.startsWith(u"page_")) {
                t.kind = Token::PageRef;
                t.page = head == u"page" ? QString() : head;
                t.name = readName(text, i);
            } else if (head == u"row") {
                t.kind = Token::RowRef;
                t.name = readName(text, i);
            } else if (head == u"formula") {
                t.name = readName(text, i);
                t.kind = Token::Function;
                // "@formula.csum.col" becomes a ColumnSum named "col". Any other "@formula.name"
                // is a Function token named "name".
                if (t.name == u"csum" && i < text.size() && text[i] == u'.') {
                    ++i;
                    t.kind = Token::ColumnSum;
                    t.name = readName(text, i);
                } else if (i + 1 < text.size() && text[i] == u'.' && text[i + 1] == u'(') {
                    ++i; // "@formula.typenp.(" in the rules is a call like the others
                }
            }
            // A head with no dot that matched no known prefix becomes a bare reference. Everything
            // else without a dot, or with a dot but no name after it, is Bad. For example, "@page"
            // alone, "@row" alone and "@other.x" all end the list here.
            if (!dot && t.kind == Token::Bad && !head.isEmpty()) {
                t.kind = Token::BareRef; // "@field_bin_msu": a field without its page, in the rules
                t.name = head;
            } else if (!dot || t.name.isEmpty()) {
                t.kind = Token::Bad;
            }
        } else if (c == u'\'') {
            // Quoted text runs to the next single quote and has no escape. An unclosed quote gives
            // a Bad token and moves i to the end of the text, and '' gives an Empty token.
            const int end = int(text.indexOf(u'\'', i + 1));
            if (end < 0) {
                t.kind = Token::Bad;
                i = int(text.size());
            } else {
                t.name = text.mid(i + 1, end - i - 1).toString();
                t.kind = t.name.isEmpty() ? Token::Empty : Token::Quoted;
                i = end + 1;
            }
        } else if (c.isDigit() || (c == u'.' && i + 1 < text.size() && text[i + 1].isDigit())) {
            const int start = i;
            while (i < text.size() && (text[i].isDigit() || text[i] == u'.'))
                ++i;
            t.kind = Token::Number;
            t.name = text.mid(start, i - start).toString();
        } else if (c.isLetter() || c == u'_') {
            t.kind = Token::Word;
            t.name = readName(text, i);
        } else {
            // The two-character operators are tried before the single ones, so "<=" is one token
            // and not "<" followed by "=".
            static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            t.kind = Token::Operator;
            for (const QString &op : twoChar)
                if (text.mid(i).startsWith(op))
                    t.name = op;
            if (t.name.isEmpty() && QStringLiteral("+-*/()=<>,;").contains(c))
                t.name = c;
            if (t.name.isEmpty())
                t.kind = Token::Bad;
            // The index advances by the operator's length, or by one for a Bad character; the Bad
            // token then stops the loop.
            i += std::max(1, int(t.name.size()));
        }
        out.append(t);
        // Tokenizing stops at the first Bad token, so a Bad token can only be the last one in the
        // list.
        if (t.kind == Token::Bad)
            break;
    }
    return out;
}

// Maps a token to its inventory key. References collapse to their shape, a function keeps its own
// name, words are lowercased so "IF" and "if" count together, and operators keep their text. Every
// number counts under "number", and every quoted code under "'CODE'".
QString constructName(const Token &t)
{
    switch (t.kind) {
    case Token::PageRef:
        return t.page.isEmpty() ? QStringLiteral("@page.F") : QStringLiteral("@page_X.F");
    case Token::BareRef:
        return QStringLiteral("@F");
    case Token::RowRef:
        return QStringLiteral("@row.F");
    case Token::ColumnSum:
        return QStringLiteral("@formula.csum.F");
    case Token::Function:
        return QStringLiteral("@formula.") + t.name;
    case Token::Empty:
        return QStringLiteral("''");
    case Token::Quoted:
        return QStringLiteral("'CODE'");
    case Token::Number:
        return QStringLiteral("number");
    case Token::Operator:
        return t.name;
    case Token::Word:
        return t.name.toLower();
    case Token::Bad:
        break;
    }
    return QStringLiteral("unreadable");
}

// The constructs of a rules file's formulas and conditions, such as @formula.get_date(...).
void countRuleConstructs(const QList<PackageRuleElement> &elements, QMap<QString, int> &counts)
{
    // Every element is scanned, and the recursion into its children covers nested rule elements at
    // any depth.
    for (const PackageRuleElement &e : elements) {
        for (const auto &attribute : e.attributes) {
            // Only these four attribute names are tokenized. Their keys get the " in rules"
            // suffix, so they are counted apart from the same constructs in scripts.
            static const QStringList formulas = {QStringLiteral("formula"), QStringLiteral("condition"), QStringLiteral("knoFormula"), QStringLiteral("knoCondition")};
            if (!formulas.contains(attribute.first))
                continue;
            for (const Token &t : tokenize(attribute.second))
                ++counts[constructName(t) + QStringLiteral(" in rules")];
        }
        countRuleConstructs(e.children, counts);
    }
}

// Returns the text before the first dot, for example "page_1.sum" gives "page_1". The whole string
// is returned when there is no dot.
QString pageOf(const QString &pageField)
{
    return pageField.section(u'.', 0, 0);
}

} // namespace

// Each script counts once under "TYPE script" and once for each of its tokens. QMap keeps its keys
// ordered, so the returned list is sorted by construct.
QList<QPair<QString, int>> scriptConstructCounts(const FormPackage &package)
{
    QMap<QString, int> counts;
    for (const PackageScript &s : package.scripts) {
        ++counts[s.type + QStringLiteral(" script")];
        for (const Token &t : tokenize(s.text))
            ++counts[constructName(t)];
    }
    countRuleConstructs(package.rules.rules, counts);
    QList<QPair<QString, int>> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

namespace {

bool isOperator(const Token &t, QStringView op)
{
    return t.kind == Token::Operator && t.name == op;
}

// The comparison ignores case, so "IF", "Then" and "RES" are accepted as keywords.
bool isWord(const Token &t, QStringView word)
{
    return t.kind == Token::Word && t.name.compare(word, Qt::CaseInsensitive) == 0;
}

// Turns the package's scripts into formulas of the formula language, one script at a time.
class Translator
{
public:
    // page_ is the page of the script's own field and resolves "@page." references and column
    // sums. target_ is cend() when that field is not among the cells, which run reports first.
    Translator(const PackageScript &script, const ScriptCells &cells)
        : cells_(cells), page_(pageOf(script.field)), target_(cells.constFind(script.field)),
          tokens_(tokenize(script.text))
    {
    }

    CalcTranslation run()
    {
        // The loop below rejects every Bad token and unknown reference before any shape check. A
        // Bad token yields Listed, while a reference to a missing field yields Leftover. Bare
        // references and @row references are not looked up here.
        if (target_ == cells_.cend())
            return fail(CalcTranslation::Leftover, QStringLiteral("its field is not in the package"));
        // What names a field that no page holds is a leftover of an older version of the form.
        for (const Token &t : tokens_) {
            if (t.kind == Token::Bad)
                return fail(CalcTranslation::Listed, QStringLiteral("does not parse at position %1").arg(t.position + 1));
            if ((t.kind == Token::PageRef || t.kind == Token::ColumnSum) && cellOf(t) == cells_.cend())
                return fail(CalcTranslation::Leftover,
                            QStringLiteral("names %1, which is not in the package")
                                .arg(t.kind == Token::ColumnSum ? QStringLiteral("the column ") + t.name
                                                                : (t.page.isEmpty() ? page_ : t.page) + QLatin1Char('.') + t.name));
        }
        qsizetype end = tokens_.size();
        // A trailing ";" is dropped, so "res = a + b;" and "res = a + b" both translate.
        if (end > 0 && isOperator(tokens_[end - 1], u";"))
            --end;
        if (end > 0 && isWord(tokens_[0], u"if"))
            return condition(end);
        // At least three tokens are needed: "res", "=" and one token of the expression.
        if (end < 3 || !isWord(tokens_[0], u"res") || !isOperator(tokens_[1], u"="))
            return fail(CalcTranslation::Listed, QStringLiteral("not of the form res = expression;"));
        if (const QString why = targetFits(); !why.isEmpty())
            return fail(CalcTranslation::Listed, why);
        QString formula;
        // The expression starts at index 2, just after "res =". On failure, out_ already holds the
        // reason.
        if (!arithmetic(2, end, &formula))
            return out_;
        return done(formula);
    }

private:
    const ScriptCells &cells_;
    QString page_;
    ScriptCells::const_iterator target_;
    QList<Token> tokens_;
    CalcTranslation out_;

    CalcTranslation fail(CalcTranslation::Outcome outcome, const QString &reason)
    {
        out_.outcome = outcome;
        out_.reason = reason;
        return out_;
    }

    CalcTranslation done(const QString &formula)
    {
        out_.outcome = CalcTranslation::Translated;
        out_.formula = formula;
        return out_;
    }

    // A column sum first looks on the script's own page and accepts that cell only if it is a
    // column. Otherwise it takes the "*." entry. For example, "@formula.csum.amt" on page_1 tries
    // "page_1.amt", then "*.amt".
    ScriptCells::const_iterator cellOf(const Token &t) const
    {
        if (t.kind == Token::ColumnSum) {
            const auto it = cells_.constFind(page_ + QLatin1Char('.') + t.name);
            return it != cells_.cend() && it->column ? it : cells_.constFind(QStringLiteral("*.") + t.name);
        }
        return cells_.constFind((t.page.isEmpty() ? page_ : t.page) + QLatin1Char('.') + t.name);
    }

    // The checks run in this order, so a field that passes is numeric, not a check box and not a
    // table column.
    QString targetFits() const
    {
        if (!target_->numeric)
            return QStringLiteral("its field is not a number");
        if (target_->checkBox)
            return QStringLiteral("its field is a check box or radio button, whose ticked value differs");
        if (target_->column)
            return QStringLiteral("its field is a table column");
        return {};
    }

    // `if LEFT OP RIGHT then res = A [else res = B]`: the formula language's ITE, whose
    // comparison reads empty cells as 0. Without else the field is empty (0).
    CalcTranslation condition(qsizetype end)
    {
        // then is the first "then". otherwise is the first "else" after it, or end when there is
        // none. Later "then" or "else" words stay inside the branches and fail there as words.
        qsizetype then = -1, otherwise = end;
        for (qsizetype i = 1; i < end; ++i) {
            if (isWord(tokens_[i], u"then") && then < 0)
                then = i;
            else if (isWord(tokens_[i], u"else") && then >= 0 && otherwise == end)
                otherwise = i;
        }
        if (then < 0)
            return fail(CalcTranslation::Listed, QStringLiteral("does not parse: if without then"));
        // A branch must start with "res =" and hold at least one more token.
        auto assignment = [&](qsizetype from, qsizetype to) {
            return to - from >= 3 && isWord(tokens_[from], u"res") && isOperator(tokens_[from + 1], u"=");
        };
        if (!assignment(then + 1, otherwise) || (otherwise != end && !assignment(otherwise + 1, end)))
            return fail(CalcTranslation::Listed, QStringLiteral("a branch is not of the form res = expression"));
        // One comparison at the top level of the condition, none inside it.
        qsizetype comparison = -1;
        int depth = 0;
        // depth counts parentheses, so a comparison inside parentheses is refused, and so is a
        // second comparison at the top level. For example, "if a > 0 and b > 0" fails at the
        // second ">".
        for (qsizetype i = 1; i < then; ++i) {
            const Token &t = tokens_[i];
            depth += isOperator(t, u"(") - isOperator(t, u")");
            static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                                    QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            if (t.kind != Token::Operator || !comparisons.contains(t.name))
                continue;
            if (depth != 0 || comparison >= 0)
                return fail(CalcTranslation::Listed,
                            QStringLiteral("a condition combining comparisons is not expressed yet"));
            comparison = i;
        }
        if (comparison < 0)
            return fail(CalcTranslation::Listed, QStringLiteral("a condition without a comparison is not expressed yet"));
        if (const QString why = targetFits(); !why.isEmpty())
            return fail(CalcTranslation::Listed, why);
        QString left, right, a, b;
        // The branches start at then + 3 and otherwise + 3 to skip "then res =" and "else res =".
        // For example, "if @page.a > 0 then res = @page.b else res = 2" with references R1 and R2
        // gives "ITE(R1>0,R2,2)".
        if (!arithmetic(1, comparison, &left) || !arithmetic(comparison + 1, then, &right) ||
            !arithmetic(then + 3, otherwise, &a) || (otherwise != end && !arithmetic(otherwise + 3, end, &b)))
            return out_;
        if (b.isEmpty())
            b = QStringLiteral("0");
        return done(QStringLiteral("ITE(%1%2%3,%4,%5)").arg(left, tokens_[comparison].name, right, a, b));
    }

    // The tokens [from, to) as arithmetic of the formula language, or false with out_ set.
    bool arithmetic(qsizetype from, qsizetype to, QString *formula)
    {
        // Appends each token's text to *formula with no spaces. cellOf is dereferenced without a
        // check, because run has already refused any page reference or column sum that is not in
        // the cells.
        int depth = 0;
        for (qsizetype i = from; i < to; ++i) {
            const Token &t = tokens_[i];
            switch (t.kind) {
            case Token::PageRef:
            case Token::ColumnSum: {
                const ScriptCell &cell = *cellOf(t);
                if (!cell.numeric)
                    return fail(CalcTranslation::Listed, QStringLiteral("%1 is not a number").arg(t.name)), false;
                if (t.kind == Token::ColumnSum && target_->perSheet)
                    // On a cloneable page a column reference gives the current line, not the sum.
                    return fail(CalcTranslation::Listed, QStringLiteral("a column sum on a cloneable page")), false;
                // A reference to a cloneable page is refused only when the target is not
                // cloneable. A cloneable target may read any page.
                if (cell.perSheet && !target_->perSheet && t.kind == Token::PageRef)
                    return fail(CalcTranslation::Listed,
                                QStringLiteral("%1 is on a cloneable page, this field is not").arg(t.name)),
                           false;
                // A ticked box reads 1 in the scripts, whatever sign the cell holds.
                *formula += cell.checkBox ? QStringLiteral("MAX(%1,0-%1)").arg(cell.reference) : cell.reference;
                break;
            }
            case Token::Number:
                *formula += t.name;
                break;
            // A ")" that takes depth below zero fails at its own position, for example "res = a)".
            case Token::Operator:
                if (t.name == u"(")
                    ++depth;
                else if (t.name == u")" && --depth < 0)
                    return fail(CalcTranslation::Listed, QStringLiteral("does not parse at position %1").arg(t.position + 1)), false;
                // Only single-character arithmetic operators pass. "=", comparisons, "," and ";"
                // inside an expression are refused, for example in "res = a = b".
                if (t.name.size() != 1 || !QStringLiteral("+-*/()").contains(t.name))
                    return fail(CalcTranslation::Listed, QStringLiteral("the operator %1 is not expressed yet").arg(t.name)), false;
                *formula += t.name;
                break;
            case Token::RowRef:
                return fail(CalcTranslation::Listed,
                            QStringLiteral("a reference to the same table line (@row) is not expressed yet")),
                       false;
            case Token::Function:
                return fail(CalcTranslation::Listed, QStringLiteral("the function @formula.%1 is not expressed yet").arg(t.name)), false;
            case Token::Empty:
                return fail(CalcTranslation::Listed, QStringLiteral("the empty value '' is not expressed yet")), false;
            // Words, quoted codes and bare references reach this case. The message names the token
            // and its 1-based position.
            default:
                return fail(CalcTranslation::Listed,
                            QStringLiteral("%1 at position %2 is not expressed yet").arg(t.name).arg(t.position + 1)),
                       false;
            }
        }
        // An empty range or unclosed parentheses fail. For example, "res = (a" ends with depth 1,
        // and "if x > then ..." leaves the right side empty.
        if (depth != 0 || formula->isEmpty())
            return fail(CalcTranslation::Listed, QStringLiteral("does not parse: unbalanced parentheses or no expression")), false;
        return true;
    }
};

} // namespace

// A new Translator for each script, so out_ starts as Listed with an empty formula and reason.
CalcTranslation translateCalcScript(const PackageScript &script, const ScriptCells &cells)
{
    return Translator(script, cells).run();
}

} // namespace formia

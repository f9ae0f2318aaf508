#include "authoring/package_calc.h"

#include <QMap>

#include <algorithm>

namespace formia {
namespace {

struct Token {
    enum Kind { PageRef, BareRef, RowRef, ColumnSum, Function, Empty, Quoted, Number, Operator, Word, Bad } kind = Bad;
    QString page;  // PageRef: "" for @page (the script's own page), else page_...
    QString name;  // the field, function, operator, word or number
    int position = 0;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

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
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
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
                if (t.name == u"csum" && i < text.size() && text[i] == u'.') {
                    ++i;
                    t.kind = Token::ColumnSum;
                    t.name = readName(text, i);
                } else if (i + 1 < text.size() && text[i] == u'.' && text[i + 1] == u'(') {
                    ++i; // "@formula.typenp.(" in the rules is a call like the others
                }
            }
            if (!dot && t.kind == Token::Bad && !head.isEmpty()) {
                t.kind = Token::BareRef; // "@field_bin_msu": a field without its page, in the rules
                t.name = head;
            } else if (!dot || t.name.isEmpty()) {
                t.kind = Token::Bad;
            }
        } else if (c == u'\'') {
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
            static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            t.kind = Token::Operator;
            for (const QString &op : twoChar)
                if (text.mid(i).startsWith(op))
                    t.name = op;
            if (t.name.isEmpty() && QStringLiteral("+-*/()=<>,;").contains(c))
                t.name = c;
            if (t.name.isEmpty())
                t.kind = Token::Bad;
            i += std::max(1, int(t.name.size()));
        }
        out.append(t);
        if (t.kind == Token::Bad)
            break;
    }
    return out;
}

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
    for (const PackageRuleElement &e : elements) {
        for (const auto &attribute : e.attributes) {
            static const QStringList formulas = {QStringLiteral("formula"), QStringLiteral("condition"), QStringLiteral("knoFormula"), QStringLiteral("knoCondition")};
            if (!formulas.contains(attribute.first))
                continue;
            for (const Token &t : tokenize(attribute.second))
                ++counts[constructName(t) + QStringLiteral(" in rules")];
        }
        countRuleConstructs(e.children, counts);
    }
}

QString pageOf(const QString &pageField)
{
    return pageField.section(u'.', 0, 0);
}

} // namespace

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

CalcTranslation translateCalcScript(const PackageScript &script, const ScriptCells &cells)
{
    CalcTranslation out;
    auto listed = [&](CalcTranslation::Outcome outcome, const QString &reason) {
        out.outcome = outcome;
        out.reason = reason;
        return out;
    };
    const auto target = cells.constFind(script.field);
    if (target == cells.cend())
        return listed(CalcTranslation::Leftover, QStringLiteral("its field is not in the package"));
    const QString page = pageOf(script.field);
    const QList<Token> tokens = tokenize(script.text);
    auto cellOf = [&](const Token &t) {
        if (t.kind == Token::ColumnSum) {
            const auto it = cells.constFind(page + QLatin1Char('.') + t.name);
            return it != cells.cend() && it->column ? it : cells.constFind(QStringLiteral("*.") + t.name);
        }
        return cells.constFind((t.page.isEmpty() ? page : t.page) + QLatin1Char('.') + t.name);
    };
    // What names a field that no page holds is a leftover of an older version of the form.
    for (const Token &t : tokens) {
        if (t.kind == Token::Bad)
            return listed(CalcTranslation::Listed, QStringLiteral("does not parse at position %1").arg(t.position + 1));
        if ((t.kind == Token::PageRef || t.kind == Token::ColumnSum) && cellOf(t) == cells.cend())
            return listed(CalcTranslation::Leftover,
                          QStringLiteral("names %1, which is not in the package")
                              .arg(t.kind == Token::ColumnSum ? QStringLiteral("the column ") + t.name
                                                              : (t.page.isEmpty() ? page : t.page) + QLatin1Char('.') + t.name));
    }
    if (tokens.size() < 3 || tokens[0].kind != Token::Word || tokens[0].name != u"res" || tokens[1].name != u"=" ||
        tokens[1].kind != Token::Operator) {
        if (!tokens.isEmpty() && tokens[0].kind == Token::Word && tokens[0].name == u"if")
            return listed(CalcTranslation::Listed, QStringLiteral("a condition (if … then … else) is not expressed yet"));
        return listed(CalcTranslation::Listed, QStringLiteral("not of the form res = expression;"));
    }
    if (!target->numeric)
        return listed(CalcTranslation::Listed, QStringLiteral("its field is not a number"));
    if (target->column)
        return listed(CalcTranslation::Listed, QStringLiteral("its field is a table column"));
    qsizetype end = tokens.size();
    if (tokens.last().kind == Token::Operator && tokens.last().name == u";")
        --end;
    QString formula;
    int depth = 0;
    for (qsizetype i = 2; i < end; ++i) {
        const Token &t = tokens[i];
        switch (t.kind) {
        case Token::PageRef:
        case Token::ColumnSum: {
            const ScriptCell &cell = *cellOf(t);
            if (!cell.numeric)
                return listed(CalcTranslation::Listed, QStringLiteral("%1 is not a number").arg(t.name));
            if (t.kind == Token::ColumnSum && target->perSheet)
                // On a cloneable page a column reference gives the current line, not the sum.
                return listed(CalcTranslation::Listed, QStringLiteral("a column sum on a cloneable page"));
            if (cell.perSheet && !target->perSheet && t.kind == Token::PageRef)
                return listed(CalcTranslation::Listed,
                              QStringLiteral("%1 is on a cloneable page, this field is not").arg(t.name));
            formula += cell.reference;
            break;
        }
        case Token::Number:
            formula += t.name;
            break;
        case Token::Operator:
            if (t.name == u"(")
                ++depth;
            else if (t.name == u")" && --depth < 0)
                return listed(CalcTranslation::Listed, QStringLiteral("does not parse at position %1").arg(t.position + 1));
            if (!QStringLiteral("+-*/()").contains(t.name) || t.name.size() != 1)
                return listed(CalcTranslation::Listed, QStringLiteral("the operator %1 is not expressed yet").arg(t.name));
            formula += t.name;
            break;
        case Token::RowRef:
            return listed(CalcTranslation::Listed, QStringLiteral("a reference to the same table line (@row) is not expressed yet"));
        case Token::Function:
            return listed(CalcTranslation::Listed, QStringLiteral("the function @formula.%1 is not expressed yet").arg(t.name));
        case Token::Empty:
            return listed(CalcTranslation::Listed, QStringLiteral("the empty value '' is not expressed yet"));
        default:
            return listed(CalcTranslation::Listed, QStringLiteral("%1 at position %2 is not expressed yet").arg(t.name).arg(t.position + 1));
        }
    }
    if (depth != 0 || formula.isEmpty())
        return listed(CalcTranslation::Listed, QStringLiteral("does not parse: unbalanced parentheses or no expression"));
    out.outcome = CalcTranslation::Translated;
    out.formula = formula;
    return out;
}

} // namespace formia

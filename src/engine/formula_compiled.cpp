#include "engine/formula_compiled.h"

#include "engine/formula_refs.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace formia {

namespace {

// Placeholders of the values asked for while compiling: private-use characters, which no pass
// reads as part of a name, a number or a token.
constexpr char16_t kMarkerBase = 0xE000;
constexpr int kMaxSlots = 0x1800;

bool isMarker(QChar c)
{
    return c.unicode() >= kMarkerBase && c.unicode() < kMarkerBase + kMaxSlots;
}

bool holdsMarker(QStringView text)
{
    for (QChar c : text)
        if (isMarker(c))
            return true;
    return false;
}

// Runs the text passes once, answering every value with a placeholder and keeping the query.
class Recorder : public FormulaEnvironment {
public:
    Recorder(FormulaEnvironment &real, CompiledFormula &out) : real_(real), out_(out) {}

    bool failed = false;

    QString referenceValue(const FormulaReference &ref) override
    {
        // A placeholder inside the reference would be a value in the real text.
        if (holdsMarker(ref.name.text) || holdsMarker(ref.filter.text))
            failed = true;
        FormulaSlot s;
        s.kind = FormulaSlot::Kind::Reference;
        s.reference = ref;
        return add(std::move(s));
    }
    QString previousPeriodValue(QStringView name, bool onlyPrevious, bool previousYear) override
    {
        FormulaSlot s;
        s.kind = FormulaSlot::Kind::EarlierQuarters;
        s.text = name.toString();
        s.onlyPrevious = onlyPrevious;
        s.previousYear = previousYear;
        return add(std::move(s));
    }
    std::optional<QString> columnValue(QChar letter) override
    {
        // Whether the form has the column is a fact of the catalogue, asked once.
        if (!real_.columnValue(letter))
            return std::nullopt;
        FormulaSlot s;
        s.kind = FormulaSlot::Kind::Column;
        s.letter = letter;
        return add(std::move(s));
    }
    QString tableTokenValue(QStringView token) override
    {
        FormulaSlot s;
        s.kind = FormulaSlot::Kind::TableToken;
        s.text = token.toString();
        return add(std::move(s));
    }
    std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item) override
    {
        if (!real_.mainFormItemValue(declaration, appendix, item))
            return std::nullopt;
        FormulaSlot s;
        s.kind = FormulaSlot::Kind::MainItem;
        s.declaration = declaration;
        s.appendix = appendix;
        s.text = item.toString();
        return add(std::move(s));
    }

private:
    QString add(FormulaSlot &&slot)
    {
        if (static_cast<int>(out_.reads.size()) >= kMaxSlots) {
            failed = true;
            return QStringLiteral("0");
        }
        out_.reads.push_back(std::move(slot));
        return QString(QChar(static_cast<char16_t>(kMarkerBase + out_.reads.size() - 1)));
    }

    FormulaEnvironment &real_;
    CompiledFormula &out_;
};

// The earlier-quarter pass must see well-formed brackets, or it shows its warnings: those
// formulas stay with the text evaluator.
bool bracketsWellFormed(const QString &text)
{
    if (text.count(u'[') != text.count(u']'))
        return false;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0)
            return true;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return false;
        pos = close + 1;
    }
}

// An earlier-quarter value is inserted before the reference pass runs. A plain number holds at
// most one point, and a reference needs two points three apart: one of the formula at most four
// characters from the value, or one of another value at most two characters away: with ".5"
// twice, "MIN([a],[b])" reads as the reference "IN(.5,.5". A name that runs on into the digits
// leaves two values side by side, which the shape check refuses.
bool earlierQuartersApart(const QString &text)
{
    constexpr qsizetype kPointReach = 4;
    constexpr qsizetype kValueReach = 3;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isMarker(text[i]))
            continue;
        const qsizetype from = std::max<qsizetype>(0, i - kPointReach);
        const qsizetype to = std::min(text.size(), i + kPointReach + 1);
        for (qsizetype k = from; k < to; ++k) {
            if (text[k] == u'.')
                return false;
            if (k != i && isMarker(text[k]) && std::abs(k - i) <= kValueReach)
                return false;
        }
    }
    return true;
}

bool isDigitOrPoint(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

int functionCode(QStringView name)
{
    static const char *names[] = {"MIN", "MAX", "IFZ", "ITE"};
    for (int f = 0; f < 4; ++f) {
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && name[k].toUpper() == QLatin1Char(names[f][k]);
        if (same)
            return f;
    }
    return -1;
}

constexpr std::uint8_t kIte = 3;

bool isComparison(FormulaToken t)
{
    return t == FormulaToken::Equal || t == FormulaToken::Less || t == FormulaToken::Greater;
}

// The character the text evaluator would see for a token of a comparison.
char comparisonChar(FormulaToken t)
{
    switch (t) {
    case FormulaToken::Equal: return '=';
    case FormulaToken::Less: return '<';
    case FormulaToken::Greater: return '>';
    default: return '\0';
    }
}

// The text left after the passes, spaces dropped, as tokens; false when it holds anything the
// arithmetic would read other than as numbers, operators, groups and the four functions.
bool tokenize(QStringView text, std::vector<CompiledToken> &out)
{
    std::string run;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u' ') {
            ++i;
            continue;
        }
        CompiledToken t;
        if (isMarker(c)) {
            t.slot = static_cast<std::int16_t>(c.unicode() - kMarkerBase);
            ++i;
        } else if (isDigitOrPoint(c)) {
            run.clear();
            while (i < n && (isDigitOrPoint(text[i]) || text[i] == u' ')) {
                if (text[i] != u' ')
                    run += static_cast<char>(text[i].unicode());
                ++i;
            }
            bool overflow = false;
            if (!readFormulaNumber(run, &t.value, &overflow)) {
                if (overflow)
                    return false;
                t.value = 0; // not a number: it reads as 0
            }
        } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
            QString name;
            while (i < n &&
                   (text[i] == u' ' || (text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z'))) {
                if (text[i] != u' ')
                    name += text[i];
                ++i;
            }
            if (name.size() != 3)
                return false;
            const int f = functionCode(name);
            if (f < 0)
                return false;
            t.type = FormulaToken::Function;
            t.function = static_cast<std::uint8_t>(f);
        } else {
            switch (c.unicode()) {
            case u'+': t.type = FormulaToken::Plus; break;
            case u'-': t.type = FormulaToken::Minus; break;
            case u'*': t.type = FormulaToken::Times; break;
            case u'/': t.type = FormulaToken::Divide; break;
            case u'^': t.type = FormulaToken::Power; break;
            case u'(': t.type = FormulaToken::Open; break;
            case u')': t.type = FormulaToken::Close; break;
            case u',': t.type = FormulaToken::Comma; break;
            case u'=': t.type = FormulaToken::Equal; break;
            case u'<': t.type = FormulaToken::Less; break;
            case u'>': t.type = FormulaToken::Greater; break;
            default: return false;
            }
            ++i;
        }
        out.push_back(t);
    }
    return true;
}

// The shapes whose text arithmetic the tokens reproduce: numbers never touch each other or a
// group (the text would join their digits), every group is closed, commas and comparisons
// appear only where a function reads them.
bool wellShaped(const std::vector<CompiledToken> &t)
{
    const size_t n = t.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const FormulaToken a = t[i].type;
        const FormulaToken b = t[i + 1].type;
        if (a == FormulaToken::Number &&
            (b == FormulaToken::Number || b == FormulaToken::Open || b == FormulaToken::Function))
            return false;
        if (a == FormulaToken::Close &&
            (b == FormulaToken::Number || b == FormulaToken::Open || b == FormulaToken::Function))
            return false;
        if (a == FormulaToken::Function && b != FormulaToken::Open)
            return false;
    }
    if (n && t[n - 1].type == FormulaToken::Function)
        return false;

    struct Group {
        int function = -1;
        int commas = 0;
        int comparisons = 0;
        bool comparisonAfterComma = false;
        size_t firstComparison = 0;
    };
    std::vector<Group> open;
    Group top;
    for (size_t i = 0; i < n; ++i) {
        Group &g = open.empty() ? top : open.back();
        switch (t[i].type) {
        case FormulaToken::Open: {
            Group inner;
            inner.function = i > 0 && t[i - 1].type == FormulaToken::Function ? t[i - 1].function : -1;
            open.push_back(inner);
            break;
        }
        case FormulaToken::Close: {
            if (open.empty())
                return false;
            const Group done = open.back();
            open.pop_back();
            if (done.function < 0) {
                if (done.commas || done.comparisons)
                    return false;
            } else if (done.function != kIte) {
                if (done.commas != 1 || done.comparisons)
                    return false;
            } else if (done.comparisons == 0) {
                if (done.commas != 3)
                    return false;
            } else {
                // One comparison before the first comma, written with one or two characters
                // the way the text evaluator reads them.
                if (done.comparisonAfterComma || done.commas < 2 || done.commas > 3 || done.comparisons > 2)
                    return false;
                if (done.comparisons == 2) {
                    const FormulaToken a = t[done.firstComparison].type;
                    const FormulaToken b = t[done.firstComparison + 1].type;
                    const bool pair =
                        (a == FormulaToken::Greater && b == FormulaToken::Equal) ||
                        (a == FormulaToken::Less && (b == FormulaToken::Equal || b == FormulaToken::Greater));
                    if (!pair)
                        return false;
                }
            }
            break;
        }
        case FormulaToken::Comma: ++g.commas; break;
        case FormulaToken::Equal:
        case FormulaToken::Less:
        case FormulaToken::Greater:
            if (g.comparisons == 0)
                g.firstComparison = i;
            else if (g.firstComparison + static_cast<size_t>(g.comparisons) != i)
                return false;
            if (g.commas)
                g.comparisonAfterComma = true;
            ++g.comparisons;
            break;
        default: break;
        }
    }
    return open.empty() && top.commas == 0 && top.comparisons == 0;
}

std::unique_ptr<CompiledFormula> finishCompile(std::unique_ptr<CompiledFormula> c, const QString &text,
                                               const Recorder &recorder)
{
    if (recorder.failed || !tokenize(text, c->tokens) || !wellShaped(c->tokens))
        return nullptr;
    return c;
}

// A placeholder character written in the formula itself would be read as a value.
bool compilable(const QString &text)
{
    return !holdsMarker(text) && bracketsWellFormed(text);
}

// Drops the "=" mark.
QString unmarkedText(const QString &formula, bool *marked)
{
    *marked = formula.startsWith(u'=');
    return *marked ? formula.mid(1) : formula;
}

// --- Running the tokens ----------------------------------------------------------------------

struct Tok {
    FormulaToken type;
    std::uint8_t function;
    long double value;
};

// The text evaluator's steps, on tokens: a "(...)" is evaluated and written back as its number
// (a negative one as "-" and the number), "*", "/" and "^" go from the left with the operand
// scan of the text, and the sum reads the terms between "+" and "-".
class TokenArithmetic {
public:
    TokenArithmetic(std::vector<Tok> &tokens, std::vector<Tok> &work, std::vector<size_t> &stack)
        : t_(tokens), w_(work), stack_(stack)
    {
    }

    ArithmeticResult run()
    {
        stack_.clear();
        size_t i = 0;
        while (i < t_.size()) {
            const FormulaToken type = t_[i].type;
            if (type == FormulaToken::Open) {
                stack_.push_back(i++);
                continue;
            }
            if (type != FormulaToken::Close || stack_.empty()) {
                ++i;
                continue;
            }
            const size_t open = stack_.back();
            stack_.pop_back();
            bool comma = false;
            for (size_t k = open + 1; k < i && !comma; ++k)
                comma = t_[k].type == FormulaToken::Comma;
            size_t start = open;
            long double v;
            if (!comma) {
                v = flat(open + 1, i);
            } else {
                start = open - 1; // the function (the compiler made sure it is there)
                v = call(t_[start].function, open + 1, i);
            }
            if (fault_)
                return {0, ArithmeticStatus::Overflow, keep_};
            i = start + writeBack(t_, start, i + 1, v);
            if (fault_)
                return {0, ArithmeticStatus::Overflow, keep_};
        }
        if (!stack_.empty())
            return {0, ArithmeticStatus::MissingParenthesis, keep_};
        const long double v = flat(0, t_.size());
        if (fault_)
            return {0, ArithmeticStatus::Overflow, keep_};
        return {v, ArithmeticStatus::Ok, keep_};
    }

private:
    bool checked(long double v)
    {
        if (!std::isfinite(v))
            fault_ = true;
        return !fault_;
    }

    // Replaces [from, to) by the number as the text would hold it; returns the tokens written.
    size_t writeBack(std::vector<Tok> &v, size_t from, size_t to, long double value)
    {
        bool overflow = false;
        const bool negative = value < 0;
        const long double back = writtenBackNumber(negative ? -value : value, &overflow);
        if (overflow)
            fault_ = true;
        const size_t count = negative ? 2 : 1;
        const size_t had = to - from;
        if (had < count)
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(from), count - had, Tok{});
        else if (had > count)
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(from + count), v.begin() + static_cast<std::ptrdiff_t>(to));
        if (negative)
            v[from] = Tok{FormulaToken::Minus, 0, 0};
        v[from + count - 1] = Tok{FormulaToken::Number, 0, back};
        return count;
    }

    long double flat(size_t from, size_t to)
    {
        w_.assign(t_.begin() + static_cast<std::ptrdiff_t>(from), t_.begin() + static_cast<std::ptrdiff_t>(to));
        size_t next = 0;
        for (;;) {
            size_t p = next;
            while (p < w_.size() && w_[p].type != FormulaToken::Times && w_[p].type != FormulaToken::Divide &&
                   w_[p].type != FormulaToken::Power)
                ++p;
            if (p >= w_.size())
                break;
            size_t ls = p;
            if (ls > 0 && w_[ls - 1].type == FormulaToken::Number)
                --ls;
            // A "-" belongs to the left operand only when it opens the text.
            if (ls == 1 && w_[0].type == FormulaToken::Minus)
                ls = 0;
            long double a = 0;
            if (p - ls == 2)
                a = -w_[p - 1].value;
            else if (p - ls == 1 && w_[p - 1].type == FormulaToken::Number)
                a = w_[p - 1].value;
            size_t re = p + 1;
            bool negative = false;
            if (re < w_.size() && w_[re].type == FormulaToken::Minus) {
                negative = true;
                ++re;
            }
            long double b = 0;
            if (re < w_.size() && w_[re].type == FormulaToken::Number) {
                b = negative ? -w_[re].value : w_[re].value;
                ++re;
            }
            long double r = 0;
            switch (w_[p].type) {
            case FormulaToken::Times: r = a * b; break;
            case FormulaToken::Divide: r = b == 0 ? 0 : a / b; break;
            default: r = std::pow(a, b); break;
            }
            if (!checked(r))
                return 0;
            writeBack(w_, ls, re, r);
            if (fault_)
                return 0;
            next = ls;
        }

        long double sum = 0;
        FormulaToken op = FormulaToken::Plus;
        size_t termStart = 0;
        const size_t n = w_.size();
        for (size_t i = 0; i <= n; ++i) {
            if (i < n && w_[i].type != FormulaToken::Plus && w_[i].type != FormulaToken::Minus)
                continue;
            if (i > termStart) {
                const long double v = w_[termStart].value;
                sum = op == FormulaToken::Minus ? sum - v : sum + v;
                if (!checked(sum))
                    return 0;
                if (i < n)
                    op = w_[i].type;
            } else if (i < n && w_[i].type == FormulaToken::Minus) {
                op = op == FormulaToken::Minus ? FormulaToken::Plus : FormulaToken::Minus;
            }
            termStart = i + 1;
        }
        return sum;
    }

    size_t findComma(size_t from, size_t to) const
    {
        while (from < to && t_[from].type != FormulaToken::Comma)
            ++from;
        return from;
    }

    long double call(std::uint8_t function, size_t from, size_t to)
    {
        if (function == kIte)
            return ite(from, to);
        const size_t c = findComma(from, to);
        const long double a = flat(from, c);
        const long double b = flat(c + 1, to);
        switch (function) {
        case 0: return a < b ? a : b;
        case 1: return a > b ? a : b;
        default: return a != 0 ? a : b;
        }
    }

    // Splits [from, to) at commas into `count` ranges; further parts are dropped.
    void splitCommas(size_t from, size_t to, std::pair<size_t, size_t> *parts, int count) const
    {
        for (int i = 0; i < count; ++i) {
            const size_t c = findComma(from, to);
            if (c >= to || i == count - 1) {
                parts[i] = {from, c};
                for (int k = i + 1; k < count; ++k)
                    parts[k] = {to, to};
                return;
            }
            parts[i] = {from, c};
            from = c + 1;
        }
    }

    long double ite(size_t from, size_t to)
    {
        using enum Comparison;
        Comparison op = None;
        size_t opPos = from;
        while (opPos < to && !isComparison(t_[opPos].type))
            ++opPos;
        size_t opLen = 1;
        if (opPos < to)
            op = readComparison(comparisonChar(t_[opPos].type),
                                opPos + 1 < to ? comparisonChar(t_[opPos + 1].type) : '\0', &opLen);
        size_t commas = 0;
        for (size_t k = from; k < to; ++k)
            commas += t_[k].type == FormulaToken::Comma;
        if (!(commas >= 3 || (commas >= 2 && op != None)))
            return 0;
        std::pair<size_t, size_t> parts[4];
        if (op != None) {
            parts[0] = {from, opPos};
            splitCommas(opPos + opLen, to, parts + 1, 3);
        } else {
            splitCommas(from, to, parts, 4);
        }
        const long double left = flat(parts[0].first, parts[0].second);
        const long double right = flat(parts[1].first, parts[1].second);
        const long double thenValue = flat(parts[2].first, parts[2].second);
        const long double elseValue = flat(parts[3].first, parts[3].second);
        if (comparisonHolds(op, left, right))
            return thenValue;
        if (op != None && op != Eq && parts[3].second == parts[3].first + 1 &&
            t_[parts[3].first].type == FormulaToken::Minus)
            keep_ = true;
        return elseValue;
    }

    std::vector<Tok> &t_;
    std::vector<Tok> &w_;
    std::vector<size_t> &stack_;
    bool fault_ = false;
    bool keep_ = false;
};

// A value read into the formula as the text evaluator would read it: spaces dropped, ","
// as the point, empty as 0. False when it is not a plain number (text, a month total, a
// number too large to read): the text evaluator must see it then.
bool slotNumber(const QString &value, long double *out)
{
    if (value.isEmpty()) {
        *out = 0;
        return true;
    }
    if (readCellNumber(value, out))
        return true;
    char buf[48];
    int len = 0;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u' ')
            continue;
        char ch;
        if ((u >= u'0' && u <= u'9') || u == u'.')
            ch = static_cast<char>(u);
        else if (u == u',')
            ch = '.';
        else if (u == u'-' && len == 0)
            ch = '-';
        else
            return false;
        if (len == static_cast<int>(sizeof buf))
            return false;
        buf[len++] = ch;
    }
    bool overflow = false;
    return len > 0 && readFormulaNumber(std::string_view(buf, static_cast<size_t>(len)), out, &overflow);
}

} // namespace

void FormulaEnvironment::resolveSlot(FormulaSlot &) {}

std::optional<QString> FormulaEnvironment::slotValue(const FormulaSlot &s)
{
    switch (s.kind) {
    case FormulaSlot::Kind::Reference: return referenceValue(s.reference);
    case FormulaSlot::Kind::EarlierQuarters: return previousPeriodValue(s.text, s.onlyPrevious, s.previousYear);
    case FormulaSlot::Kind::Column: return columnValue(s.letter);
    case FormulaSlot::Kind::TableToken: return tableTokenValue(s.text);
    case FormulaSlot::Kind::MainItem: return mainFormItemValue(s.declaration, s.appendix, s.text);
    }
    return std::nullopt;
}

namespace {

// The earlier-quarter pass, then `later` (the passes of the formula's kind), with every value
// asked for recorded as a slot.
template <typename LaterPasses>
std::unique_ptr<CompiledFormula> compileWith(const QString &formula, FormulaEnvironment &env, LaterPasses later)
{
    auto c = std::make_unique<CompiledFormula>();
    const QString text = unmarkedText(formula, &c->marked);
    if (!compilable(text))
        return nullptr;
    Recorder recorder(env, *c);
    c->source = substituteEarlierQuarterSums(text, recorder);
    if (!c->reads.empty() && !earlierQuartersApart(c->source))
        return nullptr;
    const QString out = later(c->source, recorder);
    for (FormulaSlot &s : c->reads)
        env.resolveSlot(s);
    return finishCompile(std::move(c), out, recorder);
}

} // namespace

std::unique_ptr<CompiledFormula> compileFieldFormula(const QString &formula, bool additional, FormulaEnvironment &env)
{
    return compileWith(formula, env, [additional](const QString &source, FormulaEnvironment &recorder) {
        const QString out = substituteReferences(source, recorder);
        return additional ? substituteColumnLetters(out, recorder) : out;
    });
}

std::unique_ptr<CompiledFormula> compileColumnFormula(const QString &formula, FormulaEnvironment &env)
{
    return compileWith(formula, env, [](const QString &source, FormulaEnvironment &recorder) {
        return substituteMainFormItems(substituteTableTokens(source, recorder), recorder);
    });
}

std::optional<FormulaOutcome> runCompiledFormula(const CompiledFormula &formula, const FormulaTarget &target,
                                                 FormulaEnvironment &env, bool bulk, bool column,
                                                 const QString *current)
{
    if (formula.marked && bulk)
        return FormulaOutcome{FormulaStatus::Skipped, {}, 0};
    // Work space lives as long as the thread: nothing is allocated once it has grown.
    thread_local std::vector<Tok> tokens;
    thread_local std::vector<Tok> work;
    thread_local std::vector<size_t> stack;
    tokens.clear();
    for (const CompiledToken &t : formula.tokens) {
        if (t.slot < 0) {
            tokens.push_back(Tok{t.type, t.function, t.value});
            continue;
        }
        const std::optional<QString> text = env.slotValue(formula.reads[static_cast<size_t>(t.slot)]);
        long double v = 0;
        if (!text || !slotNumber(*text, &v))
            return std::nullopt;
        if (std::signbit(v)) {
            tokens.push_back(Tok{FormulaToken::Minus, 0, 0});
            v = -v;
        }
        tokens.push_back(Tok{FormulaToken::Number, 0, v});
    }
    TokenArithmetic arithmetic(tokens, work, stack);
    return arithmeticOutcome(arithmetic.run(), target, !column, current);
}

} // namespace formia

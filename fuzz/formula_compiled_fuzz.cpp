// Compiled formulas against the text evaluator: for every formula and every set of values, the
// compiled path (compile, run, or hand back to the text evaluator as the formula cache does)
// must give the same outcome and show the same messages. Formulas are mostly built from the
// bytes by a small grammar of what the forms write, so that the fuzzer spends its time on
// shapes the compiler accepts; the values come from the bytes too. One input in eight is the
// formula text itself, unshaped.
#include "common/messages.h"
#include "engine/formula.h"
#include "engine/formula_compiled.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace formia;

// Reads the input one byte at a time, front to back. Every choice in makeValue and Grammar
// consumes bytes from it, so the same input always yields the same pool and the same formula.
class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    // Past the end the position stops moving and 0 comes back, so pick then gives 0 and chance
    // gives false for any inEight below 8.
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    // 0..n-1
    unsigned pick(unsigned n) { return n ? next() % n : 0; }
    // Once the bytes run out every choice is 0: the plain formula, closed and without extras.
    bool chance(unsigned inEight) { return (next() & 7) >= 8 - inEight; }
    // True for a nonzero multiple of oneIn, e.g. odd(16) for 16, 32 … 240 (15 of 256 byte values).
    // The zero byte is excluded, so exhausted input never leaves a bracket unclosed.
    bool odd(unsigned oneIn)
    {
        const unsigned v = next();
        return v != 0 && v % oneIn == 0;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// FNV-1a over the UTF-16 units of the text, with the seed mixed into the starting value. The same
// key and seed always hash alike, which is what makes equal questions get equal answers.
std::uint32_t fnv(QStringView text, std::uint32_t seed)
{
    std::uint32_t h = 2166136261u ^ seed;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// Each digit takes one byte modulo 10. A count of 0 gives an empty string, which the dotted and
// fractional cases below rely on.
QString digits(Bytes &b, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + b.pick(10));
    return s;
}

// A value as a cell may hold it, chosen by the bytes: the awkward ones included.
QString makeValue(Bytes &b)
{
    // Cases 0..18 are listed; the other five of the 24 choices fall to default, a plain integer
    // from -128 to 127. Exhausted input picks case 0, the empty value.
    switch (b.pick(24)) {
    case 0: return {};
    case 1: return digits(b, 1 + static_cast<int>(b.pick(6)));
    case 2: return digits(b, 1 + static_cast<int>(b.pick(5))) + u',' + digits(b, 1 + static_cast<int>(b.pick(4)));
    // Either side may be empty, so "." alone, "5." and ".5" all occur.
    case 3: return digits(b, static_cast<int>(b.pick(4))) + u'.' + digits(b, static_cast<int>(b.pick(4)));
    case 4: return u'-' + digits(b, 1 + static_cast<int>(b.pick(5))) + u',' + digits(b, static_cast<int>(b.pick(3)));
    case 5: return QStringLiteral("Итого");
    case 6: return QStringLiteral("1500||200");
    case 7: return QStringLiteral("99999999999999999999999");
    case 8: {
        // Thousands of digits: past the extended range, or a fraction below it, or just inside.
        static const QString huge[] = {u'1' + QString(4000, u'0'), QStringLiteral("-0,") + QString(4000, u'0') + u'1',
                                       u'1' + QString(4931, u'0')};
        // The three strings are built once per process. The last is 4932 digits long.
        return huge[b.pick(3)];
    }
    case 9: return QStringLiteral(" ");
    case 10: return QStringLiteral("1 000,5");
    case 11: {
        static const char *odd[] = {"-0",
                                    "0",
                                    "-",
                                    ".",
                                    "5.",
                                    ",5",
                                    "-,5",
                                    "--3",
                                    "1-2",
                                    "+5",
                                    "1e5",
                                    "0x10",
                                    "A",
                                    "1.5.3",
                                    "  -7 ",
                                    "- 7",
                                    "0,000000000001",
                                    "1,5,"};
        // The count is taken from the array, so an entry added to the list is reachable without
        // other changes.
        return QString::fromLatin1(odd[b.pick(sizeof odd / sizeof *odd)]);
    }
    case 12: return QStringLiteral("999999999999999,5");
    case 13: return QStringLiteral("123456789012345678");
    case 14: return QStringLiteral("0.1234567890123456789");
    // 0..39 zeros between "0," and the 7, e.g. a pick of 2 gives "0,007".
    case 15: return QStringLiteral("0,") + QString(static_cast<qsizetype>(b.pick(40)), u'0') + u'7';
    case 16: return u'-' + digits(b, 15 + static_cast<int>(b.pick(30)));
    case 17: {
        QString s = digits(b, 1 + static_cast<int>(b.pick(25)));
        // Any of the size()+1 positions can be chosen, so the comma may lead or trail: for "123",
        // position 0 gives ",123" and position 3 gives "123,".
        s.insert(static_cast<qsizetype>(b.pick(static_cast<unsigned>(s.size()) + 1)), u',');
        return s;
    }
    // 1..3 integer digits and 14..21 fraction digits after a dot.
    case 18: return digits(b, 1 + static_cast<int>(b.pick(3))) + u'.' + digits(b, 14 + static_cast<int>(b.pick(8)));
    default: return QString::number(static_cast<int>(b.next()) - 128);
    }
}

// Answers every question from a pool of values: the same question always gets the same answer,
// so the text evaluator and the compiled run read the same numbers.
class FuzzEnvironment : public FormulaEnvironment {
public:
    // The values every answer is drawn from. An empty pool answers every question with an empty
    // string.
    std::vector<QString> pool;
    // Read from the input, so the same key can land on a different pool entry in another run.
    std::uint32_t seed = 0;
    std::uint32_t columns = 0; // the letters the form has as columns

    // The hash of the key modulo the pool size picks the entry. With 3 values, a key hashing to 7
    // gets pool[1].
    QString pick(QStringView key) const { return pool.empty() ? QString() : pool[fnv(key, seed) % pool.size()]; }

    QString referenceValue(const FormulaReference &ref) override
    {
        // The key joins the additional flag, name, index and filter text. References that differ
        // in any of these may get different values, while identical ones always agree.
        QString key = ref.name.additional ? QStringLiteral("d") : QString();
        key += ref.name.text.toString();
        key += u'@' + QString::number(ref.index);
        if (ref.filter.present)
            key += u'{' + ref.filter.text.toString() + u'}';
        return pick(key);
    }
    QString previousPeriodValue(QStringView name, bool onlyPrevious, bool previousYear) override
    {
        // The two flags become 's'/'-' and 'y'/'-', so each combination of flags is a separate
        // question.
        return pick(QStringLiteral("[") + name.toString() + QChar(onlyPrevious ? u's' : u'-') +
                    QChar(previousYear ? u'y' : u'-'));
    }
    std::optional<QString> columnValue(QChar letter) override
    {
        // Only A..Z can be columns. 'C' is bit 2; a letter outside the range or with a clear bit
        // has no column and gets nullopt.
        const int bit = letter.unicode() - u'A';
        if (bit < 0 || bit >= 26 || !(columns >> bit & 1))
            return std::nullopt;
        return pick(QStringLiteral("col ") + letter);
    }
    QString tableTokenValue(QStringView token) override { return pick(QStringLiteral("tok ") + token.toString()); }
    std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item) override
    {
        const QString key = QStringLiteral("item %1.%2.").arg(declaration).arg(appendix) + item.toString();
        // Bit 2 of the key's hash decides whether the item is missing. The decision is fixed for a
        // given key and seed, so both evaluators see the same gaps.
        if (fnv(key, seed) & 4)
            return std::nullopt;
        return pick(key);
    }
};

// Formulas of the shapes the forms write, with the odd character now and then.
class Grammar {
public:
    // Keeps a reference to the byte reader, so a Grammar must not outlive it. The one built in the
    // entry point is a temporary.
    explicit Grammar(Bytes &b) : b_(b) {}

    QString formula()
    {
        QString out;
        // chance(1) is true only when the low three bits of the byte are all set, one input byte
        // in eight.
        if (b_.chance(1))
            out += u'=';
        expression(out, 0);
        return out;
    }

private:
    void space(QString &out)
    {
        if (b_.chance(1))
            out += u' ';
    }

    void expression(QString &out, int depth)
    {
        // 1..4 terms near the top, 1..2 below depth 2. The 600-character limit is checked only
        // before each term, so a nested term can still carry the text past it.
        const int terms = 1 + static_cast<int>(b_.pick(depth > 2 ? 2 : 4));
        for (int i = 0; i < terms && out.size() < 600; ++i) {
            if (i > 0) {
                // Eight characters before the terminating NUL. '+', '-' and '*' appear twice, so
                // they come twice as often as '/' and '^'.
                static const char ops[] = "+-*/^+-*";
                out += QChar::fromLatin1(ops[b_.pick(8)]);
                space(out);
            }
            term(out, depth);
        }
    }

    void term(QString &out, int depth)
    {
        // chance(2) adds a sign two times in eight. chance(6) then takes '-' six times in eight,
        // three times as often as '+'.
        if (b_.chance(2))
            out += b_.chance(6) ? u'-' : u'+';
        space(out);
        // Beyond depth 4 only kinds 0..2 remain, a number or a reference, so no further
        // parentheses or functions open and the recursion ends. Otherwise, of the 16 choices, 3
        // are numbers, 5 references, 3 parentheses, 4 functions (11..14) and 1 garbage.
        const unsigned kind = b_.pick(depth > 4 ? 3 : 16);
        switch (kind) {
        case 0:
        case 3:
        case 4: number(out); break;
        case 1:
        case 2:
        case 5:
        case 6:
        case 7: reference(out); break;
        case 8:
        case 9:
        case 10:
            out += u'(';
            expression(out, depth + 1);
            // The closing parenthesis is dropped for 7 of the 256 byte values.
            if (!b_.odd(32))
                out += u')';
            break;
        case 15: garbage(out); break;
        default: function(out, depth); break;
        }
        space(out);
    }

    void number(QString &out)
    {
        // The number shapes are: integer 0..999 (three choices); dot with a zero-padded two-digit
        // fraction, e.g. "12.05"; comma with a fraction, e.g. "3,41"; "0." then up to five digits;
        // "1" followed by 0..29 zeros; and a leading dot, e.g. ".4".
        switch (b_.pick(8)) {
        case 0:
        case 6:
        case 7: out += QString::number(b_.pick(1000)); break;
        case 1: out += QStringLiteral("%1.%2").arg(b_.pick(1000)).arg(b_.pick(100), 2, 10, QLatin1Char('0')); break;
        case 2: out += QStringLiteral("%1,%2").arg(b_.pick(100)).arg(b_.pick(100)); break;
        case 3: out += QStringLiteral("0.") + QString::number(b_.pick(100000)); break;
        case 4: out += QStringLiteral("1") + QString(static_cast<qsizetype>(b_.pick(30)), u'0'); break;
        default: out += u'.' + QString::number(b_.pick(10)); break;
        }
    }

    void name(QString &out)
    {
        static const char *names[] = {"100.00.001",   "100.00.002A",   "100.01.gA",   "100.01.gB",   "d100.02.005A1",
                                      "d100.02.005E", "d100.02.0051C", "1001.00.005", "910.00.009I", "200.01.001",
                                      "300.00.012",   "d600.01.028A1", "100.00.0",    "abc.00.001",  "1000.00.001"};
        out += QString::fromLatin1(names[b_.pick(sizeof names / sizeof *names)]);
    }

    void reference(QString &out)
    {
        // The reference shapes are: a name with an optional @index (0..13) and filter (three
        // choices); an earlier quarter in brackets; a single letter A..Z (two choices); a token;
        // and a generated dotted name.
        switch (b_.pick(8)) {
        case 0:
        case 1:
        case 2:
            name(out);
            if (b_.chance(2))
                out += u'@' + QString::number(b_.pick(14));
            if (b_.chance(1)) {
                out += u'{';
                // A filter is either name=number, name=name, or a letter A..F with 0..2, e.g.
                // "{C=1}".
                if (b_.chance(4)) {
                    name(out);
                    out += u'=';
                    if (b_.chance(4))
                        out += QString::number(b_.pick(10));
                    else
                        name(out);
                } else {
                    // Only A..F, so the filter letter falls among the columns bits 0..3 set for
                    // any column byte.
                    out += QChar(u'A' + b_.pick(6));
                    out += u'=';
                    out += QString::number(b_.pick(3));
                }
                if (!b_.odd(16))
                    out += u'}';
            }
            break;
        case 3: {
            // Earlier quarters are inserted before the references are read: the characters
            // around them may run into a reference with the inserted digits.
            static const char *before[] = {"100.00.", "100.0", "1", "d", "100.00.001", "10", "1001.", "100.01."};
            static const char *after[] = {".00.001", "0.00.01", "00.00.001", "1.00.001",  ".01.5",       "5",  "A",
                                          "@2",      "{A=1}",   "+1.00.001", "+10.00.01", "+100.00.001", "1.0"};
            // Text glued on either side of the brackets, one time in eight each.
            if (b_.chance(1))
                out += QString::fromLatin1(before[b_.pick(sizeof before / sizeof *before)]);
            out += u'[';
            static const char *quarters[] = {"100.00.001", "x", "910.00.009", "a b"};
            out += QString::fromLatin1(quarters[b_.pick(4)]);
            static const char *options[] = {"", ",s", ",sy", ",y", ", s"};
            out += QString::fromLatin1(options[b_.pick(5)]);
            if (!b_.odd(16))
                out += u']';
            if (b_.chance(1))
                out += QString::fromLatin1(after[b_.pick(sizeof after / sizeof *after)]);
            break;
        }
        case 4:
        // Any capital letter. Whether it names a column depends on the columns mask, so both
        // answered and unanswered letters are reached.
        case 5: out += QChar(u'A' + b_.pick(26)); break;
        case 6: {
            // A table token or a main-form item.
            out += QChar(u'A' + b_.pick(6));
            if (b_.chance(4))
                out += QString::number(b_.pick(20));
            if (b_.chance(1))
                out += QStringLiteral("_1");
            break;
        }
        // E.g. picks 1, 2 and 57 give "101.02.57".
        default: out += QStringLiteral("%1.0%2.%3").arg(100 + b_.pick(3)).arg(b_.pick(3)).arg(b_.pick(120)); break;
        }
    }

    void function(QString &out, int depth)
    {
        // Indices 3..5 ("ITE", "ITE", "ite") count as the conditional form. "Min" and "IT" stay on
        // the plain argument path.
        static const char *names[] = {"MIN", "MAX", "IFZ", "ITE", "ITE", "ite", "Min", "ABS", "IT"};
        const unsigned f = b_.pick(9);
        out += QString::fromLatin1(names[f]);
        space(out);
        out += u'(';
        const bool ite = f >= 3 && f <= 5;
        // Three in four conditional calls take the comparison shape: expr cmp expr, then expr,
        // then a bare '-' or an expr, and sometimes a fifth expr. The rest get four plain
        // arguments.
        if (ite && b_.pick(4)) {
            expression(out, depth + 1);
            static const char *comparisons[] = {"=", "<", ">", "<=", ">=", "<>", "=>", "==", "><"};
            // The nested pick keeps to the first six comparisons seven times in eight, and only
            // otherwise reaches "=>", "==" and "><".
            out += QString::fromLatin1(comparisons[b_.pick(b_.pick(8) ? 6 : 9)]);
            expression(out, depth + 1);
            out += u',';
            expression(out, depth + 1);
            out += u',';
            if (b_.chance(3))
                out += u'-';
            else
                expression(out, depth + 1);
            if (b_.chance(1)) {
                out += u',';
                expression(out, depth + 1);
            }
        } else {
            // A conditional on the plain path always gets 4 arguments. The others get 2 unless
            // odd(8) holds, in which case they get 1..4.
            const int args = ite ? 4 : (b_.odd(8) ? 1 + static_cast<int>(b_.pick(4)) : 2);
            for (int i = 0; i < args; ++i) {
                if (i)
                    out += u',';
                expression(out, depth + 1);
            }
        }
        if (!b_.odd(32))
            out += u')';
    }

    void garbage(QString &out)
    {
        switch (b_.pick(4)) {
        // Any character from U+0000 to U+00FF, one input byte taken as is.
        case 0: out += QChar(static_cast<char16_t>(b_.next())); break;
        case 1: {
            static const char16_t odd[] = {u'|', u'?', u'Ж', u'\t', u'}',   u']',   u'{',
                                           u'@', u'g', u'd', u'_',  0xE000, 0xE001, 0xE7FF};
            out += QChar(odd[b_.pick(sizeof odd / sizeof *odd)]);
            break;
        }
        case 2: out += QChar(u'a' + b_.pick(26)); break;
        // Six characters, ',' listed twice, so pick(6) indexes them all without reaching the
        // terminating NUL.
        default: out += QChar::fromLatin1("=<>,.,"[b_.pick(6)]); break;
        }
    }

    Bytes &b_;
};

// Zeros of opposite sign differ here, while two NaNs agree even though NaN != NaN.
bool sameValue(long double a, long double b)
{
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

void printText(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
}

// Dumps the formula, the target flags, the seed, the column mask, the pool and both outcomes to
// stderr, then aborts so the input is kept as a crash. Pool values over 60 characters show their
// first 30 and their length, e.g. "...(4001)".
[[noreturn]] void report(const char *what, const QString &formula, const FormulaTarget &target, bool column, bool bulk,
                         const FormulaOutcome &oracle, const FormulaOutcome &compiled, const FuzzEnvironment &env)
{
    std::fprintf(stderr, "\n*** compiled formula differs: %s\n", what);
    printText("formula", formula);
    std::fprintf(stderr, "column %d bulk %d additional %d kind %d dec %d len %d tag %d\n", column, bulk,
                 target.additional, static_cast<int>(target.kind), target.dec, target.len,
                 static_cast<int>(target.tag));
    std::fprintf(stderr, "seed %u columns %x\n", env.seed, env.columns);
    for (const QString &v : env.pool)
        printText("  pool value", v.size() > 60 ? v.left(30) + QStringLiteral("...(%1)").arg(v.size()) : v);
    std::fprintf(stderr, "text:     status %d value %.21Lg\n", static_cast<int>(oracle.status), oracle.value);
    printText("  text", oracle.text);
    std::fprintf(stderr, "compiled: status %d value %.21Lg\n", static_cast<int>(compiled.status), compiled.value);
    printText("  text", compiled.text);
    std::abort();
}

// Not compiled, handed back, run compiled: FORMULA_FUZZ_PRINT shows them.
long long stats[3] = {};

// The text evaluator's outcome is the reference. The compiled path must match it in status, text,
// value, and in the number, order, text and caption of the messages shown.
void compare(const QString &formula, const FormulaTarget &target, FuzzEnvironment &env, bool column, bool bulk)
{
    RecordingMessages textMessages;
    FormulaOutcome oracle;
    {
        // Each run has its own recorder and a scope closed before the next run starts, so the two
        // message lists can be compared one to one.
        ScopedMessages scope(&textMessages);
        oracle = column ? evaluateColumnFormula(formula, target, env, bulk)
                        : evaluateFieldFormula(formula, target, env, bulk);
    }
    // What the formula cache does: compile, run, and on a null compile or a hand-back run the
    // text evaluator.
    RecordingMessages compiledMessages;
    FormulaOutcome compiled;
    {
        ScopedMessages scope(&compiledMessages);
        // Column formulas are compiled from the text alone. Field formulas also take the
        // additional flag, but not the rest of the target.
        std::unique_ptr<CompiledFormula> c =
            column ? compileColumnFormula(formula, env) : compileFieldFormula(formula, target.additional, env);
        std::optional<FormulaOutcome> out;
        if (c)
            out = runCompiledFormula(*c, target, env, bulk, column);
        // The slot counts the path taken: 0 when compiling gave nothing, 1 when the compiled run
        // handed back, 2 when it produced an outcome.
        ++stats[!c ? 0 : out ? 2 : 1];
        // A null compile or a hand-back falls to the text evaluator. Any message shown by the
        // compile or the abandoned run is still recorded, and so shows up as a difference in the
        // messages.
        if (!out)
            out = column ? evaluateColumnFormula(formula, target, env, bulk)
                         : evaluateFieldFormula(formula, target, env, bulk);
        compiled = std::move(*out);
    }
    if (oracle.status != compiled.status)
        report("status", formula, target, column, bulk, oracle, compiled, env);
    if (oracle.text != compiled.text)
        report("text", formula, target, column, bulk, oracle, compiled, env);
    if (!sameValue(oracle.value, compiled.value))
        report("value", formula, target, column, bulk, oracle, compiled, env);
    if (textMessages.shown.size() != compiledMessages.shown.size())
        report("message count", formula, target, column, bulk, oracle, compiled, env);
    for (size_t i = 0; i < textMessages.shown.size(); ++i)
        if (textMessages.shown[i].text != compiledMessages.shown[i].text ||
            textMessages.shown[i].caption != compiledMessages.shown[i].caption)
            report("message", formula, target, column, bulk, oracle, compiled, env);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first four bytes are the header: mode, shape, seed and column mask.
    if (size < 4)
        return 0;
    Bytes b(data, size);
    const std::uint8_t mode = b.next();
    const std::uint8_t shape = b.next();

    FuzzEnvironment env;
    env.seed = b.next();
    // The base mask sets bits 0..3, 8..11 and 16..23, i.e. A..D, I..L and Q..X. The shifted byte
    // flips bits 4..11. With 0xFF the columns become A..H and Q..X.
    env.columns = 0x0ff0f0fu ^ (static_cast<std::uint32_t>(b.next()) << 4);
    // 1..6 values. E.g. mode 0x28 gives (5 % 6) + 1 = 6.
    const unsigned poolSize = 1 + (mode >> 3) % 6;

    QString formula;
    // The low three bits of mode are zero for one mode byte in eight.
    if ((mode & 7) == 0) {
        // The bytes as the formula, the values fixed.
        for (const char *v : {"", "1,5", "-3", "0", "99999999999999999999999", "1500||200", "-0,25"})
            env.pool.push_back(QString::fromLatin1(v));
        // The raw formula starts after the four header bytes, which were all consumed as seed and
        // columns as well.
        const char *text = reinterpret_cast<const char *>(data + 4);
        const auto length = static_cast<qsizetype>(size - 4);
        // Bit 7 of mode chooses UTF-8 over Latin-1, so invalid UTF-8 sequences reach the
        // evaluators too.
        formula = mode & 0x80 ? QString::fromUtf8(text, length) : QString::fromLatin1(text, length);
    } else {
        for (unsigned i = 0; i < poolSize; ++i)
            env.pool.push_back(makeValue(b));
        // The grammar continues where the pool values stopped reading.
        formula = Grammar(b).formula();
    }

    // FORMULA_FUZZ_PRINT=1 shows what an input stands for (when replaying a finding).
    static const bool print = std::getenv("FORMULA_FUZZ_PRINT") != nullptr;
    if (print) {
        // The counts cover the inputs run earlier in this process, not the one about to run.
        std::fprintf(stderr, "not compiled %lld, handed back %lld, run %lld\n", stats[0], stats[1], stats[2]);
        printText("formula", formula);
        for (const QString &v : env.pool)
            printText("  value", v.size() > 60 ? v.left(30) + QStringLiteral("...(%1)").arg(v.size()) : v);
    }

    FormulaTarget target;
    // Bits 0..1 give 0..3 decimals. Bits 2..4 give a length of 3v-1, e.g. 1→2 and 7→20, or -1 when
    // they are zero. Bit 5 sets the tag and bit 6 the kind.
    target.dec = shape & 3;
    target.len = (shape >> 2) & 7 ? ((shape >> 2) & 7) * 3 - 1 : -1;
    target.tag = shape & 0x20 ? FieldTag::VatRate : FieldTag::None;
    target.kind = shape & 0x40 ? FieldKind::Text : FieldKind::Number;

    // Each input is compared six times: with bulk off and then on, a field formula as a main and
    // as an additional cell, then the column formula.
    for (const bool bulk : {false, true}) {
        for (const bool additional : {false, true}) {
            target.additional = additional;
            compare(formula, target, env, false, bulk);
        }
        // A text column stores the substituted text: the cache never compiles it.
        FormulaTarget columnTarget = target;
        columnTarget.kind = FieldKind::Number;
        columnTarget.additional = true;
        compare(formula, columnTarget, env, true, bulk);
    }
    return 0;
}

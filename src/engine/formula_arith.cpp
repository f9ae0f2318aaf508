/*
 * Evaluates a formula's ASCII text by rewriting it in place. Evaluator::run closes parenthesised
 * groups innermost first and writes each result back into the text as a number; flat then reduces
 * products, quotients and powers left to right and adds the remaining terms. Numbers cross between
 * text and long double through appendFormulaNumber, which writes at most 15 significant digits and
 * no exponent, and readFormulaNumber, so every intermediate result is rounded the way its written
 * form reads. significantDigits does that rounding with exact power-of-ten tables,
 * writtenBackNumber predicts a write-and-read round trip without building text, and readCellNumber
 * parses a cell's own text.
 */
#include "engine/formula_arith.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace formia {

namespace {

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Powers of ten that a 64-bit mantissa holds exactly, so that m / 10^k rounds once.
constexpr long double kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                  1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
// Both readers limit a fast read to this many decimals: readFormulaNumber falls back to the
// general parser beyond it, readCellNumber rejects the text.
constexpr int kMaxFastFraction = 27;
// For comparisons only: beyond 1e27 the entries are not exact.
constexpr long double kPow10Wide[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
                                      1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
                                      1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L, 1e32L,
                                      1e33L, 1e34L, 1e35L, 1e36L, 1e37L, 1e38L, 1e39L, 1e40L, 1e41L};
// Bounds for a count-digit mantissa: with count 15, a rounded mantissa must lie in [10^14, 10^15).
constexpr std::uint64_t kPow10Int[] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL};

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A match needs exactly three characters, in either case, so "max" and "Max" both name MAX; `what`
// must be upper case.
bool nameIs(std::string_view name, const char *what)
{
    if (name.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (upper(name[i]) != what[i])
            return false;
    return true;
}

// Splits at commas into at most `n` parts; missing parts stay empty, further parts are dropped.
void splitCommas(std::string_view text, std::string_view *parts, int n)
{
    for (int i = 0; i < n; ++i) {
        const size_t c = text.find(',');
        // With n 3, "1,2,3,4" gives "1", "2" and "3".
        if (c == std::string_view::npos || i == n - 1) {
            parts[i] = text.substr(0, c);
            for (int k = i + 1; k < n; ++k)
                parts[k] = {};
            return;
        }
        parts[i] = text.substr(0, c);
        text.remove_prefix(c + 1);
    }
}

class Evaluator {
public:
    // All four buffers are borrowed; s_ is the formula itself and is rewritten as groups close, so
    // the caller's string holds partial results afterwards.
    Evaluator(std::string &text, std::string &scratch, std::string &number, std::vector<size_t> &stack)
        : s_(text), w_(scratch), num_(number), stack_(stack)
    {
    }

    ArithmeticResult run();

private:
    long double flat(std::string_view text);
    long double call(std::string_view name, std::string_view args);
    long double ite(std::string_view args);
    long double read(std::string_view text);
    // Infinity and NaN (a negative base raised to a fractional power, for one) both set the fault,
    // which stays set and turns the run's result into Overflow.
    bool checked(long double v)
    {
        if (!std::isfinite(v))
            fault_ = true;
        return !fault_;
    }

    std::string &s_;
    std::string &w_;
    std::string &num_;
    std::vector<size_t> &stack_;
    bool fault_ = false;
    // Set by an ITE whose comparison fails with a bare "-" else part; returned with every status.
    bool keep_ = false;
};

ArithmeticResult Evaluator::run()
{
    // One left-to-right pass: an inner group is always closed (and written back) before the
    // scan of its outer group goes on, which is what evaluating the first "(" recursively does.
    stack_.clear();
    size_t i = 0;
    while (i < s_.size()) {
        const char c = s_[i];
        if (c == '(') {
            stack_.push_back(i++);
            continue;
        }
        // A ")" with no open group is passed over; the term holding it later fails to read as a
        // number and counts as 0.
        if (c != ')' || stack_.empty()) {
            ++i;
            continue;
        }
        const size_t open = stack_.back();
        stack_.pop_back();
        // Every inner group has already become a number, so commas in args separate only this
        // group's own arguments.
        const std::string_view args(s_.data() + open + 1, i - open - 1);
        size_t start = open;
        long double v;
        // Plain parentheses: "(3+4)" is replaced, "(" included, by "7".
        if (args.find(',') == std::string_view::npos) {
            v = flat(args);
        } else {
            // The name never reaches back over the "(" of an enclosing group.
            const size_t floor = stack_.empty() ? 0 : stack_.back() + 1;
            // The three characters before "(" are taken as the name: in "2+MAX(1,5)" open is 5 and
            // start 2, so "MAX(1,5)" becomes "5". With fewer characters before "(", the shorter
            // name matches no function and the group becomes 0.
            start = open >= floor + 3 ? open - 3 : floor;
            v = call(std::string_view(s_.data() + start, open - start), args);
        }
        if (fault_)
            return {0, ArithmeticStatus::Overflow, keep_};
        num_.clear();
        appendFormulaNumber(num_, v);
        // Scanning resumes right after the written number; the "(" of an enclosing group sits at a
        // lower index and stays on the stack.
        s_.replace(start, i + 1 - start, num_);
        i = start + num_.size();
    }
    if (!stack_.empty())
        return {0, ArithmeticStatus::MissingParenthesis, keep_};
    const long double v = flat(s_);
    if (fault_)
        return {0, ArithmeticStatus::Overflow, keep_};
    return {v, ArithmeticStatus::Ok, keep_};
}

long double Evaluator::read(std::string_view text)
{
    long double v = 0;
    bool overflow = false;
    // Text that is not a number reads as 0 without a fault, so a "?" left by a non-ASCII character
    // counts as 0; only an integer part beyond the long double range sets the fault.
    if (!readFormulaNumber(text, &v, &overflow)) {
        if (overflow)
            fault_ = true;
        return 0;
    }
    return v;
}

long double Evaluator::flat(std::string_view text)
{
    // Work on a copy: text is a view into s_, which must stay intact while call and ite flatten
    // several of its parts.
    w_.assign(text.data(), text.size());
    // "*", "/" and "^" share one rank and go from the left. A "-" belongs to the left operand
    // only when it opens the text.
    size_t from = 0;
    for (;;) {
        const size_t p = w_.find_first_of("*/^", from);
        if (p == std::string::npos)
            break;
        // In "-2*3+4" the left operand stretches back to index 1 and takes in the leading "-", so
        // a is -2, b is 3 and the text becomes "-6+4". Inside "3-2*4" the "-" is left to the sum,
        // giving 3-8.
        size_t ls = p;
        while (ls > 0 && isNumberChar(w_[ls - 1]))
            --ls;
        if (ls == 1 && w_[0] == '-')
            ls = 0;
        size_t re = p + 1;
        // A "-" right after the operator signs the right operand: "5*-2" gives -10.
        if (re < w_.size() && w_[re] == '-')
            ++re;
        while (re < w_.size() && isNumberChar(w_[re]))
            ++re;
        const long double a = read(std::string_view(w_.data() + ls, p - ls));
        const long double b = read(std::string_view(w_.data() + p + 1, re - p - 1));
        if (fault_)
            return 0;
        long double r = 0;
        switch (w_[p]) {
        case '*': r = a * b; break;
        // Dividing by zero yields 0, not a fault.
        case '/': r = b == 0 ? 0 : a / b; break;
        default: r = std::pow(a, b); break;
        }
        if (!checked(r))
            return 0;
        num_.clear();
        appendFormulaNumber(num_, r);
        // The result is written back with appendFormulaNumber, so later steps see only 15
        // significant digits: in "1/3*3" the quotient becomes "0.333333333333333" before the
        // multiplication.
        w_.replace(ls, re - ls, num_);
        from = ls; // nothing before holds an operator, nor does the written-back number
    }

    // The sum: "--" is "+", "+-" is "-"; a term with "|" (a month total) is skipped.
    long double sum = 0;
    char op = '+';
    size_t termStart = 0;
    const size_t n = w_.size();
    // i runs up to n so that the last term is closed at the end of the text.
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && w_[i] != '+' && w_[i] != '-')
            continue;
        // A sign with no term before it flips the pending operator: "3--2" adds 2 and "-5" gives
        // -5, while a "+" there leaves the operator as it was.
        if (i > termStart) {
            const std::string_view term(w_.data() + termStart, i - termStart);
            if (term.find('|') == std::string_view::npos) {
                const long double v = read(term);
                sum = op == '-' ? sum - v : sum + v;
                if (!checked(sum))
                    return 0;
            }
            if (i < n)
                op = w_[i];
        } else if (i < n && w_[i] == '-') {
            op = op == '-' ? '+' : '-';
        }
        termStart = i + 1;
    }
    return sum;
}

long double Evaluator::call(std::string_view name, std::string_view args)
{
    // MIN, MAX and IFZ below read only the parts before and after the first comma.
    if (nameIs(name, "ITE"))
        return ite(args);
    const bool isMin = nameIs(name, "MIN");
    const bool isMax = nameIs(name, "MAX");
    const bool isIfz = nameIs(name, "IFZ");
    // Any other name makes the whole group 0.
    if (!isMin && !isMax && !isIfz)
        return 0;
    const size_t c = args.find(',');
    const long double a = flat(args.substr(0, c));
    const long double b = flat(args.substr(c + 1));
    if (isMin)
        return a < b ? a : b;
    if (isMax)
        return a > b ? a : b;
    // IFZ: the first argument unless it is 0, then the second: "IFZ(0,7)" gives 7.
    return a != 0 ? a : b;
}

long double Evaluator::ite(std::string_view args)
{
    using enum Comparison;
    Comparison op = None;
    // The first "=", "<" or ">" anywhere in args is the comparison, so it must sit in the first
    // argument, as in "ITE(a>b,then,else)"; without one the form is "ITE(a,b,then,else)", compared
    // as a == b.
    size_t opPos = args.find_first_of("=<>");
    size_t opLen = 1;
    if (opPos != std::string_view::npos)
        op = readComparison(args[opPos], opPos + 1 < args.size() ? args[opPos + 1] : '\0', &opLen);
    size_t commas = 0;
    for (char ch : args)
        commas += ch == ',';
    // Too few commas for the form in use make the group 0.
    if (!(commas >= 3 || (commas >= 2 && op != None)))
        return 0;

    std::string_view parts[4];
    if (op != None) {
        parts[0] = args.substr(0, opPos);
        splitCommas(args.substr(opPos + opLen), parts + 1, 3);
    } else {
        splitCommas(args, parts, 4);
    }
    const long double left = flat(parts[0]);
    const long double right = flat(parts[1]);
    const long double thenValue = flat(parts[2]);
    const long double elseValue = flat(parts[3]);
    if (comparisonHolds(op, left, right))
        return thenValue;
    // "ITE(1>3,9,-)" fails with the bare "-" as else part, so keep_ is set and flat("-"), 0, is
    // returned; an "=" comparison or the four-part form never keeps.
    if (op != None && op != Eq && parts[3] == "-")
        keep_ = true;
    return elseValue;
}

} // namespace

Comparison readComparison(char first, char next, size_t *length)
{
    using enum Comparison;
    Comparison op;
    switch (first) {
    case '=': op = Eq; break;
    case '>': op = next == '=' ? Ge : Gt; break;
    // Any first character other than "=" or ">" is read as "<": "<=" is Le, "<>" is Ne, a lone "<"
    // is Lt.
    default: op = next == '=' ? Le : next == '>' ? Ne : Lt; break;
    }
    *length = op == Ge || op == Le || op == Ne ? 2 : 1;
    return op;
}

bool comparisonHolds(Comparison op, long double left, long double right)
{
    switch (op) {
    case Comparison::Gt: return left > right;
    case Comparison::Ge: return left >= right;
    case Comparison::Lt: return left < right;
    case Comparison::Le: return left <= right;
    case Comparison::Ne: return left != right;
    // None and Eq both compare for equality.
    default: return left == right;
    }
}

ArithmeticResult evaluateArithmetic(std::string &text)
{
    // Work buffers live as long as the thread, so the hot path allocates nothing new.
    thread_local std::string scratch;
    thread_local std::string number;
    thread_local std::vector<size_t> stack;
    Evaluator e(text, scratch, number, stack);
    return e.run();
}

int significantDigits(long double value, int count, char *digits)
{
    const long double a = std::fabs(value);
    // Scaling by an exact power of ten and rounding once is far cheaper than the library's
    // extended-precision conversion. Exact halves and values within about 1e-19 of a half go
    // away from zero, as a person rounding the decimal digits would.
    if (a >= 1e-11L && a < 1e40L) {
        // e becomes the decimal exponent of the leading digit: 1234.5 gives 3; 0.005 gives -3,
        // since 0.05 and 0.5 are still below 1.
        int e = 0;
        if (a >= 1) {
            while (e < 40 && a >= kPow10Wide[e + 1])
                ++e;
        } else {
            e = -1;
            while (e > -11 && a * kPow10[-e] < 1)
                --e;
        }
        // Rounding can carry into a new digit: 9.9999999999999999 scaled to 15 digits rounds to
        // 10^15, so e is raised and the scaling redone, giving "100000000000000" with exponent 1.
        // A mantissa one digit short lowers e instead. After three tries, or once the scale passes
        // 10^27, the general conversion below runs.
        for (int tries = 0; tries < 3; ++tries) {
            const int k = count - 1 - e;
            if (k > kMaxFastFraction || -k > kMaxFastFraction)
                break;
            // For 1234.5 with count 15, k is 11 and scaled is 123450000000000, so the digits are
            // "123450000000000" and the result is 3.
            const long double scaled = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
            const auto m = static_cast<std::uint64_t>(std::round(scaled));
            if (m >= kPow10Int[count]) {
                ++e;
                continue;
            }
            if (m < kPow10Int[count - 1]) {
                --e;
                continue;
            }
            std::uint64_t rest = m;
            for (int i = count - 1; i >= 0; --i) {
                digits[i] = static_cast<char>('0' + rest % 10);
                rest /= 10;
            }
            return e;
        }
    }
    // Writes |value| as "d.ddd…e±XX" with count digits; the digits are copied without the point
    // and the exponent is read after "e", skipping a "+".
    char buf[96];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, count - 1);
    const char *p = buf;
    int nd = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.' && nd < count)
            digits[nd++] = *p;
    while (nd < count)
        digits[nd++] = '0';
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp);
    return exp;
}

void appendFormulaNumber(std::string &out, long double value)
{
    // Zero, infinity and NaN all write "0".
    if (value == 0 || !std::isfinite(value)) {
        out += '0';
        return;
    }
    const long double a = std::fabs(value);
    // Whole numbers below 10^15 go through int64 and keep every digit.
    if (a < 1e15L && a == std::trunc(a)) {
        // Whole numbers, the common case, directly.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(value));
        out.append(buf, r.ptr);
        return;
    }
    char digits[15];
    const int exp = significantDigits(value, 15, digits);
    int nd = 15;
    // Trailing zeros go: 1234.5 leaves the five digits "12345".
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    if (value < 0)
        out += '-';
    // Large values are padded with zeros instead of an exponent: 1.5e20 gives "15" followed by 19
    // zeros.
    if (exp >= 0) {
        const int intDigits = exp + 1;
        if (nd <= intDigits) {
            out.append(digits, nd);
            out.append(static_cast<size_t>(intDigits - nd), '0');
        } else {
            out.append(digits, intDigits);
            out += '.';
            out.append(digits + intDigits, nd - intDigits);
        }
    } else {
        // 0.005 has exponent -3, so "0." is followed by two zeros and "5".
        out += "0.";
        out.append(static_cast<size_t>(-exp - 1), '0');
        out.append(digits, nd);
    }
}

// Spaces are skipped anywhere, a "," or "." is the one decimal point and a "-" counts only before
// any digit or point: "1 234,50" gives mantissa 123450 with 2 decimals, 1234.5. Leading zeros
// don't count toward the 19 significant digits.
bool readCellNumber(QStringView text, long double *value)
{
    std::uint64_t m = 0;
    int significant = 0;
    int fraction = 0;
    int digits = 0;
    bool negative = false;
    bool point = false;
    bool started = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ')
            continue;
        if (c >= u'0' && c <= u'9') {
            started = true;
            ++digits;
            if (point)
                ++fraction;
            if (m == 0 && c == u'0')
                continue;
            if (++significant > 19)
                return false;
            m = m * 10 + (c - u'0');
        } else if ((c == u',' || c == u'.') && !point) {
            started = true;
            point = true;
        } else if (c == u'-' && !started && !negative) {
            negative = true;
            started = true;
        } else {
            return false;
        }
    }
    // Text with no digit, such as "-", or with more than 27 decimals is rejected.
    if (digits == 0 || fraction > kMaxFastFraction)
        return false;
    const long double v = static_cast<long double>(m) / kPow10[fraction];
    *value = negative ? -v : v;
    return true;
}

// Gives the value appendFormulaNumber's text would read back as, building that text only when
// readFormulaNumber's fast path would not apply.
long double writtenBackNumber(long double value, bool *overflow)
{
    if (overflow)
        *overflow = false;
    if (value == 0 || !std::isfinite(value))
        return 0;
    const long double a = std::fabs(value);
    if (a < 1e15L && a == std::trunc(a))
        return value;
    // The digits appendFormulaNumber writes, read back the way readFormulaNumber reads short
    // numbers: the digits as one integer over the power of ten of the decimals.
    char digits[15];
    const int exp = significantDigits(value, 15, digits);
    int nd = 15;
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    std::uint64_t m = 0;
    for (int i = 0; i < nd; ++i)
        m = m * 10 + static_cast<unsigned>(digits[i] - '0');
    // fraction stays -1 when the fast read would not apply: an integer part of more than 19
    // digits, or more than 27 decimals.
    int fraction = -1;
    if (exp >= 0) {
        const int intDigits = exp + 1;
        if (nd > intDigits) {
            // 1234.5: digits "12345", exponent 3, so one decimal and 12345 / 10.
            fraction = nd - intDigits;
        } else if (intDigits <= 19) {
            for (int i = nd; i < intDigits; ++i)
                m *= 10;
            fraction = 0;
        }
    } else if (-exp - 1 + nd <= kMaxFastFraction) {
        // 0.005: exponent -3 and one digit give 3 decimals, 5 / 1000, as readFormulaNumber counts
        // every digit after the point.
        fraction = -exp - 1 + nd;
    }
    if (fraction >= 0) {
        const long double v = static_cast<long double>(m) / kPow10[fraction];
        return value < 0 ? -v : v;
    }
    thread_local std::string text;
    text.clear();
    appendFormulaNumber(text, value);
    long double back = 0;
    bool over = false;
    if (!readFormulaNumber(text, &back, &over)) {
        if (overflow)
            *overflow = over;
        return 0;
    }
    return back;
}

QString formulaNumberText(long double value)
{
    std::string s;
    appendFormulaNumber(s, value);
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Accepts an optional leading "-", digits and at most one "."; anything else, or no digit at all,
// returns false with no overflow.
bool readFormulaNumber(std::string_view text, long double *value, bool *overflow)
{
    if (overflow)
        *overflow = false;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    int digits = 0;
    int dots = 0;
    for (size_t k = i; k < text.size(); ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    if (digits == 0 || dots > 1)
        return false;

    // Short numbers: mantissa and scale are exact, the division rounds once.
    std::uint64_t m = 0;
    int significant = 0;
    int fraction = 0;
    bool afterDot = false;
    bool fast = true;
    for (size_t k = i; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '.') {
            afterDot = true;
            continue;
        }
        if (afterDot)
            ++fraction;
        if (m == 0 && c == '0')
            continue;
        // Twenty digits could exceed 64 bits, so beyond 19 significant digits the general parser
        // takes over.
        if (++significant > 19) {
            fast = false;
            break;
        }
        m = m * 10 + static_cast<unsigned>(c - '0');
    }
    if (fast && fraction <= kMaxFastFraction) {
        long double v = static_cast<long double>(m) / kPow10[fraction];
        *value = negative ? -v : v;
        return true;
    }

    long double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    // Only a nonzero integer part counts as overflow; a fraction too small to represent reads as 0
    // and succeeds.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for the extended range, or so small that it reads as 0.
        bool wholePart = false;
        for (size_t k = i; k < text.size() && text[k] != '.'; ++k)
            wholePart = wholePart || text[k] != '0';
        if (wholePart) {
            if (overflow)
                *overflow = true;
            return false;
        }
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        // The parser must consume the whole text.
        return false;
    }
    *value = v;
    return true;
}

} // namespace formia

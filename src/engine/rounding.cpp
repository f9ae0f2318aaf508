/*
 * Turns a computed long double into the Latin-1 text a cell keeps. With decimals, a quick pass
 * rounds the scaled value to a whole number of units and hands anything near a half to a slower
 * pass over 17 significant digits; the result is then cut to the cell's length. Without decimals,
 * roundWhole decides and the integer is written plainly. The std::string functions do the work and
 * the QString ones wrap them, reusing thread_local buffers so that an unchanged result can hand
 * back the caller's own string.
 */
#include "engine/rounding.h"

#include "engine/formula_arith.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace formia {

namespace {

// Significant digits looked at before rounding: enough for cents of large sums, few enough
// that binary noise (2.675 held as 2.67499...) cannot decide a half.
constexpr int kRoundingDigits = 17;

// [-]digits[,|.digits] with only zeros: what reads as 0.
template <typename View> bool isZeroNumber(View s)
{
    // An optional leading '-', then only '0', ',' and '.', with at least one zero and at most one
    // separator: "-0,00" and "0" read as zero, "" and "," do not (no zero), and "0,0,0" does not
    // (two separators).
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    int zeros = 0;
    int separators = 0;
    for (; i < static_cast<size_t>(s.size()); ++i) {
        const auto c = s[i];
        if (c == '0')
            ++zeros;
        else if (c == ',' || c == '.')
            ++separators;
        else
            return false;
    }
    return zeros > 0 && separators <= 1;
}

std::string fixedDecimalsByDigits(long double value, int dec);

// Most values are decided without their digits: the 17-digit rounding moves value * 10^dec by
// far less than the margin, so away from a half the nearest whole number of units is the one
// the digits give (near a whole number both ways give it).
bool fixedDecimalsQuick(long double value, int dec, std::string &out)
{
    static constexpr long double kScale[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L};
    // A dec outside 1..9 has no entry in kScale and goes to the digit pass.
    if (dec < 1 || dec > 9)
        return false;
    const long double s = std::fabs(value) * kScale[dec];
    // Magnitudes of 1e15 units or more go to the digit pass, and so does NaN through the negated
    // test; below that bound, whole fits a uint64.
    if (!(s < 1e15L))
        return false;
    const long double whole = std::floor(s);
    const long double f = s - whole;
    // The margin widens with s: for 2.675 at dec 2, s is about 267.5 and any fraction within about
    // 3.7e-12 of one half is declined, so values sitting on a half are settled from the digits.
    if (std::fabs(f - 0.5L) <= s * 1e-14L + 1e-12L)
        return false;
    const std::uint64_t n = static_cast<std::uint64_t>(whole) + (f > 0.5L ? 1 : 0);
    char buf[40];
    int len = 0;
    std::uint64_t rest = n;
    // Digits are written from the units upward and reversed at the end: -1.234 with dec 2 gives n
    // 123, buf "32,1-" and out "-1,23". The do-while writes at least one integer digit, so 0.004
    // gives "0,00", with no minus because n is 0.
    for (int i = 0; i < dec; ++i) {
        buf[len++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    buf[len++] = ',';
    do {
        buf[len++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (value < 0 && n != 0)
        buf[len++] = '-';
    out.assign(std::make_reverse_iterator(buf + len), std::make_reverse_iterator(buf));
    return true;
}

std::string fixedDecimals(long double value, int dec)
{
    // NaN and infinities are written as zero.
    if (!std::isfinite(value))
        value = 0;
    std::string out;
    if (fixedDecimalsQuick(value, dec, out))
        return out;
    return fixedDecimalsByDigits(value, dec);
}

std::string fixedDecimalsByDigits(long double value, int dec)
{
    if (!std::isfinite(value))
        value = 0;
    if (dec < 0)
        dec = 0;
    const bool negative = value < 0;
    char digits[kRoundingDigits];
    int nd = 0;
    int exp = 0;
    if (value != 0) {
        exp = significantDigits(value, kRoundingDigits, digits);
        nd = kRoundingDigits;
    }
    // Digit of the power 10^k of the value.
    auto digitOf = [&](int k) -> int {
        // digits[0] stands for 10^exp, digits[1] for 10^(exp-1) and so on; powers outside the 17
        // held digits, and every power of a zero value (nd 0), read as 0.
        const int at = exp - k;
        return at >= 0 && at < nd ? digits[at] - '0' : 0;
    };
    std::string kept;
    // The integer part always reaches down from 10^0 or higher, so 0.5 still gets a units digit;
    // kept runs from 10^top down to 10^-dec.
    const int top = exp > 0 ? exp : 0;
    kept.reserve(static_cast<size_t>(top + dec + 2));
    for (int k = top; k >= -dec; --k)
        kept += static_cast<char>('0' + digitOf(k));
    // Only the first dropped digit decides, and it decides by magnitude, which rounds half away
    // from zero for either sign. Carry example: 9.996 at dec 2 keeps "999", the next digit 6 turns
    // it into "000", no digit is left to take the carry, and the inserted '1' gives "1000",
    // written as "10,00".
    if (digitOf(-dec - 1) >= 5) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    const size_t intLen = kept.size() - static_cast<size_t>(dec);
    size_t lead = 0;
    // Leading zeros of the integer part are dropped, but its last digit stays: kept "0012" with
    // dec 2 gives "0,12".
    while (lead + 1 < intLen && kept[lead] == '0')
        ++lead;
    bool zero = true;
    // A value that rounds to all zeros, such as -0.001 at dec 2, loses its minus.
    for (char c : kept)
        zero = zero && c == '0';
    std::string out;
    if (negative && !zero)
        out += '-';
    out.append(kept, lead, intLen - lead);
    if (dec > 0) {
        out += ',';
        out.append(kept, intLen, std::string::npos);
    }
    return out;
}

bool hasNonZeroDigit(std::string_view s)
{
    for (char c : s)
        if (c >= '1' && c <= '9')
            return true;
    return false;
}

// The cut of cutToCell on a Latin-1 text.
void cutToCell(std::string &text, int dec, int len)
{
    const size_t comma = text.find(',');
    size_t whole = comma == std::string::npos ? text.size() : comma;
    size_t fraction = comma == std::string::npos ? 0 : text.size() - comma - 1;
    if (len >= 0) {
        // Example: "12345,678" with dec 2 and len 5 keeps 5 - 2 = 3 integer characters and 2
        // decimals, giving "123,67". The leading characters are the ones kept, so a minus counts
        // toward the 3.
        const size_t keep = len - dec > 0 ? static_cast<size_t>(len - dec) : 0;
        if (whole > keep)
            whole = keep;
    }
    const size_t decimals = dec > 0 ? static_cast<size_t>(dec) : 0;
    if (fraction > decimals)
        fraction = decimals;
    const std::string_view w(text.data(), whole);
    const std::string_view f =
        comma == std::string::npos ? std::string_view() : std::string_view(text.data() + comma + 1, fraction);
    // When neither kept part has a digit 1-9, as with "0,00" or "-0", the cell is left empty.
    if (!hasNonZeroDigit(w) && !hasNonZeroDigit(f)) {
        text.clear();
        return;
    }
    if (comma == std::string::npos) {
        text.resize(whole);
        return;
    }
    // The tail after the kept decimals is erased first, so that comma still points at the comma
    // when the dropped integer characters between whole and comma are erased.
    text.erase(comma + 1 + fraction);
    text.erase(whole, comma - whole);
}

QString latin1(const std::string &s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QString fixedDecimalText(long double value, int dec)
{
    return latin1(fixedDecimals(value, dec));
}

QString fixedDecimalTextByDigits(long double value, int dec)
{
    return latin1(fixedDecimalsByDigits(value, dec));
}

long double roundWhole(long double value)
{
    const long double whole = std::trunc(value);
    // 2.5 gives 2 + trunc(1.0) = 3, -2.5 gives -2 + trunc(-1.0) = -3, and 2.49 gives 2 +
    // trunc(0.98) = 2.
    return whole + std::trunc(2 * (value - whole));
}

void roundCellValueInto(long double value, int dec, int len, std::string &out)
{
    if (!std::isfinite(value))
        value = 0;
    if (dec > 0) {
        // Either pass replaces out completely, so on this path the caller's buffer needs no
        // clearing.
        if (!fixedDecimalsQuick(value, dec, out))
            out = fixedDecimalsByDigits(value, dec);
        cutToCell(out, dec, len);
        return;
    }
    const long double r = roundWhole(value);
    out.clear();
    // r == 0 also holds for -0, which is written as "0".
    if (r == 0) {
        out.push_back('0');
    } else if (std::fabs(r) < 1e18L) {
        char digits[24];
        // Below 1e18 the value fits a long long; larger magnitudes go to appendFormulaNumber.
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(r)).ptr;
        out.append(digits, end);
    } else {
        appendFormulaNumber(out, r);
    }
}

QString roundCellValue(long double value, int dec, int len, const QString *same)
{
    // The buffer is shared by every call on the thread. When the result equals *same, the caller's
    // string comes back and no QString is built from the buffer.
    thread_local std::string text;
    roundCellValueInto(value, dec, len, text);
    if (same && *same == QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())))
        return *same;
    return latin1(text);
}

void numberCellTextInPlace(std::string &text, FieldTag tag)
{
    std::erase(text, ' ');
    if (tag != FieldTag::VatRate && isZeroNumber(std::string_view(text)))
        text.clear();
}

QString cutToCell(const QString &text, int dec, int len)
{
    thread_local std::string s;
    s.clear();
    for (const QChar c : text)
        s.push_back(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
    cutToCell(s, dec, len);
    // A text that fits keeps its string.
    if (text == QLatin1StringView(s.data(), static_cast<qsizetype>(s.size())))
        return text;
    return latin1(s);
}

QString numberCellText(const QString &text, FieldTag tag)
{
    QString t = text;
    // Checked first so that a text without blanks goes back as given, untouched by remove.
    if (t.contains(u' '))
        t.remove(u' ');
    if (tag != FieldTag::VatRate && isZeroNumber(QStringView(t)))
        return {};
    return t;
}

} // namespace formia

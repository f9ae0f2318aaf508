/*
 * Validates 12-digit taxpayer numbers by a weighted mod-11 control digit. checkIinBin tries one
 * set of weights and then a second, while checkRnn tries up to ten shifted sets. Both report
 * through fail and pass, which keep the thread's last failure text in step with the optional
 * reason pointer.
 */
#include "taxpayers/id_check.h"

#include <array>

namespace formia {

namespace {

// Kept per thread, so checks running on different threads do not overwrite each other's reason.
thread_local QString lastFailure;

bool fail(const QString &text, QString *reason)
{
    lastFailure = text;
    if (reason)
        *reason = text;
    return false;
}

bool pass(QString *reason)
{
    lastFailure.clear();
    if (reason)
        reason->clear();
    return true;
}

bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

const QString &lengthReason()
{
    static const QString r = QStringLiteral("Длина не равна 12 знакам.");
    return r;
}

const QString &controlReason()
{
    static const QString r = QStringLiteral("Контрольный разряд не совпадает.");
    return r;
}

// Precondition: s has at least 12 characters, all ASCII digits; both callers check length and
// digits before calling.
std::array<int, 12> digitsOf(const QString &s)
{
    std::array<int, 12> d{};
    for (int i = 0; i < 12; ++i)
        d[i] = s[i].unicode() - u'0';
    return d;
}

} // namespace

bool checkIinBin(const QString &text, QString *reason)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return pass(reason);
    if (s.size() != 12)
        return fail(lengthReason(), reason);
    if (!allDigits(s))
        return fail(QStringLiteral("В ИИН/БИН содержится не цифровой разряд."), reason);
    const auto d = digitsOf(s);
    int sum = 0;
    // Example: eleven 1s give a sum of 66, and 66 % 11 = 0, so "111111111110" passes.
    for (int i = 0; i < 11; ++i)
        sum += (i + 1) * d[i];
    // Example: with only d[9] = 1, weight 10 gives 10, so the second weights apply: weight 1 gives
    // sum 1, and "000000000101" passes.
    if (sum % 11 == 10) {
        sum = 0;
        for (int i = 0; i < 11; ++i)
            sum += ((i + 2) % 11 + 1) * d[i]; // weights 3..11, 1, 2
    }
    // A second remainder of 10 never equals a digit, so it fails here too.
    return sum % 11 == d[11] ? pass(reason) : fail(controlReason(), reason);
}

bool checkRnn(const QString &text, QString *reason)
{
    if (text.isEmpty())
        return pass(reason);
    if (text.size() != 12)
        return fail(lengthReason(), reason);
    if (!allDigits(text))
        return fail(QStringLiteral("В РНН содержится не цифровой разряд."), reason);
    const auto d = digitsOf(text);
    // Start 1 weighs the digits 1..10, 1 and start 2 weighs them 2..10, 1, 2. Each start shifts
    // the weights by one until a remainder other than 10 decides.
    for (int start = 1; start <= 10; ++start) {
        int sum = 0;
        for (int i = 0; i < 11; ++i)
            sum += ((start - 1 + i) % 10 + 1) * d[i];
        if (sum % 11 != 10)
            return sum % 11 == d[11] ? pass(reason) : fail(controlReason(), reason);
    }
    // All ten starts gave remainder 10.
    return fail(controlReason(), reason);
}

QString lastIdCheckFailure()
{
    return lastFailure;
}

} // namespace formia

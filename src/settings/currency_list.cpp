/*
 * Keeps currency codes in a sorted list without duplicates, loaded from and saved to a cp1251 text
 * file with one code per line. Every insertion goes through insertSorted, which keeps the order
 * and skips codes already present. KZT and USD are added at construction and again after each
 * load, and remove refuses them.
 */
#include "settings/currency_list.h"

#include "common/save_file.h"

#include "common/cp1251.h"

#include <QFile>

#include <algorithm>

namespace formia {

namespace {
const QString kKzt = QStringLiteral("KZT");
const QString kUsd = QStringLiteral("USD");
} // namespace

CurrencyList::CurrencyList() : codes_{kKzt, kUsd} {}

bool CurrencyList::isValidCode(const QString &code)
{
    // Uses QChar::isLetter, so any alphabet passes and case isn't checked; add upper-cases the
    // code first.
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter(); });
}

void CurrencyList::insertSorted(const QString &code)
{
    // lower_bound needs codes_ to be sorted; it finds the first code not less than the new one, so
    // an equal code there is a duplicate.
    const auto at = std::lower_bound(codes_.begin(), codes_.end(), code);
    if (at == codes_.end() || *at != code)
        codes_.insert(at, code);
}

void CurrencyList::load(const QString &path)
{
    // If the file can't be opened, only the two built-in codes remain.
    codes_ = {kKzt, kUsd};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    codes_.clear();
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Lines from the file are only trimmed, which also strips the "\r" of CRLF; they are
        // neither validated nor upper-cased.
        const QString code = fromCp1251(line).trimmed();
        if (!code.isEmpty())
            insertSorted(code);
    }
    insertSorted(kKzt);
    insertSorted(kUsd);
}

bool CurrencyList::save(const QString &path) const
{
    // Every code, the last one included, is followed by CRLF.
    return saveFileBytes(path, toCp1251(codes_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

bool CurrencyList::add(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (!isValidCode(c) || codes_.contains(c))
        return false;
    insertSorted(c);
    return true;
}

bool CurrencyList::remove(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (c == kKzt || c == kUsd)
        return false;
    // removeOne returns false when the code isn't listed.
    return codes_.removeOne(c);
}

} // namespace formia

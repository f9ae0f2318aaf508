#pragma once
// The currency list "Data/Valuta.lst": one three-letter code per line, kept sorted; "KZT" and
// "USD" are always present.
#include <QString>
#include <QStringList>

namespace formia {

class CurrencyList {
public:
    CurrencyList();
    void load(const QString &path);
    bool save(const QString &path) const;

    const QStringList &codes() const { return codes_; }
    int indexOf(const QString &code) const { return codes_.indexOf(code.toUpper()); }
    // A new code of three letters, taken in upper case; false when invalid or listed already.
    bool add(const QString &code);
    // False for "KZT", "USD" and codes not listed.
    bool remove(const QString &code);

    static bool isValidCode(const QString &code);

private:
    void insertSorted(const QString &code);
    QStringList codes_;
};

} // namespace formia

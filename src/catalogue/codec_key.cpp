/*
 * Holds the key material that the codec uses and derives keys from it for each kind of file and
 * year. The material starts at the built-in defaults and is replaced through setKeyMaterial;
 * loadKeyMaterial reads values from Data/Codec.ini and the environment. workingKey,
 * declarationsKey and fieldsKey all read that shared value. KeyScope sets the override that
 * keyInEffect returns and restores the previous override on destruction, so scopes nest.
 */
#include "catalogue/codec_key.h"

#include <QFile>
#include <QtGlobal>

#include <optional>

namespace formia {

namespace {

KeyMaterial material = defaultKeyMaterial();
std::optional<QByteArray> overrideKey;

bool printableAscii(const QByteArray &s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            return false;
    return !s.isEmpty();
}

} // namespace

KeyMaterial defaultKeyMaterial()
{
    // The shipped defaults, also written to Data/Codec.ini of the program folder.
    return KeyMaterial{
        QByteArrayLiteral("Fm7#qL2vR9x!Kp4Tz8Wd6Hs1Nc3Yb5Jg0Ue-Ao+Ir*Qk"),
        QByteArrayLiteral("tS9^mB2&hV6(eZ1)wX4[oC7]nF0{lG3}pD8<iE5>uA2~yR6;kM9:jN1,gH4.fT7?dW0=cQ3%bL8$aK5_zP2x"),
    };
}

// Lines with no "=" or with "=" first, and lines starting with ";" or "#", are skipped. Names are
// trimmed but values are not, so spaces after "=" become part of the key. An empty value or a
// non-printable byte leaves the earlier value in place. Later lines win, and non-empty environment
// variables override the file.
KeyMaterial loadKeyMaterial(const QString &root)
{
    KeyMaterial m = defaultKeyMaterial();
    QFile f(root + QStringLiteral("/Data/Codec.ini"));
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0 || line.startsWith(';') || line.startsWith('#'))
                continue;
            const QByteArray name = line.left(eq).trimmed();
            const QByteArray value = line.mid(eq + 1);
            if (!printableAscii(value))
                continue;
            if (name == "head")
                m.head = value;
            else if (name == "tail")
                m.tail = value;
        }
    }
    const QByteArray envHead = qgetenv("FORMIA_KEY_HEAD");
    const QByteArray envTail = qgetenv("FORMIA_KEY_TAIL");
    if (!envHead.isEmpty())
        m.head = envHead;
    if (!envTail.isEmpty())
        m.tail = envTail;
    return m;
}

void setKeyMaterial(const KeyMaterial &m)
{
    material = m;
}

const KeyMaterial &currentKeyMaterial()
{
    return material;
}

QByteArray workingKey()
{
    return material.working();
}

QByteArray deriveDeclarationsKey(const QByteArray &working, int year)
{
    // The shift is year - 2003, floored at 0, plus one more in 2007: 2010 adds 7 to each byte,
    // 2007 adds 5, and 2000 adds 0, all modulo 256.
    int shift = qMax(year - 2003, 0);
    if (year == 2007)
        shift += 1;
    QByteArray key = working;
    for (char &c : key)
        c = static_cast<char>((static_cast<unsigned char>(c) + shift) & 0xFF);
    return key;
}

QByteArray deriveFieldsKey(const KeyMaterial &m, int year)
{
    // Each step works on the key built so far, so the order of steps matters. For 2021 the tail
    // gets its first 12 bytes appended, then 5 bytes from offset 9 put in front, then 5 bytes from
    // offset 20 of that result put in front. From 2023, 10 bytes starting at year%100-1 are added
    // in front, for example offset 23 in 2024.
    QByteArray key = year >= 2016 ? m.tail : m.working();
    if (year >= 2018)
        key += key.left(12);
    if (year >= 2020)
        key = key.mid(9, 5) + key;
    if (year >= 2021)
        key = key.mid(20, 5) + key;
    if (year >= 2023)
        key = key.mid(year % 100 - 1, 10) + key;
    return key;
}

QByteArray declarationsKey(int year)
{
    return deriveDeclarationsKey(workingKey(), year);
}

QByteArray fieldsKey(int year)
{
    return deriveFieldsKey(material, year);
}

int fieldPrefixLength(int formNumber)
{
    // This takes the first two digits of the absolute form number, and values of 50 or more lose
    // 40. Form 123 gives 12 and 186; form 7 gives 91; form 65 gives 25 and 667; form 0 gives 42.
    const QByteArray digits = QByteArray::number(qAbs(formNumber)).left(2);
    int n = digits.toInt();
    if (n >= 50)
        n -= 40;
    return n * n + 42;
}

QByteArray keyInEffect()
{
    return overrideKey ? *overrideKey : workingKey();
}

KeyScope::KeyScope(const QByteArray &key) : hadPrevious_(overrideKey.has_value())
{
    // The earlier override is saved so the destructor can put it back when scopes are nested.
    if (hadPrevious_)
        previous_ = *overrideKey;
    overrideKey = key;
}

KeyScope::~KeyScope()
{
    if (hadPrevious_)
        overrideKey = previous_;
    else
        overrideKey.reset();
}

} // namespace formia

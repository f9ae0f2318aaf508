/*
 * Reads and writes the catalogue's data files as byte bodies. encodeBody may put random bytes in
 * front, runs the running-sum cipher, and adds the plain warning header only to files that have no
 * prefix. decodeBody undoes these steps in reverse and recognises the header by its text rather
 * than by the options it is given. encodeAndSave and loadAndDecode add the file system around
 * these steps using keyInEffect, so a KeyScope override applies. codecOptionsFor gives the prefix,
 * cipher and key that each kind of file uses in a given year.
 */
#include "catalogue/codec.h"

#include "common/save_file.h"

#include "catalogue/codec_key.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/paths.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <random>

namespace formia {

namespace {

// There is one generator for the process, seeded from random_device on first use; setCodecSeed and
// setCodecRandomSeed reseed this same object.
std::mt19937_64 &generator()
{
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

QString accessTail()
{
    return QStringLiteral("Убедитесь в наличии прав доступа.");
}

int systemErrorCode(const QFileDevice &f)
{
    // errno carries the operating system's reason; the Qt code stands in when it is gone.
    return errno != 0 ? errno : static_cast<int>(f.error());
}

} // namespace

QByteArray codecHeader()
{
    return toCp1251(QStringLiteral(">> Copyright (c) Formia\r\n"
                                   ">> ----------------------------------\r\n"
                                   ">> YOU SHOULD NOT MODIFY IT YOURSELF\r\n"
                                   ">> ВЫ НЕ ДОЛЖНЫ ИЗМЕНЯТЬ ЭТОТ ФАЙЛ\r\n"
                                   "\r\n"));
}

// Each output byte is the running sum, modulo 256, of all plain and key bytes so far, with the key
// repeating. With key bytes 1,2 the plain bytes 10,20,30 give 11, 33 and 64 (33+30+1). An empty
// key adds 0 at every step.
QByteArray encipherText(const QByteArray &text, const QByteArray &key)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const qsizetype klen = key.size();
    unsigned s = 0;
    qsizetype k = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned kc = klen ? static_cast<unsigned char>(key[k]) : 0;
        s = (s + static_cast<unsigned char>(text[i]) + kc) & 0xFF;
        out[i] = static_cast<char>(s);
        if (klen && ++k == klen)
            k = 0;
    }
    return out;
}

// Inverts encipherText: plain = stored - key - previous stored byte, so 64 after 33 with key byte
// 1 gives 30. Each step needs only the previous stored byte, so one damaged byte spoils at most
// two output bytes.
QByteArray decipherText(const QByteArray &stored, const QByteArray &key)
{
    QByteArray out(stored.size(), Qt::Uninitialized);
    const qsizetype klen = key.size();
    unsigned p = 0;
    qsizetype k = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(stored[i]);
        const unsigned kc = klen ? static_cast<unsigned char>(key[k]) : 0;
        out[i] = static_cast<char>((c - kc - p) & 0xFF);
        p = c;
        if (klen && ++k == klen)
            k = 0;
    }
    return out;
}

QByteArray encodeBody(const QByteArray &body, int prefixLength, bool encipher, const QByteArray &key)
{
    QByteArray text;
    if (prefixLength > 0) {
        // Prefix bytes are drawn from 32 to 131 inclusive.
        std::uniform_int_distribution<int> dist(32, 131);
        text.reserve(prefixLength + body.size());
        for (int i = 0; i < prefixLength; ++i)
            text.append(static_cast<char>(dist(generator())));
        text.append(body);
    } else {
        text = body;
    }
    // A prefix forces enciphering even when encipher is false.
    if (encipher || prefixLength > 0)
        text = encipherText(text, key);
    // Prefixed files are written without the header.
    if (prefixLength <= 0)
        text.prepend(codecHeader());
    return text;
}

QByteArray decodeBody(const QByteArray &stored, bool decipher, int prefixLength, const QByteArray &key)
{
    // A stored file no longer than its prefix holds no body.
    if (prefixLength > 0 && stored.size() <= prefixLength)
        return {};
    QByteArray text = stored;
    if (text.size() >= 16 && text.mid(3, 13) == "Copyright (c)") {
        const qsizetype end = text.indexOf("\r\n\r\n");
        text = end < 0 ? QByteArray() : text.mid(end + 4);
    }
    if (decipher || prefixLength > 0) {
        text = decipherText(text, key);
        // The prefix is removed only after deciphering, because its bytes start the running-sum
        // chain that the body continues.
        if (prefixLength > 0)
            text.remove(0, prefixLength);
    }
    // A body shorter than three bytes counts as empty.
    if (text.size() < 3)
        return {};
    return text;
}

CodecStatus encodeAndSave(const QString &fileName, const QByteArray &body, int prefixLength, bool encipher,
                          QString *reason)
{
    const QByteArray bytes = encodeBody(body, prefixLength, encipher, keyInEffect());
    QSaveFile file(resolvePath(fileName));
    // errno is cleared so that systemErrorCode reports only a reason set by this open.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        showError(QStringLiteral("Не удалось сохранить требуемый файл (ошибка %1):\r\n%2\r\n\r\n")
                          .arg(systemErrorCode(file))
                          .arg(fileName) +
                      accessTail(),
                  QStringLiteral("Ошибка сохранения файла"));
        return CodecStatus::OpenFailed;
    }
    if (!writeAndCommit(file, bytes, reason))
        return CodecStatus::IoFailed;
    return CodecStatus::Ok;
}

QByteArray loadAndDecode(const QString &fileName, bool decipher, int prefixLength, CodecStatus *status)
{
    // done records the status when a pointer was given and returns the result, so every exit sets
    // *status.
    auto done = [&](CodecStatus s, QByteArray r = {}) {
        if (status)
            *status = s;
        return r;
    };
    const QString path = resolvePath(fileName);
    QFile file(path);
    if (!file.exists())
        return done(CodecStatus::Missing);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("Не удалось открыть требуемый файл (ошибка %1):\r\n%2\r\n\r\n")
                          .arg(systemErrorCode(file))
                          .arg(fileName) +
                      accessTail(),
                  QStringLiteral("Ошибка открытия файла"));
        return done(CodecStatus::OpenFailed);
    }
    // A file no longer than its prefix reads as empty with Ok and is not read at all.
    if (prefixLength > 0 && file.size() <= prefixLength)
        return done(CodecStatus::Ok);
    QByteArray stored;
    while (!file.atEnd()) {
        const QByteArray block = file.read(65536);
        // An empty block together with an error gives IoFailed; an empty block without an error
        // ends the loop.
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return done(CodecStatus::IoFailed);
        if (block.isEmpty())
            break;
        stored.append(block);
    }
    return done(CodecStatus::Ok, decodeBody(stored, decipher, prefixLength, keyInEffect()));
}

void setCodecSeed(std::uint64_t seed)
{
    generator().seed(seed);
}

void setCodecRandomSeed()
{
    generator().seed(std::random_device{}());
}

CodecOptions codecOptionsFor(CodecFileKind kind, int year, int formNumber)
{
    CodecOptions o;
    switch (kind) {
    case CodecFileKind::Groups:
        // Groups and declarations are enciphered only before 2020; the declarations key also
        // shifts with the year.
        o.encipher = year < 2020;
        o.key = workingKey();
        break;
    case CodecFileKind::Decs:
        o.encipher = year < 2020;
        o.key = declarationsKey(year);
        break;
    case CodecFileKind::Fields:
        // Fields files before 2014 are plain and have no prefix.
        if (year >= 2014) {
            o.encipher = true;
            o.key = fieldsKey(year);
            o.prefixLength = fieldPrefixLength(formNumber);
        }
        break;
    case CodecFileKind::KeyDat:
        o.encipher = true;
        o.key = workingKey();
        o.prefixLength = 274;
        break;
    case CodecFileKind::Contact:
        o.encipher = true;
        o.key = workingKey();
        break;
    case CodecFileKind::Prils:
    case CodecFileKind::Dops:
    case CodecFileKind::Punkts:
    case CodecFileKind::DFields:
    case CodecFileKind::Sq:
    case CodecFileKind::Values:
    case CodecFileKind::Sroks: break;
    }
    // Only the cases that set encipher also set a prefix, so a cleared key never goes with a
    // prefix.
    if (!o.encipher)
        o.key.clear();
    return o;
}

bool parseCodecFileKind(const QString &name, CodecFileKind *kind)
{
    static const struct {
        const char *name;
        CodecFileKind kind;
    } table[] = {
        {"groups", CodecFileKind::Groups},   {"decs", CodecFileKind::Decs},     {"prils", CodecFileKind::Prils},
        {"dops", CodecFileKind::Dops},       {"punkts", CodecFileKind::Punkts}, {"fields", CodecFileKind::Fields},
        {"dfields", CodecFileKind::DFields}, {"sq", CodecFileKind::Sq},         {"values", CodecFileKind::Values},
        {"keydat", CodecFileKind::KeyDat},   {"sroks", CodecFileKind::Sroks},   {"contact", CodecFileKind::Contact},
    };
    // Names must match exactly, including case.
    for (const auto &e : table) {
        if (name == QLatin1String(e.name)) {
            *kind = e.kind;
            return true;
        }
    }
    return false;
}

} // namespace formia

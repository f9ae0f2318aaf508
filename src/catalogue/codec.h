#pragma once
// The one reader and the one writer of the system's line-oriented data files: a fixed warning
// header, an optional running-sum cipher and an optional random prefix.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace formia {

enum class CodecStatus {
    Ok,
    Missing,    // reading: no such file (not an error; the result is empty)
    OpenFailed, // the file could not be opened or created; the user has been told
    IoFailed,   // a read or write failed after the file was opened; the caller tells the user
};

// The warning header written in front of every plain file (CP1251 bytes, ends in CR LF CR LF).
QByteArray codecHeader();

QByteArray encipherText(const QByteArray &text, const QByteArray &key);
QByteArray decipherText(const QByteArray &stored, const QByteArray &key);

// The stored bytes of a body: prefix, cipher and header as the writer makes them.
QByteArray encodeBody(const QByteArray &body, int prefixLength, bool encipher, const QByteArray &key);
// The body of stored bytes; header stripping, cipher, prefix and the short-body rule.
QByteArray decodeBody(const QByteArray &stored, bool decipher, int prefixLength, const QByteArray &key);

// Writes the file with the key in effect. The file is written beside the target and renamed
// over it, so a failure never leaves half a file; *reason gets the system's reason of an
// IoFailed.
CodecStatus encodeAndSave(const QString &fileName, const QByteArray &body, int prefixLength, bool encipher,
                          QString *reason = nullptr);
// Reads the file with the key in effect; an empty result for a missing file.
QByteArray loadAndDecode(const QString &fileName, bool decipher, int prefixLength, CodecStatus *status = nullptr);

// The generator of the prefix characters; a fixed seed makes writes repeatable.
void setCodecSeed(std::uint64_t seed);
void setCodecRandomSeed();

// What the system's table of files says for one kind of file in one reporting year.
enum class CodecFileKind { Groups, Decs, Prils, Dops, Punkts, Fields, DFields, Sq, Values, KeyDat, Sroks, Contact };

struct CodecOptions {
    bool encipher = false;
    int prefixLength = 0;
    QByteArray key; // empty when not enciphered
};

CodecOptions codecOptionsFor(CodecFileKind kind, int year, int formNumber = 0);
// "groups", "decs", ... as the CLI names them; false when the name is unknown.
bool parseCodecFileKind(const QString &name, CodecFileKind *kind);

} // namespace formia

/*
 * Tests the codec that stores a body either behind a fixed header or behind a prefix of a given
 * length, optionally enciphered. It also tests the key tables that choose the key, the prefix and
 * the cipher by file kind, year and form. Round trips go through real files in a temporary folder,
 * while decodeBody and encodeBody are checked in memory. Tests that install testMaterial with
 * setKeyMaterial put defaultKeyMaterial back at their end, so other tests see the shipped keys.
 */
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "common/cp1251.h"
#include "common/messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Every byte value 0..255 once, in order, so a round trip also covers zero and bytes above 127.
QByteArray allBytes()
{
    QByteArray b(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        b[i] = static_cast<char>(i);
    return b;
}

KeyMaterial testMaterial()
{
    // Our own key material, independent of the shipped setting.
    return {QByteArray(44, 'h').replace(0, 4, "HEAD"),
            QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ~!@#$%^&*()_+-=[]{};:,")};
}

} // namespace

TEST(Codec, EveryByteRoundTripsThroughFiles)
{
    setKeyMaterial(testMaterial());
    QTemporaryDir dir;
    const QString file = dir.filePath("f.dat");
    const QByteArray body = allBytes() + allBytes();
    struct {
        int prefix;
        bool cipher;
    } modes[] = {{0, false}, {0, true}, {142, false}, {942, true}};
    for (const auto &m : modes) {
        ASSERT_EQ(encodeAndSave(file, body, m.prefix, m.cipher), CodecStatus::Ok);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray stored = f.readAll();
        EXPECT_EQ(stored.startsWith(codecHeader()), m.prefix == 0) << m.prefix;
        // The stored size is the body plus either the prefix or the header: with the 512-byte body
        // and prefix 942, the file holds 1454 bytes.
        EXPECT_EQ(stored.size(), body.size() + (m.prefix ? m.prefix : codecHeader().size()));
        EXPECT_EQ(loadAndDecode(file, m.cipher, m.prefix), body) << m.prefix << m.cipher;
    }
    setKeyMaterial(defaultKeyMaterial());
}

TEST(Codec, HeaderAndShortBodies)
{
    const QByteArray key = "k";
    EXPECT_EQ(codecHeader().mid(3, 13), QByteArray("Copyright (c)"));
    // Input that starts with the header loses it, and input without it comes back unchanged. Yet
    // the test expects both the header with two bytes and a lone byte to decode as empty.
    EXPECT_EQ(decodeBody(codecHeader() + "abc", false, 0, key), QByteArray("abc"));
    EXPECT_EQ(decodeBody("plain without header", false, 0, key), QByteArray("plain without header"));
    EXPECT_EQ(decodeBody(codecHeader() + "ab", false, 0, key), QByteArray());
    EXPECT_EQ(decodeBody("a", false, 0, key), QByteArray());
    // A prefixed file no longer than its prefix reads as empty.
    EXPECT_EQ(decodeBody(QByteArray(142, 'x'), true, 142, key), QByteArray());
    // The header is stripped before deciphering: the declarations file of old years.
    EXPECT_EQ(decodeBody(encodeBody("body text", 0, true, key), true, 0, key), QByteArray("body text"));
    // The prefix characters are 32..131.
    setCodecSeed(7);
    const QByteArray stored = encodeBody("x", 500, true, key);
    // Deciphering the whole stored text with the same key is expected to give back the prefix as
    // plain bytes, so the prefix is enciphered along with the body.
    const QByteArray plain = decipherText(stored, key);
    for (int i = 0; i < 500; ++i) {
        const int c = static_cast<unsigned char>(plain[i]);
        ASSERT_TRUE(c >= 32 && c <= 131) << c;
    }
}

TEST(Codec, MissingAndUnwritableFiles)
{
    RecordingMessages rec;
    // The scope routes shown messages into rec so they can be counted: a missing file on load
    // shows nothing, and a failed save shows exactly one.
    ScopedMessages scope(&rec);
    CodecStatus st;
    EXPECT_TRUE(loadAndDecode("/nonexistent/dir/file.dat", false, 0, &st).isEmpty());
    EXPECT_EQ(st, CodecStatus::Missing);
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(encodeAndSave("/nonexistent/dir/file.dat", "body", 0, false), CodecStatus::OpenFailed);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка сохранения файла"));
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Не удалось сохранить требуемый файл (ошибка ")));
    EXPECT_TRUE(rec.shown[0].text.endsWith(QStringLiteral("\r\n\r\nУбедитесь в наличии прав доступа.")));
}

TEST(CodecKeys, DerivedLengthsAndPrefixes)
{
    const KeyMaterial m = testMaterial();
    ASSERT_EQ(m.head.size(), 44);
    ASSERT_EQ(m.tail.size(), 84);
    struct {
        int year;
        int length;
    } lengths[] = {{2014, 128}, {2015, 128}, {2016, 84},  {2017, 84},  {2018, 96}, {2019, 96},
                   {2020, 101}, {2021, 106}, {2022, 106}, {2023, 116}, {2026, 116}};
    for (const auto &c : lengths)
        EXPECT_EQ(deriveFieldsKey(m, c.year).size(), c.length) << c.year;
    // 2020: the tail's own characters 10..14 move to the front of tail + its first 12.
    const QByteArray k2018 = m.tail + m.tail.left(12);
    EXPECT_EQ(deriveFieldsKey(m, 2020), k2018.mid(9, 5) + k2018);
    const QByteArray k2022 = deriveFieldsKey(m, 2022);
    // The 2025 key is the 106-byte 2022 key with its bytes 24..33 copied in front, 10 + 106 = 116.
    EXPECT_EQ(deriveFieldsKey(m, 2025), k2022.mid(24, 10) + k2022);

    const QByteArray w = m.working();
    EXPECT_EQ(deriveDeclarationsKey(w, 2003), w);
    // The first byte rises by 3 for 2006 and by 5 for 2007, while 2003 leaves the key unchanged.
    // Byte 0xFF in 2005 gives 1, so the sum wraps modulo 256 (255 + 2 = 257 → 1).
    EXPECT_EQ(static_cast<unsigned char>(deriveDeclarationsKey(w, 2006)[0]), static_cast<unsigned char>(w[0]) + 3);
    EXPECT_EQ(static_cast<unsigned char>(deriveDeclarationsKey(w, 2007)[0]), static_cast<unsigned char>(w[0]) + 5);
    EXPECT_EQ(static_cast<unsigned char>(deriveDeclarationsKey("\xFF", 2005)[0]), 1);

    struct {
        int form;
        int prefix;
    } prefixes[] = {{100, 142}, {701, 942}, {1001, 142}, {910, 2643}, {200, 442}, {5, 67}};
    for (const auto &c : prefixes)
        EXPECT_EQ(fieldPrefixLength(c.form), c.prefix) << c.form;
}

TEST(CodecKeys, FileTableByYear)
{
    setKeyMaterial(testMaterial());
    // Group files are enciphered through 2019 and plain from 2020; the declarations file takes
    // declarationsKey of the same year.
    EXPECT_TRUE(codecOptionsFor(CodecFileKind::Groups, 2019).encipher);
    EXPECT_FALSE(codecOptionsFor(CodecFileKind::Groups, 2020).encipher);
    EXPECT_EQ(codecOptionsFor(CodecFileKind::Decs, 2019).key, declarationsKey(2019));
    EXPECT_FALSE(codecOptionsFor(CodecFileKind::Fields, 2013, 100).encipher);
    // Fields of 2025 for form 300 use the 942-byte prefix and the 116-byte key of the rule from
    // 2023 on.
    const CodecOptions f = codecOptionsFor(CodecFileKind::Fields, 2025, 300);
    EXPECT_TRUE(f.encipher);
    EXPECT_EQ(f.prefixLength, 942);
    EXPECT_EQ(f.key.size(), 116);
    EXPECT_EQ(codecOptionsFor(CodecFileKind::KeyDat, 2025).prefixLength, 274);
    EXPECT_FALSE(codecOptionsFor(CodecFileKind::DFields, 2025).encipher);
    {
        // KeyScope puts its key in effect only for its lifetime; once it ends, keyInEffect returns
        // to workingKey.
        KeyScope scope(fieldsKey(2025));
        EXPECT_EQ(keyInEffect(), fieldsKey(2025));
    }
    EXPECT_EQ(keyInEffect(), workingKey());
    setKeyMaterial(defaultKeyMaterial());
}

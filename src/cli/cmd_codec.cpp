// formia-cli codec: the data-file codec of the reporting year.
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "cli/cli.h"

#include <QFile>

#include <cstdio>

namespace formia::cli {

namespace {

// Maps a key name to its key bytes, and year matters only for decs and fields; an unknown name
// returns false and leaves *key untouched.
bool keyByName(const QString &name, int year, QByteArray *key)
{
    if (name == QLatin1String("working"))
        *key = workingKey();
    else if (name == QLatin1String("decs"))
        *key = declarationsKey(year);
    else if (name == QLatin1String("fields"))
        *key = fieldsKey(year);
    else
        return false;
    return true;
}

// The options of decode/encode: --as KIND takes them from the table, the others override.
bool codecOptions(Context &ctx, Args &a, const char *cipherFlag, CodecOptions *o, QString *err)
{
    const auto as = a.option(QStringLiteral("--as"));
    const auto form = a.option(QStringLiteral("--form"));
    const auto prefix = a.option(QStringLiteral("--prefix"));
    const auto key = a.option(QStringLiteral("--key"));
    const bool cipher = a.flag(QLatin1String(cipherFlag));
    // Option errors are checked once, after all five options have been read.
    if (a.error()) {
        *err = a.errorText();
        return false;
    }
    int formNumber = 0;
    if (form) {
        bool ok = false;
        formNumber = form->toInt(&ok);
        // A negative form number is rejected; without --form the number stays 0.
        if (!ok || formNumber < 0) {
            *err = QStringLiteral("--form takes a form number");
            return false;
        }
    }
    // --as replaces all of *o with the table's options for that kind, which is why the explicit
    // options below are applied afterwards and override it.
    if (as) {
        CodecFileKind kind;
        if (!parseCodecFileKind(*as, &kind)) {
            *err = QStringLiteral("unknown --as kind: ") + *as;
            return false;
        }
        // The fields kind depends on the form number, so it cannot be used without --form.
        if (kind == CodecFileKind::Fields && !form) {
            *err = QStringLiteral("--as fields needs --form");
            return false;
        }
        *o = codecOptionsFor(kind, ctx.year, formNumber);
    }
    // The cipher flag can only turn enciphering on, never off, when the --as table set it.
    if (cipher)
        o->encipher = true;
    if (prefix) {
        bool ok = false;
        o->prefixLength = prefix->toInt(&ok);
        if (!ok || o->prefixLength < 0) {
            *err = QStringLiteral("--prefix takes a length");
            return false;
        }
    }
    // An explicit --key wins; otherwise the key from the --as table is kept, and the working key
    // is the fallback when there is none.
    if (key) {
        if (!keyByName(*key, ctx.year, &o->key)) {
            *err = QStringLiteral("--key takes working, decs or fields");
            return false;
        }
    } else if (o->key.isEmpty()) {
        o->key = workingKey();
    }
    return true;
}

int runCodec(Context &ctx)
{
    // The first argument picks the sub-command, and only the arguments after it are parsed as
    // options.
    if (ctx.args.isEmpty())
        return usage(ctx, QStringLiteral("codec decode|encode|key|prefix-length"));
    const QString sub = ctx.args.first();
    Args a(ctx.args.mid(1));

    if (sub == QLatin1String("key")) {
        const auto key = a.option(QStringLiteral("--key"));
        QByteArray k;
        // Prints the key's length and its bytes in hex, so keys can be compared without writing
        // the raw bytes.
        if (!key || !keyByName(*key, ctx.year, &k))
            return usage(ctx, QStringLiteral("codec key --key working|decs|fields"));
        ctx.out->line({QStringLiteral("length"), QStringLiteral("hex")},
                      {QString::number(k.size()), QString::fromLatin1(k.toHex())});
        return ExitOk;
    }
    if (sub == QLatin1String("prefix-length")) {
        const QStringList p = a.positional();
        bool ok = false;
        const int n = p.value(0).toInt(&ok);
        if (p.size() != 1 || !ok || n < 0)
            return usage(ctx, QStringLiteral("codec prefix-length FORMNUMBER"));
        ctx.out->line({QStringLiteral("length")}, {QString::number(fieldPrefixLength(n))});
        return ExitOk;
    }
    const bool decode = sub == QLatin1String("decode");
    if (!decode && sub != QLatin1String("encode"))
        return usage(ctx, QStringLiteral("unknown codec command ") + sub);
    CodecOptions o;
    QString err;
    // The cipher flag name follows the direction: decode reads --decipher and encode reads
    // --encipher, and both set o.encipher.
    if (!codecOptions(ctx, a, decode ? "--decipher" : "--encipher", &o, &err))
        return usage(ctx, err);
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, decode ? QStringLiteral("codec decode FILE") : QStringLiteral("codec encode FILE"));
    // checkOptions runs after every option and positional has been read by codecOptions and
    // positional().
    if (int rc = checkOptions(ctx, a))
        return rc;

    // The scope is built from o.key before loadAndDecode and encodeAndSave, neither of which takes
    // the key as an argument.
    KeyScope scope(o.key);
    CodecStatus status;
    if (decode) {
        const QByteArray body = loadAndDecode(p[0], o.encipher, o.prefixLength, &status);
        if (status == CodecStatus::Missing)
            return dataError(ctx, QStringLiteral("Файл не найден: ") + p[0]);
        // Statuses other than Ok and Missing end with ExitData and no message of their own.
        if (status != CodecStatus::Ok)
            return ExitData;
        ctx.out->raw(body);
        return ExitOk;
    }
    // Encode reads the whole body from standard input and writes it, encoded, to FILE.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return dataError(ctx, QStringLiteral("stdin"));
    const QByteArray body = in.readAll();
    status = encodeAndSave(p[0], body, o.prefixLength, o.encipher);
    return status == CodecStatus::Ok ? ExitOk : ExitData;
}

Registrar reg("codec", runCodec, "decode, encode, key, prefix-length: the data-file codec");

} // namespace

} // namespace formia::cli

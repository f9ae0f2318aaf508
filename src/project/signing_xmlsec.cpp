// The signing provider on xmlsec1 with OpenSSL: PKCS#12 keys (RSA), enveloped signatures with
// inclusive C14N and RSA-SHA256, and verification against a private CA store.
#include "project/signing.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <mutex>
#include <vector>

namespace formia {

namespace {

// The libraries' own error texts of the current operation, for the message.
QStringList &libraryErrors()
{
    // Filled by the two error callbacks that initialise installs, and emptied by detail() and by
    // each initialise call, so it holds only the texts of the current operation. It is one static
    // list, shared by every provider.
    static QStringList errors;
    return errors;
}

// Installed as xmlsec's error callback: each reported error becomes one trimmed text appended to
// libraryErrors().
void xmlsecError(const char *, int, const char *, const char *errorObject, const char *errorSubject, int reason,
                 const char *msg)
{
    QString text = QString::fromUtf8(msg ? msg : "");
    // Scans xmlsec's error table until its message is null. If an entry's code equals reason, that
    // entry's message becomes a prefix ("<table message>: <msg>"); an unknown reason leaves msg as
    // it is.
    for (int i = 0; xmlSecErrorsGetMsg(static_cast<xmlSecSize>(i)); ++i)
        if (xmlSecErrorsGetCode(static_cast<xmlSecSize>(i)) == reason) {
            text = QString::fromUtf8(xmlSecErrorsGetMsg(static_cast<xmlSecSize>(i))) + QStringLiteral(": ") + text;
            break;
        }
    Q_UNUSED(errorObject);
    Q_UNUSED(errorSubject);
    libraryErrors() << text.trimmed();
}

void xmlError(void *, xmlErrorPtr error)
{
    if (error && error->message)
        libraryErrors()
            << QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
}

QString opensslErrors()
{
    QStringList texts;
    // Drains OpenSSL's error queue completely. Each code is rendered into a 256-byte buffer, and
    // ERR_error_string_n truncates longer texts to fit.
    while (unsigned long e = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(e, buffer, sizeof buffer);
        texts << QString::fromLatin1(buffer);
    }
    return texts.join(QStringLiteral("; "));
}

// The first library texts of the operation (the innermost cause comes first).
QString detail()
{
    // Copies the list and then clears the shared one, so each text is reported only once.
    QStringList errors = libraryErrors();
    libraryErrors().clear();
    const QString ssl = opensslErrors();
    if (!ssl.isEmpty())
        errors << ssl;
    // A text reported by several layers appears once. At most the first three texts are joined
    // with "; ", and no errors give an empty string.
    errors.removeDuplicates();
    return errors.mid(0, 3).join(QStringLiteral("; "));
}

// Library start-up runs once per process through call_once, even with several threads. Every call,
// the first included, then empties both error sources, so detail() reports only what the coming
// operation adds.
bool initialise()
{
    static bool ready = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // Old containers are enciphered with algorithms that OpenSSL 3 keeps in its legacy provider.
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Loading the legacy provider explicitly stops OpenSSL 3 from loading its default provider
        // implicitly, so the default provider must be loaded too for ordinary algorithms.
        OSSL_PROVIDER_load(nullptr, "default");
        xmlInitParser();
        xmlSetStructuredErrorFunc(nullptr, xmlError);
        xmlSecErrorsSetCallback(xmlsecError);
        // The && chain stops at the first failing step, a header/library version mismatch
        // included. It is never retried, so after a failure every later call returns false.
        ready = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
                xmlSecCryptoInit() >= 0;
    });
    libraryErrors().clear();
    ERR_clear_error();
    return ready;
}

// Deleters that let unique_ptr release libxml2 and xmlsec objects on each early return below.
struct DocFree {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
struct CtxFree {
    void operator()(xmlSecDSigCtx *c) const { xmlSecDSigCtxDestroy(c); }
};
using DSigCtx = std::unique_ptr<xmlSecDSigCtx, CtxFree>;
struct MngrFree {
    void operator()(xmlSecKeysMngr *m) const { xmlSecKeysMngrDestroy(m); }
};
using KeysMngr = std::unique_ptr<xmlSecKeysMngr, MngrFree>;

// Parsing never reaches the network and never expands external entities.
Doc parse(const QByteArray &xml)
{
    // Returns an empty Doc when libxml2 cannot parse the bytes; the parser's errors reach
    // libraryErrors() through xmlError.
    return Doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
}

QString subjectOf(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // RFC 2253 form without escaping bytes above 0x7F, so UTF-8 names, Cyrillic ones among them,
    // stay readable and are decoded as UTF-8 below.
    X509_NAME_print_ex(bio, X509_get_subject_name(cert), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    // The memory BIO's data is not null-terminated, so the length is passed along with it.
    const long size = BIO_get_mem_data(bio, &data);
    const QString text = QString::fromUtf8(data, size);
    BIO_free(bio);
    return text;
}

// Reads PEM (one or more certificates) or DER.
std::vector<X509 *> readCertificates(const QString &file)
{
    // The caller owns each returned certificate and must X509_free it. An unreadable file, or one
    // with no certificate in it, gives an empty vector.
    std::vector<X509 *> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    // Reads PEM blocks until the end of the data or the first block that does not parse, so a PEM
    // bundle yields every certificate up to that point.
    while (X509 *c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        out.push_back(c);
    BIO_free(bio);
    // The whole file is tried as one DER certificate only when no PEM certificate was found.
    if (out.empty()) {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        if (X509 *c = d2i_X509(nullptr, &p, long(bytes.size())))
            out.push_back(c);
    }
    // Failed PEM or DER attempts leave entries in OpenSSL's queue; clearing them keeps them out of
    // the next detail().
    ERR_clear_error();
    return out;
}

// Owns one loaded key (key_ with cert_ and chain_) and one set of trusted CA certificates.
// loadKeyStore replaces the key as a whole, setTrustedCertificates replaces the trusted set as a
// whole, and the destructor releases both. signXml needs a loaded key and checks its chain against
// trusted_ on every call.
class XmlsecProvider : public SigningProvider {
public:
    ~XmlsecProvider() override
    {
        clearKey();
        clearTrusted();
    }

    QStringList setTrustedCertificates(const QStringList &files) override
    {
        // The previous set is replaced, not extended. A file is kept in trustedFiles_ only when at
        // least one certificate was read from it.
        clearTrusted();
        QStringList unreadable;
        for (const QString &file : files) {
            std::vector<X509 *> certs = readCertificates(file);
            if (certs.empty())
                unreadable << file;
            trusted_.insert(trusted_.end(), certs.begin(), certs.end());
            if (!certs.empty())
                trustedFiles_ << file;
        }
        return unreadable;
    }

    SigningResult loadKeyStore(const QString &keyFile, const QByteArray &password) override
    {
        // The old key is dropped first, so any failure below leaves the provider without a key.
        clearKey();
        if (!initialise())
            return {SigningFailed, QStringLiteral("Библиотека подписи не инициализирована. ") + detail()};
        QFile f(keyFile);
        if (!f.open(QIODevice::ReadOnly))
            return {SigningKeyUnreadable, QStringLiteral("Файл ключа не читается: ") + f.errorString()};
        const QByteArray bytes = f.readAll();
        const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        // Only the DER encoding of a PKCS#12 container is read; anything else is reported as
        // damaged.
        PKCS12 *p12 = d2i_PKCS12(nullptr, &p, long(bytes.size()));
        if (!p12)
            return {SigningDamagedContainer,
                    QStringLiteral("Файл не является контейнером PKCS#12 или повреждён. ") + detail()};
        // An empty password may have been stored either as no password or as an empty one.
        const char *pass = password.constData();
        // A container without a MAC passes this check with any password, and PKCS12_parse decides.
        // With an empty password, the empty string is tried first and then no password; if the
        // second form matches, pass stays null for parsing and for xmlsec's loading below.
        bool macOk = !PKCS12_mac_present(p12) || PKCS12_verify_mac(p12, pass, int(password.size()));
        if (!macOk && password.isEmpty()) {
            pass = nullptr;
            macOk = PKCS12_verify_mac(p12, nullptr, 0);
        }
        if (!macOk) {
            PKCS12_free(p12);
            ERR_clear_error();
            return {SigningWrongPassword, QStringLiteral("Неверный пароль ключа.")};
        }
        EVP_PKEY *pkey = nullptr;
        X509 *cert = nullptr;
        STACK_OF(X509) *chain = nullptr;
        const bool parsed = PKCS12_parse(p12, pass, &pkey, &cert, &chain) == 1;
        PKCS12_free(p12);
        SigningResult result;
        if (!parsed) {
            // The cause is judged from OpenSSL's text: one containing "unsupported", such as a
            // cipher outside the loaded providers, counts as an unsupported algorithm; anything
            // else counts as a damaged container.
            const QString why = detail();
            if (why.contains(QStringLiteral("unsupported"), Qt::CaseInsensitive))
                result = {SigningUnsupportedAlgorithm,
                          QStringLiteral("Алгоритм ключа не поддерживается (ключи ГОСТ "
                                         "подписывает только национальный криптопровайдер). ") +
                              why};
            else
                result = {SigningDamagedContainer, QStringLiteral("Контейнер ключа повреждён. ") + why};
        } else if (!pkey) {
            result = {SigningNoPrivateKey, QStringLiteral("В контейнере нет закрытого ключа.")};
        } else if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA) {
            // Only RSA keys pass. Any other type is named by its OpenSSL short name, or "?" when
            // it has none.
            const char *type = OBJ_nid2sn(EVP_PKEY_get_base_id(pkey));
            result = {SigningUnsupportedAlgorithm,
                      QStringLiteral("Алгоритм ключа не поддерживается: %1 (ключи ГОСТ подписывает только национальный "
                                     "криптопровайдер).")
                          .arg(QString::fromLatin1(type ? type : "?"))};
        } else if (!cert || X509_check_private_key(cert, pkey) != 1) {
            // The certificate must belong to this private key; a container whose certificate
            // matches another key is refused.
            result = {SigningNoCertificate, QStringLiteral("В контейнере нет сертификата этого ключа.")};
        }
        // Nothing is stored yet, so each refusal releases everything parsed above.
        if (!result.ok()) {
            EVP_PKEY_free(pkey);
            X509_free(cert);
            sk_X509_pop_free(chain, X509_free);
            ERR_clear_error();
            return result;
        }
        // xmlsec takes the key from the container itself, chain certificates included.
        key_ = xmlSecOpenSSLAppPkcs12LoadMemory(reinterpret_cast<const xmlSecByte *>(bytes.constData()),
                                                static_cast<xmlSecSize>(bytes.size()), pass, nullptr, nullptr);
        // The OpenSSL key was needed only for the checks above. xmlsec has built key_ from the
        // same bytes, while cert_ and chain_ are kept for checkChain and exportCertificate.
        EVP_PKEY_free(pkey);
        if (!key_) {
            X509_free(cert);
            sk_X509_pop_free(chain, X509_free);
            return {SigningDamagedContainer, QStringLiteral("Ключ не загружен. ") + detail()};
        }
        cert_ = cert;
        chain_ = chain;
        return {};
    }

    SigningResult exportCertificate(QByteArray *der) override
    {
        if (!cert_)
            return {SigningNoKey, QStringLiteral("Ключ не загружен.")};
        // Given a null pointer, i2d_X509 allocates the buffer; it is freed once it has been
        // copied.
        unsigned char *buffer = nullptr;
        const int size = i2d_X509(cert_, &buffer);
        if (size <= 0)
            return {SigningNoCertificate, QStringLiteral("Сертификат не извлечён. ") + detail()};
        *der = QByteArray(reinterpret_cast<const char *>(buffer), size);
        OPENSSL_free(buffer);
        return {};
    }

    SigningResult signXml(const QByteArray &xml, QByteArray *signedXml) override
    {
        if (!key_ || !initialise())
            return {SigningNoKey, QStringLiteral("Ключ не загружен.")};
        // The chain is checked against the current trusted set on every call, so an untrusted
        // signer fails before the document is parsed.
        if (SigningResult chain = checkChain(); !chain.ok())
            return chain;
        Doc doc = parse(xml);
        xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
        if (!root)
            return {SigningNotWellFormed, QStringLiteral("Документ не является правильным XML. ") + detail()};
        // Inclusive C14N for SignedInfo and RSA-SHA256 for the signature value, with the "ds"
        // prefix on every signature element.
        xmlNode *sig = xmlSecTmplSignatureCreateNsPref(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id,
                                                       nullptr, BAD_CAST "ds");
        if (!sig)
            return {SigningFailed, detail()};
        // Appending the template to the root makes it the root's last child; the enveloped
        // transform then leaves it out of the digest.
        xmlAddChild(root, sig);
        // The empty URI makes the reference cover the whole document. It is digested with SHA-256
        // after the enveloped transform and inclusive C14N with comments.
        xmlNode *ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha256Id, nullptr, BAD_CAST "", nullptr);
        // KeyInfo gets an empty X509Data/X509Certificate node, which xmlsec fills with the key's
        // certificate while signing.
        xmlNode *keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
        xmlNode *x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) ||
            !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NWithCommentsId) || !x509 ||
            !xmlSecTmplX509DataAddCertificate(x509))
            return {SigningFailed, detail()};
        DSigCtx ctx(xmlSecDSigCtxCreate(nullptr));
        if (!ctx)
            return {SigningFailed, detail()};
        // The context frees its signKey when destroyed, so it gets a duplicate and key_ stays
        // usable for the next file.
        ctx->signKey = xmlSecKeyDuplicate(key_);
        if (!ctx->signKey || xmlSecDSigCtxSign(ctx.get(), sig) < 0)
            return {SigningFailed, QStringLiteral("Подпись не создана. ") + detail()};
        xmlChar *out = nullptr;
        int size = 0;
        // The whole document, signature included, is serialised again; libxml2 allocates out,
        // which is released with xmlFree after the copy.
        xmlDocDumpMemory(doc.get(), &out, &size);
        if (!out)
            return {SigningFailed, detail()};
        *signedXml = QByteArray(reinterpret_cast<const char *>(out), size);
        xmlFree(out);
        return {};
    }

    VerifyResult verifyXml(const QByteArray &xml, const QStringList &caFiles) override
    {
        if (!initialise())
            return {false, {}, detail()};
        // A fresh keys manager for each call holds only the CA certificates of this check.
        KeysMngr mngr(xmlSecKeysMngrCreate());
        if (!mngr || xmlSecCryptoAppDefaultKeysMngrInit(mngr.get()) < 0)
            return {false, {}, detail()};
        // An empty caFiles means the files kept by setTrustedCertificates. Each certificate is
        // re-encoded as DER and loaded into the manager as trusted.
        for (const QString &file : caFiles.isEmpty() ? trustedFiles_ : caFiles)
            for (X509 *cert : readCertificates(file)) {
                unsigned char *der = nullptr;
                const int size = i2d_X509(cert, &der);
                if (size > 0)
                    xmlSecCryptoAppKeysMngrCertLoadMemory(mngr.get(), der, static_cast<xmlSecSize>(size),
                                                          xmlSecKeyDataFormatDer, xmlSecKeyDataTypeTrusted);
                OPENSSL_free(der);
                X509_free(cert);
            }
        // Texts raised while loading the CA certificates are discarded, so only parsing and
        // verification errors reach detail().
        libraryErrors().clear();
        Doc doc = parse(xml);
        xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
        if (!root)
            return {false, {}, QStringLiteral("not well-formed XML: ") + detail()};
        // Only the first ds:Signature element found under the root is checked.
        xmlNode *sig = xmlSecFindNode(root, xmlSecNodeSignature, xmlSecDSigNs);
        if (!sig)
            return {false, {}, QStringLiteral("no signature")};
        DSigCtx ctx(xmlSecDSigCtxCreate(mngr.get()));
        if (!ctx)
            return {false, {}, detail()};
        // Only a signature over the whole document counts, and nothing is fetched from outside.
        ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty;
        ctx->keyInfoReadCtx.maxRetrievalMethodLevel = 0;
        // Accepts the signatures made here (inclusive C14N, RSA-SHA256) and also exclusive C14N
        // and RSA-SHA1; a SignedInfo that names any other algorithm fails.
        for (xmlSecTransformId id :
             {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId, xmlSecTransformExclC14NId,
              xmlSecTransformExclC14NWithCommentsId, xmlSecTransformRsaSha256Id, xmlSecTransformRsaSha1Id})
            xmlSecDSigCtxEnableSignatureTransform(ctx.get(), id);
        // A reference may use only the enveloped transform, the four canonicalisations, and
        // SHA-256 or SHA-1 digests.
        for (xmlSecTransformId id :
             {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
              xmlSecTransformExclC14NId, xmlSecTransformExclC14NWithCommentsId, xmlSecTransformSha256Id,
              xmlSecTransformSha1Id})
            xmlSecDSigCtxEnableReferenceTransform(ctx.get(), id);
        // A negative return means the signature could not be processed at all; a signature that
        // was processed but does not match is caught by ctx->status below.
        if (xmlSecDSigCtxVerify(ctx.get(), sig) < 0)
            return {false, {}, QStringLiteral("the signature cannot be checked: ") + detail()};
        if (ctx->status != xmlSecDSigStatusSucceeded)
            return {false, {}, QStringLiteral("the signature does not match the document")};
        QString signer;
        // The signer's subject comes from the X509 data of the key xmlsec used. If that key
        // carries no certificate, the result is valid with an empty signer.
        if (ctx->signKey)
            if (xmlSecKeyDataPtr data = xmlSecKeyGetData(ctx->signKey, xmlSecOpenSSLKeyDataX509Id))
                if (X509 *cert = xmlSecOpenSSLKeyDataX509GetKeyCert(data))
                    signer = subjectOf(cert);
        return {true, signer, {}};
    }

private:
    // The signer's certificate must lead to one of the trusted CA certificates.
    SigningResult checkChain()
    {
        // A fresh store is built from trusted_ on every check; X509_STORE_add_cert takes its own
        // reference, so trusted_ keeps ownership of its certificates.
        X509_STORE *store = X509_STORE_new();
        for (X509 *c : trusted_)
            X509_STORE_add_cert(store, c);
        X509_STORE_CTX *ctx = X509_STORE_CTX_new();
        // cert_ is the leaf, and chain_ (the container's other certificates) only supplies
        // untrusted intermediates. With an empty trusted_, every chain fails.
        X509_STORE_CTX_init(ctx, store, cert_, chain_);
        const bool ok = X509_verify_cert(ctx) == 1;
        // The error is read before the context is freed, so the message below can name it.
        const int error = X509_STORE_CTX_get_error(ctx);
        X509_STORE_CTX_free(ctx);
        X509_STORE_free(store);
        ERR_clear_error();
        if (ok)
            return {};
        return {SigningUntrustedSigner,
                QStringLiteral("Сертификат подписанта не ведёт к доверенному корневому сертификату (root) из папки "
                               "Certs: ") +
                    QString::fromLatin1(X509_verify_cert_error_string(error))};
    }

    // X509_free and sk_X509_pop_free accept null, so this also runs when nothing is loaded, as the
    // first loadKeyStore and the destructor rely on.
    void clearKey()
    {
        if (key_)
            xmlSecKeyDestroy(key_);
        key_ = nullptr;
        X509_free(cert_);
        cert_ = nullptr;
        sk_X509_pop_free(chain_, X509_free);
        chain_ = nullptr;
    }

    void clearTrusted()
    {
        for (X509 *c : trusted_)
            X509_free(c);
        trusted_.clear();
        trustedFiles_.clear();
    }

    // The signing key in xmlsec's form; cert_ and chain_ hold the same container's certificate and
    // other certificates in OpenSSL's form.
    xmlSecKey *key_ = nullptr;
    X509 *cert_ = nullptr;
    STACK_OF(X509) *chain_ = nullptr;
    // trusted_ holds the certificates that were read; trustedFiles_ holds the paths they came
    // from, which verifyXml uses as its default.
    std::vector<X509 *> trusted_;
    QStringList trustedFiles_;
};

} // namespace

// Each call makes an independent provider with no key and no trusted certificates;
// setupSigningProvider calls it only while its slot is empty.
std::unique_ptr<SigningProvider> createXmlsecProvider()
{
    return std::make_unique<XmlsecProvider>();
}

} // namespace formia

#pragma once
// Signing exported XML files: an enveloped XML signature made with the taxpayer's key, and its
// verification. The cryptography sits behind SigningProvider, so that another provider (the
// national one, for GOST keys) can take its place; the built-in one uses xmlsec1 with OpenSSL.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace formia {

// The provider's result codes, shown in messages as 8 hexadecimal digits ("0x00000102").
enum SigningCode : std::uint32_t {
    SigningOk = 0,
    SigningKeyUnreadable = 0x101,        // the key file cannot be read
    SigningWrongPassword = 0x102,        // the container's password check failed
    SigningDamagedContainer = 0x103,     // not a PKCS#12 container, or a damaged one
    SigningNoPrivateKey = 0x104,         // the container holds no private key
    SigningNoCertificate = 0x105,        // no certificate of that key in the container
    SigningUnsupportedAlgorithm = 0x106, // a key other than RSA (GOST among them)
    SigningNoKey = 0x107,                // an operation that needs a loaded key without one
    SigningNotWellFormed = 0x201,        // the document is not well-formed XML
    SigningFailed = 0x202,               // the signature could not be made
    SigningUntrustedSigner = 0x203,      // the signer's chain does not end at a trusted root
    SigningNoSignature = 0x301,          // verification: the document carries no signature
    SigningInvalid = 0x302,              // verification: the signature does not hold
};

struct SigningResult {
    std::uint32_t code = SigningOk;
    QString text; // the provider's explanation, empty on success
    bool ok() const { return code == SigningOk; }
};

struct VerifyResult {
    bool valid = false;
    QString signer; // the signer certificate's subject when valid
    QString reason; // why not, when not valid
};

class SigningProvider {
public:
    virtual ~SigningProvider() = default;
    // The CA certificates (PEM or DER files) that a signer's chain must end in; only this
    // provider's own store, never the system's. Returns the files that could not be read.
    virtual QStringList setTrustedCertificates(const QStringList &files) = 0;
    // Opens the key container with its password; the password is not kept.
    virtual SigningResult loadKeyStore(const QString &keyFile, const QByteArray &password) = 0;
    // The loaded key's certificate (DER).
    virtual SigningResult exportCertificate(QByteArray *der) = 0;
    // Signs a whole document with the loaded key: the signature becomes the root's last child.
    virtual SigningResult signXml(const QByteArray &xml, QByteArray *signedXml) = 0;
    // Checks a signed document against the given CA certificate files.
    virtual VerifyResult verifyXml(const QByteArray &xml, const QStringList &caFiles) = 0;
};

// The provider on xmlsec1 with OpenSSL.
std::unique_ptr<SigningProvider> createXmlsecProvider();

// Start-up: makes the provider and trusts the CA certificates of `certsFolder` ("root_gost.crt",
// "nca_gost.crt" and every other ".crt"). The missing expected ones are reported only when
// `reportMissing` (signing switched on). Signing stays available for the rest of the run.
void setupSigningProvider(const QString &certsFolder, bool reportMissing);
bool signingAvailable();
// The provider set up, or null.
SigningProvider *signingProvider();
// The CA certificate files of a folder, in the order they are trusted.
QStringList caCertificateFiles(const QString &certsFolder);

// The name of the signed copy: ".signed." in place of the first "." of the file name
// ("100.00.xml" → "100.signed.00.xml"; a name without "." gets ".signed" appended).
QString signedCopyPath(const QString &path);

// Signing of one export: the key is loaded once, at the first written file, and each file is
// signed into its signed copy. Failures show their message and keep the unsigned file.
class XmlSigner {
public:
    XmlSigner(SigningProvider &provider, QString keyFile, QByteArray password);
    ~XmlSigner();
    XmlSigner(const XmlSigner &) = delete;
    XmlSigner &operator=(const XmlSigner &) = delete;

    // The path of the signed copy, or empty (the message was shown).
    QString signFile(const QString &path);
    int failures() const { return failures_; }

private:
    bool loadKey();

    SigningProvider &provider_;
    QString keyFile_;
    QByteArray password_;
    enum class KeyState { NotLoaded, Loaded, Refused } state_ = KeyState::NotLoaded;
    int failures_ = 0;
};

// Verification of a file (CA files default to the trusted ones of the set-up).
VerifyResult verifyXmlFile(SigningProvider &provider, const QString &path, const QStringList &caFiles);

} // namespace formia

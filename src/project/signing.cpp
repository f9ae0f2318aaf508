/*
 * Keeps one signing provider for the whole run, set up at start-up with a folder's CA
 * certificates, and signs exported XML files into copies beside them. signingProvider returns null
 * until setupSigningProvider has run; later setups keep the same provider and only replace its
 * trusted certificates. An XmlSigner serves one export: it loads the key at its first signFile,
 * remembers whether the key was loaded or refused, and counts each file it could not sign after
 * showing a message. verifyXmlFile passes a file's bytes to the provider's check.
 */
#include "project/signing.h"

#include "common/messages.h"
#include "common/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace formia {

namespace {

// A function-local static, created on first use and shared by every function here; it stays empty
// until setupSigningProvider fills it.
std::unique_ptr<SigningProvider> &providerSlot()
{
    static std::unique_ptr<SigningProvider> provider;
    return provider;
}

// Pads to eight upper-case hexadecimal digits after "0x": code 0x102 gives "0x00000102".
QString hexCode(std::uint32_t code)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

const QString kMayBeUnavailable = QStringLiteral("Подписывание XML может быть недоступно.");

} // namespace

// The two expected names come first, and only when present; then every other .crt or .CRT file
// follows in name order, skipping paths already listed. A missing folder gives an empty list.
QStringList caCertificateFiles(const QString &certsFolder)
{
    const QDir dir(certsFolder);
    QStringList files;
    for (const QString &name : {QStringLiteral("root_gost.crt"), QStringLiteral("nca_gost.crt")})
        if (dir.exists(name))
            files << dir.filePath(name);
    const QStringList others =
        dir.entryList({QStringLiteral("*.crt"), QStringLiteral("*.CRT")}, QDir::Files, QDir::Name);
    for (const QString &name : others)
        if (!files.contains(dir.filePath(name)))
            files << dir.filePath(name);
    return files;
}

void setupSigningProvider(const QString &certsFolder, bool reportMissing)
{
    // Only the first call creates the provider; later calls reuse it and only reload its trusted
    // certificates below.
    if (!providerSlot())
        providerSlot() = createXmlsecProvider();
    const QDir dir(certsFolder);
    if (reportMissing)
        for (const QString &name : {QStringLiteral("root_gost.crt"), QStringLiteral("nca_gost.crt")})
            if (!dir.exists(name))
                showWarning(QStringLiteral("Не найден файл сертификата.\r") + kMayBeUnavailable +
                            QStringLiteral("\r\r") + QDir::toNativeSeparators(dir.filePath(name)));
    // The list of unreadable files that setTrustedCertificates returns is not used here.
    providerSlot()->setTrustedCertificates(caCertificateFiles(certsFolder));
}

bool signingAvailable()
{
    return providerSlot() != nullptr;
}

SigningProvider *signingProvider()
{
    return providerSlot().get();
}

// Only the file name is split, so dots in folder names do not count: "archive.tar.gz" gives
// "archive.signed.tar.gz" in the same folder.
QString signedCopyPath(const QString &path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        name += QStringLiteral(".signed");
    else
        name = name.left(dot) + QStringLiteral(".signed.") + name.mid(dot + 1);
    return info.dir().filePath(name);
}

XmlSigner::XmlSigner(SigningProvider &provider, QString keyFile, QByteArray password)
    : provider_(provider), keyFile_(std::move(keyFile)), password_(std::move(password))
{
}

XmlSigner::~XmlSigner()
{
    // Wipes any password bytes still held when the export ends without having loaded the key.
    password_.fill('\0');
}

bool XmlSigner::loadKey()
{
    // After the first call the stored state answers alone: true for Loaded, false for Refused,
    // with no new message.
    if (state_ != KeyState::NotLoaded)
        return state_ == KeyState::Loaded;
    // A refused key is refused once per export, not once per file.
    state_ = KeyState::Refused;
    if (!QFileInfo(keyFile_).isFile()) {
        showWarning(QStringLiteral("Не найден файл ключа:\r") + keyFile_ + QStringLiteral("\r\r") +
                        QStringLiteral("Подписывание XML не доступно."),
                    QStringLiteral("Предупреждение"));
        return false;
    }
    SigningResult r = provider_.loadKeyStore(keyFile_, password_);
    // Wiped as soon as the provider has used it; no later call reaches this point, because the
    // state is no longer NotLoaded.
    password_.fill('\0');
    if (!r.ok()) {
        showError(QStringLiteral("Не удалось загрузить сертификат.\rLoadKeyStore() Ошибка ") + hexCode(r.code) +
                      QStringLiteral("\r\r") + r.text,
                  QStringLiteral("Ошибка"));
        return false;
    }
    QByteArray certificate;
    r = provider_.exportCertificate(&certificate);
    if (!r.ok()) {
        showError(QStringLiteral("Не удалось извлечь сертификат.\rX509ExportCertificateFromStore() Ошибка ") +
                      hexCode(r.code) + QStringLiteral("\r\r") + r.text,
                  QStringLiteral("Ошибка"));
        return false;
    }
    state_ = KeyState::Loaded;
    return true;
}

QString XmlSigner::signFile(const QString &path)
{
    // With a refused key, every file counts as a failure, but only the first loadKey shows a
    // message.
    if (!loadKey()) {
        ++failures_;
        return {};
    }
    QFile in(path);
    QByteArray signedXml;
    SigningResult r;
    if (!in.open(QIODevice::ReadOnly))
        r = {SigningKeyUnreadable, in.errorString() + QStringLiteral(": ") + path};
    else
        r = provider_.signXml(in.readAll(), &signedXml);
    if (!r.ok()) {
        QString text =
            QStringLiteral("Не удалось подписать XML. Ошибка ") + hexCode(r.code) + QStringLiteral("\r\r") + r.text;
        // Nothing is installed into the system any more, so the advice names the folder the
        // trusted certificates are read from instead of administrator rights.
        if (r.text.contains(QStringLiteral("root")))
            text += QStringLiteral("\r\rВозможно не установлены сертификаты.\rПоложите корневой и промежуточный "
                                   "сертификаты в папку Certs программы.");
        showError(text, QStringLiteral("Ошибка"));
        // An untrusted signer fails every file alike: said once per export.
        if (r.code == SigningUntrustedSigner)
            state_ = KeyState::Refused;
        ++failures_;
        return {};
    }
    // The signed bytes go to a separate file; the unsigned original is left unchanged.
    const QString copy = signedCopyPath(path);
    QString reason;
    if (!saveFileBytes(copy, signedXml, &reason)) {
        showError(QStringLiteral(
                      "Ошибка доступа к файлу (%1):\r\r%2\r\rУбедитесь что файл не используется другим приложением.")
                      .arg(reason, copy),
                  QStringLiteral("Ошибка"));
        ++failures_;
        return {};
    }
    return copy;
}

// An empty caFiles is passed on unchanged; the xmlsec provider then falls back to the files it
// trusted at set-up.
VerifyResult verifyXmlFile(SigningProvider &provider, const QString &path, const QStringList &caFiles)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {false, {}, in.errorString()};
    return provider.verifyXml(in.readAll(), caFiles);
}

} // namespace formia

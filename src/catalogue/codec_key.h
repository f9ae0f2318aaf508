#pragma once
// Key material of the data-file codec and the keys derived from it per reporting year.
// The head and tail are a setting: Data/Codec.ini in the program folder, overridden by
// FORMIA_KEY_HEAD / FORMIA_KEY_TAIL and by the CLI; the shipped defaults live in one place.
#include <QByteArray>
#include <QString>

namespace formia {

struct KeyMaterial {
    QByteArray head; // 44 printable ASCII characters
    QByteArray tail; // 84 printable ASCII characters
    QByteArray working() const { return head + tail; }
};

KeyMaterial defaultKeyMaterial();
// Reads <root>/Data/Codec.ini (lines head=... and tail=...), then the environment overrides.
// A missing or malformed file leaves the defaults.
KeyMaterial loadKeyMaterial(const QString &root);

// The material of the process; the working key is head + tail.
void setKeyMaterial(const KeyMaterial &material);
const KeyMaterial &currentKeyMaterial();
QByteArray workingKey();

QByteArray deriveDeclarationsKey(const QByteArray &working, int year);
QByteArray deriveFieldsKey(const KeyMaterial &material, int year);
QByteArray declarationsKey(int year);
QByteArray fieldsKey(int year);

// Length of the random prefix of a form's field definition file.
int fieldPrefixLength(int formNumber);

// The key the codec uses; the working key unless a KeyScope is alive.
QByteArray keyInEffect();

// Puts a derived key in effect for one read or write; the previous key returns when the scope
// ends, also on early return.
class KeyScope {
public:
    explicit KeyScope(const QByteArray &key);
    ~KeyScope();
    KeyScope(const KeyScope &) = delete;
    KeyScope &operator=(const KeyScope &) = delete;

private:
    QByteArray previous_;
    bool hadPrevious_;
};

} // namespace formia

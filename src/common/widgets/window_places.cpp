#include "common/widgets/window_places.h"

#include <QHash>
#include <QSettings>
#include <QWidget>

namespace formia {

namespace {

QString &placesFile()
{
    static QString path;
    return path;
}

QHash<QString, QByteArray> &places()
{
    static QHash<QString, QByteArray> known;
    return known;
}

QString keyOf(const QWidget *window, const QString &key)
{
    return key.isEmpty() ? window->objectName() : key;
}

} // namespace

void setWindowPlacesFile(const QString &path)
{
    placesFile() = path;
    if (path.isEmpty())
        return;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Places"));
    for (const QString &key : file.childKeys())
        places().insert(key, QByteArray::fromBase64(file.value(key).toByteArray()));
}

bool restoreWindowPlace(QWidget *window, const QString &key)
{
    const QByteArray geometry = places().value(keyOf(window, key));
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void rememberWindowPlace(const QWidget *window, const QString &key)
{
    const QString name = keyOf(window, key);
    if (name.isEmpty())
        return;
    const QByteArray geometry = window->saveGeometry();
    places().insert(name, geometry);
    if (placesFile().isEmpty())
        return;
    // Read before written: other keys of the file stay as they are.
    QSettings file(placesFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("Places/") + name, QString::fromLatin1(geometry.toBase64()));
}

} // namespace formia

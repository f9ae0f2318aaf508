/*
 * Loads and saves the extra settings as an INI file through IniFile, and checks the download page
 * address. eachFlag names each boolean's section and key once, and loading and saving each pass it
 * a lambda that reads or writes the field. Saving loads the existing file first and only sets
 * keys, so other sections and keys survive.
 */
#include "settings/config_dop.h"
#include "settings/ini_file.h"

#include <QUrl>

namespace formia {

namespace {
const QString kSave = QStringLiteral("xmlSave");
const QString kSign = QStringLiteral("xmlSign");
const QString kUpdate = QStringLiteral("update");
const QString kDownloadPage = QStringLiteral("DownloadPage");

// One table for both directions.
template <class F> void eachFlag(ExtraConfig &c, F &&f)
{
    f(kSave, QStringLiteral("OpenFolder"), c.openFolder);
    f(kSave, QStringLiteral("FoldersByYear"), c.foldersByYear);
    f(kSave, QStringLiteral("FoldersByName"), c.foldersByName);
    f(kSave, QStringLiteral("AddYear"), c.addYear);
    f(kSave, QStringLiteral("AddName"), c.addName);
    f(kSave, QStringLiteral("AddDate"), c.addDate);
    f(kSign, QStringLiteral("Sign"), c.sign);
    f(kSign, QStringLiteral("RememberPassword"), c.rememberPassword);
}
} // namespace

ExtraConfig loadExtraConfig(const QString &path)
{
    ExtraConfig c;
    IniFile ini;
    ini.load(path);
    // Each field's current value is passed as the default, so a missing or non-numeric key leaves
    // the struct initialiser in place.
    eachFlag(c, [&](const QString &s, const QString &k, bool &v) { v = ini.boolValue(s, k, v); });
    c.keyPath = ini.value(kSign, QStringLiteral("KeyPath"));
    // A blank or missing key keeps the built-in address.
    const QString page = ini.value(kUpdate, kDownloadPage).trimmed();
    if (!page.isEmpty())
        c.downloadPage = page;
    return c;
}

QString downloadPageAddress(const ExtraConfig &config)
{
    const QUrl url(config.downloadPage.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url.toString();
}

QString noDownloadPageText()
{
    return QStringLiteral("Адрес страницы загрузки не указан: Data\\NalogDop.ini, раздел [update], DownloadPage");
}

bool saveExtraConfig(const QString &path, const ExtraConfig &config)
{
    // A copy, because eachFlag takes a non-const Config.
    ExtraConfig c = config;
    IniFile ini;
    ini.load(path);
    eachFlag(c, [&](const QString &s, const QString &k, bool &v) { ini.setBool(s, k, v); });
    // KeyPath is written even when empty. Below, a DownloadPage key already present in the file is
    // always rewritten, so going back to the built-in address replaces an older stored one.
    ini.setValue(kSign, QStringLiteral("KeyPath"), c.keyPath);
    // Only an address other than the built-in one is stored, so that a later release can move it.
    if (c.downloadPage != defaultDownloadPage() || !ini.value(kUpdate, kDownloadPage).isEmpty())
        ini.setValue(kUpdate, kDownloadPage, c.downloadPage);
    return ini.save(path);
}

} // namespace formia

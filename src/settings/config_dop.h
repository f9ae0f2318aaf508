#pragma once
// The extra settings "Data/NalogDop.ini": options of the XML export and signing, and the
// address of the download page.
#include <QString>

namespace formia {

// The page of the maker's web site that offers the newest release.
inline QString defaultDownloadPage()
{
    return QStringLiteral("https://formia.kz/download/");
}

struct ExtraConfig {
    bool openFolder = true;                       // [xmlSave] OpenFolder
    bool foldersByYear = false;                   // [xmlSave] FoldersByYear
    bool foldersByName = false;                   // [xmlSave] FoldersByName
    bool addYear = false;                         // [xmlSave] AddYear
    bool addName = false;                         // [xmlSave] AddName
    bool addDate = false;                         // [xmlSave] AddDate
    bool sign = false;                            // [xmlSign] Sign
    QString keyPath;                              // [xmlSign] KeyPath
    bool rememberPassword = false;                // [xmlSign] RememberPassword: in the secret store
    QString downloadPage = defaultDownloadPage(); // [update] DownloadPage
};

// A missing file or key reads as the default. Other sections and keys of the file are kept on save.
ExtraConfig loadExtraConfig(const QString &path);
bool saveExtraConfig(const QString &path, const ExtraConfig &config);

// The download page as an address to open: an http or https address with a host; empty when the
// setting holds none (the commands that open it are then greyed).
QString downloadPageAddress(const ExtraConfig &config);
// Why they are greyed.
QString noDownloadPageText();

} // namespace formia

#include "print/print_job.h"

#include "common/messages.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>

namespace formia {

int CopyDBorder(const QString &root)
{
    QFile f(ResolvePath(JoinPath(root, QStringLiteral("CopyD.txt"))));
    if (!f.open(QIODevice::ReadOnly))
        return 20;
    bool ok = false;
    const int v = QString::fromLatin1(f.readLine()).trimmed().toInt(&ok);
    return ok ? v : 20;
}

std::vector<QRect> BlankStrips(const QSize &picture, int pageHeight, int border)
{
    std::vector<QRect> out;
    if (pageHeight <= 0 || picture.isEmpty())
        return out;
    for (int y = 0; y <= picture.height();) {
        const int end = std::min(y + pageHeight, picture.height());
        const QRect r(border, y + border, picture.width() - 2 * border, end - y - 2 * border);
        if (r.isValid())
            out.push_back(r);
        y = end + 6;
    }
    return out;
}

bool PrintFolderReady(const QString &folder, bool *confirmed)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir(folder).exists()) {
        if (MyConfirmation(QStringLiteral("Указанная папка для выгрузки не существует:\r\n") + shown +
                               QStringLiteral("\r\n\r\nСоздать?\r\n\r\nПримечание: папку для выгрузки изображений можно\r\n"
                                              "указать в настройках программы на закладке \"Печать\"."),
                           QStringLiteral("Папка не существует")) != Answer::Yes)
            return false;
        if (!QDir().mkpath(folder)) {
            MyError(QStringLiteral("Не удалось создать папку:\r\n") + shown +
                        QStringLiteral("\r\n\r\nПечать в файл не возможна."),
                    QStringLiteral("Ошибка"));
            return false;
        }
        return true;
    }
    if (confirmed && *confirmed)
        return true;
    if (MyConfirmation(QStringLiteral("Файлы будут сохранены в папку: \r") + shown + QStringLiteral("\r\rПродолжить?"),
                       QStringLiteral("Печать в файл")) != Answer::Yes)
        return false;
    if (confirmed)
        *confirmed = true;
    return true;
}

void TellPicturesSaved(const QString &folder)
{
    MyInformation(QStringLiteral("Изображения сохранены в ") + QDir::toNativeSeparators(folder),
                  QStringLiteral("Печать в файл"));
}

} // namespace formia

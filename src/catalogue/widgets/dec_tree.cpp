/*
 * Reads and writes the year's declarations tree file and answers the declarations list's questions
 * about a node from the catalogue's groups and declarations. The tree is a flat sequence of lines
 * whose depth says whether a line is a group or a declaration under the group line before it; the
 * parse and bytes functions convert between that and CP1251 text, while load and save add the file
 * path and user warnings. The lookups scan the catalogue by group number and name, and the
 * form-folder checks test on disk the folder of the current language.
 */
#include "catalogue/widgets/dec_tree.h"

#include "common/save_file.h"

#include "catalogue/catalogue.h"
#include "common/cp1251.h"
#include "common/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace formia {

std::vector<DeclarationTreeLine> parseDeclarationTree(const QByteArray &bytes)
{
    std::vector<DeclarationTreeLine> out;
    const QString body = fromCp1251(bytes);
    // CRLF is listed first so it counts as a single break; empty pieces are skipped below anyway.
    for (QString line : body.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        int depth = 0;
        while (depth < line.size() && (line[depth] == u'\t' || line[depth] == u' '))
            ++depth;
        const QString text = line.mid(depth).trimmed();
        if (text.isEmpty())
            continue;
        // Any run of leading tabs or blanks, however long, gives depth 1, so only two levels
        // survive a round trip.
        out.push_back({qMin(depth, 1), text});
    }
    return out;
}

QByteArray declarationTreeBytes(const std::vector<DeclarationTreeLine> &lines)
{
    QString body;
    for (const DeclarationTreeLine &l : lines)
        body += QString(l.depth, QLatin1Char('\t')) + l.text + QStringLiteral("\r\n");
    return toCp1251(body);
}

std::vector<DeclarationTreeLine> loadDeclarationTree(const Catalogue &cat)
{
    const QString path = cat.fullPath(cat.names().treeFile);
    // A missing file is silently an empty tree; only a file that exists but will not open warns.
    if (!QFileInfo::exists(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        showWarning(QStringLiteral("Не удалось загрузить дерево деклараций."), QStringLiteral("Предупреждение"));
        return {};
    }
    return parseDeclarationTree(f.readAll());
}

bool saveDeclarationTree(const Catalogue &cat, const std::vector<DeclarationTreeLine> &lines)
{
    if (!saveFileBytes(cat.fullPath(cat.names().treeFile), declarationTreeBytes(lines))) {
        showWarning(QStringLiteral("Не удалось сохранить дерево деклараций."), QStringLiteral("Предупреждение"));
        return false;
    }
    return true;
}

QString declarationTreeCaption(const Catalogue &cat)
{
    return QStringLiteral("Список деклараций - [отчётный год ") + QString::number(cat.taxYear()) +
           (cat.names().yearDataComplete ? QString() : QStringLiteral("*")) + QLatin1Char(']');
}

int groupIndexByName(const Catalogue &cat, const QString &name)
{
    for (size_t i = 0; i < cat.groups().size(); ++i)
        if (cat.groups()[i].name == name)
            return int(i);
    return -1;
}

int declarationIndexOfNode(const Catalogue &cat, int groupN, const QString &text)
{
    for (size_t i = 0; i < cat.declarations().size(); ++i) {
        const Declaration &d = cat.declarations()[i];
        if (d.groupNumber == groupN && d.name.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int declarationNodePicture(const Catalogue &cat, const QString &text, bool isGroup, bool expanded, int groupN)
{
    if (isGroup || groupIndexByName(cat, text) >= 0)
        return expanded ? PicGroupExpanded : PicGroupCollapsed;
    // Checked before the single-dash rule because a "--" ending also ends with '-'.
    if (text.endsWith(QLatin1String("--")))
        return PicNotReady;
    // Every node in the group with this number and this exact group name is a statement, whatever
    // its suffix.
    for (const DeclarationGroup &g : cat.groups())
        if (g.groupNumber == groupN && g.name == QStringLiteral("Налоговые заявления"))
            return PicStatement;
    return text.endsWith(QLatin1Char('-')) ? PicStatement : PicDec;
}

QString baseFormFolder(const Catalogue &cat, int declarationIndex)
{
    if (declarationIndex < 0 || declarationIndex >= int(cat.declarations().size()))
        return {};
    const Declaration &d = cat.declarations()[size_t(declarationIndex)];
    QString f = cat.formFolder(d.number, d.version);
    // The trailing slash is dropped so " eng" can be stripped here and appended by the callers as
    // a plain suffix.
    if (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    if (cat.english() && f.endsWith(QLatin1String(" eng")))
        f.chop(4);
    return f;
}

bool hasEnglishVersion(const Catalogue &cat, int declarationIndex)
{
    const QString base = baseFormFolder(cat, declarationIndex);
    return !base.isEmpty() && QFileInfo(cat.fullPath(base + QStringLiteral(" eng"))).isDir();
}

bool hasFormData(const Catalogue &cat, int declarationIndex)
{
    const QString base = baseFormFolder(cat, declarationIndex);
    if (base.isEmpty())
        return false;
    return QFileInfo(cat.fullPath(cat.english() ? base + QStringLiteral(" eng") : base)).isDir();
}

} // namespace formia

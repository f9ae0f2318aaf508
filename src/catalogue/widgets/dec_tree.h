#pragma once
// The declarations tree file ("Tree.dat") and the decisions of the declarations list that do
// not depend on a window: node pictures, the form folder of a node, the declaration it names.
#include <QByteArray>
#include <QString>

#include <vector>

namespace formia {

class Catalogue;

struct DeclarationTreeLine {
    int depth = 0; // 0 group, 1 declaration
    QString text;
};

// CP1251 lines; the number of leading tabs (a leading blank counts as one) is the depth.
std::vector<DeclarationTreeLine> parseDeclarationTree(const QByteArray &bytes);
QByteArray declarationTreeBytes(const std::vector<DeclarationTreeLine> &lines);
// Reads the year's tree file; a missing file is an empty tree, an unreadable one warns.
std::vector<DeclarationTreeLine> loadDeclarationTree(const Catalogue &cat);
bool saveDeclarationTree(const Catalogue &cat, const std::vector<DeclarationTreeLine> &lines);

// "Список деклараций - [отчётный год 2025]" ("*" after the year when its data are incomplete).
QString declarationTreeCaption(const Catalogue &cat);

// Node pictures of the main window's image list.
enum DecTreePicture { PicGroupCollapsed = 1, PicGroupExpanded = 3, PicStatement = 7, PicNotReady = 8, PicDec = 9 };
int declarationNodePicture(const Catalogue &cat, const QString &text, bool isGroup, bool expanded, int groupN);

// Index of a group by its exact name, -1 when none.
int groupIndexByName(const Catalogue &cat, const QString &name);
// The declaration of a node: by name in that group, without regard to case; -1 when none.
int declarationIndexOfNode(const Catalogue &cat, int groupN, const QString &text);
// The form folder of a declaration without a language suffix ("Data/Forms/2025/910_2025").
QString baseFormFolder(const Catalogue &cat, int declarationIndex);
// Whether the English version of a declaration exists (its folder with " eng").
bool hasEnglishVersion(const Catalogue &cat, int declarationIndex);
// Whether the folder of the current language exists.
bool hasFormData(const Catalogue &cat, int declarationIndex);

} // namespace formia

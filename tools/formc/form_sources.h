#pragma once
// The source side of the demo form set: UTF-8 text files in the record-line format of the
// catalogue files they become, with "//" comment lines for the reader.
#include "catalogue/codec.h"

#include <QString>
#include <QStringList>

namespace formia::formc {

// Which catalogue file a source file becomes; Unknown for files formc does not compile.
struct SourceKind {
    CodecFileKind kind = CodecFileKind::Groups;
    bool known = false;
    bool tree = false;      // Tree.txt: plain lines, no codec
    bool template_ = false; // XML templates: copied byte for byte
    QString target;         // file name in the program folder
};

SourceKind classifySource(const QString &fileName);

// Columns a record line of that kind must have; 0 when any count is fine.
int expectedColumns(CodecFileKind kind);

// The record lines of a source file: comments and blank lines dropped. Problems (wrong
// column count, characters outside CP1251, malformed paper positions) go to errors, each
// prefixed with the file and line number.
QStringList readRecordLines(const QString &path, CodecFileKind kind, QStringList *errors);

// The form number of a form folder name such as "910_2025" or "1001_2025"; 0 when none.
int formNumberOfFolder(const QString &folderName);

} // namespace formia::formc

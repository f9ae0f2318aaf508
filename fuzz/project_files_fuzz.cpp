// The project file readers on arbitrary bytes: the main file, the tree member, the values
// lines against a few fields, and the archive reader.
#include "catalogue/catalogue.h"
#include "project/project.h"
#include "project/project_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace formia;
    // The same bytes go to every reader below.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    parseMainFile(bytes);
    std::vector<TreeLine> lines;
    parseTreeMember(bytes, &lines);

    static Catalogue cat;
    static bool ready = false;
    if (!ready) {
        ready = true;
        for (int n : {100, 1001}) {
            cat.setLoadedVersion(n, 0);
            FieldDef f;
            f.fieldKind = FieldKind::Text;
            f.lineNo = QStringLiteral("001");
            f.letter = QStringLiteral("A");
            cat.fieldDefs(FormKind::Page, n, 0).push_back(f);
            f.perSheet = true;
            f.lineNo = QStringLiteral("002");
            cat.fieldDefs(FormKind::Page, n, 0).push_back(f);
            f.lineKey = QStringLiteral("010/011");
            cat.fieldDefs(FormKind::Additional, n, 1).push_back(f);
        }
    }
    // A new project per input, so values read by one input never carry into the next.
    Project project(cat);
    for (int n : {100, 1001})
        project.context().openDeclaration(n, 0);
    // After each kind is read, lists 0 and 1 of both declarations are reset to empty values, so
    // each kind's read starts from blank values.
    for (const FormKind kind : kFormKinds) {
        readValuesMember(project, kind, bytes);
        for (int n : {100, 1001})
            for (int p = 0; p < 2; ++p)
                if (ValueStore::List *values = project.context().values.list(kind, n, p))
                    for (FieldValue &v : *values)
                        v = FieldValue();
    }

    // The directory lives for the process. The file is truncated and rewritten for each input.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.tax6"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(bytes);
        out.close();
        std::vector<ArchiveMember> members;
        QString error;
        // The archive reader takes a path, so the bytes go through the file written above.
        unpackArchive(file, &members, &error);
    }
    return 0;
}

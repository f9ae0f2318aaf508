// The accounting-program file reader on arbitrary bytes: the first line, "@" continuations,
// names and values against a few fields of a small catalogue, without recalculation.
#include "catalogue/catalogue.h"
#include "project/accounting_import.h"
#include "project/project.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// On the first call a catalogue is set up with declaration 100, version 0, and two text fields:
// 001A and the per-sheet 002A. Each input is then written to a file and imported into a new
// project.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace formia;
    static Catalogue cat;
    static bool ready = false;
    if (!ready) {
        ready = true;
        cat.setLoadedVersion(100, 0);
        FieldDef f;
        f.fieldKind = FieldKind::Text;
        f.lineNo = QStringLiteral("001");
        f.letter = QStringLiteral("A");
        cat.fieldDefs(FormKind::Page, 100, 0).push_back(f);
        f.perSheet = true;
        f.lineNo = QStringLiteral("002");
        cat.fieldDefs(FormKind::Page, 100, 0).push_back(f);
    }
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("import.txt"));
    // The same file is reused; Truncate makes each input replace the previous one whole.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    out.close();
    // A fresh project per input, so nothing carries over from one input to the next.
    Project project(cat);
    project.context().openDeclaration(100, 0);
    AccountingImportOptions options;
    options.recalculate = false;
    options.today = QDate(2026, 1, 1);
    importAccountingFile(project, file, options);
    return 0;
}

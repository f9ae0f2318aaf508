// The values member of a project file on arbitrary bytes: no crash, and what was read is a fixed
// point of writing and reading again (the escapes of "/" and "@" and the encodings agree).
#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "project/project.h"
#include "project/project_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace formia;

Catalogue &fixture()
{
    static Catalogue *cat = [] {
        auto *c = new Catalogue;
        c->setLoadedVersion(100, 0);
        c->declarations() = {Declaration{}};
        c->declarations()[0].number = 100;
        auto field = [](const char *line, const char *letter, FieldKind kind, bool sheet, bool column) {
            FieldDef f;
            f.lineNo = QString::fromLatin1(line);
            f.letter = QString::fromLatin1(letter);
            f.fieldKind = kind;
            f.perSheet = sheet;
            f.isColumn = column;
            return f;
        };
        auto &page = c->fieldDefs(FormKind::Page, 100, 0);
        page.push_back(field("001", "A", FieldKind::Number, false, false));
        page.push_back(field("002", "A", FieldKind::Text, false, false)); // kept in UTF-8
        page.push_back(field("003", "A", FieldKind::Text, true, false));
        page.back().alignment = QStringLiteral("C"); // kept in CP1251
        page.push_back(field("g", "B", FieldKind::Text, true, true));
        FieldDef d = field("001", "A", FieldKind::Text, true, true);
        d.lineKey = QStringLiteral("010");
        c->fieldDefs(FormKind::Additional, 100, 0).push_back(d);
        return c;
    }();
    return *cat;
}

QStringList snapshot(const Project &p)
{
    QStringList out;
    for (const FormKind kind : kFormKinds)
        for (int pos = 0; pos < int(p.cat().fieldDefs(kind, 100, 0).size()); ++pos) {
            const FieldValue &v = p.context().values.get(kind, 100, 0, pos);
            out << v.value << v.values.join(QChar(0xFFFF)) << v.note;
        }
    return out;
}

// Reads the bytes into a fresh project of the fixture.
QStringList readInto(Project &p, const QByteArray &page, const QByteArray &additional)
{
    p.context().openDeclaration(100, 0);
    readValuesMember(p, FormKind::Page, page);
    readValuesMember(p, FormKind::Additional, additional);
    return snapshot(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Project first(fixture());
    readInto(first, bytes, bytes);
    // Written once, the values are in the form the writer gives them; from then on a round trip
    // changes nothing.
    Project second(fixture());
    const QStringList once =
        readInto(second, valuesFileBytes(first, FormKind::Page), valuesFileBytes(first, FormKind::Additional));
    Project third(fixture());
    const QStringList twice =
        readInto(third, valuesFileBytes(second, FormKind::Page), valuesFileBytes(second, FormKind::Additional));
    if (once != twice)
        std::abort();
    return 0;
}

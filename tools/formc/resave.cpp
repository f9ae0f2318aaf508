/*
 * Checks one compiled year by loading it through the catalogue and saving it again through the
 * catalogue's writers. Groups and declarations are loaded first, because the declaration list
 * drives the per-declaration loads of appendices, additional forms, items and field definitions.
 * Each loaded count is compared with the count the compiler wrote. Messages raised while the
 * RecordingMessages scope is active are appended to problems after the declarations file is saved.
 */
#include "resave.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"

#include <QFileInfo>
#include <QMap>

namespace formia::formc {

namespace {

// Sums the definitions of every appendix slot from 0 to kAppendixSlots - 1.
int fieldCount(const Catalogue &cat, FormKind kind, int n)
{
    int c = 0;
    for (int p = 0; p < kAppendixSlots; ++p)
        c += int(cat.fieldDefs(kind, n, p).size());
    return c;
}

int punktCount(const Catalogue &cat, int n)
{
    int c = 0;
    for (int p = 0; p < kAppendixSlots; ++p)
        c += int(cat.items(n, p).size());
    return c;
}

} // namespace

void resaveYear(const QString &dist, int year, const QMap<QString, int> &sourceCounts, QStringList *problems)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    cat.setRoot(dist);
    cat.setTaxYear(year);
    const QString yearDir = QStringLiteral("Data/Forms/%1/").arg(year);
    // A path missing from sourceCounts gives -1 and is not checked. Written 3 and loaded 2 reports
    // "3 records written, 2 read back".
    auto expect = [&](const QString &rel, int loaded) {
        const int want = sourceCounts.value(rel, -1);
        if (want >= 0 && want != loaded)
            problems->append(
                QStringLiteral("%1/%2: %3 records written, %4 read back").arg(year).arg(rel).arg(want).arg(loaded));
    };
    cat.loadGroups();
    cat.loadDeclarations();
    expect(QStringLiteral("Groups.dat"), int(cat.groups().size()));
    expect(QStringLiteral("Decs.dat"), int(cat.declarations().size()));
    cat.saveGroups();
    // Iterates over a copy, so the loop does not rely on the catalogue's own vector staying
    // unchanged through the loads and saves.
    for (const Declaration &d : std::vector<Declaration>(cat.declarations())) {
        const int n = d.number;
        const int ver = d.version;
        cat.loadAppendices(n, ver);
        cat.loadAdditionalForms(n, ver);
        cat.loadItems(n, ver);
        cat.loadFieldDefs(n, ver);
        QString folder = cat.formFolder(n, ver);
        // Drops as many leading characters as "Data/Forms/<year>/" has, so the key matches the
        // year-relative paths in sourceCounts.
        folder = folder.mid(yearDir.size());
        expect(folder + QStringLiteral("Prils.dat"), int(cat.appendices(n).size()));
        expect(folder + QStringLiteral("Dops.dat"), int(cat.additionalForms(n).size()));
        expect(folder + QStringLiteral("Punkts.dat"), punktCount(cat, n));
        expect(folder + QStringLiteral("Fields.dat"), fieldCount(cat, FormKind::Page, n));
        expect(folder + QStringLiteral("DFields.dat"), fieldCount(cat, FormKind::Additional, n));
        cat.saveAppendices(n, ver);
        cat.saveItems(n, ver);
        cat.saveFieldDefs(FormKind::Page, n, ver);
        // A declaration with no additional forms or no additional fields gets no such file written
        // by this pass.
        if (!cat.additionalForms(n).empty())
            cat.saveAdditionalForms(n, ver);
        if (fieldCount(cat, FormKind::Additional, n) > 0)
            cat.saveFieldDefs(FormKind::Additional, n, ver);
    }
    // Written last: the loads above counted each declaration's records into its LoadCount,
    // which sizes the progress bar of the first load in the program.
    cat.saveDeclarations();
    // CRLF in message text becomes a space, so each problem stays on one output line.
    for (const Message &m : rec.shown)
        problems->append(QStringLiteral("%1: %2: %3")
                             .arg(year)
                             .arg(m.caption, QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
}

} // namespace formia::formc

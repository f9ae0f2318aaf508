#pragma once
// A small catalogue written to a temporary program folder through the catalogue's writers:
//   100  "100 Тестовая декларация": 00 main sheet (number, Unicode text, appendix marks,
//        requisites 801/840, period TAG 2), 01 with a sheet field, a table column and an
//        additional form on lines 010/011, 02 not ready, 03 without fields;
//   1001 "01 Заявление" (version 2020): 00 with one number;
//   200  "200 Связанная": 00 with a formula reading 100.01.
#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "project/project.h"
#include "support/records.h"
#include "taxpayers/faces.h"

#include <QDir>
#include <QTemporaryDir>

namespace formia::test {

// A field with an input on the form.
inline FieldDef field(const char *lineNo, const char *bs, const char *kom, int tag = 0)
{
    FieldDef f = makeField(lineNo, bs, kom, 20);
    f.tag = fieldTag(tag);
    f.inputX = 10;
    f.inputY = 10;
    return f;
}

// The value of a field of a project, by its place in the definitions.
inline FieldValue &val(Project &p, FormKind kind, int n, int appendix, int pos)
{
    return (*p.context().values.list(kind, n, appendix))[size_t(pos)];
}
inline FormCounters &counters(Project &p, FormKind kind, int n, int recordIndex)
{
    return *p.context().values.counters(kind, n, recordIndex);
}
inline FormCounters &counters(Project &p, FormKind kind, int recordIndex)
{
    return counters(p, kind, 100, recordIndex);
}

class ProjectFixture {
public:
    static constexpr int kYear = 2020;

    ProjectFixture() : scoped(&msgs)
    {
        root = dir.path();
        QDir().mkpath(root + QStringLiteral("/Data/Forms/2020"));
        QDir().mkpath(root + QStringLiteral("/Data/Forms/2021"));
        writeCatalogue();
    }

    // A fresh catalogue over the same folder, as a new process would have.
    void resetCatalogue(Catalogue &c, bool with1001 = true, int year = kYear) const
    {
        c.releaseAll();
        c.setRoot(root);
        c.setTaxYear(year);
        c.declarations() = {makeDeclaration(100, 0, "100 Тестовая декларация"),
                            makeDeclaration(200, 0, "200 Связанная")};
        if (with1001)
            c.declarations().push_back(makeDeclaration(1001, 2020, "01 Заявление"));
    }

    void setTaxpayer()
    {
        Face f;
        f.shortName = QStringLiteral("Альфа");
        f.type = FaceCompany;
        f.rnn = QStringLiteral("600400012345");
        f.fullName = QStringLiteral("ТОО «Әлем»");
        f.taxAuthority = QStringLiteral("6205");
        faces.add(f);
        faces.setCurrent(0);
    }

    QTemporaryDir dir;
    QString root;
    Faces faces;
    RecordingMessages msgs;
    ScopedMessages scoped;

private:
    void writeCatalogue()
    {
        Catalogue c;
        resetCatalogue(c);
        auto pril = [](int n, const char *name, bool notReady = false) {
            Appendix p = makeAppendix(n);
            p.name = QString::fromUtf8(name);
            p.notReady = notReady;
            return p;
        };
        c.appendices(100) = {pril(0, "ДЕКЛАРАЦИЯ_ ПО ТЕСТАМ"), pril(1, "Приложение\r\nпервое"),
                             pril(2, "Не готово", true), pril(3, "Пустое")};
        AdditionalForm d;
        d.appendix = 1;
        d.pageCount = 1;
        d.lineList = QStringLiteral("010/011");
        c.additionalForms(100) = {d};

        auto &main = c.fieldDefs(FormKind::Page, 100, 0);
        main.push_back(field("001", "A", "N"));
        main.back().decimals = 2;
        main.push_back(field("002", "B", "T"));
        main.push_back(field("003", "", "P"));
        main.push_back(field("", "", "T", 801));
        main.push_back(field("", "", "D", 840));
        main.push_back(field("1", "", "N", 2));
        main.back().length = 4;
        main.push_back(field("004", "C", "T")); // a text with alignment "C": 8-bit
        main.back().alignment = QStringLiteral("C");
        main.push_back(field("001", "A", "N")); // same key as the first
        auto &p1 = c.fieldDefs(FormKind::Page, 100, 1);
        p1.push_back(field("010", "A", "N"));
        p1.back().perSheet = true;
        p1.push_back(field("g", "C", "T"));
        p1.back().perSheet = true;
        p1.back().isColumn = true;
        p1.push_back(field("", "", "T", 850));
        p1.back().perSheet = true;
        c.fieldDefs(FormKind::Page, 100, 2).push_back(field("001", "A", "N"));
        auto &dop = c.fieldDefs(FormKind::Additional, 100, 1);
        FieldDef title = field("", "", "");
        title.lineKey = QStringLiteral("010/011");
        title.label = QStringLiteral("Расшифровка\r\nстроки 010");
        dop.push_back(title);
        FieldDef cell = field("001", "A", "T");
        cell.lineKey = QStringLiteral("010/011");
        dop.push_back(cell);

        c.appendices(200) = {pril(0, "Связанная")};
        c.fieldDefs(FormKind::Page, 200, 0).push_back(field("001", "A", "N"));
        c.fieldDefs(FormKind::Page, 200, 0).back().formula = QStringLiteral("100.01.010A+1");

        c.appendices(1001) = {pril(0, "Заявление")};
        c.fieldDefs(FormKind::Page, 1001, 0).push_back(field("001", "A", "N"));

        for (const DeclarationVersion k :
             {DeclarationVersion{100, 0}, DeclarationVersion{200, 0}, DeclarationVersion{1001, 2020}}) {
            c.saveAppendices(k.number, k.version);
            c.saveAdditionalForms(k.number, k.version);
            c.saveFieldDefs(FormKind::Page, k.number, k.version);
            c.saveFieldDefs(FormKind::Additional, k.number, k.version);
        }
    }
};

} // namespace formia::test

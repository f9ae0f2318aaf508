#pragma once
// What the tests of several projects over one catalogue share: a private copy of the demo
// program folder's data (the earlier-quarter stores are written beside the forms) with the
// catalogue of 2026 over it, and every value of a project in walk order.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/clock.h"
#include "engine/engine_context.h"
#include "project/project.h"
#include "support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formia::test {

constexpr int kDemoYear = 2026;

class DemoCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDir(QStringLiteral(FORMIA_DIST "/Data/Forms/2026")).exists())
            GTEST_SKIP() << "the demo form set is not built";
        setCurrentDate(QDate(2026, 7, 20));
        setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
        ASSERT_TRUE(copyTree(QStringLiteral(FORMIA_DIST "/Data"), dir.filePath(QStringLiteral("Data"))));
        loadCatalogue(cat);
    }
    void TearDown() override { setCurrentDate({}); }

    // The groups and declarations of the copy's year.
    void loadCatalogue(Catalogue &c) const
    {
        c.setRoot(dir.path());
        c.setTaxYear(kDemoYear);
        ASSERT_TRUE(c.loadGroups());
        ASSERT_TRUE(c.loadDeclarations());
    }

    QTemporaryDir dir;
    Catalogue cat;
};

// Every value of the project's declarations, in walk order.
inline QStringList valuesOf(const Project &p)
{
    QStringList all;
    for (int n : p.formNumbers())
        for (const FormKind kind : kFormKinds)
            for (int a = 0; a < kAppendixSlots; ++a)
                for (int pos = 0; pos < int(p.cat().fieldDefs(kind, n, a).size()); ++pos) {
                    const FieldValue &v = p.context().values.get(kind, n, a, pos);
                    all << v.value + QLatin1Char('|') + v.values.join(QLatin1Char('/'));
                }
    return all;
}

} // namespace formia::test

// The package's calculation scripts as formulas: which shapes translate and into what, and why
// the rest is listed; the inventory of constructs of the real packages.
#include "authoring/package_calc.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Maps each script field name (page plus field) to its cell reference and flags: numeric, table
// column, value per sheet, check box. The "*.col" entry gives the column a name that matches on
// any page.
ScriptCells smallCells()
{
    ScriptCells c;
    auto add = [&](const char *pageField, const char *ref, bool numeric = true, bool column = false, bool perSheet = false,
                   bool checkBox = false) {
        c.insert(QString::fromLatin1(pageField), {QString::fromLatin1(ref), numeric, column, perSheet, checkBox});
    };
    add("page_p1.a", "901.00.001");
    add("page_p1.b", "901.00.002");
    add("page_p1.total", "901.00.003");
    add("page_p1.name", "901.00.01NAME", false);
    add("page_p2.c", "901.00.0041");
    add("page_p2.col", "901.00.gCOL", true, true, true);
    add("*.col", "901.00.gCOL", true, true, true);
    add("page_p2.col_SUM", "901.00.02COL_SUM");
    add("page_p1.tick", "901.00.01TICK", true, false, false, true);
    // Marked per sheet, which the cases treat as being on a cloneable page.
    add("page_p3.clone", "901.01.001", true, false, true);
    return c;
}

CalcTranslation translate(const char *field, const char *text)
{
    // Wraps the text as a CALC script of the given field, with the second member empty, and
    // translates it against the small cell map.
    return translateCalcScript({QString::fromLatin1(field), {}, QStringLiteral("CALC"), QString::fromUtf8(text)}, smallCells());
}

} // namespace

TEST(PackageCalc, ShapesTranslateOrAreListedWithTheirReason)
{
    struct Case {
        const char *field, *text;
        CalcTranslation::Outcome outcome;
        const char *formulaOrReason;
    };
    // Each case gives the script's field, its text, the expected outcome, and the formula (when
    // translated) or the listed reason (otherwise).
    const Case cases[] = {
        {"page_p1.total", "res=@page.a+@page.b;", CalcTranslation::Translated, "901.00.001+901.00.002"},
        {"page_p1.total", " res = @page_p2.c - (@page.a*2.5)/4 ; ", CalcTranslation::Translated, "901.00.0041-(901.00.001*2.5)/4"},
        {"page_p1.total", "res=(-1)*@page.a", CalcTranslation::Translated, "(-1)*901.00.001"},
        {"page_p2.col_SUM", "res= @formula.csum.col;", CalcTranslation::Translated, "901.00.gCOL"},
        {"page_p1.total", "res=@formula.csum.col;", CalcTranslation::Translated, "901.00.gCOL"},
        {"page_p1.gone", "res=@page.a;", CalcTranslation::Leftover, "its field is not in the package"},
        {"page_p1.total", "res=@page_p9.a+@page.a;", CalcTranslation::Leftover, "names page_p9.a, which is not in the package"},
        {"page_p1.total", "res=@formula.csum.nope;", CalcTranslation::Leftover, "names the column nope, which is not in the package"},
        {"page_p1.total", "if @page.a=1 then res = 0 else res = 1 ;", CalcTranslation::Translated, "ITE(901.00.001=1,0,1)"},
        {"page_p1.total", "if @page.a-(@page.b+1)>0 then res=@page.a-(@page.b+1);", CalcTranslation::Translated,
         "ITE(901.00.001-(901.00.002+1)>0,901.00.001-(901.00.002+1),0)"},
        {"page_p1.total", "if @page.tick=1 then res=@page.a;", CalcTranslation::Translated,
         "ITE(MAX(901.00.01TICK,0-901.00.01TICK)=1,901.00.001,0)"},
        {"page_p1.tick", "res=1;", CalcTranslation::Listed, "its field is a check box or radio button, whose ticked value differs"},
        {"page_p1.total", "if @page.a<>'' then res=1 else res=0;", CalcTranslation::Listed, "the empty value '' is not expressed yet"},
        {"page_p1.total", "if (@page.a=1)+(@page.b>0)=2 then res=1;", CalcTranslation::Listed, "a condition combining comparisons is not expressed yet"},
        {"page_p1.total", "if @page.a then res=1;", CalcTranslation::Listed, "a condition without a comparison is not expressed yet"},
        {"page_p1.total", "if @page.a>1 res=1;", CalcTranslation::Listed, "does not parse: if without then"},
        {"page_p1.total", "res=@row.a+1;", CalcTranslation::Listed, "a reference to the same table line (@row) is not expressed yet"},
        {"page_p1.total", "res=@formula.pagesum(@page.a,@page.b,'true');", CalcTranslation::Listed, "the function @formula.pagesum is not expressed yet"},
        {"page_p1.total", "res=@page.a+#;", CalcTranslation::Listed, "does not parse at position 13"},
        {"page_p1.total", "res=(@page.a+1;", CalcTranslation::Listed, "does not parse: unbalanced parentheses or no expression"},
        {"page_p1.total", "res=@page.a);", CalcTranslation::Listed, "does not parse at position 12"},
        {"page_p1.total", "res=@page.name;", CalcTranslation::Listed, "name is not a number"},
        {"page_p1.name", "res=@page.a;", CalcTranslation::Listed, "its field is not a number"},
        {"page_p1.total", "res=@page_p3.clone;", CalcTranslation::Listed, "clone is on a cloneable page, this field is not"},
        {"page_p3.clone", "res=@formula.csum.col;", CalcTranslation::Listed, "a column sum on a cloneable page"},
        {"page_p1.total", "res=@page.a<>0;", CalcTranslation::Listed, "the operator <> is not expressed yet"},
    };
    for (const Case &c : cases) {
        // Exactly one of formula and reason is compared, chosen by the outcome.
        const CalcTranslation t = translate(c.field, c.text);
        EXPECT_EQ(t.outcome, c.outcome) << c.text;
        EXPECT_EQ(t.outcome == CalcTranslation::Translated ? t.formula : t.reason, QString::fromUtf8(c.formulaOrReason))
            << c.text;
    }
}

TEST(PackageCalc, InventoryCountsEveryConstructOfTheRealPackages)
{
    // Two full packages and one file of rules alone, read from the source tree's official forms.
    for (const char *file : {"form_200_00_v33_r142.xml", "form_300_00_v29_r170.xml", "form_910_00_v27_r133_chr.xml"}) {
        FormPackage p;
        QString error;
        ASSERT_TRUE(readFormPackage(QStringLiteral(FORMIA_SOURCE "/data/official-forms/") + QLatin1String(file), &p, &error))
            << error.toStdString();
        QHash<QString, int> counts;
        for (const auto &c : scriptConstructCounts(p))
            counts.insert(c.first, c.second);
        // Each script is counted once, under either CALC or CHECK, so the two counts together must
        // equal the number of scripts.
        EXPECT_EQ(counts.value(QStringLiteral("CALC script")) + counts.value(QStringLiteral("CHECK script")), p.scripts.size()) << file;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            EXPECT_FALSE(it.key().startsWith(QLatin1String("unreadable"))) << file << " " << it.key().toStdString();
        // Even the rules-only file must contain @formula.get_date.
        EXPECT_GT(counts.value(QStringLiteral("@formula.get_date in rules")), 0) << file;
        // Without a layout the package has no pages or fields, so the layout constructs below are
        // not expected.
        if (!p.hasLayout)
            continue; // the rules file alone
        for (const char *construct : {"@page.F", "@page_X.F", "@row.F", "@formula.csum.F", "@formula.pagesum", "''", "if", "<>"})
            EXPECT_GT(counts.value(QString::fromLatin1(construct)), 0) << file << " " << construct;
    }
}

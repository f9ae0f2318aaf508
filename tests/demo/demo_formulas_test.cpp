// Every form of both demo years loads through the catalogue without a warning, and every
// formula evaluates once with the system's evaluator: no formula message, no arithmetic fault,
// and every name it reads (cells, columns, lines, earlier quarters) exists in the form set.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/formula.h"

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Answers references from the loaded catalogue with fixed sample values and notes every name
// that matches no field.
class CatalogueEnvironment : public FormulaEnvironment {
public:
    // The catalogue is held by reference, so it must outlive the environment. In the test both
    // live in the same scope, and the catalogue is only read through it.
    explicit CatalogueEnvironment(const Catalogue &cat) : cat_(cat) {}

    // Must be called before each evaluation. columnValue and tableTokenValue read the declaration,
    // appendix and line key of this field, and field_ starts null.
    void setField(int kind, int n, int pril, const FieldDef *f)
    {
        kind_ = kind;
        n_ = n;
        pril_ = pril;
        field_ = f;
    }
    // Collects every name that matched nothing, over all formulas of one year. Duplicates are
    // kept, and the test expects the list to end empty.
    QStringList unresolved;

    // Every reference answers "100" whether it was found or not. So one run evaluates all formulas
    // and gathers all misses instead of stopping at the first. The filter's column is checked only
    // when the filter's left side contains a dot.
    QString referenceValue(const FormulaReference &ref) override
    {
        if (!find(ref.name))
            unresolved << ref.name.text.toString();
        if (ref.filter.present && ref.filter.left.contains(QLatin1Char('.')) && !find(ref.filter.column))
            unresolved << ref.filter.left.toString();
        return QStringLiteral("100");
    }

    // A previous-quarter name must name a page line whose columnDy is "+" after trimming; anything
    // else is noted. The answer is "50" in every case.
    QString previousPeriodValue(QStringView name, bool, bool) override
    {
        const FieldDef *f = findName(name.toString());
        if (!f || f->columnDy.trimmed() != QLatin1String("+"))
            unresolved << QStringLiteral("[") + name.toString() + QStringLiteral("] (not a carried line)");
        return QStringLiteral("50");
    }

    // Looks in the additional forms of the current declaration and appendix for a per-sheet column
    // with this letter. The column must be on the same line key as the field being evaluated. A
    // miss is noted and gives no value.
    std::optional<QString> columnValue(QChar letter) override
    {
        for (const FieldDef &o : cat_.fieldDefs(FormKind::Additional, n_, pril_))
            if (o.lineKey == field_->lineKey && o.isColumn && o.perSheet && o.letter == QString(letter))
                return QStringLiteral("7");
        unresolved << QString(letter);
        return std::nullopt;
    }

    // A token is either a column letter or a letter followed by a three-digit line number without
    // its leading zeros. For example, letter "A" with line "012" reads "A12".
    QString tableTokenValue(QStringView token) override
    {
        for (const FieldDef &o : cat_.fieldDefs(FormKind::Additional, n_, pril_))
            if (o.lineKey == field_->lineKey &&
                ((o.isColumn && o.letter == token) ||
                 (o.lineNo.size() == 3 && o.letter + QString::number(o.lineNo.toInt()) == token)))
                return QStringLiteral("7");
        unresolved << token.toString();
        return {};
    }

private:
    // "910.00.001" gives declaration 910, appendix 0 and rest "001". Parts after the second dot
    // are joined back, so a rest with its own dot stays whole and is compared with line number and
    // letter together. Fewer than three parts finds nothing.
    const FieldDef *findName(const QString &name) const
    {
        // Carry names: NNN.PP.rest (no additional-form lines in the demo set).
        const QStringList p = name.split(QLatin1Char('.'));
        if (p.size() < 3)
            return nullptr;
        for (const FieldDef &o : cat_.fieldDefs(FormKind::Page, p[0].toInt(), p[1].toInt()))
            if (o.lineNo + o.letter == p.mid(2).join(QLatin1Char('.')))
                return &o;
        return nullptr;
    }

    // A negative declaration or appendix means the name was not read as a cell, so it counts as
    // unresolved. Additional-form names compare the line key only up to its first '/', then the
    // field as in tableTokenValue.
    bool find(const FormulaCellName &name) const
    {
        if (name.declaration < 0 || name.appendix < 0)
            return false;
        if (!name.additional) {
            for (const FieldDef &o : cat_.fieldDefs(FormKind::Page, name.declaration, name.appendix))
                if (o.lineNo + o.letter == name.rest)
                    return true;
            return false;
        }
        for (const FieldDef &o : cat_.fieldDefs(FormKind::Additional, name.declaration, name.appendix)) {
            if (o.lineKey.section(QLatin1Char('/'), 0, 0) != name.keyPart)
                continue;
            if ((o.isColumn && o.letter == name.field) ||
                (o.lineNo.size() == 3 && o.letter + QString::number(o.lineNo.toInt()) == name.field))
                return true;
        }
        return false;
    }

    const Catalogue &cat_;
    int kind_ = 0, n_ = 0, pril_ = 0;
    const FieldDef *field_ = nullptr;
};

class DemoFormulas : public ::testing::TestWithParam<int> {};

TEST_P(DemoFormulas, EveryFormLoadsAndEveryFormulaEvaluates)
{
    const int year = GetParam();
    // The key material of the program folder is set before the catalogue reads any file.
    setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
    // Every message shown while loading and evaluating goes to rec rather than to a window, for
    // the check after the loops.
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    cat.setRoot(QStringLiteral(FORMIA_DIST));
    cat.setTaxYear(year);
    ASSERT_TRUE(cat.loadGroups());
    ASSERT_TRUE(cat.loadDeclarations());
    // Each demo year holds exactly five declarations.
    ASSERT_EQ(cat.declarations().size(), 5u);
    int formulas = 0;
    CatalogueEnvironment env(cat);
    for (const Declaration &d : cat.declarations()) {
        // Loads the declaration's forms so that appendices and fieldDefs below see them.
        cat.ensureLoaded(d.number, d.version);
        EXPECT_FALSE(cat.appendices(d.number).empty()) << d.number;
        for (const FormKind kind : kFormKinds)
            for (int pril = 0; pril < kAppendixSlots; ++pril)
                for (const FieldDef &f : cat.fieldDefs(kind, d.number, pril)) {
                    // Empty formulas, requisites and mark fields are not evaluated and not
                    // counted.
                    if (f.formula.isEmpty() || isRequisite(f.tag) || f.fieldKind == FieldKind::Marks)
                        continue;
                    env.setField(kindIndex(kind), d.number, pril, &f);
                    // A label's formula is evaluated as if it gave a number. The last member tells
                    // the evaluator the field sits on an additional form.
                    const FormulaTarget target{f.fieldKind == FieldKind::Label ? FieldKind::Number : f.fieldKind,
                                               f.decimals, f.length, f.tag, kind == FormKind::Additional};
                    // Columns of additional forms go through the column evaluator; every other
                    // field goes through the field evaluator.
                    const FormulaOutcome out = kind == FormKind::Additional && f.isColumn
                                                   ? evaluateColumnFormula(f.formula, target, env)
                                                   : evaluateFieldFormula(f.formula, target, env);
                    // Only overflow is checked per formula. Unknown names are caught by env, and
                    // formula messages by rec, after the loops.
                    EXPECT_NE(out.status, FormulaStatus::Overflow) << year << " " << qPrintable(f.formula);
                    ++formulas;
                }
    }
    EXPECT_TRUE(env.unresolved.isEmpty()) << year << ": " << qPrintable(env.unresolved.join(QStringLiteral(", ")));
    EXPECT_TRUE(rec.shown.empty()) << year << ": " << qPrintable(rec.texts().join(QStringLiteral(" | ")));
    // More than forty formulas must have run, so an empty or half-loaded form set cannot pass.
    EXPECT_GT(formulas, 40);
}

INSTANTIATE_TEST_SUITE_P(Years, DemoFormulas, ::testing::Values(2025, 2026));

} // namespace

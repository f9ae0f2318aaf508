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
    explicit CatalogueEnvironment(const Catalogue &cat) : cat_(cat) {}

    void setField(int kind, int n, int pril, const FieldDef *f)
    {
        kind_ = kind;
        n_ = n;
        pril_ = pril;
        field_ = f;
    }
    QStringList unresolved;

    QString referenceValue(const FormulaReference &ref) override
    {
        if (!find(ref.name))
            unresolved << ref.name.text.toString();
        if (ref.filter.present && ref.filter.left.contains(QLatin1Char('.')) && !find(ref.filter.column))
            unresolved << ref.filter.left.toString();
        return QStringLiteral("100");
    }

    QString previousPeriodValue(QStringView name, bool, bool) override
    {
        const FieldDef *f = findName(name.toString());
        if (!f || f->GrafaDY.trimmed() != QLatin1String("+"))
            unresolved << QStringLiteral("[") + name.toString() + QStringLiteral("] (not a carried line)");
        return QStringLiteral("50");
    }

    std::optional<QString> columnValue(QChar letter) override
    {
        for (const FieldDef &o : cat_.fieldDefs(1, n_, pril_))
            if (o.DopKey == field_->DopKey && o.Graf && o.List && o.BS == QString(letter))
                return QStringLiteral("7");
        unresolved << QString(letter);
        return std::nullopt;
    }

    QString tableTokenValue(QStringView token) override
    {
        for (const FieldDef &o : cat_.fieldDefs(1, n_, pril_))
            if (o.DopKey == field_->DopKey
                && ((o.Graf && o.BS == token) || (o.StrN.size() == 3 && o.BS + QString::number(o.StrN.toInt()) == token)))
                return QStringLiteral("7");
        unresolved << token.toString();
        return {};
    }

private:
    const FieldDef *findName(const QString &name) const
    {
        // Carry names: NNN.PP.rest (no additional-form lines in the demo set).
        const QStringList p = name.split(QLatin1Char('.'));
        if (p.size() < 3)
            return nullptr;
        for (const FieldDef &o : cat_.fieldDefs(0, p[0].toInt(), p[1].toInt()))
            if (o.StrN + o.BS == p.mid(2).join(QLatin1Char('.')))
                return &o;
        return nullptr;
    }

    bool find(const FormulaCellName &name) const
    {
        if (name.declaration < 0 || name.appendix < 0)
            return false;
        if (!name.additional) {
            for (const FieldDef &o : cat_.fieldDefs(0, name.declaration, name.appendix))
                if (o.StrN + o.BS == name.rest)
                    return true;
            return false;
        }
        for (const FieldDef &o : cat_.fieldDefs(1, name.declaration, name.appendix)) {
            if (o.DopKey.section(QLatin1Char('/'), 0, 0) != name.keyPart)
                continue;
            if ((o.Graf && o.BS == name.field)
                || (o.StrN.size() == 3 && o.BS + QString::number(o.StrN.toInt()) == name.field))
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
    SetKeyMaterial(LoadKeyMaterial(QStringLiteral(FORMIA_DIST)));
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    cat.setRoot(QStringLiteral(FORMIA_DIST));
    cat.setTaxYear(year);
    ASSERT_TRUE(cat.LoadGroups());
    ASSERT_TRUE(cat.LoadDecs());
    ASSERT_EQ(cat.decs().size(), 4u);
    int formulas = 0;
    CatalogueEnvironment env(cat);
    for (const TDec &d : cat.decs()) {
        cat.EnsureLoaded(d.N, d.VerN);
        EXPECT_FALSE(cat.prils(d.N).empty()) << d.N;
        for (int kind : {0, 1})
            for (int pril = 0; pril < kPrilSlots; ++pril)
                for (const FieldDef &f : cat.fieldDefs(kind, d.N, pril)) {
                    if (f.Formula.isEmpty() || (f.Tag >= 801 && f.Tag <= 850) || f.Kom == QLatin1String("P"))
                        continue;
                    env.setField(kind, d.N, pril, &f);
                    const FormulaTarget target{f.Kom.isEmpty() ? QChar(u'N') : f.Kom.at(0), f.Dec, f.Len, f.Tag,
                                               kind == 1};
                    const FormulaOutcome out = kind == 1 && f.Graf ? EvaluateColumnFormula(f.Formula, target, env)
                                                                   : EvaluateFieldFormula(f.Formula, target, env);
                    EXPECT_NE(out.status, FormulaStatus::Overflow) << year << " " << qPrintable(f.Formula);
                    ++formulas;
                }
    }
    EXPECT_TRUE(env.unresolved.isEmpty()) << year << ": " << qPrintable(env.unresolved.join(QStringLiteral(", ")));
    EXPECT_TRUE(rec.shown.empty()) << year << ": " << qPrintable(rec.texts().join(QStringLiteral(" | ")));
    EXPECT_GT(formulas, 40);
}

INSTANTIATE_TEST_SUITE_P(Years, DemoFormulas, ::testing::Values(2025, 2026));

} // namespace

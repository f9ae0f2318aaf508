// Fuzzing the formula evaluator: any formula text ends in a result or a message, never in a
// crash or a hang. The environment answers every kind of question with values that include
// the awkward ones (empty, negative, month totals, unreadable text).
#include "engine/formula.h"
#include "engine/formula_refs.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace formia;

class FuzzEnvironment : public FormulaEnvironment {
public:
    QString referenceValue(const FormulaReference &ref) override
    {
        switch ((ref.name.rest.size() + (ref.index > 0 ? 1 : 0) + (ref.filter.present ? 2 : 0)) % 6) {
        case 0: return {};
        case 1: return QStringLiteral("1,5");
        case 2: return QStringLiteral("-3");
        case 3: return QStringLiteral("1500||200");
        case 4: return QStringLiteral("99999999999999999999");
        default: return ref.name.rest.toString() + ref.filter.right.toString();
        }
    }
    QString previousPeriodValue(QStringView name, bool onlyPrevious, bool) override
    {
        return onlyPrevious ? name.toString() : QStringLiteral("2,25");
    }
    std::optional<QString> columnValue(QChar letter) override
    {
        if (letter < u'M')
            return QString::number(letter.unicode() - u'A');
        return std::nullopt;
    }
    QString tableTokenValue(QStringView token) override { return token.size() % 2 ? QStringLiteral("0,5") : QString(); }
    std::optional<QString> mainFormItemValue(int declaration, int, QStringView) override
    {
        if (declaration % 2)
            return std::nullopt;
        return QStringLiteral("7");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the cell the formula belongs to.
    const std::uint8_t shape = data[0];
    const QString formula =
        QString::fromLatin1(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    FormulaTarget target;
    target.dec = shape & 3;
    target.len = (shape >> 2) & 15 ? ((shape >> 2) & 15) - 1 : -1;
    target.tag = shape & 0x40 ? FieldTag::VatRate : FieldTag::None;
    target.additional = (shape & 0x80) != 0;
    target.kind = shape & 0x20 ? FieldKind::Text : FieldKind::Number;
    FuzzEnvironment env;
    evaluateFieldFormula(formula, target, env, (shape & 0x10) != 0);
    evaluateColumnFormula(formula, target, env);
    formulaUsesName(formula, u"100.00.001");
    return 0;
}

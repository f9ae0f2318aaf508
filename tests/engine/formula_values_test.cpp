/*
 * Checks how stored field values become formula operands: declarationReferenceValue reads
 * main-form and sheet fields, additionalReferenceValue reads column fields of additional forms,
 * and tableTokenFieldValue, dateDayNumber and fixedDecimalText cover table tokens, dates and
 * rounding. Each case builds a FormulaFieldValues by hand and reads it through a FormulaReferrer.
 * Slot 0 of a value list is empty unless the field keeps a total, and each later slot holds one
 * sheet's or line's value. The referrer chooses the plain sum, its own sheet's slot or a counter
 * tag.
 */
#include "engine/formula_values.h"
#include "engine/rounding.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Builds a sheet field of the kind named by the letter with `dec` decimals. The list is taken as
// given, so callers supply slot 0 as well.
FormulaFieldValues sheetField(QChar kom, int dec, QStringList values)
{
    FormulaFieldValues f;
    f.kind = fieldKindFromLetter(kom);
    f.dec = dec;
    f.sheet = true;
    f.values = std::move(values);
    return f;
}

} // namespace

TEST(FormulaValues, DeclarationSheetFields)
{
    const FormulaFieldValues n =
        sheetField(u'N', 2, {QString(), QStringLiteral("1,50"), QString(), QStringLiteral("-0,25")});
    const FormulaReferrer plain{false, FieldTag::None, 1};
    // The referrer sits on sheet 3 of a sheet field, so it reads slot 3 itself rather than the
    // sum.
    const FormulaReferrer onSheet{true, FieldTag::None, 3};
    // The counter tag asks for the number of sheet slots. The list has four slots, and the
    // expected 3 leaves slot 0 out even though only two slots are filled.
    const FormulaReferrer counter{false, FieldTag::SheetValueCount, -1};
    // The numbers trace as 1,50 + (-0,25) = 1,25, printed with the field's two decimals. Empty
    // slots count as nothing.
    EXPECT_EQ(declarationReferenceValue(n, plain, -1, nullptr), QStringLiteral("1,25")); // the sum of the sheets
    EXPECT_EQ(declarationReferenceValue(n, onSheet, -1, nullptr), QStringLiteral("-0,25"));
    EXPECT_EQ(declarationReferenceValue(n, counter, -1, nullptr), QStringLiteral("3"));
    // An explicit sheet index of 1 overrides the plain sum. Index 9 lies past the list and yields
    // an empty string, not zero.
    EXPECT_EQ(declarationReferenceValue(n, plain, 1, nullptr), QStringLiteral("1,50"));
    EXPECT_EQ(declarationReferenceValue(n, plain, 9, nullptr), QString());

    // A total column without filter, and the numbering column: its own total or the line.
    FormulaFieldValues total = n;
    total.total = true;
    // With total set, slot 0 holds the stored total, and a plain referrer returns it as is.
    total.values[0] = QStringLiteral("1,25");
    EXPECT_EQ(declarationReferenceValue(total, plain, -1, nullptr), QStringLiteral("1,25"));
    EXPECT_EQ(declarationReferenceValue(total, onSheet, -1, nullptr), QStringLiteral("-0,25"));
    const QStringList test{QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
    const FormulaLineFilter onlyA{&test, QStringLiteral("A")};
    EXPECT_EQ(declarationReferenceValue(total, plain, -1, &onlyA), QStringLiteral("1,25"));
    const FormulaLineFilter onlyB{&test, QStringLiteral("B")};
    EXPECT_EQ(declarationReferenceValue(total, plain, -1, &onlyB), QStringLiteral("0,00"));

    // Non-numeric sheet fields: a check box reads as a number; others only from a sheet field.
    const FormulaFieldValues box = sheetField(u'C', 0, {QString(), QStringLiteral("-1")});
    EXPECT_EQ(declarationReferenceValue(box, plain, -1, nullptr), QStringLiteral("-1"));
    const FormulaFieldValues text = sheetField(u'T', 0, {QString(), QStringLiteral("abc")});
    bool nonNumeric = false;
    // A text sheet field read by a plain referrer gives an empty string and raises the optional
    // non-numeric flag.
    EXPECT_EQ(declarationReferenceValue(text, plain, -1, nullptr, &nonNumeric), QString());
    EXPECT_TRUE(nonNumeric);
}

TEST(FormulaValues, DeclarationPlainFields)
{
    FormulaFieldValues t;
    t.kind = fieldKindFromLetter(u'T');
    const FormulaReferrer r;
    // A plain text field reads as a truth value: 0 while empty, and 1 once it holds any text.
    EXPECT_EQ(declarationReferenceValue(t, r, -1, nullptr), QStringLiteral("0"));
    t.value = QStringLiteral("ТОО");
    EXPECT_EQ(declarationReferenceValue(t, r, -1, nullptr), QStringLiteral("1"));
    FormulaFieldValues n;
    n.value = QStringLiteral("1 200,50");
    // Group spaces are removed from a number, while the decimal comma stays.
    EXPECT_EQ(declarationReferenceValue(n, r, -1, nullptr), QStringLiteral("1200,50"));
}

TEST(FormulaValues, AdditionalFormColumns)
{
    FormulaFieldValues col = sheetField(
        u'N', 0, {QStringLiteral("1500||200"), QStringLiteral("100"), QStringLiteral("-40"), QStringLiteral("7")});
    col.column = true;
    col.total = true;
    // A plain read of a total column returns slot 0 raw, with its "||" left in.
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::None, -1}, -1, nullptr), QStringLiteral("1500||200"));
    // Index 3 gives 200 and index 2 gives nothing, which matches the third and second pieces of
    // slot 0 split at '|' ("1500", "", "200") rather than the sheet slots.
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::None, -1}, 3, nullptr), QStringLiteral("200"));
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::None, -1}, 2, nullptr), QString());
    // The tags pick signs from slots 1 to 3: the positives give 100 + 7 = 107, and the only
    // negative is -40.
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::PositiveOnly, -1}, -1, nullptr), QStringLiteral("107"));
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::NegativeOnly, -1}, -1, nullptr), QStringLiteral("-40"));
    // The referrer's own sheet 2 wins over the index 3, so slot 2 (-40) is returned.
    EXPECT_EQ(additionalReferenceValue(col, {true, FieldTag::None, 2}, 3, nullptr), QStringLiteral("-40"));
    const QStringList test{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")};
    const FormulaLineFilter f{&test, QStringLiteral("1")};
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::None, -1}, -1, &f), QStringLiteral("107"));

    col.total = false;
    col.dec = 2;
    // Without a total, the result is the sum of slots 1 to 3: 100 - 40 + 7 = 67, shown with the
    // two decimals now set. Slot 0 is not added.
    EXPECT_EQ(additionalReferenceValue(col, {false, FieldTag::None, -1}, -1, nullptr), QStringLiteral("67,00"));
}

TEST(FormulaValues, TableTokensAndDates)
{
    FormulaFieldValues d;
    d.kind = fieldKindFromLetter(u'D');
    d.value = QStringLiteral("01.01.2020");
    // A date in day.month.year form becomes its day number, and text that is already a number
    // passes through unchanged.
    EXPECT_EQ(tableTokenFieldValue(d, {}), QStringLiteral("43831"));
    d.value = QStringLiteral("43832");
    EXPECT_EQ(tableTokenFieldValue(d, {}), QStringLiteral("43832"));
    // The expected number is 7306 days below 43831, the number for 01.01.2020, so the two-digit
    // year 99 is read as 1999.
    EXPECT_EQ(dateDayNumber(QStringLiteral("31.12.99")), QStringLiteral("36525"));
    // An empty date mask yields an empty string, not zero.
    EXPECT_EQ(dateDayNumber(QStringLiteral("  .  .    ")), QString());
    const FormulaFieldValues col = sheetField(u'N', 2, {QString(), QStringLiteral("1,5"), QStringLiteral("2")});
    // A sheet referrer returns the slot text unformatted ("2"), while the plain sum 1,5 + 2 is
    // formatted to the field's two decimals.
    EXPECT_EQ(tableTokenFieldValue(col, {true, FieldTag::None, 2}), QStringLiteral("2"));
    EXPECT_EQ(tableTokenFieldValue(col, {false, FieldTag::None, -1}), QStringLiteral("3,50"));
    // The half rounds up to 3 here, not down to the even 2.
    EXPECT_EQ(fixedDecimalText(2.5L, 0), QStringLiteral("3"));
}

#pragma once
// What a referenced field is worth to the formula that names it. The store finds the field by
// the parsed reference; these rules pick the value from its plain value or its list of values,
// depending on the field and on the field whose formula is evaluated.
#include "catalogue/field_codes.h"

#include <QString>
#include <QStringList>

namespace formia {

// The attributes and values of a referenced field that the rules read.
struct FormulaFieldValues {
    FieldKind kind = FieldKind::Number; // "Ком"
    int dec = 0;                        // "Дроб"
    bool sheet = false;                 // "Лист?"
    bool column = false;                // "Граф?"
    bool total = false;                 // "Итог?"
    bool numbering = false;             // its label without line breaks is "№"
    QString value;                      // the plain value
    QStringList values;                 // the list of values; entry 0 of a column is its total
};

// The field whose formula is evaluated.
struct FormulaReferrer {
    bool sheet = false; // "Лист?"
    FieldTag tag = FieldTag::None;
    int index = -1; // the current index (sheet or line); -1 when none applies
};

// The lines that pass a "{...}" filter: the test column's value at the line equals right.
struct FormulaLineFilter {
    const QStringList *testValues = nullptr;
    QString right;
    bool passes(qsizetype line) const;
};

// A declaration cell. *nonNumericSheet is set when a non-numeric sheet value was asked for by
// a field that is not a sheet field (the TAG 10 refill uses it).
QString declarationReferenceValue(const FormulaFieldValues &field, const FormulaReferrer &referrer, int suffixIndex,
                                  const FormulaLineFilter *filter, bool *nonNumericSheet = nullptr);

// A cell of an additional form.
QString additionalReferenceValue(const FormulaFieldValues &field, const FormulaReferrer &referrer, int suffixIndex,
                                 const FormulaLineFilter *filter);

// A column or line token of a table column formula (dates become day numbers).
QString tableTokenFieldValue(const FormulaFieldValues &field, const FormulaReferrer &referrer);

// The sum of the line values (entries 1 and up) that pass the filter (all without one), and
// of only the positive or only the negative ones when asked.
enum class LineSign { All, Positive, Negative };
long double sumLineValues(const QStringList &values, const FormulaLineFilter *filter = nullptr,
                          LineSign sign = LineSign::All);

// A date text as a day number (days since 30.12.1899); a five-digit text without "." already
// is one. Empty when the text is not a date.
QString dateDayNumber(const QString &text);

} // namespace formia

#pragma once
// What a formula reads: the references are parsed here; the environment (the field store of the
// project, or a small map in tests) only answers what a reference is worth.
#include <QString>
#include <QStringView>

#include <optional>

namespace formia {

struct FormulaSlot;

// A cell name as written in a formula: NNN.PP.REST, "d" in front for an additional form. The
// views point into the formula text and live as long as the call that receives them.
struct FormulaCellName {
    bool additional = false;
    int declaration = -1; // -1 when its characters are not a number
    int appendix = -1;
    QStringView text; // the whole name without "d" and "@n"
    QStringView rest; // after the second "."
    // Additional form: the first part of its line key and what follows it (a column letter,
    // or a line letter with the line number).
    QStringView keyPart;
    QStringView field;
};

// "{left=right}" after a reference: only lines whose value in the test column equals right.
struct FormulaFilter {
    bool present = false;
    QStringView text; // between the braces
    QStringView left;
    FormulaCellName column; // left read as a cell name (declaration references)
    QChar letter;           // the last character of left (additional-form references)
    QStringView right;      // as written
    // right holds "." : it names a cell whose value is compared.
    std::optional<FormulaCellName> rightCell;
};

struct FormulaReference {
    FormulaCellName name;
    int index = -1; // "@n"; -1 when there is none or it is not a number
    FormulaFilter filter;
};

// Answers of the store. values are cell texts: "," or "." as decimal point, empty counts 0.
// The environment knows the field being evaluated and its current index.
class FormulaEnvironment {
public:
    virtual ~FormulaEnvironment() = default;

    virtual QString referenceValue(const FormulaReference &ref) = 0;

    // "[name]" / "[name,options]": the sum of the earlier quarters ("s": only the preceding
    // quarter; "y" with "s": in the first quarter, the fourth of the previous year).
    virtual QString previousPeriodValue(QStringView name, bool onlyPrevious, bool previousYear);

    // Formulas of additional-form fields: the column with this letter, at the current index;
    // nullopt when the form has no such column (the letter stays and counts 0).
    virtual std::optional<QString> columnValue(QChar letter);

    // Formulas of table columns of an additional form: a column or line of the same form named
    // by the token (empty when there is none).
    virtual QString tableTokenValue(QStringView token);

    // Formulas of table columns: the item field NNN.PP.item of a main form; nullopt when there
    // is none (the text stays and counts 0).
    virtual std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item);

    // Compiled formulas ask for values by the slot their query was kept in. resolveSlot runs
    // once, when the formula is compiled, and may note where the value lies; slotValue must
    // answer exactly what the query above answers (nullopt: the query would find nothing).
    virtual void resolveSlot(FormulaSlot &slot);
    virtual std::optional<QString> slotValue(const FormulaSlot &slot);
};

// Every reference is empty: what formia-cli eval uses without a project.
class NullFormulaEnvironment : public FormulaEnvironment {
public:
    QString referenceValue(const FormulaReference &) override { return {}; }
};

} // namespace formia

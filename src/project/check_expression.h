#pragma once
// Evaluation of one rule expression (a condition or a requirement) of a form: parenthesised
// comparisons joined by "and"/"or", cell references, "[DATE]", "[RNN", "[IIN" and quoted texts.
#include "project/check_form_ref.h"

#include <QString>
#include <QStringList>

namespace formia {

class Catalogue;
class EngineContext;
class ValueStore;
struct FieldDef;

class RuleEvaluator {
public:
    RuleEvaluator(const EngineContext &context, const FormRef &form, bool silent);

    // True when the expression holds. conditionOnly: the expression is a condition without
    // requirement, so its references are the error's location whatever the result.
    // Clears the location and the failing references first.
    bool evaluate(const QString &expression, bool conditionOnly = false);

    const RuleLocation &location() const { return location_; }
    const QStringList &failing() const { return failing_; }
    // Texts that could not be read (unbalanced brackets, cells that do not exist), for the caller
    // to name the form and the rule.
    const QStringList &problems() const { return problems_; }
    void clearProblems() { problems_.clear(); }
    // Comparisons over every entry ("@" without a number) begin at this entry (from 1).
    void startAt(int index) { firstIndex_ = index; }

    // One comparison (no parentheses): exposed for the tests and the fuzzer.
    bool compare(const QString &comparison);
    // How many list entries the last comparison went through.
    int entriesCompared() const { return entriesCompared_; }
    // The value a reference stands for (the text after "d" and before "@" in name).
    QString lookup(const QString &name, int index);

private:
    QString substitute(const QString &side);
    QString localise(const QString &side) const;
    QString additionalSide(const QString &side, bool leftSide) const;
    QString appendixValue(int declaration, int appendix, const QString &cell, int index, bool *found);
    QString additionalValue(int declaration, int appendix, const QString &rest, int index, bool *found);
    bool decide(QString left, const QString &op, QString right) const;
    void remember(const FieldDef &f, FormKind kind, int declaration, int appendix, const QString &lineList,
                  int position);
    void record(int index, bool indexed);

    const Catalogue &catalogue_;
    const ValueStore &values_;
    FormRef form_;
    bool silent_;
    bool conditionOnly_ = false;

    bool stop_ = false;
    bool indexUsed_ = false; // a list entry was read at the index of the comparison's loop
    int loopIndex_ = -1;     // that index while a comparison runs over list entries
    int entriesCompared_ = 0;
    int firstIndex_ = 1;
    QString lastName_; // the cell name of the last reference looked up
    RuleLocation lastField_;
    RuleLocation location_;
    bool haveLocation_ = false;
    QStringList failing_;
    QStringList problems_;
};

// Days since 30 December 1899 of a date text dd.mm.yyyy (or dd.mm.yy); -1 when it is no date.
int dayNumber(const QString &text);

// The marker of an empty text in text comparisons.
QString emptyTextMarker();

} // namespace formia

#pragma once
// The identity of one form of a project as the check and the export take it (an appendix of a
// declaration, or an additional form attached to lines of an appendix), and the place in it a
// violated rule points at. The rule evaluator and the rule checker both read this header, so
// neither includes the other.
#include "catalogue/form_id.h"
#include <QString>

#include <vector>

namespace formia {

struct FormRef {
    int declaration = 0; // 1..1099
    int appendix = 0;    // 0..99
    QString lineList;    // the additional form's line list ("005/006"); empty for an appendix
    int version = 0;     // the declaration's VerN

    bool isAdditional() const { return !lineList.isEmpty(); }
    FormId id() const { return FormId::of(declaration, appendix, lineList); }
    // 200.01, 200.01.001 (the way forms are named in messages and on the command line).
    QString text() const;
};

// One node of the project's form list, in tree order.
struct ProjectFormEntry {
    FormRef form;
    int state = 0; // 0 "Пустая" .. 4 "*** НЕТ ***"
};

using ProjectForms = std::vector<ProjectFormEntry>;

// Where a violated rule points: the cell to jump to.
struct RuleLocation {
    QString reference;    // the failing cell name, "d" written "Д." (200.02.003, Д.200.01.001D)
    int index = 0;        // line or sheet index it failed at; 0 = none
    bool indexed = false; // the reference carried "@" (a range or an explicit index)
    bool tableColumn = false;
    bool sheetField = false;
    // The field itself; kind -1 when no field was found.
    FormKind kind = FormKind::Page; // with position, when a field was found
    FormRef form;
    int position = -1; // position of the definition in the field definition store (kind, declaration, appendix)
};

// The declaration number as forms and cell names write it: three digits; applications (from
// 1001) as their number less 1000.
QString declarationDigits(int declaration);
// Applications: declarations below 10, or from 1001 on (shown as their number less 1000).
inline bool isApplication(int declaration)
{
    return declaration < 10 || declaration > 1000;
}

} // namespace formia

#pragma once
// The identity of a form and of a field definition. A page form (a declaration's main form or
// an appendix) is its declaration and appendix numbers; an additional form adds the line key
// of the appendix lines it is attached to ("005", "005/006"). The field definitions of all
// additional forms of one appendix share one list, so a field is found by the form's kind,
// declaration and appendix and its position in that list.
#include "catalogue/field_codes.h"

#include <QString>

#include <tuple>

namespace formia {

struct FormId {
    FormKind kind = FormKind::Page;
    int declaration = 0;
    int appendix = 0;
    QString lineKey; // additional forms only

    static FormId page(int declaration, int appendix) { return {FormKind::Page, declaration, appendix, {}}; }
    static FormId additional(int declaration, int appendix, const QString &lineKey)
    {
        return {FormKind::Additional, declaration, appendix, lineKey};
    }
    // An additional form when the line key is not empty.
    static FormId of(int declaration, int appendix, const QString &lineKey)
    {
        return lineKey.isEmpty() ? page(declaration, appendix) : additional(declaration, appendix, lineKey);
    }

    bool isAdditional() const { return kind == FormKind::Additional; }
    // The line key of an additional form, empty for a page.
    QString additionalKey() const { return isAdditional() ? lineKey : QString(); }
    // The same form: a page's line key does not count.
    bool operator==(const FormId &o) const
    {
        return kind == o.kind && declaration == o.declaration && appendix == o.appendix &&
               (kind == FormKind::Page || lineKey == o.lineKey);
    }
};

struct FieldId {
    FormId form;       // the line key is not needed to find the definition
    int position = -1; // in the list of (kind, declaration, appendix)

    bool operator==(const FieldId &o) const
    {
        return form.kind == o.form.kind && form.declaration == o.form.declaration && form.appendix == o.form.appendix &&
               position == o.position;
    }
    // The walk order of announcements: declaration, then pages before additional forms, then
    // appendix, then position.
    bool operator<(const FieldId &o) const
    {
        return std::tie(form.declaration, form.kind, form.appendix, position) <
               std::tie(o.form.declaration, o.form.kind, o.form.appendix, o.position);
    }
};

} // namespace formia

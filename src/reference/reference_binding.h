#pragma once
// The "1C" attribute of a field: the reference table a cell picks its value from, "XX/Y" or
// "XX/Y/R/Z", and the return of a chosen record into the cells of an open form.
#include <QString>

#include <optional>

namespace formia {

struct FieldDef;
class FormState;
class ReferenceTable;

struct ReferenceBinding {
    int table = 0; // XX
    int field = 0; // Y: returned into the cell, and looked up when the table opens
    // R: -1 writes field Z into the cell on the left (the field before it on the same line),
    // 1 into the next cell; 0 writes no second value.
    int direction = 0;
    int otherField = -1; // Z
};

// nullopt when the text is no valid binding (a table or field that does not exist included).
std::optional<ReferenceBinding> parseReferenceBinding(const QString &text);
// The field's binding; a currency field (TAG 7) without one picks from the currencies, "02/1".
std::optional<ReferenceBinding> referenceBindingOf(const FieldDef &f);

enum class PickResult { Done, Declined, NoRecord, Rejected };

// Returns record `index` of `table` into input `input` of the form, as the picker does: field Y
// committed into the cell as typed, then field Z into the neighbour given by R. A record of
// table 03 that is not valid today (the core clock) is chosen only when the question about it
// is answered Yes; expiryConfirmed: the picker window has asked it already.
PickResult pickReference(FormState &form, int input, const ReferenceBinding &binding, const ReferenceTable &table,
                         int index, bool expiryConfirmed = false);

} // namespace formia

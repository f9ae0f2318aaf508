#pragma once
// The values of one project, apart from the catalogue's field definitions: per field (kind,
// declaration, appendix, position in the definitions list) its value, list of values, note and
// flags; per form its fill counters. The definitions stay read-only and can be shared by many
// projects; each project has its own store.
#include "catalogue/catalogue_records.h"
#include "catalogue/field_codes.h"
#include "catalogue/form_id.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace formia {

class Catalogue;

// Entry 0 is the column total (or unused); entries are written from entry 0.
using ValueList = QStringList;

struct FieldValue {
    QString value;    // a plain field
    ValueList values; // a sheet field or table column
    QString note;
    std::uint8_t flags = 0; // kFlagFromFormula

    bool empty() const { return value.isEmpty() && values.isEmpty() && note.isEmpty() && flags == 0; }
};

// A TAG 10 value now comes from its formula.
constexpr std::uint8_t kFlagFromFormula = 0x80;

// The run-time counters of an appendix or additional form, kept in the project file.
struct FormCounters {
    int filledOwn = 0;          // filled cells changed from the form's own window
    int filledOther = 0;        // filled cells changed from other forms
    bool handNumbering = false; // table lines numbered by hand
};

class ValueStore {
public:
    using List = std::vector<FieldValue>;

    explicit ValueStore(const Catalogue &cat);
    ~ValueStore();
    ValueStore(const ValueStore &) = delete;
    ValueStore &operator=(const ValueStore &) = delete;

    // The values beside the definitions of the slot, as many as there are definitions (an
    // invalid address gives nullptr).
    List *list(FormKind kind, int declaration, int appendix);
    List *list(const FormId &form) { return list(form.kind, form.declaration, form.appendix); }
    // The value of one field; nullptr when the field does not exist.
    FieldValue *find(const FieldId &field);
    // Read-only: an empty value where nothing was stored.
    const FieldValue &get(FormKind kind, int declaration, int appendix, int position) const;
    const FieldValue &get(const FieldId &field) const
    {
        return get(field.form.kind, field.form.declaration, field.form.appendix, field.position);
    }

    // The counters of the appendix or additional form at that index of the catalogue's records
    // of the declaration; nullptr for an invalid index.
    FormCounters *counters(FormKind kind, int declaration, int recordIndex);
    const FormCounters *counters(FormKind kind, int declaration, int recordIndex) const;
    // By the form's identity (its appendix number and, for an additional form, its line list).
    FormCounters *counters(const FormId &form);

    // Definitions moved to another appendix number take their values along: the values at
    // `positions` (ascending) taken out of a slot, and values put into a slot before `position`.
    // Neither makes values for a declaration the store does not hold.
    List takeValues(FormKind kind, int declaration, int appendix, const std::vector<int> &positions);
    void insertValues(FormKind kind, int declaration, int appendix, int position, List values);

    // Forgets every value and counter of a declaration, or of all of them.
    void clearDeclaration(int declaration);
    void clearAll();

private:
    struct Declaration;
    Declaration *declaration(int n, bool create);
    const Declaration *declaration(int n) const;

    const Catalogue &cat_;
    std::array<std::unique_ptr<Declaration>, kFormSlots> declarations_;
};

} // namespace formia

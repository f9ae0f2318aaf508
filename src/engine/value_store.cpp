/*
 * Keeps each declaration slot's field values and per-form counters, allocating a slot only when a
 * list with field definitions or a counter record is first asked for. Values sit in lists by kind
 * and appendix, grown to the catalogue's definition count; counters sit in vectors by appendix or
 * additional-form record index. Const accessors never allocate and answer with shared empty values
 * instead. takeValues and insertValues cut entries out and put them back elsewhere, shifting later
 * positions; clearDeclaration and clearAll drop whole slots.
 */
#include "engine/value_store.h"

#include "catalogue/catalogue.h"

#include <iterator>

namespace formia {

struct ValueStore::Declaration {
    // Indexed by kindIndex(kind), then by appendix slot; a list may be shorter than its
    // definitions until list() grows it.
    std::array<std::array<List, kAppendixSlots>, 2> lists;
    std::vector<FormCounters> pages;      // by appendix record index
    std::vector<FormCounters> additional; // by additional-form record index
};

namespace {

// The shared empty value get() hands out for any address without a stored value.
const FieldValue kNoValue;

bool validAddress(FormKind kind, int declaration, int appendix)
{
    return FieldDefStore::valid(kind, declaration, appendix);
}

} // namespace

ValueStore::ValueStore(const Catalogue &cat) : cat_(cat) {}
ValueStore::~ValueStore() = default;

// Allocates the slot only when create is set, so reads of a slot never written leave it empty.
ValueStore::Declaration *ValueStore::declaration(int n, bool create)
{
    if (n < 0 || n >= kFormSlots)
        return nullptr;
    auto &d = declarations_[n];
    if (!d && create)
        d = std::make_unique<Declaration>();
    return d.get();
}

const ValueStore::Declaration *ValueStore::declaration(int n) const
{
    return n >= 0 && n < kFormSlots ? declarations_[n].get() : nullptr;
}

ValueStore::List *ValueStore::list(FormKind kind, int declarationNo, int appendix)
{
    if (!validAddress(kind, declarationNo, appendix))
        return nullptr;
    const size_t count = cat_.fieldDefs(kind, declarationNo, appendix).size();
    // A form without definitions allocates nothing and yields null.
    Declaration *d = declaration(declarationNo, count > 0);
    if (!d)
        return nullptr;
    List &l = d->lists[kindIndex(kind)][appendix];
    // Definitions are read-only once loaded: the list only grows to meet them.
    if (l.size() < count)
        l.resize(count);
    return &l;
}

FieldValue *ValueStore::find(const FieldId &field)
{
    List *l = list(field.form);
    // May allocate the slot through list(), unlike get().
    return l && field.position >= 0 && field.position < static_cast<int>(l->size()) ? &(*l)[field.position] : nullptr;
}

const FieldValue &ValueStore::get(FormKind kind, int declarationNo, int appendix, int position) const
{
    // Never allocates: an unknown slot, a negative position or one past the list all give
    // kNoValue.
    const Declaration *d = validAddress(kind, declarationNo, appendix) ? declaration(declarationNo) : nullptr;
    if (!d || position < 0)
        return kNoValue;
    const List &l = d->lists[kindIndex(kind)][appendix];
    return position < static_cast<int>(l.size()) ? l[position] : kNoValue;
}

FormCounters *ValueStore::counters(FormKind kind, int declarationNo, int recordIndex)
{
    // The valid range comes from the catalogue's record count, and the vector is grown to it, so
    // any index under that count gets counters.
    const int records = kind == FormKind::Additional ? static_cast<int>(cat_.additionalForms(declarationNo).size())
                                                     : static_cast<int>(cat_.appendices(declarationNo).size());
    if (recordIndex < 0 || recordIndex >= records)
        return nullptr;
    Declaration *d = declaration(declarationNo, true);
    if (!d)
        return nullptr;
    auto &v = kind == FormKind::Additional ? d->additional : d->pages;
    if (static_cast<int>(v.size()) < records)
        v.resize(records);
    return &v[recordIndex];
}

const FormCounters *ValueStore::counters(FormKind kind, int declarationNo, int recordIndex) const
{
    static const FormCounters none;
    // A negative index gives null; a missing slot or an index past the vector gives the shared
    // empty counters.
    if (recordIndex < 0)
        return nullptr;
    const Declaration *d = declaration(declarationNo);
    if (!d)
        return &none;
    const auto &v = kind == FormKind::Additional ? d->additional : d->pages;
    return recordIndex < static_cast<int>(v.size()) ? &v[recordIndex] : &none;
}

FormCounters *ValueStore::counters(const FormId &form)
{
    if (form.isAdditional()) {
        const auto &records = cat_.additionalForms(form.declaration);
        // An additional form is matched on both its appendix and its line list key.
        for (int i = 0; i < static_cast<int>(records.size()); ++i)
            if (records[i].appendix == form.appendix && records[i].lineList == form.lineKey)
                return counters(FormKind::Additional, form.declaration, i);
        return nullptr;
    }
    // An index out of range, negative included, yields null through the check in counters().
    return counters(FormKind::Page, form.declaration, cat_.appendixIndex(form.declaration, form.appendix));
}

ValueStore::List ValueStore::takeValues(FormKind kind, int declarationNo, int appendix,
                                        const std::vector<int> &positions)
{
    Declaration *d = validAddress(kind, declarationNo, appendix) ? declaration(declarationNo, false) : nullptr;
    List taken;
    if (!d)
        return taken;
    List &l = d->lists[kindIndex(kind)][appendix];
    // Positions outside the list still take a place in the result, as an empty value, so the
    // result lines up with positions.
    for (int p : positions)
        taken.push_back(p >= 0 && p < static_cast<int>(l.size()) ? l[p] : FieldValue{});
    // Erasing from the last position back keeps earlier positions valid: for {2, 5}, 5 goes first,
    // then 2 still names the same entry.
    for (auto p = positions.rbegin(); p != positions.rend(); ++p)
        if (*p >= 0 && *p < static_cast<int>(l.size()))
            l.erase(l.begin() + *p);
    return taken;
}

void ValueStore::insertValues(FormKind kind, int declarationNo, int appendix, int position, List values)
{
    Declaration *d = validAddress(kind, declarationNo, appendix) ? declaration(declarationNo, false) : nullptr;
    if (!d || values.empty() || position < 0)
        return;
    List &l = d->lists[kindIndex(kind)][appendix];
    // The list grows lazily: positions before the insertion point keep their places.
    if (l.size() < static_cast<size_t>(position))
        l.resize(position);
    l.insert(l.begin() + position, std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
}

void ValueStore::clearDeclaration(int n)
{
    if (n >= 0 && n < kFormSlots)
        declarations_[n].reset();
}

void ValueStore::clearAll()
{
    for (auto &d : declarations_)
        d.reset();
}

} // namespace formia

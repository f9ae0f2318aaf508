/*
 * Holds the engine's shared state: the registry of open forms, each declaration's open version,
 * and link and name indexes rebuilt on demand. Opening and closing a declaration update the open
 * versions and the sorted open list, and mark the index dirty. keepIndexCurrent rebuilds only the
 * declarations whose (version, field count) pair differs from what was indexed. Each rebuild or
 * invalidation bumps linksVersion_, which makes every cached dependents list stale.
 * FormRegistration is a movable handle that registers a form on construction and unregisters it on
 * destruction.
 */
#include "engine/engine_context.h"

#include "catalogue/catalogue.h"
#include "engine/form_state.h"

#include <algorithm>

namespace formia {

// Adding ignores a form that is already present, and remove erases every occurrence.
void FormRegistry::add(FormState *form)
{
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
        forms_.push_back(form);
}

void FormRegistry::remove(FormState *form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

// Hidden forms are skipped; the first shown form that matches is returned.
FormState *FormRegistry::findShown(const FormId &form) const
{
    for (FormState *f : forms_)
        if (f->shown && f->sameForm(form))
            return f;
    return nullptr;
}

FormRegistration::FormRegistration(FormRegistry &registry, FormState *form) : registry_(&registry), form_(form)
{
    registry_->add(form_);
}

FormRegistration::~FormRegistration()
{
    reset();
}

// The moved-from handle keeps null pointers, so its destructor unregisters nothing.
FormRegistration::FormRegistration(FormRegistration &&other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), form_(std::exchange(other.form_, nullptr))
{
}

FormRegistration &FormRegistration::operator=(FormRegistration &&other) noexcept
{
    // Without this self-move check, reset would unregister the form and then lose both pointers.
    if (this != &other) {
        reset();
        registry_ = std::exchange(other.registry_, nullptr);
        form_ = std::exchange(other.form_, nullptr);
    }
    return *this;
}

void FormRegistration::reset()
{
    if (registry_ && form_)
        registry_->remove(form_);
    registry_ = nullptr;
    form_ = nullptr;
}

// Every slot starts as not loaded, with indexed state {kNotLoaded, -1}, so keepIndexCurrent skips
// slots that were never opened.
EngineContext::EngineContext(Catalogue &cat) : values(cat), cat_(cat)
{
    openVersions_.fill(kNotLoaded);
    indexedAs_.fill({kNotLoaded, -1});
}

EngineContext::~EngineContext() = default;

// Out-of-range declarations are ignored. Values are cleared even when loading fails, and the
// declaration joins open_ only when the catalogue reports a loaded version. The sorted insert
// keeps binary_search valid and prevents duplicates.
void EngineContext::openDeclaration(int declaration, int version)
{
    if (declaration < 0 || declaration > kMaxDeclaration)
        return;
    cat_.ensureLoaded(declaration, version);
    values.clearDeclaration(declaration);
    openVersions_[declaration] = cat_.loadedVersion(declaration);
    if (!isOpen(declaration))
        return;
    if (!std::binary_search(open_.begin(), open_.end(), declaration))
        open_.insert(std::lower_bound(open_.begin(), open_.end(), declaration), declaration);
    indexDirty_ = true;
}

void EngineContext::closeDeclaration(int declaration)
{
    if (declaration < 0 || declaration > kMaxDeclaration)
        return;
    values.clearDeclaration(declaration);
    openVersions_[declaration] = kNotLoaded;
    std::erase(open_, declaration);
    indexDirty_ = true;
}

void EngineContext::closeAll()
{
    // The loop runs over a copy because closeDeclaration erases from open_.
    for (const int n : std::vector<int>(open_))
        closeDeclaration(n);
    values.clearAll();
}

bool EngineContext::isOpen(int declaration) const
{
    return openVersion(declaration) != kNotLoaded;
}

std::uint8_t EngineContext::openVersion(int declaration) const
{
    return declaration >= 0 && declaration < kFormSlots ? openVersions_[declaration] : kNotLoaded;
}

void EngineContext::keepIndexCurrent()
{
    // Nothing is rebuilt unless a declaration was opened, closed or invalidated, or the
    // catalogue's generation moved.
    if (!indexDirty_ && cat_.generation() == indexedGeneration_)
        return;
    indexedGeneration_ = cat_.generation();
    indexDirty_ = false;
    ++linksVersion_;
    for (int n = 0; n < kFormSlots; ++n) {
        const std::uint8_t version = openVersions_[n];
        if (version == kNotLoaded && indexedAs_[n].first == kNotLoaded)
            continue;
        // A closed slot records -1 as its field count, so it never equals a loaded state. Any
        // change of version or field count rebuilds or removes that form's links and drops its
        // name cache.
        const std::pair<std::uint8_t, int> now{version, version == kNotLoaded ? -1 : cat_.fieldDefs().count(n)};
        if (now != indexedAs_[n]) {
            if (version == kNotLoaded)
                links_.removeForm(n);
            else
                links_.rebuildForm(cat_, n);
            fieldNames_[n].reset();
            indexedAs_[n] = now;
        }
    }
}

std::vector<FieldId> EngineContext::dependents(const QString &name)
{
    // literalScan bypasses both the index and the cache, and scans every time it is called.
    if (literalScan)
        return LinkIndex::scanDependents(cat_, open_, name);
    keepIndexCurrent();
    std::vector<FieldId> out = links_.dependents(cat_, open_, name);
    // Entries of declarations closed since indexing are dropped.
    std::erase_if(out, [this](const FieldId &r) { return !isOpen(r.form.declaration); });
    return out;
}

std::shared_ptr<const std::vector<FieldId>> EngineContext::dependentsOf(const FieldId &field)
{
    if (literalScan)
        return std::make_shared<const std::vector<FieldId>>(
            LinkIndex::scanDependents(cat_, open_, factsOf(field).announceName));
    keepIndexCurrent();
    FieldFacts &facts = factsOf(field);
    // The list is recomputed when linksVersion_ moved or none was cached yet. Lists already handed
    // out stay alive through their shared_ptr.
    if (facts.dependentsVersion != linksVersion_ || !facts.dependents) {
        facts.dependents = std::make_shared<const std::vector<FieldId>>(dependents(facts.announceName));
        facts.dependentsVersion = linksVersion_;
    }
    return facts.dependents;
}

// Clearing facts also drops every cached dependents list. An out-of-range declaration still clears
// the caches but resets no slot.
void EngineContext::invalidateLinks(int declaration)
{
    ++linksVersion_;
    facts.clear();
    formulas.clear();
    if (declaration >= 0 && declaration < kFormSlots)
        indexedAs_[declaration] = {kNotLoaded, -1};
    indexDirty_ = true;
}

// Maps the text after declaration and appendix, such as "001A", to a page-form position. The cache
// is rebuilt only when the list's size differs from the cached count. Filling it from the end
// means the lowest position wins a duplicate name: "001A" at positions 2 and 5 gives 2.
int EngineContext::declarationFieldPosition(int declaration, int appendix, QStringView rest)
{
    if (declaration < 0 || declaration > kMaxDeclaration || appendix < 0 || appendix >= kAppendixSlots)
        return -1;
    auto &forms = fieldNames_[declaration];
    if (!forms)
        forms = std::make_unique<std::array<NameCache, kAppendixSlots>>();
    NameCache &cache = (*forms)[appendix];
    const auto &list = std::as_const(cat_).fieldDefs(FormKind::Page, declaration, appendix);
    if (cache.count != static_cast<int>(list.size())) {
        cache.positions.clear();
        cache.positions.reserve(static_cast<qsizetype>(list.size()));
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
            cache.positions.insert(list[i].lineNo + list[i].letter, i);
        cache.count = static_cast<int>(list.size());
    }
    const auto it = cache.positions.constFind(rest.toString());
    return it == cache.positions.constEnd() ? -1 : it.value();
}

// Visits every kind and appendix that has a value list and pairs definition i with value i; slots
// without a value list are skipped.
void forEachFieldValue(EngineContext &context, int declaration,
                       const std::function<void(const FieldDef &, FieldValue &)> &fn)
{
    for (const FormKind kind : kFormKinds)
        for (int p = 0; p < kAppendixSlots; ++p) {
            ValueStore::List *values = context.values.list(kind, declaration, p);
            if (!values)
                continue;
            const auto &list = context.cat().fieldDefs(kind, declaration, p);
            for (size_t i = 0; i < list.size(); ++i)
                fn(list[i], (*values)[i]);
        }
}

} // namespace formia

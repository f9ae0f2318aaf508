#pragma once
// The working state of the engine for one open project: the project's values, the forms open
// on it (shown or not), the index of names to formulas, the earlier-quarter store, the overflow
// list, the calculation switch and the caches. The catalogue is read through it and never
// written by the calculation, so several contexts can share one loaded catalogue. Every engine
// function reaches the context through the form it works on or takes it as a parameter.
#include "engine/field_facts.h"
#include "engine/formula_cache.h"
#include "engine/last_data.h"
#include "engine/link_index.h"
#include "engine/value_store.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace formia {

class Catalogue;
class FormState;
struct FieldDef;

// The open forms of a project, shown or not; calculation refreshes every one that shows the
// changed form.
class FormRegistry {
public:
    const std::vector<FormState *> &forms() const { return forms_; }
    FormState *findShown(const FormId &form) const;

private:
    friend class FormRegistration;
    void add(FormState *form);
    void remove(FormState *form);
    std::vector<FormState *> forms_;
};

// Keeps a form registered while it lives (a window's form, a hidden recalculation).
class FormRegistration {
public:
    FormRegistration() = default;
    FormRegistration(FormRegistry &registry, FormState *form);
    ~FormRegistration();
    FormRegistration(FormRegistration &&other) noexcept;
    FormRegistration &operator=(FormRegistration &&other) noexcept;
    FormRegistration(const FormRegistration &) = delete;
    FormRegistration &operator=(const FormRegistration &) = delete;
    void reset();

private:
    FormRegistry *registry_ = nullptr;
    FormState *form_ = nullptr;
};

// Settings that shape the inputs.
struct FormSettings {
    bool requisitesEditable = false; // "Реквизиты заполняются вручную"-style editing of TAG 801-850
    int lineStep = 26;               // screen distance between table lines
    bool upperCase = false;
};

// Cells whose value does not fit their size, by display name.
struct OverflowList {
    bool enabled = false;
    QStringList names;
};

class EngineContext {
public:
    explicit EngineContext(Catalogue &cat);
    ~EngineContext();
    EngineContext(const EngineContext &) = delete;
    EngineContext &operator=(const EngineContext &) = delete;

    // The engine only reads the catalogue.
    const Catalogue &cat() const { return cat_; }
    // For the few who edit the forms themselves (print offsets kept with a form).
    Catalogue &editableCatalogue() { return cat_; }

    ValueStore values;
    FormRegistry forms;
    LastDataStore lastData;
    OverflowList overflow;
    FormSettings formSettings;
    // "Отключить авторасчёт": true while calculation is off.
    bool calculationOff = false;
    // Field files (kind index, declaration) whose last write failed: their changes are in memory
    // and go out with the next write of the same file.
    std::vector<std::pair<int, int>> unsavedFieldFiles;
    // Finds dependents by scanning every formula instead of the index: the test oracle.
    bool literalScan = false;
    // A whole-form recalculation evaluates each of the form's own cells when it reaches the cell's
    // input, and sums a total nothing reads once at its end, instead of at every change (or sheet)
    // on the way; false does the latter (the oracle).
    bool deferInRecalc = true;
    // The compiled formulas of the fields; formulas.enabled = false runs the text evaluator.
    FormulaCache formulas;
    // Announcement names and readers of the fields.
    FieldFactsCache facts;
    FieldFacts &factsOf(const FieldId &field) { return facts.of(cat_, field); }
    const FieldFacts &readersOf(const FieldId &field) { return facts.withReaders(cat_, field); }
    // Called after every formula evaluation with the cell's reference name, index and result
    // ("KEEP" for a kept value); for tracing chains.
    std::function<void(const QString &name, int index, const QString &result)> evalTrace;

    // --- The declarations of the project --------------------------------------------------
    // Loads the declaration's forms into the catalogue when needed and takes it into the
    // project with empty values.
    void openDeclaration(int declaration, int version);
    // Forgets the declaration's values; its definitions stay in the catalogue.
    void closeDeclaration(int declaration);
    void closeAll();
    bool isOpen(int declaration) const;
    // The version byte of the catalogue's files (kNotLoaded when the declaration is not open).
    std::uint8_t openVersion(int declaration) const;
    // The open declarations, ascending.
    const std::vector<int> &openDeclarations() const { return open_; }

    // --- Names ----------------------------------------------------------------------------
    // The definitions of open declarations whose formula uses the name, in walk order.
    std::vector<FieldId> dependents(const QString &name);
    // The same for the announced name of a field, kept with the field until the index changes.
    // Never null.
    std::shared_ptr<const std::vector<FieldId>> dependentsOf(const FieldId &field);
    // Call after a declaration's definitions were reloaded or edited.
    void invalidateLinks(int declaration);
    // The first page definition of (declaration, appendix) whose "Стр./П" + "БС" is `rest`;
    // -1 when there is none.
    int declarationFieldPosition(int declaration, int appendix, QStringView rest);

private:
    void keepIndexCurrent();

    Catalogue &cat_;
    std::array<std::uint8_t, kFormSlots> openVersions_;
    std::vector<int> open_;
    LinkIndex links_;
    // (version, definition count) per declaration as the index last saw it.
    std::array<std::pair<std::uint8_t, int>, kFormSlots> indexedAs_;
    std::uint64_t indexedGeneration_ = ~std::uint64_t(0);
    // Moves whenever an answer of dependents() may have changed.
    std::uint64_t linksVersion_ = 1;
    bool indexDirty_ = true;
    struct NameCache {
        QHash<QString, int> positions;
        int count = -1; // the number of definitions it was built from
    };
    std::array<std::unique_ptr<std::array<NameCache, kAppendixSlots>>, kFormSlots> fieldNames_;
};

// Every field definition of a declaration with the project's value beside it.
void forEachFieldValue(EngineContext &context, int declaration,
                       const std::function<void(const FieldDef &, FieldValue &)> &fn);

} // namespace formia

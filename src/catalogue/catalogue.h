#pragma once
// The catalogue of one reporting year: groups and declarations, and per form number the
// appendices, additional forms, items and field definitions of the version in memory.
// Read-only once a declaration is loaded, so several projects may share one. The program's
// own (catalogue()) is held by its start-up and the GUI's project; formia-cli and the tests
// make theirs.
#include "catalogue/catalogue_records.h"
#include "catalogue/field_def_store.h"
#include "catalogue/tax_year.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace formia {

// A declaration number with the version whose files are meant.
struct DeclarationVersion {
    int number = 0;
    int version = 0;
};

class Catalogue {
public:
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;

    // --- Setting: program folder, reporting year, form language --------------------------
    void setRoot(const QString &root);
    const QString &root() const { return root_; }
    // Sets the year and derives its names (no validation; see setTaxYearAndNames).
    void setTaxYear(int year);
    int taxYear() const { return year_; }
    const YearNames &names() const { return names_; }
    // Replaces the derived names (a writer of a new year uses ownYearNames).
    void setNames(const YearNames &names) { names_ = names; }
    // The English variant of the form folders (" eng"); Russian otherwise.
    void setEnglish(bool on) { english_ = on; }
    bool english() const { return english_; }
    // A name relative to the program folder as a full path (case-insensitive lookup).
    QString fullPath(const QString &relative) const;

    // --- Lists ----------------------------------------------------------------------------
    std::vector<DeclarationGroup> &groups() { return groups_; }
    const std::vector<DeclarationGroup> &groups() const { return groups_; }
    std::vector<Declaration> &declarations() { return declarations_; }
    const std::vector<Declaration> &declarations() const { return declarations_; }
    std::vector<CodeSection> &codeSections() { return codeSections_; }
    const std::vector<CodeSection> &codeSections() const { return codeSections_; }
    // Per form number 0..1099. Read: an invalid number gives an empty list; written: it throws
    // std::out_of_range.
    std::vector<Appendix> &appendices(int n);
    const std::vector<Appendix> &appendices(int n) const;
    std::vector<AdditionalForm> &additionalForms(int n);
    const std::vector<AdditionalForm> &additionalForms(int n) const;
    std::vector<Item> &items(int n, int appendix);
    const std::vector<Item> &items(int n, int appendix) const;
    // The field definitions, addressed by kind, declaration number and appendix.
    FieldDefStore &fieldDefs() { return *fieldDefs_; }
    const FieldDefStore &fieldDefs() const { return *fieldDefs_; }
    std::vector<FieldDef> &fieldDefs(FormKind kind, int n, int appendix) { return fieldDefs_->at(kind, n, appendix); }
    const std::vector<FieldDef> &fieldDefs(FormKind kind, int n, int appendix) const
    {
        return fieldDefs_->get(kind, n, appendix);
    }
    // The list that holds the form's definitions (with the other additional forms of its appendix).
    std::vector<FieldDef> &fieldDefs(const FormId &form)
    {
        return fieldDefs_->at(form.kind, form.declaration, form.appendix);
    }
    const std::vector<FieldDef> &fieldDefs(const FormId &form) const
    {
        return fieldDefs_->get(form.kind, form.declaration, form.appendix);
    }
    FieldDef *fieldDef(const FieldId &field);
    const FieldDef *fieldDef(const FieldId &field) const;

    // Grows whenever field definitions are loaded or released, so that what is derived from
    // them (the engine's name index) knows when to look again.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

    // Loaded-version table: kNotLoaded, or the version byte of the lists in memory.
    std::uint8_t loadedVersion(int n) const;
    void setLoadedVersion(int n, std::uint8_t v);

    // The year change without windows: derive the year's names, clear every list, read the tax
    // code sections, the groups and the declarations of the year.
    void loadYear(int year);

    // --- Files ----------------------------------------------------------------------------
    // Whole-file loads give warnings and empty lists on unreadable files; false then.
    bool loadGroups();
    bool saveGroups();
    bool loadDeclarations();
    bool saveDeclarations();
    void initCodeSections();

    // Replace the lists of N by the files of the form folder of (N, VerN).
    bool loadAppendices(int n, int version);
    bool loadAdditionalForms(int n, int version);
    bool loadItems(int n, int version);
    // Discards every definition of N (both kinds) and reads "Fields.dat" and "DFields.dat".
    bool loadFieldDefs(int n, int version);

    // Write the lists of the forms into their folders; a form whose folder cannot be created
    // or whose file cannot be written is named in one warning, the others are saved.
    bool saveAppendices(int n, int version) { return saveAppendices(std::vector<DeclarationVersion>{{n, version}}); }
    bool saveAdditionalForms(int n, int version)
    {
        return saveAdditionalForms(std::vector<DeclarationVersion>{{n, version}});
    }
    bool saveItems(int n, int version) { return saveItems(std::vector<DeclarationVersion>{{n, version}}); }
    bool saveFieldDefs(FormKind kind, int n, int version)
    {
        return saveFieldDefs(kind, std::vector<DeclarationVersion>{{n, version}});
    }
    bool saveAppendices(const std::vector<DeclarationVersion> &forms);
    bool saveAdditionalForms(const std::vector<DeclarationVersion> &forms);
    bool saveItems(const std::vector<DeclarationVersion> &forms);
    bool saveFieldDefs(FormKind kind, const std::vector<DeclarationVersion> &forms);

    // Loading on first use: nothing happens when this version of N is in memory in the current
    // language; otherwise the appendices, additional forms, items and field definitions are
    // loaded with progress.
    void ensureLoaded(int n, int version);

    // Releases everything and marks every form number as not loaded.
    void releaseAll();
    // Releases the additional forms, items and field definitions of N; the appendices stay.
    void releaseUnused(int n);

    // --- Lookups --------------------------------------------------------------------------
    // Index of the declaration (N, VerN), -1 when there is none.
    int declarationIndex(int n, int version) const;
    int appendixIndex(int n, int appendix) const;
    // The first additional form of (N, PrilN) whose line list holds StrN as a whole element.
    int additionalFormIndex(int n, int appendix, const QString &lineNo) const;
    int firstItemIndex(int n, int appendix, const QString &key) const;
    // The first definition of (kind, N, PrilN) on `page` (kind 1: whose key contains `key`).
    int firstFieldDefIndex(FormKind kind, int n, const QString &key, int page, int appendix) const;
    // The group sub-folder of forms from 1001 ("<group name>/"), empty below.
    QString groupFolder(int n) const;
    // Element k (from 1) of a "/"-separated list; empty when k < 1 or the list is shorter.
    static QString listElementFromOne(const QString &text, int k);

    // The form folder of (N, VerN), relative to the program folder: "Data/Forms/2015/100_2015/".
    QString formFolder(int n, int version) const;

private:
    bool loadFormFile(int n, int version, int what);
    bool saveFormFiles(int what, FormKind kind, const std::vector<DeclarationVersion> &forms);
    void countLoaded(int n, int version, bool step);
    QByteArray formFileBody(int what, FormKind kind, int n) const;

    QString root_;
    int year_ = 0;
    YearNames names_;
    bool english_ = false;

    std::vector<DeclarationGroup> groups_;
    std::vector<Declaration> declarations_;
    std::vector<CodeSection> codeSections_;
    std::array<std::vector<Appendix>, kFormSlots> appendices_;
    std::array<std::vector<AdditionalForm>, kFormSlots> additionalForms_;
    std::array<std::unique_ptr<std::array<std::vector<Item>, kAppendixSlots>>, kFormSlots> items_;
    std::array<std::uint8_t, kFormSlots> loaded_;
    std::array<bool, kFormSlots> loadedEnglish_{}; // the language the lists in memory were read in
    std::unique_ptr<FieldDefStore> fieldDefs_;
    int loadDeclarationIndex_ = -1; // the declaration counted during a load
    std::uint64_t generation_ = 0;
};

// The program's catalogue (the GUI's); the engine never reaches for it.
Catalogue &catalogue();

} // namespace formia

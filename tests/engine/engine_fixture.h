/*
 * Test fixture that sends messages to a recorder, gives its catalogue tax year 2025 with
 * declaration 100 loaded, and opens that declaration in the engine context. Each test then adds
 * appendices and field definitions and opens forms through open(). The fixture keeps those forms
 * alive and registered with the context until TearDown.
 */
#pragma once
// A small form set held in a catalogue of the test, without files: declaration 100 with its
// main page, a table appendix and an additional form, open in one engine context.
#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "support/records.h"

#include <gtest/gtest.h>

#include <memory>

namespace formia::test {

// Builds an "N" field with the given decimals and formula; the decimals are narrowed to an
// unsigned byte, so they must lie in 0..255.
inline FieldDef numberField(const char *lineNo, const char *bs, const char *formula = "", int dec = 0, int len = 15)
{
    FieldDef f = makeField(lineNo, bs, "N", len);
    f.decimals = static_cast<std::uint8_t>(dec);
    f.formula = QString::fromUtf8(formula);
    return f;
}

// Builds an "N" table column; the total flag marks whether it sums, and the integer tag goes
// through fieldTag.
inline FieldDef columnField(const char *bs, bool total, int tag = 0, const char *formula = "")
{
    FieldDef f = makeColumn(bs, "N", total);
    f.formula = QString::fromUtf8(formula);
    f.tag = fieldTag(tag);
    return f;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessages(&rec);
        cat.setTaxYear(2025);
        cat.declarations() = {makeDeclaration(100, 0, "100 Демо")};
        cat.setLoadedVersion(100, 0);
        context.openDeclaration(100, 0);
    }

    void TearDown() override
    {
        // Each registration holds a raw pointer to its form, so the registrations are dropped
        // before the forms they point to are destroyed.
        registrations.clear();
        forms.clear();
        setMessages(nullptr);
    }

    // The table line count is narrowed to 16 bits. The returned reference is the catalogue's
    // stored copy, so edits made through it reach the catalogue.
    Appendix &addPril(int appendix, int lines = 0)
    {
        Appendix p = makeAppendix(appendix);
        p.tableLines = static_cast<std::int16_t>(lines);
        auto &list = cat.appendices(100);
        list.push_back(p);
        return list.back();
    }

    // The definitions, built by the test before it opens a form.
    std::vector<FieldDef> &fields(int appendix, int kind = 0) { return cat.fieldDefs(formKind(kind), 100, appendix); }
    // The project's values beside them.
    ValueStore::List &values(int appendix, int kind = 0) { return *context.values.list(formKind(kind), 100, appendix); }
    // Takes an appendix index, not a number, and dereferences the stored counters without checking
    // them.
    const FormCounters &counters(int appendixIndex)
    {
        return *context.values.counters(FormKind::Page, 100, appendixIndex);
    }

    // Drops declaration 100's links before building, so definitions set since the last open are
    // seen. The new form is registered with the context before its values are filled.
    FormState &open(int appendix, const QString &lineKey = {})
    {
        context.invalidateLinks(100);
        auto form = buildForm(context, FormId::of(100, appendix, lineKey), 0, true);
        EXPECT_TRUE(form) << appendix;
        FormState &ref = *form;
        registrations.emplace_back(context.forms, form.get());
        forms.push_back(std::move(form));
        fillValues(ref, true);
        return ref;
    }

    RecordingMessages rec;
    Catalogue cat;
    EngineContext context{cat};
    // Owns every form opened by the test; the registrations below point into these objects.
    std::vector<std::unique_ptr<FormState>> forms;
    std::vector<FormRegistration> registrations;
};

} // namespace formia::test

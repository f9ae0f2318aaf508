#pragma once
// A small form set held in the process catalogue, without files: declaration 100 with its
// main page, a table appendix and an additional form.
#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "support/records.h"

#include <gtest/gtest.h>

#include <memory>

namespace formia::test {

inline FieldDef numberField(const char *lineNo, const char *bs, const char *formula = "", int dec = 0, int len = 15)
{
    FieldDef f = makeField(lineNo, bs, "N", len);
    f.decimals = static_cast<std::uint8_t>(dec);
    f.formula = QString::fromUtf8(formula);
    return f;
}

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
        Catalogue &cat = catalogue();
        cat.releaseAll();
        cat.setTaxYear(2025);
        cat.declarations() = {makeDeclaration(100, 0, "100 Демо")};
        cat.setLoadedVersion(100, 0);
        setCalculationOff(false);
        setUseLiteralScan(false);
        invalidateLinks(100);
    }

    void TearDown() override
    {
        forms.clear();
        catalogue().releaseAll();
        setMessages(nullptr);
    }

    Appendix &addPril(int appendix, int lines = 0)
    {
        Appendix p = makeAppendix(appendix);
        p.tableLines = static_cast<std::int16_t>(lines);
        auto &list = catalogue().appendices(100);
        list.push_back(p);
        return list.back();
    }

    std::vector<FieldDef> &fields(int appendix, int kind = 0)
    {
        return catalogue().fieldDefs(formKind(kind), 100, appendix);
    }

    FormState &open(int appendix, const QString &lineKey = {})
    {
        invalidateLinks(100);
        auto form = buildForm(FormId::of(100, appendix, lineKey), 0, true);
        EXPECT_TRUE(form) << appendix;
        FormState &ref = *form;
        formRegistry().add(form.get());
        forms.push_back(std::shared_ptr<FormState>(form.release(), [](FormState *f) {
            formRegistry().remove(f);
            delete f;
        }));
        fillValues(ref, true);
        return ref;
    }

    RecordingMessages rec;
    std::vector<std::shared_ptr<FormState>> forms;
};

} // namespace formia::test

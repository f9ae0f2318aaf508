// Random commits on the shipped demo forms, propagated once through the name index and once by
// the literal scan over every formula: every stored value must agree. And whole-form
// recalculations over random stale values, evaluating every change on the way and evaluating a
// cell once when the pass reaches it: the same.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace formia;

namespace {

struct OpenForms {
    std::vector<std::unique_ptr<FormState>> forms;
    std::vector<FormRegistration> registrations;
};

const int kDemoDeclarations[] = {200, 300, 910, 1001};

QStringList snapshot(const EngineContext &context)
{
    QStringList all;
    for (int n : kDemoDeclarations)
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p)
                for (int pos = 0; pos < int(context.cat().fieldDefs(kind, n, p).size()); ++pos) {
                    const FieldValue &v = context.values.get(kind, n, p, pos);
                    all << v.value << v.values.join(QLatin1Char('/'));
                }
    return all;
}

// Every appendix and additional form of the demo declarations, with a window-less form state.
OpenForms openAll(EngineContext &context)
{
    const Catalogue &cat = context.cat();
    OpenForms open;
    for (int n : kDemoDeclarations)
        for (const Appendix &p : cat.appendices(n)) {
            if (auto f = buildForm(context, FormId::of(n, p.appendix, {}), 2026, false))
                open.forms.push_back(std::move(f));
            for (const AdditionalForm &d : cat.additionalForms(n))
                if (d.appendix == p.appendix)
                    if (auto f = buildForm(context, FormId::of(n, p.appendix, d.lineList), 2026, false))
                        open.forms.push_back(std::move(f));
        }
    for (auto &f : open.forms) {
        open.registrations.emplace_back(context.forms, f.get());
        fillValues(*f, true);
    }
    return open;
}

bool loadDemoCatalogue(Catalogue &cat)
{
    const QString root = QStringLiteral(FORMIA_DIST);
    if (!QDir(root + QStringLiteral("/Data/Forms/2026")).exists())
        return false;
    setKeyMaterial(loadKeyMaterial(root));
    cat.setRoot(root);
    cat.setTaxYear(2026);
    cat.loadGroups();
    cat.loadDeclarations();
    return true;
}

} // namespace

TEST(DemoForms, IndexAndLiteralScanAgreeOnRandomCommits)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    if (!loadDemoCatalogue(cat))
        GTEST_SKIP() << "the demo form set is not built";
    QStringList results[2];
    for (int mode = 0; mode < 2; ++mode) {
        // A fresh project over the same loaded catalogue each time.
        EngineContext context(cat);
        for (int n : kDemoDeclarations)
            context.openDeclaration(n, 2026);
        context.literalScan = mode == 1;
        OpenForms open = openAll(context);
        ASSERT_GT(open.forms.size(), 5u);
        std::mt19937 rnd(2026);
        for (int step = 0; step < 150; ++step) {
            FormState &form = *open.forms[rnd() % open.forms.size()];
            std::vector<int> editable;
            for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
                const InputControl &in = form.inputs[i];
                const FieldDef *fd = form.field(in.fieldPos);
                if (in.kind == InputKind::Edit && in.enabled && !in.readOnly && in.tabStop && fd &&
                    fd->fieldKind == FieldKind::Number && fd->tag == FieldTag::None)
                    editable.push_back(i);
            }
            if (editable.empty())
                continue;
            const int input = editable[rnd() % editable.size()];
            form.sheetNo = 1 + static_cast<int>(rnd() % 2);
            fillValues(form, true);
            commitInput(form, input, QString::number(1000 + static_cast<int>(rnd() % 900000)));
        }
        results[mode] = snapshot(context);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_GT(results[0].size() - results[0].count(QString()), 50);
}

TEST(DemoForms, RecalculationAgreesWhenCellsAreEvaluatedOnceTheirInputIsReached)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    if (!loadDemoCatalogue(cat))
        GTEST_SKIP() << "the demo form set is not built";
    for (unsigned seed : {1u, 2u, 3u}) {
        QStringList results[2];
        for (int mode = 0; mode < 2; ++mode) {
            EngineContext context(cat);
            for (int n : kDemoDeclarations)
                context.openDeclaration(n, 2026);
            context.deferInRecalc = mode == 0;
            // Stale numbers in every number cell, formula cells and TAG 10 cells included, on six
            // sheets and, in table columns, on enough lines for several sheets.
            std::mt19937 rnd(seed);
            for (int n : kDemoDeclarations)
                for (const FormKind kind : kFormKinds)
                    for (int p = 0; p < kAppendixSlots; ++p) {
                        const auto &defs = cat.fieldDefs(kind, n, p);
                        ValueStore::List *list = context.values.list(kind, n, p);
                        for (int pos = 0; list && pos < static_cast<int>(defs.size()); ++pos) {
                            if (defs[pos].fieldKind != FieldKind::Number || rnd() % 4 == 0)
                                continue;
                            FieldValue &v = (*list)[pos];
                            const auto number = [&rnd] {
                                return rnd() % 5 == 0 ? QString()
                                                      : QString::number(static_cast<int>(rnd() % 200000) - 20000);
                            };
                            if (defs[pos].perSheet) {
                                v.values = QStringList{QString()};
                                const bool column = isTableColumn(defs[pos]);
                                const int entries = column ? 120 : 6;
                                // Sheet fields hold months 1..3 half of the time, so that
                                // month-keyed tables sum into their months.
                                for (int k = 0; k < entries; ++k)
                                    v.values << (!column && rnd() % 2 ? QString::number(1 + rnd() % 3) : number());
                            } else {
                                v.value = number();
                            }
                        }
                    }
            OpenForms open = openAll(context);
            ASSERT_GT(open.forms.size(), 5u);
            for (auto &f : open.forms) {
                // As a hidden recalculation does, except once as the window's own.
                f->recalcReadOnly = seed != 3;
                recalcForm(*f);
            }
            results[mode] = snapshot(context);
        }
        EXPECT_EQ(results[0], results[1]) << "seed " << seed;
    }
}

// Random commits on the shipped demo forms, propagated once through the name index and once by
// the literal scan over every formula: every stored value must agree.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"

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

QStringList snapshot(const EngineContext &context)
{
    QStringList all;
    for (int n : {200, 300, 910, 1001})
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p)
                for (int pos = 0; pos < int(context.cat().fieldDefs(kind, n, p).size()); ++pos) {
                    const FieldValue &v = context.values.get(kind, n, p, pos);
                    all << v.value << v.values.join(QLatin1Char('/'));
                }
    return all;
}

} // namespace

TEST(DemoForms, IndexAndLiteralScanAgreeOnRandomCommits)
{
    const QString root = QStringLiteral(FORMIA_DIST);
    if (!QDir(root + QStringLiteral("/Data/Forms/2026")).exists())
        GTEST_SKIP() << "the demo form set is not built";
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Catalogue cat;
    setKeyMaterial(loadKeyMaterial(root));
    QStringList results[2];
    cat.setRoot(root);
    cat.setTaxYear(2026);
    cat.loadGroups();
    cat.loadDeclarations();
    for (int mode = 0; mode < 2; ++mode) {
        // A fresh project over the same loaded catalogue each time.
        EngineContext context(cat);
        for (int n : {200, 300, 910, 1001})
            context.openDeclaration(n, 2026);
        context.literalScan = mode == 1;
        OpenForms open;
        for (int n : {200, 300, 910, 1001}) {
            for (const Appendix &p : cat.appendices(n)) {
                if (auto f = buildForm(context, FormId::of(n, p.appendix, {}), 2026, false))
                    open.forms.push_back(std::move(f));
                for (const AdditionalForm &d : cat.additionalForms(n))
                    if (d.appendix == p.appendix)
                        if (auto f = buildForm(context, FormId::of(n, p.appendix, d.lineList), 2026, false))
                            open.forms.push_back(std::move(f));
            }
        }
        ASSERT_GT(open.forms.size(), 5u);
        for (auto &f : open.forms) {
            open.registrations.emplace_back(context.forms, f.get());
            fillValues(*f, true);
        }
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

// Random commits on the shipped demo forms, propagated once through the name index and once by
// the literal scan over every formula: every stored value must agree.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace formia;

namespace {

struct OpenForms {
    std::vector<std::unique_ptr<FormState>> forms;
    ~OpenForms()
    {
        for (auto &f : forms)
            formRegistry().remove(f.get());
    }
};

QStringList snapshot()
{
    QStringList all;
    for (int n : {200, 300, 910, 1001})
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p)
                for (const FieldDef &f : catalogue().fieldDefs(kind, n, p))
                    all << f.value << f.values.join(QLatin1Char('/'));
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
    Catalogue &cat = catalogue();
    setKeyMaterial(loadKeyMaterial(root));
    QStringList results[2];
    for (int mode = 0; mode < 2; ++mode) {
        cat.releaseAll();
        cat.setRoot(root);
        cat.setTaxYear(2026);
        cat.loadGroups();
        cat.loadDeclarations();
        for (int n : {200, 300, 910, 1001})
            cat.ensureLoaded(n, 2026);
        setUseLiteralScan(mode == 1);
        OpenForms open;
        for (int n : {200, 300, 910, 1001}) {
            for (const Appendix &p : cat.appendices(n)) {
                if (auto f = buildForm(FormId::of(n, p.appendix, {}), 2026, false))
                    open.forms.push_back(std::move(f));
                for (const AdditionalForm &d : cat.additionalForms(n))
                    if (d.appendix == p.appendix)
                        if (auto f = buildForm(FormId::of(n, p.appendix, d.lineList), 2026, false))
                            open.forms.push_back(std::move(f));
            }
        }
        ASSERT_GT(open.forms.size(), 5u);
        for (auto &f : open.forms) {
            formRegistry().add(f.get());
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
        results[mode] = snapshot();
    }
    setUseLiteralScan(false);
    cat.releaseAll();
    EXPECT_EQ(results[0], results[1]);
    EXPECT_GT(results[0].size() - results[0].count(QString()), 50);
}

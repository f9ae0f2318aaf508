// The preview window over a form of the demo project: paging, blank mode, and a PDF of the form.
#include "demo_folder.hpp"

#include "print/page_output.h"
#include "print/widgets/preview_window.h"

#include <QFileInfo>

using namespace formia;
using namespace formia::test;

class PreviewTest : public DemoFolder {};

TEST_F(PreviewTest, PagesBlankModeAndPdf)
{
    ASSERT_TRUE(project->AddDecToList(decIndex(910)));
    for (TFuckingData &f : catalogue().fucks(0, 910, 0))
        if (f.StrN == QLatin1String("001") && f.BS.isEmpty())
            f.Value = QStringLiteral("48500000");
    TPrev_f preview(FormPageRequest(catalogue(), 910, 2025, 0, {}));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предварительный просмотр"));
    EXPECT_EQ(preview.request().page, 1);
    preview.PrevPageCmd(); // not before the first page
    EXPECT_EQ(preview.request().page, 1);
    screenshot(&preview, "preview_910_p1");
    preview.NextPageCmd();
    EXPECT_EQ(preview.request().page, 2);
    preview.NextPageCmd(); // not beyond the last
    EXPECT_EQ(preview.request().page, 2);
    EXPECT_TRUE(preview.blankMode());
    preview.CopyCmd();
    EXPECT_FALSE(preview.blankMode());
    const QString pdf = dir.filePath(QStringLiteral("910.pdf"));
    ASSERT_TRUE(preview.SavePdfCmd(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

#pragma once
// A small catalogue in a temporary program folder: declaration 100 of 2015 with appendix 01
// (two pages, three lines per sheet) and the fields each test adds.
#include "catalogue/catalogue.h"
#include "print/gif_support.h"
#include "print/page_layout.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace formia::test {

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        cat = std::make_unique<Catalogue>();
        cat->setRoot(dir.path());
        cat->setTaxYear(2015);
        cat->setNames(OwnYearNames(2015));
        TDec d;
        d.GroupN = 1;
        d.N = 100;
        d.VerN = 2015;
        d.Light = 0xE0FFE0;
        cat->decs().push_back(d);
        TPril p;
        p.PrilN = 1;
        p.PageKol = 2;
        p.GLinesKol = 3;
        p.GPrnDY = QStringLiteral("8/");
        cat->prils(100).push_back(p);
        req.formN = 100;
        req.verN = 2015;
        req.prilN = 1;
    }

    TPril &pril() { return cat->prils(100).front(); }

    FieldDef &add(const char *kom, int len, double x, double y, const QString &value = {})
    {
        FieldDef f;
        f.Page = 1;
        f.Kom = QString::fromLatin1(kom);
        f.Len = static_cast<std::int16_t>(len);
        f.Kl = true;
        f.BumX = x;
        f.BumY = y;
        f.Value = value;
        auto &list = cat->fieldDefs(0, 100, 1);
        list.push_back(f);
        return list.back();
    }

    // The folder of the page images of form 100 of 2015.
    QString imageFolder() const { return dir.path() + QStringLiteral("/Data/FImages/2015/100_2015/"); }

    void writeBlank(const QString &name, QSize size = QSize(2480, 3508))
    {
        QDir().mkpath(imageFolder());
        QImage blank(size, QImage::Format_Indexed8);
        blank.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        blank.fill(0);
        ASSERT_TRUE(WriteGif(blank, imageFolder() + name));
    }

    QTemporaryDir dir;
    std::unique_ptr<Catalogue> cat;
    PageRequest req;
    PrintSettings settings;
};

} // namespace formia::test

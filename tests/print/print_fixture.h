/*
 * Runs before each print test to set up a catalogue rooted in a temporary folder, with one
 * declaration, one appendix and a page request pointing at them. Tests then add printable cell
 * fields with values through add, and place blank page images through writeBlank. The context is
 * built from the catalogue, so the members must keep their declared order.
 */
#pragma once
// A small catalogue in a temporary program folder: declaration 100 of 2015 with appendix 01
// (two pages, three lines per sheet) and the fields each test adds.
#include "catalogue/catalogue.h"
#include "print/gif_support.h"
#include "print/page_layout.h"
#include "support/records.h"
#include "support/values.h"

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
        // The root is the temporary folder, so imageFolder and every file a test writes stay
        // inside it and go away with it.
        cat->setRoot(dir.path());
        cat->setTaxYear(2015);
        cat->setNames(ownYearNames(2015));
        Declaration d = makeDeclaration(100, 2015);
        d.groupNumber = 1;
        d.lightColour = 0xE0FFE0;
        cat->declarations().push_back(d);
        Appendix p = makeAppendix(1, 2);
        p.tableLines = 3;
        p.printLineSpacing = QStringLiteral("8/");
        cat->appendices(100).push_back(p);
        // The request names the same form, year and appendix that were just pushed, so printing
        // finds them without further setup.
        req.formN = 100;
        req.version = 2015;
        req.appendix = 1;
    }

    Appendix &pril() { return cat->appendices(100).front(); }

    // Appends a page field of form 100, appendix 1, printed in cells at paper position x, y, and
    // stores its value in the context. It returns the stored element rather than the local copy,
    // so that callers who set tag or other members change the field the printer reads.
    FieldDef &add(const char *kom, int len, double x, double y, const QString &value = {})
    {
        FieldDef f = makeField("", "", kom, len);
        f.printInCells = true;
        f.paperX = x;
        f.paperY = y;
        auto &list = cat->fieldDefs(FormKind::Page, 100, 1);
        list.push_back(f);
        valueOf(context, list.back()).value = value;
        return list.back();
    }

    // The folder of the page images of form 100 of 2015.
    QString imageFolder() const { return dir.path() + QStringLiteral("/Data/FImages/2015/100_2015/"); }

    // Index 0 of the colour table is white, so fill(0) gives an all-white sheet. An ASSERT inside
    // this void helper returns only from the helper: the calling test is marked failed but keeps
    // running.
    void writeBlank(const QString &name, QSize size = QSize(2480, 3508))
    {
        QDir().mkpath(imageFolder());
        QImage blank(size, QImage::Format_Indexed8);
        blank.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        blank.fill(0);
        ASSERT_TRUE(writeGif(blank, imageFolder() + name));
    }

    QTemporaryDir dir;
    std::unique_ptr<Catalogue> cat = std::make_unique<Catalogue>();
    // The context is built from *cat, so cat must be declared, and therefore constructed, before
    // it.
    EngineContext context{*cat};
    PageRequest req;
    PrintSettings settings;
};

} // namespace formia::test

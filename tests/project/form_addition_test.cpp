// Which declaration a form number brings into the project when a link or a button opens a form
// the project does not hold.
#include "project/form_addition.h"

#include "support/qt_print.h"
#include "support/records.h"

#include <gtest/gtest.h>

namespace formia::test {
namespace {

TEST(FormAddition, TheReportingYearFirstElseTheNewest)
{
    Catalogue cat;
    cat.setTaxYear(2026);
    cat.declarations() = {makeDeclaration(300, 2024), makeDeclaration(300, 26),  makeDeclaration(300, 2025),
                          makeDeclaration(910, 2023), makeDeclaration(910, 25),  makeDeclaration(910, 2024),
                          makeDeclaration(100, 2030), makeDeclaration(100, 2026)};
    struct Case {
        int number;
        int expected;
    } cases[] = {
        {300, 1},  // "26" is the reporting year written short
        {910, 4},  // no version of the year: the newest, "25" read as 2025
        {100, 7},  // the year wins over a newer version
        {555, -1}, // no such form
        {0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(declarationToAdd(cat, c.number), c.expected) << c.number;
}

TEST(FormAddition, Texts)
{
    EXPECT_EQ(addFormQuestion(QStringLiteral("300 ФНО")),
              QStringLiteral("Формы \"300 ФНО\"\r\nнет в списке заполняемых форм.\r\nЗаполнять можно только формы из "
                             "списка.\r\n\r\nДобавить эту форму в спиок?"));
    EXPECT_EQ(addFormCaption(7), QStringLiteral("Открытие формы 007"));
    EXPECT_EQ(formNotFoundText(1001), QStringLiteral("Форма 1001 не найдена."));
}

} // namespace
} // namespace formia::test

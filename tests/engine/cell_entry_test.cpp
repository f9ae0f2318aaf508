// Cell entry: what a typed text becomes in the field it is committed to, the message it leaves
// on the input and whether the commit is accepted. One field on the main page per row.
#include "common/clock.h"
#include "engine/cell_entry.h"
#include "engine_fixture.h"

using namespace formia;
using namespace formia::test;

namespace {

// The field definition of a row; defaults are a plain whole-number cell of 15 digits.
struct Cell {
    const char *kom = "N";
    int dec = 0;
    int len = 15;
    int tag = 0;
    int st = 0;
    bool razr = false;
    const char *vyr = "";
    bool req = false;
    const char *lineNo = "001";
};

struct EntryCase {
    const char *typed;
    Cell cell;
    const char *stored;
    const char *message;
    bool accepted;
};

const char *const kBadNumber = "Число введено не верно";
const char *const kNegative = "Значение этой ячейки не может быть отрицательным";
const char *const kCut =
    "Введённое число было автоматически изменено или урезано для соответствия размерности ячейки.\r\n"
    "ПРОВЕРЬТЕ ПОЛУЧЕННОЕ ЗНАЧЕНИЕ";
const char *const kFutureDate = "Дата не может быть больше текущей";
const char *const kBadDate = "Дата указана не верно";
const char *const kBadRnn = "РНН указан не верно";
const char *const kBadIin = "ИИН (БИН) указан не верно";
const char *const kBadYear = "Год должен быть не больше текущего";
const char *const kOtherTaxYear =
    "Указанный год не совпадает с выбранным отчётным годом\r(Меню - Файл - Отчётный год - 2025)";
const char *const kBadMonth = "Месяц указан неверно";
const char *const kBadDay = "День (число) указан неверно";
const char *const kBadQuarter = "Квартал указан неверно";

class CellEntry : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        setCurrentDate(QDate(2025, 6, 15));
        addPril(0);
    }
    void TearDown() override
    {
        setCurrentDate(QDate());
        EngineFixture::TearDown();
    }
};

} // namespace

TEST_F(CellEntry, TypedTextBecomesStoredValueAndMessage)
{
    const std::vector<EntryCase> cases = {
        // Decimals: "," or ".", rounded half away from zero, trailing zeros kept ("Req?" or not).
        {"1234,567", {.dec = 2}, "1234,57", "", true},
        {"1 234.5", {.dec = 2}, "1234,50", "", true},
        {"2,675", {.dec = 2}, "2,68", "", true},
        {"-2,675", {.dec = 2}, "-2,68", "", true},
        {"5,1", {.dec = 2, .req = true}, "5,10", "", true},
        {"0,004", {.dec = 2, .req = true}, "", "", true},
        // Without decimals or digit groups the text is kept as typed: no rounding.
        {"2,5", {}, "2,5", "", true},
        {"2,5", {.razr = true}, "3", "", true},
        // Zero is held empty; only a plain "0" passes without a message.
        {"0", {}, "", "", true},
        {"0,00", {.dec = 2}, "", "", true},
        {"00", {}, "", kBadNumber, false},
        {"abc", {}, "", kBadNumber, false},
        {"abc", {.dec = 2}, "", kBadNumber, false},
        {"1,2,3", {.dec = 2}, "", kBadNumber, false},
        {"5-5", {}, "", kBadNumber, false},
        // TAG 15 (VAT rate) keeps "0"; the dashes of "no rate" read as arithmetic and become "0".
        {"0", {.len = 4, .tag = 15}, "0", "", true},
        {"----", {.len = 4, .tag = 15}, "0", "", true},
        // Negatives: refused with "Ст?" 1, but only in cells of at most 12 digits.
        {"-5", {.len = 12, .st = 1}, "", kNegative, false},
        {"2-7", {.dec = 2, .len = 12, .st = 1}, "", kNegative, false},
        {"-5", {.len = 15, .st = 1}, "-5", "", true},
        {"-5", {.len = 12}, "-5", "", true},
        // Typed arithmetic.
        {"2+3", {.dec = 2}, "5,00", "", true},
        {"10/4", {}, "3", "", true},
        {"(1+2)*3", {.dec = 1}, "9,0", "", true},
        {"1 000+500", {.razr = true, .vyr = "R"}, "1500", "", true},
        // Codes with leading zeros stay as typed in plain cells; a text longer than the input takes
        // is cut where typing would stop (its length, a decimals cell one more for the comma).
        {"007", {.len = 3}, "007", "", true},
        {"1234567", {.len = 5}, "12345", "", true},
        {"1234567", {.len = 5, .razr = true}, "12345", "", true},
        // Numbers past the length are cut (integer part from the left) with a warning.
        {"123456,78", {.dec = 2, .len = 5}, "123,00", kCut, false},
        {"1234567", {.len = 7, .razr = true}, "1234567", "", true},
        // Text is stored as typed, up to its length.
        {"  длинный текст  ", {.kom = "T", .len = 5}, "  дли", "", true},
        // A text kept in CP1251 refuses what it cannot hold; a Unicode text keeps it.
        {"Әлия Нұрланқызы",
         {.kom = "T", .len = 20, .vyr = "C"},
         "",
         "В этой ячейке не могут храниться символы: Әұқ",
         false},
        {"Әлия 😀", {.kom = "T", .len = 20}, "Әлия 😀", "", true},
        // A check box is not committed from text.
        {"1", {.kom = "C", .len = 1}, "", "", true},
        // Dates (today 15.06.2025); a length of 8 holds the four-digit year.
        {"1.2.24", {.kom = "D", .len = 8}, "01.02.2024", "", true},
        {"15,06,2025", {.kom = "D", .len = 8}, "15.06.2025", "", true},
        {"3", {.kom = "D", .len = 8}, "03.06.2025", "", true},
        {"1.2.24", {.kom = "D", .len = 6}, "01.02.24", "", true},
        // A date that names no day is refused as mistyped, not cleared without a word.
        {"31.02.2024", {.kom = "D", .len = 8}, "", kBadDate, false},
        {"2024-02-10", {.kom = "D", .len = 8}, "", kBadDate, false},
        {"  .  .    ", {.kom = "D", .len = 8}, "", "", true},
        {"16.06.2025", {.kom = "D", .len = 8}, "", kFutureDate, false},
        {"16.06.2025", {.kom = "D", .len = 8, .st = 1}, "16.06.2025", "", true},
        {"01.01.1970", {.kom = "D", .len = 8, .st = 1}, "", kBadDate, false},
        // TAG 1 RNN and TAG 33 IIN/BIN by their control digits.
        {"6004 0001 2345", {.len = 12, .tag = 1}, "600400012345", "", true},
        {"600400012346", {.len = 12, .tag = 1}, "", kBadRnn, false},
        {"860101300007", {.len = 12, .tag = 33}, "860101300007", "", true},
        {"860101300008", {.len = 12, .tag = 33}, "", kBadIin, false},
        // TAG 2 year: two-digit years go to this century up to 30, within the last 50 years.
        {"24", {.len = 4, .tag = 2}, "2024", "", true},
        {"1970", {.len = 4, .tag = 2}, "", kBadYear, false},
        {"2026", {.len = 4, .tag = 2}, "", kBadYear, false},
        {"2026", {.len = 4, .tag = 2, .st = 1}, "2026", "", true},
        {"5", {.len = 2, .tag = 2}, "25", "", true},
        {"99", {.len = 2, .tag = 2}, "99", "", true},
        // The year of the main page is held to the reporting year (2025) and the one before.
        {"2024", {.len = 4, .tag = 2, .lineNo = "1"}, "2024", kOtherTaxYear, false},
        {"2023", {.len = 4, .tag = 2, .lineNo = "1"}, "", kOtherTaxYear, false},
        // TAG 3 month, TAG 4 day, TAG 5 quarter.
        {"1", {.len = 2, .tag = 3}, "01", "", true},
        {"13", {.len = 2, .tag = 3}, "", kBadMonth, false},
        {"0", {.len = 2, .tag = 3}, "", kBadMonth, false},
        {"7", {.len = 2, .tag = 4}, "07", "", true},
        {"32", {.len = 2, .tag = 4}, "", kBadDay, false},
        {"123", {.len = 5, .tag = 4}, "00123", "", true},
        {"3", {.len = 2, .tag = 5}, "03", "", true},
        {"5", {.len = 1, .tag = 5}, "", kBadQuarter, false},
    };

    for (const EntryCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.typed << "\" into " << c.cell.kom << " dec " << c.cell.dec
                                          << " len " << c.cell.len << " tag " << c.cell.tag << " st " << c.cell.st);
        registrations.clear();
        forms.clear();
        context.values.clearDeclaration(100);
        FieldDef f = numberField(c.cell.lineNo, "", "", c.cell.dec, c.cell.len);
        f.fieldKind = fieldKindFromLetter(QLatin1Char(*c.cell.kom ? *c.cell.kom : 0));
        f.tag = fieldTag(c.cell.tag);
        f.st = c.cell.st;
        f.groupDigits = c.cell.razr;
        f.alignment = QString::fromUtf8(c.cell.vyr);
        f.keepZeros = c.cell.req;
        fields(0) = {f};
        FormState &form = open(0);
        const int input = form.inputOf(0);
        ASSERT_GE(input, 0);

        EXPECT_EQ(commitInput(form, input, QString::fromUtf8(c.typed)), c.accepted);
        EXPECT_EQ(values(0)[0].value, QString::fromUtf8(c.stored));
        EXPECT_EQ(form.inputs[input].message, QString::fromUtf8(c.message));
    }
}

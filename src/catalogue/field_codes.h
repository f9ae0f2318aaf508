#pragma once
// The codes that the form data store as numbers or letters: what a field's "TAG" switches on,
// the component kind "Ком" of a field, and the two kinds of forms. The stored values never
// change; a code the program does not name still loads, keeps its value and means nothing.
#include <QChar>

#include <cstdint>

namespace formia {

enum class FieldTag : std::int16_t {
    None = 0,
    Rnn = 1,  // taxpayer number (RNN), checked on entry; a column with it has no total
    Year = 2, // reporting year
    Month = 3,
    Day = 4, // not limited to 31 when "Длина" > 2
    Quarter = 5,
    Name = 6,
    Currency = 7,         // currency code, picked from the currency list
    SheetNumber = 8,      // number of the current sheet
    SheetCount = 9,       // number of sheets
    DoubleEntry = 10,     // computed by its formula, but may be typed over
    PositiveOnly = 11,    // a column total or a line that takes a column counts gains only
    NegativeOnly = 12,    // ... losses only
    SheetValueCount = 13, // a sheet field reference takes the number of sheets, not their sum
    XmlOneOrZero = 14,    // with "Длина" 1: exported as 1, every other value as 0
    VatRate = 15,         // VAT rate: 0 and "----" are held and shown
    MarkByHand = 16,      // appendix marks the user may set
    XmlCustomsCode = 17,  // exported split by spaces as "0000 00 000 0"
    SheetSubtotal = 18,   // a sheet field after a column: that column's sum on each sheet
    XmlBoolean = 19,      // exported as true/false
    XmlDotDecimal = 20,   // exported with "." as decimal point
    XmlRoundedTotal = 21, // totalled as usual, exported rounded to whole numbers
    XmlEmptyAsZero = 22,  // empty numbers of a grouped column exported as 0
    Computed = 23,        // computed by the form's own rules: shown, never typed (imported packages)
    IinBin = 33,          // individual or business identification number, checked on entry
    SheetNumberNotPrinted = 108,
    SheetNumberSingle = 208, // only one sheet is possible

    // Requisites, filled from the current taxpayer.
    FirstRequisite = 801,
    RequisiteRnn = 801,
    RequisitePersonName = 802,
    RequisiteEntrepreneurName = 805,
    RequisiteCompanyName = 809,
    RequisiteNameStart = 811, // the first "Длина" characters of the full name
    RequisiteActivityCode1 = 813,
    RequisiteActivityShare1 = 816,
    RequisitePerson1 = 822,
    RequisitePerson4 = 825,
    RequisiteRepresentativeRnn = 826,
    RequisiteIinBin = 833,
    FilingDate = 840,
    LastDateRequisite = 849,
    TaxAuthority = 850,
    LastRequisite = 850,
};

constexpr FieldTag fieldTag(int number)
{
    return static_cast<FieldTag>(number);
}

constexpr int tagNumber(FieldTag tag)
{
    return static_cast<int>(tag);
}

// TAG 801-850: the value comes from the taxpayer's requisites.
constexpr bool isRequisite(FieldTag tag)
{
    return tag >= FieldTag::FirstRequisite && tag <= FieldTag::LastRequisite;
}

// The number of the current sheet, printed or not, or of the only sheet.
constexpr bool isSheetNumber(FieldTag tag)
{
    return tag == FieldTag::SheetNumber || tag == FieldTag::SheetNumberNotPrinted || tag == FieldTag::SheetNumberSingle;
}

// A period field whose value follows the project: year, month or quarter.
constexpr bool isPeriod(FieldTag tag)
{
    return tag == FieldTag::Year || tag == FieldTag::Month || tag == FieldTag::Quarter;
}

// "Ком": the letter is the stored value; empty is a label without an input.
enum class FieldKind : char16_t {
    Label = 0,
    Number = u'N',
    Text = u'T',
    Date = u'D',
    Check = u'C',
    Marks = u'P', // choice of appendices
};

// The letter as stored ("" for a label) and back. Letters are held in upper case; a blank
// counts as no letter; any other letter is kept as it is and means no known kind.
QChar kindLetter(FieldKind kind);
FieldKind fieldKindFromLetter(QChar letter);

// Pages of declarations and appendices ("Fields.dat"), or additional forms ("DFields.dat").
// The files and the field definition store index them 0 and 1.
enum class FormKind : std::uint8_t { Page = 0, Additional = 1 };

constexpr FormKind kFormKinds[] = {FormKind::Page, FormKind::Additional};

constexpr int kindIndex(FormKind kind)
{
    return static_cast<int>(kind);
}

constexpr FormKind formKind(int index)
{
    return index == 1 ? FormKind::Additional : FormKind::Page;
}

} // namespace formia

#pragma once
// One field definition of a form page: 34 persisted attributes (in file order). Attribute
// captions of the field editor are given in the comments. The values a project holds for the
// field live in the project's value store, not here.
#include "catalogue/field_codes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace formia {

struct FieldDef {
    QString lineKey;                        //  1 additional-form key (kind 1 only)
    std::int16_t page = 0;                  //  2 page
    QString lineNo;                         //  3 "Стр./П", at most 3 characters
    QString letter;                         //  4 "БС"
    QString label;                          //  5 "Метка/текст", multi-line (CR LF)
    std::int16_t labelX = 0;                //  6 "М.X"
    std::int16_t labelY = 0;                //  7 "М.Y"
    FieldKind fieldKind = FieldKind::Label; //  8 "Ком"
    std::int16_t inputX = 0;                //  9 "К.X"
    std::int16_t inputY = 0;                // 10 "K.Y"
    std::int16_t length = 0;                // 11 "Длина"
    std::uint8_t decimals = 0;              // 12 "Дроб"
    bool groupDigits = false;               // 13 "Разр?"
    QString alignment;                      // 14 "Выр": L R C or empty
    bool percent = false;                   // 15 "Проц?"
    FieldTag tag = FieldTag::None;          // 16 "TAG"
    double paperX = 0;                      // 17 "БумX", millimetres
    double paperY = 0;                      // 18 "БумY"
    bool printInCells = false;              // 19 "Кл?"
    std::int16_t paperLength = 0;           // 20 "Б.Дл"
    bool bold = false;                      // 21 "Bold"
    QString formula;                        // 22 "Откуда"
    QString columnDy;                       // 23 "Графа.Доп. DY"
    QString wrapSpec;                       // 24 "П-носы"
    std::int16_t inputWidth = 0;            // 25 "Э.Дл"
    std::int16_t labelWidth = 0;            // 26 "Э.Дл.М"
    QString predefined;                     // 27 "Предопределённое значение", multi-line
    bool perSheet = false;                  // 28 "Лист?"
    bool isColumn = false;                  // 29 "Граф?"
    bool hasTotal = false;                  // 30 "Итог?"
    std::int32_t st = 0;                    // 31 "Ст?": read it through the accessors below
    bool keepZeros = false;                 // 32 "Req?"
    QString xmlTags;                        // 33 "XML"
    QString referenceBinding;               // 34 "1C"

    // "Ст?" means something else for each kind of field.
    // A text (or date) not printed in cells: the number of printed lines.
    int printedLineCount() const { return st > 0 ? st : 1; }
    // Check boxes with the same non-zero group act as radio buttons.
    int radioGroup() const { return st; }
    // Numbers: 1 refuses negative values, 3 prints a column total on the first page only.
    bool notNegative() const { return st == 1; }
    bool totalOnFirstPageOnly() const { return st == 3; }
    // Dates: any non-zero value lets the date lie after today.
    bool futureDateAllowed() const { return st != 0; }
    // Year fields: 1 accepts any year, not only the last fifty up to this one.
    bool anyYearAllowed() const { return st == 1; }
    // Requisites: which part (word of the name, person) the cell takes; 0 the whole value.
    int requisitePart() const { return st; }
};

// The attributes of one record line after the appendix number (35 fields in all). Reading never
// fails: missing fields take their defaults, texts are cut to their lengths.
FieldDef parseFieldDef(QStringView rest);
// The appendix number and the record as the writer writes it; kind 0 writes an empty key.
QString fieldDefLine(FormKind kind, int appendix, const FieldDef &f);
// The line ends in the default tail: every attribute from "Стр./П" on at its default.
bool isDefaultFieldDefLine(const QString &line);
// The 51 characters of the default tail.
QString defaultFieldDefTail();

// Whether a field's values are written in UTF-8 in project files: Unicode text fields, and
// requisites when plain. The others are written in CP1251 and hold only what it can.
bool isUnicodeValueField(const FieldDef &f);

// The cell identifier of project files: 100.00.001_A, d100.02.005/006g_C.
QString cellIdentifier(FormKind kind, int formN, int appendix, const FieldDef &f);

} // namespace formia

#pragma once
// One field definition of a form page: 34 persisted attributes (in file order) and the run-time
// value of its cells. Attribute captions of the field editor are given in the comments.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace formia {

// Entry 0 is the column total (or unused); entries are written from entry 0.
using ValueList = QStringList;

struct FieldDef {
    QString DopKey;          //  1 additional-form key (kind 1 only)
    std::int16_t Page = 0;   //  2 page
    QString StrN;            //  3 "Стр./П", at most 3 characters
    QString BS;              //  4 "БС"
    QString Label;           //  5 "Метка/текст", multi-line (CR LF)
    std::int16_t MX = 0;     //  6 "М.X"
    std::int16_t MY = 0;     //  7 "М.Y"
    QString Kom;             //  8 "Ком": N T D C P or empty
    std::int16_t KX = 0;     //  9 "К.X"
    std::int16_t KY = 0;     // 10 "K.Y"
    std::int16_t Len = 0;    // 11 "Длина"
    std::uint8_t Dec = 0;    // 12 "Дроб"
    bool Razr = false;       // 13 "Разр?"
    QString Vyr;             // 14 "Выр": L R C or empty
    bool Proc = false;       // 15 "Проц?"
    std::int16_t Tag = 0;    // 16 "TAG"
    double BumX = 0;         // 17 "БумX", millimetres
    double BumY = 0;         // 18 "БумY"
    bool Kl = false;         // 19 "Кл?"
    std::int16_t BLen = 0;   // 20 "Б.Дл"
    bool Bold = false;       // 21 "Bold"
    QString Formula;         // 22 "Откуда"
    QString GrafaDY;         // 23 "Графа.Доп. DY"
    QString Perenos;         // 24 "П-носы"
    std::int16_t ELen = 0;   // 25 "Э.Дл"
    std::int16_t ELenM = 0;  // 26 "Э.Дл.М"
    QString Predef;          // 27 "Предопределённое значение", multi-line
    bool List = false;       // 28 "Лист?"
    bool Graf = false;       // 29 "Граф?"
    bool Itog = false;       // 30 "Итог?"
    std::int32_t St = 0;     // 31 "Ст?"
    bool Req = false;        // 32 "Req?"
    QString XML;             // 33 "XML"
    QString C1;              // 34 "1C"

    // Run-time state, never in the field files.
    QString Value;
    ValueList Values;
    QString Note;
    std::uint8_t Flags = 0; // bit 7: a TAG 10 value now comes from its formula
};

constexpr std::uint8_t kFlagFromFormula = 0x80;

// The attributes of one record line after the appendix number (35 fields in all). Reading never
// fails: missing fields take their defaults, texts are cut to their lengths.
FieldDef parseFieldDef(QStringView rest);
// The appendix number and the record as the writer writes it; kind 0 writes an empty key.
QString fieldDefLine(int kind, int prilN, const FieldDef &f);
// The line ends in the default tail: every attribute from "Стр./П" on at its default.
bool isDefaultFieldDefLine(const QString &line);
// The 51 characters of the default tail.
QString defaultFieldDefTail();

// The cell identifier of project files: 100.00.001_A, d100.02.005/006g_C.
QString CellIdentifier(int kind, int formN, int prilN, const FieldDef &f);

} // namespace formia

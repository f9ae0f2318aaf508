#pragma once
// The records of the form catalogue: groups, declarations, appendices, additional forms,
// items and tax code sections. Plain values; texts are held as QString (CP1251 on disk).
#include <QString>

#include <cstdint>

namespace formia {

// Form numbers 0..1099 and appendix numbers 0..99 index the per-form lists directly.
constexpr int kMaxFormN = 1099;
constexpr int kFormSlots = kMaxFormN + 1;
constexpr int kPrilSlots = 100;
// The loaded-version byte of a form number that holds nothing.
constexpr std::uint8_t kNotLoaded = 255;

struct TGroup {
    std::int32_t GroupN = 0;
    QString Name;
    QString Info; // multi-line, CR LF
};

struct TDec {
    std::int16_t GroupN = 0;
    std::uint16_t N = 0;
    std::uint32_t Dark = 0x000000;
    std::uint32_t Light = 0xFFFFFF;
    std::uint32_t Sel = 0xC0C0C0;
    std::int16_t PrilKol = 0;
    std::int16_t RaschN = 0;
    QString Name;
    QString Info; // multi-line
    std::int32_t LoadCount = 0;
    std::int32_t VerN = 0; // four-digit year or 0; 10..99 mean 2010..2099
};

// Run-time state of an appendix or additional form, kept by the engine and the project file;
// never stored in the catalogue files and cleared on load.
struct FormRuntime {
    int filledOwn = 0;          // filled cells changed from the form's own window
    int filledOther = 0;        // filled cells changed from other forms
    bool handNumbering = false; // table lines numbered by hand
};

struct TPril {
    std::int16_t PrilN = 0;
    std::int16_t PageKol = 0;
    std::uint16_t Orient = 0; // 0 portrait, 1 landscape
    std::int16_t GLinesKol = 0;
    std::int16_t GLinesKol2 = 0;
    bool EnableGrafaDY = true;
    bool IsNotTableForm = false;
    QString GPrnDY;
    bool GFit = false;
    QString PageWidths;
    QString PageHeights;
    QString Name; // multi-line
    QString Info; // multi-line
    QString CopyDX, CopyDY, BlankDX, BlankDY;
    bool ChildPril = false;
    QString CtrlIf, CtrlThen, CtrlElse; // CtrlElse multi-line
    QString ImageHeight;
    QString FormID;
    bool NotReady = false;
    QString Meg;
    FormRuntime runtime;
};

struct TDop {
    std::int16_t PrilN = 0;
    std::int16_t PageKol = 0;
    std::uint16_t Orient = 0;
    QString StrNList; // line numbers of the appendix, "/"-separated
    bool EnableGrafaDY = false;
    std::int16_t GLinesKol = 0;
    std::int16_t GLinesKol2 = 0;
    std::int16_t GFirstN = 0;
    QString GPrnDY;
    bool GFit = false;
    QString PageWidths;
    QString PageHeights;
    QString CopyDX, CopyDY, BlankDX, BlankDY;
    QString FormID;
    QString CtrlIf, CtrlThen, CtrlElse; // CtrlElse multi-line
    QString PageIDs;
    QString MonthStrN;
    bool ThisIsPril = false;
    FormRuntime runtime;
};

struct TPunkt {
    QString OwnerKey; // empty for the appendix itself, else the additional form's line list
    QString StrN;
    QString Name;
    QString Info; // multi-line; may contain "|"
};

struct TRazdel {
    QString RazdelN;
    QString Name;
    QString FirstArticle;
    QString LastArticle;
};

// A version of 10..99 stands for 2010..2099.
int NormalVerN(int verN);
// The loaded-version byte of a version: 0..99 (the version modulo 100 above 99).
std::uint8_t VersionByte(int verN);

} // namespace formia

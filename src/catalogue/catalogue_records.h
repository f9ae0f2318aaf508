#pragma once
// The records of the form catalogue: groups, declarations, appendices, additional forms,
// items and tax code sections. Plain values; texts are held as QString (CP1251 on disk).
#include <QString>

#include <cstdint>

namespace formia {

// Form numbers 0..1099 and appendix numbers 0..99 index the per-form lists directly.
constexpr int kMaxDeclaration = 1099;
constexpr int kFormSlots = kMaxDeclaration + 1;
constexpr int kAppendixSlots = 100;
// The loaded-version byte of a form number that holds nothing.
constexpr std::uint8_t kNotLoaded = 255;

struct DeclarationGroup {
    std::int32_t groupNumber = 0;
    QString name;
    QString info; // multi-line, CR LF
};

struct Declaration {
    std::int16_t groupNumber = 0;
    std::uint16_t number = 0;
    std::uint32_t darkColour = 0x000000;
    std::uint32_t lightColour = 0xFFFFFF;
    std::uint32_t selectionColour = 0xC0C0C0;
    std::int16_t appendixCount = 0;
    std::int16_t calculationNumber = 0;
    QString name;
    QString info; // multi-line
    std::int32_t loadCount = 0;
    std::int32_t version = 0; // four-digit year or 0; 10..99 mean 2010..2099
};

struct Appendix {
    std::int16_t appendix = 0;
    std::int16_t pageCount = 0;
    std::uint16_t orientation = 0; // 0 portrait, 1 landscape
    std::int16_t tableLines = 0;
    std::int16_t tableLinesNext = 0;
    bool enableColumnDy = true;
    bool notTableForm = false;
    QString printLineSpacing;
    bool fitColumns = false;
    QString pageWidths;
    QString pageHeights;
    QString name; // multi-line
    QString info; // multi-line
    QString copyDx, copyDy, blankDx, blankDy;
    bool childAppendix = false;
    QString checkIf, checkThen, checkElse; // CtrlElse multi-line
    QString imageHeight;
    QString formId;
    bool notReady = false;
    QString sourceForm;
};

struct AdditionalForm {
    std::int16_t appendix = 0;
    std::int16_t pageCount = 0;
    std::uint16_t orientation = 0;
    QString lineList; // line numbers of the appendix, "/"-separated
    bool enableColumnDy = false;
    std::int16_t tableLines = 0;
    std::int16_t tableLinesNext = 0;
    std::int16_t firstLineNo = 0;
    QString printLineSpacing;
    bool fitColumns = false;
    QString pageWidths;
    QString pageHeights;
    QString copyDx, copyDy, blankDx, blankDy;
    QString formId;
    QString checkIf, checkThen, checkElse; // CtrlElse multi-line
    QString pageIds;
    QString monthLineNo;
    bool titledAsAppendix = false;
};

struct Item {
    QString ownerKey; // empty for the appendix itself, else the additional form's line list
    QString lineNo;
    QString name;
    QString info; // multi-line; may contain "|"
};

struct CodeSection {
    QString number;
    QString name;
    QString firstArticle;
    QString lastArticle;
};

// A version of 10..99 stands for 2010..2099.
int normalVersion(int version);
// The loaded-version byte of a version: 0..99 (the version modulo 100 above 99).
std::uint8_t versionByte(int version);

} // namespace formia

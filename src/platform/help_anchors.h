#pragma once
// Every place of "Help/index.htm" the program opens, in one table: a window's F1, a dialog's
// "Справка". The help page must hold each of them (a test reads the page against this table).
#include <QString>

#include <array>
#include <string_view>

namespace formia::help {

inline constexpr std::string_view FillState = "_FillState"; // the project window
inline constexpr std::string_view Tree = "_Tree";           // the declarations list
inline constexpr std::string_view Dops = "_Dops";           // an additional form
inline constexpr std::string_view Filling = "_Filling";     // a form window
inline constexpr std::string_view Docs = "_Docs";           // the tax code
inline constexpr std::string_view Spravs = "_Spravs";       // the reference documents
inline constexpr std::string_view OptView = "_OptView";     // the settings, by page
inline constexpr std::string_view OptFilling = "_OptFilling";
inline constexpr std::string_view OptPrint = "_OptPrint";
inline constexpr std::string_view CellProp = "_CellProp"; // cell properties
inline constexpr std::string_view Import = "_Import";     // table import
inline constexpr std::string_view Import1C = "_Import1C"; // accounting import and its file format
inline constexpr std::string_view Print = "_Print";       // the preview
inline constexpr std::string_view PrintBW = "_PrintBW";   // the preview of a blank
inline constexpr std::string_view Rekvizits = "_Rekvizits";
inline constexpr std::string_view SaveXML = "_SaveXML";
inline constexpr std::string_view AutoLists = "_AutoLists";
inline constexpr std::string_view Calc = "_Calc";

inline constexpr std::array<std::string_view, 18> kAll = {
    FillState, Tree,   Dops,     Filling, Docs,    Spravs,    OptView, OptFilling, OptPrint,
    CellProp,  Import, Import1C, Print,   PrintBW, Rekvizits, SaveXML, AutoLists,  Calc};

// "#" + the anchor, as the windows name their help place.
inline QString fragment(std::string_view anchor)
{
    return QLatin1Char('#') + QString::fromLatin1(anchor.data(), static_cast<qsizetype>(anchor.size()));
}

} // namespace formia::help

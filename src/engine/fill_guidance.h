#pragma once
// The fill-in guidance of a focused cell: which catalogue item explains its line and the text
// the information panel shows, with the mentions of the cell's column or line set in bold
// ("~...~"); the text of a section button; and the form an open-form button leads to. Computed
// from the definitions and the names the form gives its inputs, without a window.
#include "catalogue/catalogue_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace formia {

class EngineContext;
class FormState;
struct FieldDef;

// The first index from `start` on, within the run of items of `ownerKey`, whose line code is
// `code`; -1 when the run or the list ends first (or start is -1).
int itemIndexFrom(const std::vector<Item> &items, int start, const QString &code, const QString &ownerKey);

// What the guidance needs to know of the window's form.
struct GuidanceForm {
    int declaration = 0;
    int appendix = 0;
    bool additional = false;
    QString ownerKey; // the additional form's key; empty for a page of an appendix
    bool multiSheet = false;
    int linesPerSheet = 1;
    int firstItem = -1; // the first item of ownerKey
};
GuidanceForm guidanceFormOf(const FormState &form);
// The information panel is shown when the form has items of its own and the setting
// "Информация по заполнению" is on.
bool infoPanelShown(const GuidanceForm &form, bool fillInfoSetting);

// What the status bar shows of a focused cell in debug mode: the input's name, and the field's
// formula with the number of entries of its list of values.
struct CellDebugStatus {
    QString input;
    QString formula;
};
CellDebugStatus cellDebugStatus(const FormState &form, int input);

struct CellExplanation {
    bool shown = false; // false: the panel is left as it is (the input names no line)
    int item = -1;      // the item whose text is shown
    QString text;       // in the explanation markup
    bool noInfo = true;
    bool scrollToTop = false; // the first line: the blank goes back to its top
};

// The explanation of the cell an input shows (`inputName` such as e_001_A or e_g_A_3_1).
CellExplanation explainCell(const std::vector<Item> &items, const GuidanceForm &form, const FieldDef &f,
                            const QString &inputName);
CellExplanation explainInput(const FormState &form, int input);

// A section button: the item "_" + the field's letter.
struct SectionText {
    bool found = false;
    QString panelText;  // for a shown panel
    QString boxCaption; // for a hidden panel: an information box
    QString boxText;
};
SectionText sectionButtonText(const std::vector<Item> &items, const GuidanceForm &form, const FieldDef &f);

// Where an open-form button or one of its menu items leads.
struct OpenFormTarget {
    int declaration = 0;
    int appendix = 0;
    bool additional = false;
    QString key;  // an additional form's key
    QString cell; // the cell focused there; empty for none
    bool operator==(const OpenFormTarget &) const = default;
};
// The first reference of the formula to another form (or to an additional form). shift: Shift
// held down (an additional form's cell is then the formula's last character).
std::optional<OpenFormTarget> openFormTarget(const QString &formula, int declaration, int appendix, bool shift);
// The version a target opens in: the window's own for its own declaration, else the one the
// project holds of the target's declaration (0 when it holds none).
int targetVersion(const EngineContext &context, int targetDeclaration, int ownDeclaration, int ownVersion);
// A target menu caption: "Ф. 100.01.001A" (a form and a cell) or "Д. 100.02.005" (an additional form).
std::optional<OpenFormTarget> menuTarget(const QString &caption);

} // namespace formia

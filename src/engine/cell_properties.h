#pragma once
// What the cell menu changes in the definition behind a cell: its properties ("Свойства
// ячейки"), where it is printed ("Координаты печати"), its note and the user list it completes
// from. The rules live here so that the dialogs, formia-cli and the tests agree; each change
// that touches the definition writes the declaration's field file at once.
#include "catalogue/form_id.h"

#include <QString>

namespace formia {

class EngineContext;
class FormState;
struct FieldDef;

// How the dialog titles name a cell: "графы 100.01.C", "строки 100.00.001A", and the same
// "доп. формы" forms of an additional form (its key with "/" written ", ").
QString cellDesignation(const FormId &form, const FieldDef &f);

// The fields of "Свойства ячейки" as the dialog shows them.
struct CellProperties {
    QString formula; // without a leading "=", trimmed
    bool editable = false;
    QString label;
    QString labelX, labelY, inputX, inputY;
    QString kind; // "", N, T, D, C, P
    QString length, decimals;
    QString alignment; // "", L, C, R
    QString tag;
    QString reference; // "1C"
    bool groupDigits = false, percent = false, inCells = false;
    bool column = false; // shown only
    bool total = false;
    bool notNegative = false;
    QString xml;
};

CellProperties cellPropertiesOf(const FieldDef &f);
// "Разрешить изменение значения вручную" takes clicks while there is a formula and the cell is
// not a TAG 10 cell (whose formula and typing share the cell anyway).
bool editableEnabled(const QString &formula, const QString &tagText);
// "Значение ячейки не может быть отрицательным": a number cell without a formula.
bool notNegativeEnabled(const QString &kind, const QString &formula);
bool totalEnabled(const CellProperties &p);

// What typing and pasting may put into the inputs.
QString formulaTyped(const QString &text); // the formula's character set
QString recordSafe(QString text);          // without "@" and "|" (they split the record line)
// "Справ:" takes 4 characters; a longer binding already stored (a table with a neighbour field,
// "01/0/-1/3") keeps its length, so that confirming the dialog never cuts it.
constexpr int kReferenceLimit = 4;
int referenceLimit(const QString &stored);
constexpr int kNoteLimit = 16384;

// The rules of OK applied to a definition. True when "Откуда" changed.
bool applyCellProperties(const CellProperties &p, FieldDef &f);

enum class SaveOutcome { Unchanged, Saved, SaveFailed };

// OK of "Свойства ячейки" for a field: the definition takes the properties, the field file is
// written, and when the formula changed the open forms follow: which inputs take typing, then a
// table column's form is recalculated and any other field evaluated at `sheet` (its form's
// current sheet when 0). *valueChanged tells whether the cell's value moved (the project is
// then unsaved). `form` is an open form of the field's form; without one nothing is evaluated.
SaveOutcome confirmCellProperties(EngineContext &context, const FieldId &field, int version, const CellProperties &p,
                                  FormState *form, bool *valueChanged = nullptr);

// Switches the inputs of a field in every open form between taking typing and not (a column's
// computed total stays as it is).
void setEditables(EngineContext &context, const FieldId &field, bool editable);

// "Координаты печати": millimetres from the coloured area of the blank, 0 to 999, two decimals.
struct PrintCoordinates {
    double left = 0;
    double top = 0;
    QString wrap; // "П-носы"
};
double clampPaperMillimetres(double mm);
// A typed coordinate: "," or "." as the decimal point; anything else reads 0.
double paperMillimetres(const QString &text);
PrintCoordinates printCoordinatesOf(const FieldDef &f);
SaveOutcome savePrintCoordinates(EngineContext &context, const FieldId &field, int version, const PrintCoordinates &c);

// A note as the dialog stores it: trimmed, without "@" and "|", at most kNoteLimit characters.
QString cleanNote(const QString &typed);
// What the information panel shows for a note.
QString notePanelText(const QString &note);

// "Привязать к списку..." / "Убрать список": the TAG becomes the list's id (701-799) or 0.
// A list outside that range, or the one already bound, changes nothing.
bool bindListTag(FieldDef &f, int listId);
bool unbindListTag(FieldDef &f);
SaveOutcome bindList(EngineContext &context, const FieldId &field, int version, int listId);
SaveOutcome unbindList(EngineContext &context, const FieldId &field, int version);

// Writes the field file that holds a form's definitions ("Fields.dat" or "DFields.dat").
bool saveFieldFile(EngineContext &context, const FormId &form, int version);

} // namespace formia

#pragma once
// The state of one open form, with the inputs its window shows, built from the catalogue
// record and the field definitions without any widget. The window only draws these inputs
// and hands typed text back; a form that no window shows (recalculation, printing, the CLI)
// is the same object with `shown` false.
#include "catalogue/field_def.h"
#include "catalogue/form_id.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace formia {

enum class InputKind { Edit, Date, Check, Mark };

struct InputControl {
    QString name; // e_001_A, e_g_C_5, d_..., c_..., shaPr_...
    InputKind kind = InputKind::Edit;
    int fieldPos = -1; // position of the field definition (the control's tag)
    int page = 1;
    int line = -1;         // table line (0 = the total line); -1 for other inputs
    int markAppendix = -1; // appendix mark: the appendix number of the box
    bool enabled = true;
    bool readOnly = false;
    bool tabStop = true;
    bool grey = false;        // shown in grey (a table cell with a fixed value)
    bool unicode = false;     // free text that may hold any character
    bool sheetNumber = false; // TAG 8, 108, 208
    bool sheetCount = false;  // TAG 9
    int maxLength = 0;
    int x = 0, y = 0, w = 0, h = 21;
    QString text;            // what the input shows
    bool checked = false;    // check boxes and appendix marks
    QString message;         // a validation message waiting for the next focus
    QStringList openTargets; // "Ф. 100.01", "Д. 100.02.005"
    bool referenceButton = false;
};

// What a window does when the core changes what it shows.
class FormView {
public:
    virtual ~FormView() = default;
    virtual void inputChanged(int index) = 0;
    virtual void valuesFilled() = 0;
    virtual void stateChanged() {}
};

class FormState {
public:
    // Identity
    FormId id;
    int version = 0;
    int declarationIndex = -1, appendixIndex = -1, additionalIndex = -1;

    // Paging, sheets, tables
    int page = 1, pageCount = 1;
    int sheetNo = 1, sheetCount = 1;
    int linesPerSheet = 1;
    int usedLines = 0;
    int firstLineBase = 2;
    bool fitAll = false;
    bool multiSheet = false, singleSheet = false;

    bool changed = false, cleared = false;
    int quarterField = -1, yearField = -1;
    int monthField = -1;

    // Calculation state of the chains started here
    int evaluationCount = 0;
    bool inRecalc = false, inDoubleRefill = false, inBulkChange = false, recalcReadOnly = false;
    // Column totals met during a whole-form recalculation, computed once when it ends: the
    // column and the last index met.
    std::vector<std::pair<FieldId, int>> deferredTotals;

    bool shown = false;
    FormView *view = nullptr;

    std::vector<InputControl> inputs;

    std::vector<FieldDef> &fields() const;
    FieldDef *field(int pos) const;
    bool handNumbering() const;
    void setHandNumbering(bool on);
    // The run-time counters of the form's record.
    int &filledOwn() const;

    int inputIndex(const QString &name) const;
    // The inputs of the numbering column ("e_g_A_" + line + "_" + page): [page][line], -1 where
    // there is none.
    const std::vector<std::vector<int>> &numberingInputs() const { return numbering_; }
    // The inputs that show a field, in creation order.
    const std::vector<int> &inputsOf(int fieldPos) const;
    // The first input showing the field (for a table column, at that line).
    int inputOf(int fieldPos, int line = -1) const;
    // The field belongs to this form (kind 1: its key contains the form's key).
    bool ownsField(const FieldDef &f) const;
    bool sameForm(const FormId &form) const { return id == form; }

    // NNN.PP
    QString formNumber() const;
    void notifyInput(int index);
    void notifyFilled();

    void rebuildIndex();

private:
    QHash<QString, int> byName_;
    std::vector<std::vector<int>> byField_;
    std::vector<std::vector<int>> numbering_;
};

// Builds the form (openForm without a window): false when the declaration, appendix,
// additional form or its fields are missing. An additional form whose appendix is missing is
// told to the user. A version from 10 to 99 is raised by 2000.
std::unique_ptr<FormState> buildForm(const FormId &form, int version, bool shown, int page = 1);

// The open forms of the process, shown or not; calculation refreshes every one that shows
// the changed form.
class FormRegistry {
public:
    void add(FormState *form);
    void remove(FormState *form);
    const std::vector<FormState *> &forms() const { return forms_; }
    FormState *findShown(const FormId &form) const;

private:
    std::vector<FormState *> forms_;
};

FormRegistry &formRegistry();

// Settings that shape the inputs.
struct FormSettings {
    bool requisitesEditable = false; // "Реквизиты заполняются вручную"-style editing of TAG 801-850
    int lineStep = 26;               // screen distance between table lines
    bool upperCase = false;
};
FormSettings &formSettings();

} // namespace formia

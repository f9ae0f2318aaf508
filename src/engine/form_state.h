#pragma once
// The state of one open form, with the inputs its window shows, built from the catalogue
// record and the field definitions without any widget. The window only draws these inputs
// and hands typed text back; a form that no window shows (recalculation, printing, the CLI)
// is the same object with `shown` false.
#include "catalogue/field_def.h"
#include "catalogue/form_id.h"
#include "engine/value_store.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace formia {

class EngineContext;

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
    explicit FormState(EngineContext &context) : context(context) {}
    FormState(const FormState &) = delete;
    FormState &operator=(const FormState &) = delete;

    // The project the form is open on.
    EngineContext &context;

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
    // A whole-form recalculation puts off evaluating a cell of this form that an input later in
    // the pass shows, until the pass reaches that input (see evaluationPutOff).
    struct PutOff {
        FieldId field;
        int index = 0;
        std::uint8_t kinds = 0; // kFieldEvaluation | kColumnEvaluation
    };
    static constexpr std::uint8_t kFieldEvaluation = 1, kColumnEvaluation = 2;
    std::vector<PutOff> putOff; // per input, during a recalculation
    // Cells of other forms that the pass would evaluate at every change of what they read (a
    // declaration line summing a column): evaluated once when the recalculation ends.
    std::vector<PutOff> putOffElsewhere;
    bool puttingOffElsewhere = false; // from the first pass to the totals summed at the end
    int recalcInput = -1;             // the input being recommitted; -1 outside a recalculation pass

    bool shown = false;
    FormView *view = nullptr;

    std::vector<InputControl> inputs;

    // The definitions of the form's list (shared with the other additional forms of its
    // appendix) and the project's values beside them.
    const std::vector<FieldDef> &fields() const;
    const FieldDef *field(int pos) const;
    ValueStore::List &values();
    const FieldValue &valueAt(int pos) const;
    FieldValue *value(int pos);
    bool handNumbering() const;
    void setHandNumbering(bool on);
    // The project's counters of the form; nullptr when the form has no record.
    FormCounters *counters();
    const FormCounters *counters() const;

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
    // The same for the field at a position of the form's list, answered from the index.
    bool ownsPosition(int fieldPos) const
    {
        return fieldPos >= 0 && fieldPos < static_cast<int>(owns_.size()) && owns_[fieldPos];
    }
    // The input of each line of a field shown on several lines, when every line shows it once
    // (-1 for a line without one); nullptr otherwise.
    const std::vector<int> *inputsByLine(int fieldPos) const
    {
        return fieldPos >= 0 && fieldPos < static_cast<int>(byLine_.size()) && !byLine_[fieldPos].empty()
                   ? &byLine_[fieldPos]
                   : nullptr;
    }
    bool sameForm(const FormId &form) const { return id == form; }

    // NNN.PP
    QString formNumber() const;
    void notifyInput(int index);
    void notifyFilled();

    void rebuildIndex();

private:
    QHash<QString, int> byName_;
    std::vector<std::vector<int>> byField_;
    std::vector<std::vector<int>> byLine_;
    std::vector<char> owns_;
    std::vector<std::vector<int>> numbering_;
};

// Builds the form (openForm without a window) on the project of `context`: nullptr when the
// declaration, appendix, additional form or its fields are missing. An additional form whose
// appendix is missing is told to the user. A version from 10 to 99 is raised by 2000.
std::unique_ptr<FormState> buildForm(EngineContext &context, const FormId &form, int version, bool shown, int page = 1);

} // namespace formia

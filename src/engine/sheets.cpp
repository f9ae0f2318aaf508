#include "engine/sheets.h"

#include "catalogue/catalogue.h"
#include "common/progress.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <algorithm>

namespace formia {

namespace {

void trimTrailing(FieldDef &f)
{
    while (!f.Values.isEmpty() && f.Values.last().isEmpty())
        f.Values.removeLast();
}

QString padded(int value, int length)
{
    return QStringLiteral("%1").arg(value, std::max(length, 0), 10, QLatin1Char('0'));
}

const TDop *dopOf(const FormState &form)
{
    if (form.FormKind != 1)
        return nullptr;
    const auto &dops = catalogue().dops(form.DecN);
    return form.DopIndex >= 0 && form.DopIndex < static_cast<int>(dops.size()) ? &dops[form.DopIndex] : nullptr;
}

// The numbering column of page 1, and whether any numbering column has a total line.
int numberingColumn(const FormState &form, bool *withTotal)
{
    const auto &list = form.fields();
    int found = -1;
    *withTotal = false;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &f = list[i];
        if (!form.ownsField(f) || !IsColumn(f) || !IsNumberingLabel(f.Label))
            continue;
        if (f.Itog)
            *withTotal = true;
        if (f.Page == 1 && found < 0)
            found = i;
    }
    return found;
}

void numberLines(FormState &form, int f, int g)
{
    const auto &pages = form.numberingInputs();
    for (int p = 1; p < static_cast<int>(pages.size()); ++p) {
        const auto &lines = pages[p];
        for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
            const int i = lines[l];
            if (i < 0 && l == 0)
                continue; // a numbering column without a total line starts at line 1
            if (i < 0)
                break;
            InputControl &in = form.inputs[i];
            const FieldDef *fd = form.field(in.fieldPos);
            if (!fd || !fd->List)
                break;
            QString text;
            if (l == 0) {
                text = padded(g + 1, fd->Len);
            } else {
                const int a = (form.ListN - 1) * form.LinesPerList + l;
                if (a <= form.UsedLines)
                    text = padded(a + f + g, fd->Len);
            }
            if (in.text != text) {
                in.text = text;
                form.notifyInput(i);
            }
        }
    }
}

// The sheet fields that follow a duplicated or removed sheet.
bool sheetMoves(const FormState &form, const FieldDef &f)
{
    if (!form.ownsField(f) || !f.List || IsNumberingLabel(f.Label) || !f.Predef.isEmpty())
        return false;
    if (IsColumn(f) && f.Values.size() - 1 <= 1)
        return false;
    return f.Formula.isEmpty() || f.Formula.startsWith(QLatin1Char('=')) || f.Formula.contains(QLatin1Char('.')) || NoCalc();
}

int linePosition(const FormState &form, int sheet, int line)
{
    int a = (sheet - 1) * form.LinesPerList + line;
    if (const TDop *dop = dopOf(form)) {
        a += dop->GFirstN - 1;
        bool total = false;
        const int n = numberingColumn(form, &total);
        if (n >= 0 && form.fields()[n].Itog)
            a -= 1;
    }
    return a;
}

bool moveLines(FormState &form, int a, bool insert)
{
    if (a < 1)
        return false;
    auto &list = form.fields();
    const bool hand = form.HandNumbering();
    bool editableColumn = false;
    std::vector<int> columns;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &f = list[i];
        if (!form.ownsField(f) || !IsColumn(f))
            continue;
        columns.push_back(i);
        if (f.Formula.isEmpty() && f.Predef.isEmpty() && !IsNumberingLabel(f.Label))
            editableColumn = true;
    }
    if (!editableColumn)
        return false;
    PrepareProgress(static_cast<int>(columns.size()), insert ? QStringLiteral("Вставка...") : QStringLiteral("Удаление..."));
    for (int i : columns) {
        FieldDef &f = list[i];
        const bool numbering = IsNumberingLabel(f.Label);
        StepProgress();
        if ((!f.Predef.isEmpty() && !numbering) || (numbering && !hand))
            continue;
        form.CalcCount = 0;
        if (insert) {
            if (f.Values.size() > a)
                f.Values.insert(a, QString());
        } else if (f.Values.size() > a) {
            if (!f.Values[a].isEmpty())
                form.filledOwn() = std::max(form.filledOwn() - 1, 0);
            f.Values.removeAt(a);
            trimTrailing(f);
        }
    }
    if (!insert) {
        try {
            for (int i : columns) {
                if (form.CalcCount > 1000)
                    break;
                FieldDef &f = list[i];
                const bool subtotal = i + 1 < static_cast<int>(list.size()) && list[i + 1].Tag == 18 && list[i + 1].List;
                if (f.Itog || subtotal) {
                    CalcGrafaItog(form, form.FormKind, form.DecN, false, a, i, form.PrilN);
                } else if (!IsNumberingLabel(f.Label) || hand) {
                    form.Changed = true;
                    CheckForLinks(form, AnnounceName(form.FormKind, form.DecN, form.PrilN, f), a);
                }
            }
        } catch (const CalcAborted &) {
        }
    }
    FillValues(form, true);
    CloseProgress();
    return true;
}

} // namespace

void FillGrafaNumbers(FormState &form, bool recount)
{
    auto &list = form.fields();
    int a = recount ? 1 : form.ListCount;
    if (recount)
        form.UsedLines = 0;
    bool withTotal = false;
    const int n = numberingColumn(form, &withTotal);
    const int f = withTotal ? 1 : 0;
    if (recount) {
        for (const FieldDef &d : list) {
            if (!form.ownsField(d) || !d.List || IsNumberingLabel(d.Label) || !d.Predef.isEmpty())
                continue;
            const int h = static_cast<int>(d.Values.size()) - 1;
            if (IsColumn(d))
                form.UsedLines = std::max(form.UsedLines, h);
            else
                a = std::max(a, h);
        }
        form.UsedLines += 1;
    }
    if (n >= 0) {
        FieldDef &num = list[n];
        const QString text = QString::number(form.UsedLines - 1);
        if (num.Values.isEmpty())
            num.Values.append(QString());
        if (num.Values[0] != text) {
            num.Values[0] = text;
            try {
                CheckForLinks(form, AnnounceName(form.FormKind, form.DecN, form.PrilN, num), -1);
            } catch (const CalcAborted &) {
            }
        }
    }
    const int before = form.ListCount;
    int count = (form.UsedLines - 2) / std::max(form.LinesPerList, 1) + 1; // truncates towards zero
    form.ListCount = std::max(count, a);
    if (form.ListCount != before) {
        for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
            InputControl &in = form.inputs[i];
            if (!in.sheetCount)
                continue;
            in.text = padded(form.ListCount, form.field(in.fieldPos)->Len);
            form.notifyInput(i);
        }
        if (form.view)
            form.view->stateChanged();
    }
    if (!form.HandNumbering()) {
        int g = 0;
        if (const TDop *dop = dopOf(form))
            g = std::max(dop->GFirstN - f - 1, 0);
        numberLines(form, f, g);
    }
}

bool CanPrevList(const FormState &form)
{
    return form.MultiSheet && !form.SingleSheet && form.ListN >= 2;
}

bool CanNextList(const FormState &form)
{
    return form.MultiSheet && !form.SingleSheet && form.ListN <= form.ListCount;
}

void GoToList(FormState &form, int sheet)
{
    form.ListN = std::clamp(sheet, 1, form.ListCount + 1);
    FillValues(form, false);
}

bool InsertLine(FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()) || form.inputs[input].line < 1)
        return false;
    return InsertLineAt(form, form.ListN, form.inputs[input].line);
}

bool DeleteLine(FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()) || form.inputs[input].line < 1)
        return false;
    return DeleteLineAt(form, form.ListN, form.inputs[input].line);
}

bool InsertLineAt(FormState &form, int sheet, int line)
{
    form.ListN = std::max(sheet, 1);
    return moveLines(form, linePosition(form, form.ListN, line), true);
}

bool DeleteLineAt(FormState &form, int sheet, int line)
{
    form.ListN = std::max(sheet, 1);
    return moveLines(form, linePosition(form, form.ListN, line), false);
}

bool DuplicateLastSheet(FormState &form)
{
    if (form.FormKind != 0)
        return false;
    for (FieldDef &f : form.fields())
        if (sheetMoves(form, f) && !f.Values.isEmpty())
            f.Values.append(f.Values.last());
    const int keep = form.ListN;
    try {
        ReCalcFormValues(form);
    } catch (const CalcAborted &) {
    }
    form.ListN = keep;
    FillValues(form, true);
    return true;
}

bool RemoveCurrentSheet(FormState &form)
{
    if (form.FormKind != 0 || form.ListN > form.ListCount || !form.MultiSheet || form.SingleSheet || form.FitAll)
        return false;
    const int s = form.ListN;
    for (FieldDef &f : form.fields()) {
        if (!sheetMoves(form, f))
            continue;
        if (IsColumn(f)) {
            // A table loses the lines of the sheet, not a single entry.
            const int first = (s - 1) * form.LinesPerList + 1;
            for (int k = 0; k < form.LinesPerList && first < f.Values.size(); ++k)
                f.Values.removeAt(first);
        } else {
            for (int j = s; j + 1 < f.Values.size(); ++j)
                f.Values[j] = f.Values[j + 1];
            while (f.Values.size() > form.ListCount)
                f.Values.removeLast();
        }
        trimTrailing(f);
    }
    const int keep = form.ListN;
    try {
        ReCalcFormValues(form);
    } catch (const CalcAborted &) {
    }
    form.ListN = std::min(keep, std::max(form.ListCount, 1));
    FillValues(form, true);
    return true;
}

void ClearForm(FormState &form)
{
    int n = form.filledOwn();
    for (FieldDef &f : form.fields()) {
        if (!form.ownsField(f))
            continue;
        if (!f.Formula.isEmpty() && !f.Formula.startsWith(QLatin1Char('=')) && !NoCalc())
            continue;
        if (!f.Predef.isEmpty() && !f.Predef.startsWith(QLatin1Char('=')) && !IsNumberingLabel(f.Label))
            continue;
        if (f.Tag >= 801 && f.Tag <= 850)
            continue;
        if (f.List) {
            for (const QString &v : f.Values)
                if (!v.isEmpty())
                    --n;
            f.Values.clear();
        } else {
            if (!f.Value.isEmpty())
                --n;
            f.Value.clear();
        }
    }
    form.filledOwn() = std::max(n, 0);
    form.InBulkChange = true;
    try {
        ReCalcFormValues(form);
    } catch (const CalcAborted &) {
    }
    form.InBulkChange = false;
    form.ListN = 1;
    FillValues(form, true);
    form.Cleared = true;
}

bool ClearColumn(FormState &form, int fieldPos)
{
    FieldDef *f = form.field(fieldPos);
    if (!f || !IsColumn(*f) || !f->Predef.isEmpty())
        return false;
    if (!f->Formula.isEmpty() && !f->Formula.startsWith(QLatin1Char('=')) && !NoCalc())
        return false;
    f->Values.clear();
    form.Changed = true;
    if (f->Kom == QLatin1String("T") || f->Vyr != QLatin1String("R")) {
        FillValues(form, true);
        return true;
    }
    form.InBulkChange = true;
    try {
        ReCalcFormValues(form);
    } catch (const CalcAborted &) {
    }
    form.InBulkChange = false;
    return true;
}

void SetHandNumbering(FormState &form, bool on)
{
    form.setHandNumbering(on);
    for (InputControl &in : form.inputs) {
        const FieldDef *f = form.field(in.fieldPos);
        if (!f)
            continue;
        const bool numberingInput = (in.name.startsWith(QLatin1String("e_g_A_")) && f->List && !(in.line == 0 && f->Itog)) ||
                                    in.sheetNumber;
        if (!numberingInput)
            continue;
        in.readOnly = !on;
        in.tabStop = on;
    }
    FillValues(form, true);
}

} // namespace formia

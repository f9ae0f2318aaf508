#pragma once
// "Суммы прошлых кварталов" of one cell: the stored values of the quarters of the form's year
// under the name the cell's formula reads in "[...]", and their save.
#include <QString>

#include <array>
#include <optional>

namespace formia {

class FormState;

struct EarlierQuarters {
    bool hasPeriod = false; // without it only noPeriodText() is shown
    int year = 0;
    int quarter = 0;
    int sheet = 0;       // multi-sheet forms: the current sheet; 0 otherwise
    QString currentName; // the cell's own carry name
    QString sourceName;  // the name between the formula's first "[" and "]"
    std::array<QString, 4> values;
    std::array<bool, 4> editable{}; // the quarters before the current one

    // "2026, 3 кв." (" ЛИСТ n" for multi-sheet forms).
    QString periodText() const;
};

QString noPeriodText();

// The dialog's model for the input; nullopt when the input shows no number or text cell
// whose formula reads earlier quarters.
std::optional<EarlierQuarters> earlierQuartersOf(const FormState &form, int input);

// "Сохранить": every quarter's value goes into the stored records of the year under the
// source name (a record is added only for a value), then the input is committed again and its
// cell evaluated at the current sheet. The records reach the file with the project's save.
void saveEarlierQuarters(FormState &form, int input, const EarlierQuarters &quarters);

} // namespace formia

#pragma once
// The calculation's side of the earlier-quarter store: carrying values, relabelling when the
// period changes and reading "[name]" references. The engine supplies the form's period.
#include <QString>

#include <optional>

namespace formia {

class LastDataStore;

// The period of the form a value is filed under: the texts of its quarter field (TAG 5) and
// year field (TAG 2), nullopt when the form has no such field.
class FormPeriod {
public:
    virtual ~FormPeriod() = default;
    virtual std::optional<QString> quarterText() const = 0;
    virtual std::optional<QString> yearText() const = 0;
};

// A period text as a whole number; 0 when it is not one.
int periodNumber(const QString &text);

// NNN.PP.<line><letter>; the line is left out when it is "g"; "d" in front for a field of an
// additional form whose key is longer than 2 characters.
QString carryName(int declaration, int appendix, const QString &line, const QString &letter,
                  const QString &additionalKey = {});

// savePeriodValue: files one calculated value under the form's period. `sheet` is the
// evaluated sheet of a sheet field, 0 for any other field. False when the form has no period.
bool savePeriodValue(LastDataStore &store, const FormPeriod &period, const QString &carryName, int sheet,
                     const QString &value);

// Before a new text of the form's quarter or year field is stored: the current-period records
// of the present period move to the new one. False when the form has no such field.
enum class PeriodPart { Quarter, Year };
bool relabelPeriod(LastDataStore &store, const FormPeriod &period, PeriodPart part, const QString &newText);

// Every "[name]" or "[name,options]" becomes the sum of the stored values
// of earlier quarters ("." as decimal point). `sheet` as for savePeriodValue. A formula with
// unbalanced brackets is reported and left as it is.
QString substituteEarlierQuarterSums(const LastDataStore &store, const FormPeriod &period, const QString &formula,
                                     int sheet);

} // namespace formia

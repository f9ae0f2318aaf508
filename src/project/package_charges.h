#pragma once
// The charges of an imported declaration: which field carries an amount due, its budget code
// (КБК) and its due date for the project's period, from the package's rules file. The import
// writes them into the form folder; the project reads them with the values.
#include <QString>

#include <vector>

namespace formia {

class EngineContext;

// cell<TAB>budget code<TAB>day<TAB>months after the period's quarter start (the package's
// "get_date(DAY, period_quarter*3+N, period_year)"), one charge a line (UTF-8); a first line
// "PERIOD<TAB>quarter cell<TAB>year cell" names the period's fields.
inline constexpr const char *kPackageChargesFile = "PackageCharges.txt";

struct PackageCharge {
    QString form;    // 200.00
    QString cell;    // the field that carries the amount
    QString budgetCode;
    QString amount;
    QString dueDate; // dd.mm.yyyy; empty when the period is not filled
};

// The charges of the project's imported declarations whose amount is filled.
std::vector<PackageCharge> projectCharges(const EngineContext &context, const std::vector<int> &declarations,
                                          int version);

// "get_date(DAY, period_quarter*3+OFFSET, period_year)" for quarter and year: the day, kept
// within the month; months past December run into the next year.
QString chargeDueDate(int day, int monthOffset, int quarter, int year);

} // namespace formia

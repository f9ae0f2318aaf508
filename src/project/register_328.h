#pragma once
// The register of form 328 (imported goods): the goods table of appendix 01, taken from the
// table export's text, and the sheets of appendix 04 filled into the HTML template "328.htm" of
// the form folder.
//
// Template syntax (every value is HTML-escaped before it is put in):
//   {{NAME}}                      a variable: Sum_14, Sum_15 ("0,00"), Sum_19, Sum_20 (whole
//                                 numbers), a cell P.LLL.B of declaration 328 ("00.001.2"),
//                                 DayOf<P.LLL.B>, MonthOf<P.LLL.B>, YearOf<P.LLL.B> (the date's
//                                 two-digit day and month and its year); a zero sum is empty
//   <!--rows tm--> ... <!--/rows-->   repeated per goods line; inside, {{tm.A1}} … {{tm.T20}}
//   <!--rows tm4--> ... <!--/rows-->  repeated per sheet of appendix 04; inside, {{tm4.f<line>_<letter>}}
// Unknown names give an empty text.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace formia {

class EngineContext;

struct Register328 {
    std::vector<QStringList> goods;              // one value per goodsFields() entry
    std::vector<QHash<QString, QString>> sheets; // "f<line>_<letter>" → value
    double sum14 = 0, sum15 = 0, sum19 = 0, sum20 = 0;
};

// The goods fields "A1" … "T20" (no "Q17"), in column order.
const QStringList &register328GoodsFields();

// The goods lines from the export text of appendix 01's table: a header row and a totals row,
// then one tab-separated row per line. Without hand numbering the export has no "№" column:
// the line number becomes "A1" and the values start at "B2".
void fillRegisterGoods(const QString &exportText, bool handNumbering, Register328 *r);

// The template with its blocks repeated and its placeholders replaced; `variable` answers the
// names outside the blocks that are not sums.
QString fillRegisterTemplate(const QString &templateText, const Register328 &r,
                             const std::function<QString(const QString &name)> &variable);

// "328.htm" of the form folder of declaration 328 in the project's year and language.
QString register328TemplatePath(const EngineContext &context);

// Whether PrintFormCmd and PrintAllCmd show the register instead of the form pages.
bool registerReplacesPrinting(int declaration, int taxYear);

// The filled register of the project, from the table export's text of appendix 01. False with
// the message shown when the application date is empty or the template is missing.
bool buildRegister328(EngineContext &context, const QString &tableText, QString *html);

// The table export's text of appendix 01 of declaration 328 (headings, totals row, lines).
QString register328TableText(EngineContext &context);

} // namespace formia

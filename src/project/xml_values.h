#pragma once
// What the XML export writes for a cell: its value formatted by kind and TAG and escaped as XML
// text, and the sheets and table lines a form holds.
#include <QString>

namespace formia {

class EngineContext;
struct FormRef;
struct FieldDef;

enum class XmlDialect { Efno, Sono, Kabinet };

struct XmlFormatOptions {
    XmlDialect dialect = XmlDialect::Sono;
    bool dotDecimal = false;       // "Разделитель дробной части в XML - точка"
    bool requisitesByHand = false; // "Реквизиты заполняются вручную"
    QChar decimalSeparator = u','; // the session's separator, used unless dotDecimal
};

// The text written for the value of field f (a cell text as the store holds it), escaped.
QString formatXmlValue(const FieldDef &f, const QString &value, const XmlFormatOptions &options);

// "&", "<", ">" as entities and characters that XML cannot hold dropped: a value can never
// change the document's structure.
QString escapeXmlText(const QString &text);

// Sheets and table lines of a form as the stored lists give them.
struct SheetLayout {
    int sheets = 1;
    int lines = 0;         // used table lines (largest value count of the columns)
    int linesPerSheet = 0; // the record's table lines; 0 = every line on the first sheet
};

// Number of sheets of a table of `lines` lines at `linesPerSheet` (rounded up), and of sheet
// fields with up to `sheetValues` sheets: the larger, at least 1.
int sheetCount(int lines, int linesPerSheet, int sheetValues);

SheetLayout formSheetLayout(const EngineContext &context, const FormRef &form);

} // namespace formia

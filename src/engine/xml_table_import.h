#pragma once
// "Импорт из XML": an empty form filled from an XML file the XML export wrote. The scanner
// reads the form's element, its sheet groups, sheets, rows and named elements; it never reads
// past the end of a truncated file and imports what is complete.
#include <QByteArray>
#include <QString>

#include <functional>

namespace formia {

class FormState;

enum class XmlImportOutcome { Imported, NotEmpty, AdditionalForm, FormNotFound };

// One named value of the file, met in order: sheet group (from 1), sheet in the group (from 1).
struct XmlValue {
    int group = 1;
    int sheet = 1;
    QString name;
    QString value; // entities decoded
};

// Scans the element of form "form_NNN_PP" and hands every value to `take`. False when the
// form's element is not in the text.
bool scanXmlForm(const QString &text, int declaration, int appendix, const std::function<void(const XmlValue &)> &take);
// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and numeric character references; anything else
// stays as written.
QString decodeXmlEntities(QStringView text);

// No table column or sheet field of the form from `target` on holds a value.
bool xmlImportFormEmpty(const FormState &form, int target);
// The column the XML import starts at: the first importable column, or the first definition
// of a form without a table.
int xmlImportTarget(const FormState &form, int focusedInput = -1);
// The import with its refusals told to the user; `stored` counts the values stored.
XmlImportOutcome importXml(FormState &form, int target, const QByteArray &bytes, int *stored = nullptr);

} // namespace formia

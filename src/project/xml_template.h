#pragma once
// The XML templates of the forms: where a form's template lies for a dialect, reading it, its
// include line and its document id.
#include "project/xml_values.h"

#include <QList>
#include <QString>

namespace formia {

class Catalogue;
struct FormRef;

struct XmlTemplate {
    QString path;
    QString text;       // without the include line; line ends as in the file
    QList<int> include; // declarations exported into the same document
};

// The template of a form for a dialect, empty when there is none. An additional form exported on
// its own adds its key to the name (200.01.001). period 1 or 2 chooses a half-year variant of
// СОНО; 0 when the form has no period.
QString xmlTemplatePath(const Catalogue &catalogue, const FormRef &item, XmlDialect dialect, int period = 0);

// Reads a template (UTF-8, else CP1251), takes its include line off and checks that it is
// well-formed. False with a reason (and the line) when it cannot be used.
bool readXmlTemplate(const QString &path, XmlTemplate *result, QString *error);

// The first line "<!-- ... include="300 910" ... -->": the declaration numbers it names.
QList<int> parseIncludeLine(const QString &line);

// A document id longer than 9 characters gets the guid over its first 38 characters.
QString stampDocumentId(const QString &text, const QString &guid);

// A new id in registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
QString newDocumentGuid();

// Empty when the text is well-formed XML, else the parser's reason with its line.
QString xmlWellFormedError(const QString &text);

} // namespace formia

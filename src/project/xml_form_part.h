#pragma once
// The part of an XML document that one form (an appendix or an additional form) fills: its
// sheets, pages and table rows, each template entry filled with the value of the cell whose
// "XML" attribute names the entry's tag.
#include "project/check_form_ref.h"
#include "project/xml_values.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace formia {

class Catalogue;
class EngineContext;
struct FieldDef;
struct FieldValue;

struct XmlPartOptions {
    XmlFormatOptions format;
    bool grafsOnePage = false;
    QString sheetLimit; // "5" or "5-7"
    // EFNO: the document's first form element stands in when no name matches (only for the
    // form the document is exported for, so other forms never take its place).
    bool anyFormElement = false;
};

class XmlFormPart {
public:
    XmlFormPart(const EngineContext &context, const FormRef &form, const XmlPartOptions &options);

    // The names under which the form's element is looked up in the template, in order.
    QStringList formNames() const;
    // The filled element that replaces the form's element (from its opening to its closing
    // tag, both included); nullopt when the element is not in the template. start/end give the
    // element's place in the template.
    std::optional<QString> build(const QString &templateText, qsizetype *start, qsizetype *end) const;

    // The value text written for a tag on a page and sheet; line > 0 inside a table row.
    std::optional<QString> valueFor(const QString &tag, int page, int sheet, int line) const;

    // The sheets exported: the layout's sheets narrowed by the limit.
    std::pair<int, int> sheetRange() const;

private:
    struct Field {
        const FieldDef *def;
        const FieldValue *value;
        int position;
        QStringList tags;
    };
    QString fillPage(const QString &block, int page, int sheet, bool allLines) const;
    QString fillEntries(const QString &text, int page, int sheet, int line) const;
    QStringList pageNames(int page) const;
    QString joined(size_t index, int count, bool asDate, int sheet) const;
    QString formatted(const FieldDef &f, const QString &value) const;
    bool efno() const { return options_.format.dialect == XmlDialect::Efno; }

    const Catalogue &catalogue_;
    FormRef form_;
    XmlPartOptions options_;
    std::vector<Field> fields_;
    SheetLayout layout_;
    int pageCount_ = 1;
    QString formId_;
    QString pageIds_;
    bool tableForm_ = false;
};

} // namespace formia

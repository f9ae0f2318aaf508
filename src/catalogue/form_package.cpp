/*
 * Reads a form package of up to four XML documents into a FormPackage: the form layout, its
 * localisation texts ("_loc"), its rules ("_chr") and its build information ("_packInfo").
 * findPackageFiles finds the files from a file or folder, the file overload loads their bytes, and
 * the document overload parses them in a fixed order: texts, then layout, then the code check,
 * then rules, then build information. DocReader wraps one QXmlStreamReader, keeps the first error
 * and lists unknown elements in the package's skips. FormReader walks the layout from the root
 * down to fields, view items and scripts. The first failure stops the read and its message becomes
 * the caller's error.
 */
#include "catalogue/form_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace formia {

namespace {

// Sizes past these are no page or cell of a real form: refused before anything uses them.
constexpr double kMaxSheetMm = 2000;
// Coordinates of fields and view items may be negative down to -kMaxItemMm; widths and heights
// start at 0.
constexpr double kMaxItemMm = 5000;
constexpr int kMaxFieldLength = 100000;
constexpr int kMaxFraction = 20;

// Element names taken as fields even without a fieldName attribute; any name ending in "Field"
// counts as well.
const QStringList &knownFieldElements()
{
    static const QStringList names = {QStringLiteral("numericField"), QStringLiteral("textField"),
                                      QStringLiteral("dateField"),    QStringLiteral("checkbox"),
                                      QStringLiteral("tcheckbox"),    QStringLiteral("radioButton"),
                                      QStringLiteral("barcode")};
    return names;
}

// Page and field names become cell names, lines of the name map and XML names: letters, digits
// and "_" only, so that no name can carry a separator or markup.
bool isPlainName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

// Decides whether a misplaced element is refused as a field rather than skipped as unknown.
bool looksLikeField(QStringView name)
{
    return knownFieldElements().contains(name) || name.endsWith(u"Field");
}

// All attributes are kept as qualified name and value pairs in document order, so attributes the
// reader does not interpret are still available.
PackageAttributes attributesOf(const QXmlStreamReader &xml)
{
    PackageAttributes out;
    const QXmlStreamAttributes a = xml.attributes();
    out.reserve(a.size());
    for (const QXmlStreamAttribute &x : a)
        out.append({x.qualifiedName().toString(), x.value().toString()});
    return out;
}

// One document read with its file name for messages. Every refusal goes through fail(), which
// keeps the first message.
class DocReader {
public:
    DocReader(const QByteArray &bytes, QString fileName, QList<PackageSkip> *skips)
        : xml(bytes), file(std::move(fileName)), skips(skips)
    {
    }

    QXmlStreamReader xml;
    QString file;
    QList<PackageSkip> *skips;
    QString error;

    // Only the first message is stored; later calls still return false, so callers can return
    // fail(...) directly.
    bool fail(const QString &what)
    {
        if (error.isEmpty()) {
            const QString element = xml.tokenType() == QXmlStreamReader::StartElement
                                        ? QStringLiteral(" <%1>").arg(xml.name())
                                        : QString();
            // The message reads like "form.xml:12: <sheet> width is missing", without the element
            // part when the reader is not on a start element.
            error = QStringLiteral("%1:%2:%3 %4").arg(file).arg(xml.lineNumber()).arg(element, what);
        }
        return false;
    }

    // The next start or end element; false at the end or on a fault.
    bool next()
    {
        // Text, comments and processing instructions are passed over; only element boundaries are
        // returned.
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            // A document type declaration or an entity reference fails the read at once instead of
            // being passed over.
            case QXmlStreamReader::DTD:
                return fail(QStringLiteral("a document type declaration is not accepted"));
            case QXmlStreamReader::EntityReference:
                return fail(QStringLiteral("an undeclared entity is not accepted"));
            default:
                break;
            }
        }
        // Running out of input with a parser error reports the parser's message; a clean end
        // returns false without one.
        if (xml.hasError())
            return fail(QStringLiteral("not well-formed: %1").arg(xml.errorString()));
        return false;
    }

    // The root element, which must be `name`.
    bool root(QStringView name)
    {
        // A document with no element at all is reported as empty unless next already recorded a
        // reason.
        if (!next())
            return error.isEmpty() ? fail(QStringLiteral("empty document")) : false;
        if (xml.name() != name)
            return fail(QStringLiteral("the root element must be <%1>").arg(name));
        return true;
    }

    // Skips the current element, listing it as unknown.
    bool skipUnknown()
    {
        skips->append({QStringLiteral("%1:%2 <%3>").arg(file).arg(xml.lineNumber()).arg(xml.name()),
                       QStringLiteral("unknown element")});
        return skipElement();
    }

    bool skipElement()
    {
        // The depth starts at 1 because the start element being skipped has already been read. For
        // <a><b/></a> the start of b gives 2, its end 1, and a's end 0.
        int depth = 1;
        while (depth > 0) {
            if (!next())
                return error.isEmpty() ? fail(QStringLiteral("unexpected end")) : false;
            depth += xml.isStartElement() ? 1 : -1;
        }
        return true;
    }

    // What a child element's handler did with it.
    enum class Step { Done, Failed, Unknown };

    // Hands each child element of the current one to `child`; one it does not take is listed
    // as a skip. True at the current element's end.
    template <typename F>
    bool eachChild(F child)
    {
        // The handler is called with the reader on the child's start element. A handler that
        // returns Done must have consumed that child through its end element, or the next loop
        // pass would take the child's end for the parent's.
        while (next()) {
            if (xml.isEndElement())
                return true;
            const Step step = child(xml.name());
            // An Unknown child is recorded in skips and then skipped, so its content never reaches
            // a handler.
            if (step == Step::Failed || (step == Step::Unknown && !skipUnknown()))
                return false;
        }
        return error.isEmpty() ? fail(QStringLiteral("unexpected end")) : false;
    }

    // The result of a step that succeeded or failed.
    static Step done(bool ok) { return ok ? Step::Done : Step::Failed; }

    // A field element outside a page's fields is refused, anything else is listed.
    Step outside(QStringView name, const QString &what)
    {
        // Field-like elements and "fields" containers in the wrong place fail the read, so no
        // field is lost without a message; other names are only listed.
        if (looksLikeField(name) || name == u"fields") {
            fail(what);
            return Step::Failed;
        }
        return Step::Unknown;
    }

    // The rest of the document after the root's end must hold no more elements.
    bool finish()
    {
        // After the root's end only non-element content may follow; a second start element fails.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                return fail(QStringLiteral("a second root element"));
        }
        // A premature-end error at this point is not counted as malformed.
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(QStringLiteral("not well-formed: %1").arg(xml.errorString()));
        return error.isEmpty();
    }

    QString text(const char *name) const { return xml.attributes().value(QLatin1StringView(name)).toString(); }

    bool number(const char *name_, double *out, double lo, double hi, bool required)
    {
        const QLatin1StringView name(name_);
        const QStringView v = xml.attributes().value(name);
        // An absent or empty attribute leaves *out unchanged and fails only when it is required.
        if (v.isEmpty()) {
            if (required)
                return fail(QStringLiteral("%1 is missing").arg(name));
            return true;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return fail(QStringLiteral("%1 \"%2\" is not a number").arg(name, v));
        // The bounds are inclusive: a width of "2500" with kMaxSheetMm 2000 gives "width 2500 is
        // out of range 1..2000".
        if (d < lo || d > hi)
            return fail(QStringLiteral("%1 %2 is out of range %3..%4").arg(name, v).arg(lo).arg(hi));
        *out = d;
        return true;
    }

    bool integer(const char *name, int *out, int lo, int hi)
    {
        // Starting from *out means an absent attribute writes the caller's own value back
        // unchanged.
        qint64 n = *out;
        if (!wholeNumber(name, &n, lo, hi, "a whole number", nullptr))
            return false;
        *out = int(n);
        return true;
    }

    // A colour is a signed ARGB integer.
    bool color(const char *name, qint64 *out, bool *present)
    {
        // Any 64-bit whole number is accepted; only text that is not a whole number fails.
        return wholeNumber(name, out, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                           "a colour", present);
    }

    bool wholeNumber(const char *name_, qint64 *out, qint64 lo, qint64 hi, const char *what, bool *present)
    {
        const QLatin1StringView name(name_);
        const QStringView v = xml.attributes().value(name);
        if (v.isEmpty())
            return true;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("%1 \"%2\" is not %3").arg(name, v, QLatin1StringView(what)));
        if (n < lo || n > hi)
            return fail(QStringLiteral("%1 %2 is out of range %3..%4").arg(name, v).arg(lo).arg(hi));
        *out = n;
        // present is set only when the attribute was given, so a caller can tell an absent colour
        // from 0.
        if (present)
            *present = true;
        return true;
    }

    bool flag(const char *name_, bool *out)
    {
        const QLatin1StringView name(name_);
        const QStringView v = xml.attributes().value(name);
        if (v.isEmpty())
            return true;
        // Only the exact words "true" and "false" are accepted; any other text, such as "1",
        // fails.
        if (v == u"true")
            *out = true;
        else if (v == u"false")
            *out = false;
        else
            return fail(QStringLiteral("%1 \"%2\" is neither true nor false").arg(name, v));
        return true;
    }
};

class FormReader {
public:
    FormReader(DocReader &doc, FormPackage &package) : d(doc), p(package) {}

    bool read()
    {
        // The root's attributes are kept whole, and the code is the one attribute the root must
        // carry.
        if (!d.root(u"fno"))
            return false;
        p.fno = attributesOf(d.xml);
        p.code = d.text("code");
        p.version = d.text("version");
        p.revision = d.text("revisionNumber");
        p.formatVersion = d.text("formatVersion");
        if (p.code.isEmpty())
            return d.fail(QStringLiteral("code is missing"));
        bool haveMain = false;
        const bool ok = d.eachChild([&](QStringView name) {
            if (name == u"mainForm") {
                if (haveMain) {
                    d.fail(QStringLiteral("a second main form"));
                    return Step::Failed;
                }
                // haveMain is set before the main form is read, so a later second mainForm is
                // refused.
                haveMain = p.mainForm.isMain = true;
                return DocReader::done(readForm(p.mainForm, true));
            }
            if (name == u"scriptList")
                return DocReader::done(readScripts());
            return d.outside(name, noPage());
        });
        if (!ok)
            return false;
        // Without a main form the package is refused; with one, nothing may follow the root.
        return haveMain ? d.finish() : d.fail(QStringLiteral("no <mainForm>"));
    }

private:
    using Step = DocReader::Step;
    DocReader &d;
    FormPackage &p;

    static QString noPage() { return QStringLiteral("a field on no page"); }

    bool readForm(PackageForm &form, bool main)
    {
        form.attributes = attributesOf(d.xml);
        form.line = int(d.xml.lineNumber());
        form.code = d.text("code");
        form.titleCode = d.text("titleCode");
        form.descriptionCode = d.text("descriptionCode");
        form.formName = d.text("formName");
        form.originalFormName = d.text("originalFormName");
        if (form.code.isEmpty())
            return d.fail(QStringLiteral("code is missing"));
        if (!d.flag("isLargeForm", &form.isLargeForm) || !d.flag("cloneable", &form.cloneable))
            return false;
        return d.eachChild([&](QStringView name) {
            if (name == u"sheetGroup")
                return DocReader::done(readSheetGroup(form));
            // Attachment forms are taken only inside the main form; inside an appendix the element
            // goes to outside() and is listed.
            if (main && name == u"attachmentForms")
                return DocReader::done(readAttachments());
            // The children of additionalForms are not converted; each is listed in skips.
            if (name == u"additionalForms")
                return DocReader::done(readEmptyOrSkip());
            return d.outside(name, noPage());
        });
    }

    // A container whose children this reader does not convert: each child is listed.
    bool readEmptyOrSkip()
    {
        // Every child is answered Unknown, so each is recorded and skipped and the container's end
        // is consumed.
        return d.eachChild([](QStringView) { return Step::Unknown; });
    }

    bool readAttachments()
    {
        return d.eachChild([&](QStringView name) {
            if (name != u"attachmentForm")
                return d.outside(name, noPage());
            // The appendix is appended first and filled in place, so readSheet can already see its
            // pages through forms().
            p.appendices.append(PackageForm{});
            return DocReader::done(readForm(p.appendices.last(), false));
        });
    }

    bool readSheetGroup(PackageForm &form)
    {
        return d.eachChild([&](QStringView name) {
            if (name != u"sheet")
                return d.outside(name, noPage());
            form.sheets.append(PackageSheet{});
            return DocReader::done(readSheet(form.sheets.last()));
        });
    }

    bool readSheet(PackageSheet &sheet)
    {
        sheet.line = int(d.xml.lineNumber());
        sheet.pageName = d.text("pageName");
        sheet.titleCode = d.text("titleCode");
        sheet.orientation = d.text("orientation");
        // Page names must be plain because they become cell names, name-map lines and XML names.
        if (!isPlainName(sheet.pageName))
            return d.fail(QStringLiteral("pageName \"%1\" is not a name of letters, digits and _").arg(sheet.pageName));
        // The new sheet is already in its form's list, so it is passed over by address while every
        // other page of the package is compared.
        for (const PackageForm *f : p.forms())
            for (const PackageSheet &s : f->sheets)
                if (&s != &sheet && s.pageName == sheet.pageName)
                    return d.fail(QStringLiteral("page %1 appears twice").arg(sheet.pageName));
        // Width and height are required and must lie between 1 and kMaxSheetMm millimetres.
        if (!d.number("width", &sheet.widthMm, 1, kMaxSheetMm, true) ||
            !d.number("height", &sheet.heightMm, 1, kMaxSheetMm, true) ||
            !d.color("brushcolor", &sheet.brushColor, nullptr))
            return false;
        // Names of the plain fields of this page; row fields are checked against them once the
        // whole page has been read.
        QSet<QString> pageNames; // plain fields of the page
        const bool ok = d.eachChild([&](QStringView name) {
            if (name == u"fields")
                return DocReader::done(readFields(sheet, -1, pageNames));
            if (name == u"rows")
                return DocReader::done(readRows(sheet));
            if (name == u"viewItems")
                return DocReader::done(readViewItems(sheet));
            return d.outside(name, QStringLiteral("a field outside <fields>"));
        });
        // Rows may come before the plain fields, so the cross check waits until all children are
        // read.
        return ok && checkRowNames(sheet, pageNames);
    }

    bool duplicate(const PackageField &f, const PackageSheet &sheet)
    {
        // The message is written directly with the field's own recorded line, not the reader's
        // current position.
        d.error = QStringLiteral("%1:%2: <%3> duplicate field name %4 on page %5")
                      .arg(d.file)
                      .arg(f.line)
                      .arg(f.element, f.fieldName, sheet.pageName);
        return false;
    }

    // A row field may not take the name of a plain field of its page.
    bool checkRowNames(const PackageSheet &sheet, const QSet<QString> &pageNames)
    {
        // Only row fields (row 0 or more) are checked; plain fields have row -1.
        for (const PackageField &f : sheet.fields)
            if (f.row >= 0 && pageNames.contains(f.fieldName))
                return duplicate(f, sheet);
        return true;
    }

    bool readRows(PackageSheet &sheet)
    {
        return d.eachChild([&](QStringView name) {
            if (name != u"row")
                return d.outside(name, QStringLiteral("a field outside <row>"));
            // The index is taken before the append, so it names the new row and is stored in each
            // of its fields.
            const int rowIndex = int(sheet.rows.size());
            sheet.rows.append(PackageRow{});
            // Each row has its own name set: two rows may use the same field name, but one row may
            // not use it twice.
            QSet<QString> names;
            return DocReader::done(d.eachChild([&](QStringView child) {
                if (child == u"fields")
                    return DocReader::done(readFields(sheet, rowIndex, names));
                if (child == u"childRow") {
                    // Child rows are only counted; their content is listed as skips.
                    ++sheet.rows[rowIndex].childRows;
                    return DocReader::done(readEmptyOrSkip());
                }
                return d.outside(child, QStringLiteral("a field outside <fields>"));
            }));
        });
    }

    bool readFields(PackageSheet &sheet, int row, QSet<QString> &names)
    {
        return d.eachChild([&](QStringView name) {
            // A child with neither a fieldName attribute nor a field-like name is treated as
            // unknown and skipped.
            if (!d.xml.attributes().hasAttribute(QStringLiteral("fieldName")) && !looksLikeField(name))
                return Step::Unknown;
            PackageField f;
            if (!readField(f))
                return Step::Failed;
            if (names.contains(f.fieldName)) {
                duplicate(f, sheet);
                return Step::Failed;
            }
            // The name is recorded only after the field read succeeded and was not a duplicate.
            names.insert(f.fieldName);
            f.row = row;
            // A row keeps indexes into sheet.fields, taken before the append, so the row and the
            // page share one field list.
            if (row >= 0)
                sheet.rows[row].fields.append(int(sheet.fields.size()));
            sheet.fields.append(std::move(f));
            return Step::Done;
        });
    }

    bool readField(PackageField &f)
    {
        // The element name is kept for messages and for checkCodes.
        f.element = d.xml.name().toString();
        f.line = int(d.xml.lineNumber());
        f.attributes = attributesOf(d.xml);
        f.fieldType = d.text("fieldType");
        f.fieldName = d.text("fieldName");
        f.originalFieldName = d.text("originalFieldName");
        f.labelCode = d.text("labelCode");
        f.hintCode = d.text("hintCode");
        f.defaultValue = d.text("defaultValue");
        f.referenceKey = d.text("referenceKey");
        f.referenceColumnKey = d.text("referenceColumnKey");
        f.min = d.text("min");
        f.max = d.text("max");
        if (!isPlainName(f.fieldName))
            return d.fail(QStringLiteral("fieldName \"%1\" is not a name of letters, digits and _").arg(f.fieldName));
        // The first attribute that is absent when required, malformed or out of range stops the
        // field; the ranges are inclusive.
        if (!readBox(&f.x, &f.y, &f.width, &f.height) || !d.flag("editable", &f.editable) ||
            !d.flag("autocalc", &f.autocalc) || !d.flag("isVisible", &f.isVisible) ||
            !d.flag("isMandatory", &f.isMandatory) || !d.flag("comb", &f.comb) ||
            !d.flag("isLengthFixed", &f.isLengthFixed) || !d.integer("length", &f.length, 0, kMaxFieldLength) ||
            !d.integer("fractionalPart", &f.fractionalPart, 0, kMaxFraction) ||
            !d.integer("alignment", &f.alignment, -1, 10) || !d.integer("groupId", &f.groupId, 0, 1000000))
            return false;
        // Font and validator children are read; any other child of a field is listed in skips.
        return d.eachChild([&](QStringView name) {
            if (name == u"font")
                return DocReader::done(readFont(f.font));
            if (name == u"validateDescriptors")
                return DocReader::done(readValidators(f.validators));
            return Step::Unknown;
        });
    }

    // The position and size of a field or view item, in millimetres.
    bool readBox(double *x, double *y, double *width, double *height)
    {
        // All four values are required; x and y may be negative, width and height may not.
        return d.number("x", x, -kMaxItemMm, kMaxItemMm, true) && d.number("y", y, -kMaxItemMm, kMaxItemMm, true) &&
               d.number("width", width, 0, kMaxItemMm, true) && d.number("height", height, 0, kMaxItemMm, true);
    }

    bool readFont(PackageFont &font)
    {
        // present marks that a font element was given at all, even with no attributes.
        font.present = true;
        font.name = d.text("name");
        font.weight = d.text("weight");
        font.posture = d.text("posture");
        if (!d.number("size", &font.size, 0, 1000, false) || !d.color("color", &font.color, &font.hasColor))
            return false;
        // The font's own children are listed and skipped, which also consumes the font's end
        // element as eachChild requires.
        return readEmptyOrSkip();
    }

    bool readValidators(QList<PackageValidator> &out)
    {
        return d.eachChild([&](QStringView name) {
            if (name != u"entry")
                return Step::Unknown;
            const QString key = d.text("key");
            return DocReader::done(d.eachChild([&](QStringView child) {
                if (child != u"validateDescriptor")
                    return Step::Unknown;
                // The message code comes from "message-code", or from "errorMessage" when that is
                // empty.
                QString code = d.text("message-code");
                if (code.isEmpty())
                    code = d.text("errorMessage");
                out.append({key, d.text("validatorTypeName"), code});
                return DocReader::done(readEmptyOrSkip());
            }));
        });
    }

    bool readViewItems(PackageSheet &sheet)
    {
        return d.eachChild([&](QStringView name) {
            PackageViewItem v;
            // Only text, rectangle and circle are view items; fields here fail and other names are
            // listed.
            if (name == u"text")
                v.kind = PackageViewItem::Kind::Text;
            else if (name == u"rectangle")
                v.kind = PackageViewItem::Kind::Rectangle;
            else if (name == u"circle")
                v.kind = PackageViewItem::Kind::Circle;
            else
                return d.outside(name, QStringLiteral("a field among the view items"));
            v.valueCode = d.text("valueCode");
            v.alignment = d.text("alignment");
            v.valignment = d.text("valignment");
            if (!readBox(&v.x, &v.y, &v.width, &v.height) ||
                !d.color("borderColor", &v.borderColor, &v.hasBorderColor) ||
                !d.number("borderWidth", &v.borderWidth, 0, 100, false) ||
                !d.color("brushColor", &v.brushColor, &v.hasBrushColor))
                return Step::Failed;
            const bool ok = d.eachChild([&](QStringView child) {
                return child == u"font" ? DocReader::done(readFont(v.font)) : Step::Unknown;
            });
            // A view item is stored only when its children were read without error.
            if (ok)
                sheet.viewItems.append(std::move(v));
            return DocReader::done(ok);
        });
    }

    bool readScripts()
    {
        return d.eachChild([&](QStringView name) {
            if (name != u"script")
                return Step::Unknown;
            // The script text stays empty until an inner script element supplies it.
            PackageScript s{d.text("field"), d.text("originalFieldName"), d.text("type"), {}};
            const bool ok = d.eachChild([&](QStringView child) {
                if (child == u"script") {
                    // readElementText reads up to the inner element's end, as eachChild requires;
                    // an element inside the script text is an error.
                    s.text = d.xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (d.xml.hasError()) {
                        d.fail(QStringLiteral("not well-formed: %1").arg(d.xml.errorString()));
                        return Step::Failed;
                    }
                    return Step::Done;
                }
                return child == u"fields" ? DocReader::done(readEmptyOrSkip()) : Step::Unknown;
            });
            if (ok)
                p.scripts.append(std::move(s));
            return DocReader::done(ok);
        });
    }
};

// Builds the text table that layout codes are resolved against, keyed by message code.
bool readTexts(DocReader &d, FormPackage &p)
{
    using Step = DocReader::Step;
    if (!d.root(u"localizationItems"))
        return false;
    const bool ok = d.eachChild([&](QStringView language) {
        // Only "rus" and "kaz" sections are read, and each takes only its own item element
        // ("rusItem" or "kazItem").
        const bool russian = language == u"rus";
        if (!russian && language != u"kaz")
            return Step::Unknown;
        const QStringView itemName = russian ? u"rusItem" : u"kazItem";
        return DocReader::done(d.eachChild([&](QStringView entry) {
            if (entry != u"entry")
                return Step::Unknown;
            const QString key = d.text("key");
            return DocReader::done(d.eachChild([&](QStringView item) {
                if (item != itemName)
                    return Step::Unknown;
                // The entry's key stands in when the item has no messageCode; having neither fails
                // the read.
                QString code = d.text("messageCode");
                if (code.isEmpty())
                    code = key;
                if (code.isEmpty()) {
                    d.fail(QStringLiteral("messageCode is missing"));
                    return Step::Failed;
                }
                // Both languages of one code share one entry, created on first use.
                PackageText &t = p.texts[code];
                (russian ? t.russian : t.kazakh) = d.text("message");
                // The Russian type always wins: a Kazakh item of type "A" followed by a Russian
                // one of type "B" leaves "B"; a Kazakh type is kept only when none was set.
                if (t.type.isEmpty() || russian)
                    t.type = d.text("type");
                // The item's own children are skipped without being listed as unknown.
                return DocReader::done(d.skipElement());
            }));
        }));
    });
    return ok && d.finish();
}

// Copies every element below a rule as a tree of names and attributes; no child is refused or
// listed.
bool readRuleElement(DocReader &d, PackageRuleElement &e)
{
    e.name = d.xml.name().toString();
    e.attributes = attributesOf(d.xml);
    return d.eachChild([&](QStringView) {
        e.children.append(PackageRuleElement{});
        return DocReader::done(readRuleElement(d, e.children.last()));
    });
}

// Keeps the attributes of each itemName child; other children are listed, and the contents of the
// kept ones are skipped.
bool readAttributeList(DocReader &d, QStringView itemName, QList<PackageAttributes> &out)
{
    return d.eachChild([&](QStringView name) {
        if (name != itemName)
            return DocReader::Step::Unknown;
        out.append(attributesOf(d.xml));
        return DocReader::done(d.skipElement());
    });
}

bool readRules(DocReader &d, PackageRules &r)
{
    using Step = DocReader::Step;
    if (!d.root(u"RulesDocKinds"))
        return false;
    // present is set once the root is accepted, even if a later element fails.
    r.present = true;
    const bool ok = d.eachChild([&](QStringView name) {
        if (name == u"documentKinds")
            return DocReader::done(readAttributeList(d, u"documentKind", r.documentKinds));
        if (name == u"submissionDates")
            return DocReader::done(readAttributeList(d, u"submissionDate", r.submissionDates));
        if (name != u"rules")
            return Step::Unknown;
        return DocReader::done(d.eachChild([&](QStringView rule) {
            if (rule != u"rule")
                return Step::Unknown;
            r.rules.append(PackageRuleElement{});
            return DocReader::done(readRuleElement(d, r.rules.last()));
        }));
    });
    return ok && d.finish();
}

// Only serverBuildInfo is read; if several are given, the last one's values stay.
bool readBuild(DocReader &d, PackageBuild &b)
{
    if (!d.root(u"packageInfo"))
        return false;
    const bool ok = d.eachChild([&](QStringView name) {
        if (name != u"serverBuildInfo")
            return DocReader::Step::Unknown;
        b.buildDate = d.text("buildDate");
        b.buildBranch = d.text("buildBranch");
        b.buildRevision = d.text("buildRevision");
        b.buildNumber = d.text("buildNumber");
        return DocReader::done(d.skipElement());
    });
    return ok && d.finish();
}

// Every code the layout names must have a text; a missing one would leave a blank label.
bool checkCodes(const FormPackage &p, const QString &file, QString *error)
{
    // An empty code names no text and is never reported missing.
    auto missing = [&](const QString &code, int line, const QString &element, const char *attribute) {
        if (code.isEmpty() || p.texts.contains(code))
            return false;
        *error = QStringLiteral("%1:%2: <%3> %4 %5 has no text in the localisation file")
                     .arg(file)
                     .arg(line)
                     .arg(element, QLatin1String(attribute), code);
        return true;
    };
    for (const PackageForm *form : p.forms()) {
        const QString formElement = form->isMain ? QStringLiteral("mainForm") : QStringLiteral("attachmentForm");
        if (missing(form->titleCode, form->line, formElement, "titleCode") ||
            missing(form->descriptionCode, form->line, formElement, "descriptionCode"))
            return false;
        for (const PackageSheet &s : form->sheets) {
            if (missing(s.titleCode, s.line, QStringLiteral("sheet"), "titleCode"))
                return false;
            for (const PackageField &f : s.fields)
                if (missing(f.labelCode, f.line, f.element, "labelCode") ||
                    missing(f.hintCode, f.line, f.element, "hintCode"))
                    return false;
            for (const PackageViewItem &v : s.viewItems)
                if (missing(v.valueCode, s.line, QStringLiteral("text"), "valueCode"))
                    return false;
        }
    }
    return true;
}

QByteArray readWhole(const QString &path, QString *error)
{
    // An empty path yields a null array and no error.
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString());
        return {};
    }
    QByteArray bytes = f.readAll();
    // A null array means an absent document to readFormPackage, so an existing empty file is made
    // non-null and then fails as an empty document.
    if (bytes.isNull())
        bytes = QByteArray(""); // an empty existing file is not a missing one
    return bytes;
}

// The base of a package file name: the form file without ".xml", or a part file without its
// suffix.
QString baseOf(const QString &fileName)
{
    // ".xml" is removed regardless of case, then at most one part suffix, with exact case:
    // "form_x_loc.xml" gives "form_x".
    QString base = fileName;
    if (base.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        base.chop(4);
    for (const char *suffix : {"_loc", "_chr", "_packInfo"}) {
        if (base.endsWith(QLatin1String(suffix))) {
            base.chop(int(qstrlen(suffix)));
            break;
        }
    }
    return base;
}

} // namespace

// Returns the first attribute with that name, or an empty string when there is none.
QString packageAttribute(const PackageAttributes &attributes, QStringView name)
{
    for (const auto &a : attributes)
        if (a.first == name)
            return a.second;
    return {};
}

QList<const PackageForm *> FormPackage::forms() const
{
    QList<const PackageForm *> out;
    // Without a layout there are no forms, not even an empty main form.
    if (!hasLayout)
        return out;
    out.reserve(appendices.size() + 1);
    out.append(&mainForm);
    for (const PackageForm &f : appendices)
        out.append(&f);
    return out;
}

QString FormPackage::russian(const QString &code) const
{
    const auto it = texts.constFind(code);
    if (it == texts.constEnd())
        return {};
    // An empty Russian text falls back to the Kazakh one; an unknown code gives an empty string.
    return it->russian.isEmpty() ? it->kazakh : it->russian;
}

QStringList packageBases(const QString &folder)
{
    QStringList bases;
    // The names come sorted, so the bases are listed in name order.
    const QStringList names = QDir(folder).entryList({QStringLiteral("form_*.xml")}, QDir::Files, QDir::Name);
    for (const QString &n : names) {
        const QString base = baseOf(n);
        // Only a form file or a rules file makes a base; "form_x_loc.xml" alone yields none.
        const bool isForm = base + QLatin1String(".xml") == n;
        const bool isRules = base + QLatin1String("_chr.xml") == n;
        if ((isForm || isRules) && !bases.contains(base))
            bases.append(base);
    }
    // The bases are returned as paths inside the folder.
    for (QString &b : bases)
        b = QDir(folder).filePath(b);
    return bases;
}

bool findPackageFiles(const QString &path, PackageFiles *files, QString *error)
{
    const QFileInfo info(path);
    QString base;
    if (info.isDir()) {
        const QStringList bases = packageBases(path);
        if (bases.isEmpty()) {
            *error = QStringLiteral("%1: no form package (form_*.xml) in the folder").arg(path);
            return false;
        }
        // A folder with several packages is refused instead of picking one.
        if (bases.size() > 1) {
            *error = QStringLiteral("%1: the folder holds %2 packages; name one of their files")
                         .arg(path)
                         .arg(bases.size());
            return false;
        }
        base = bases.first();
    } else if (info.isFile()) {
        // Any file of a package names the whole package: "form_x_chr.xml" gives the base "form_x"
        // in the same folder.
        base = info.dir().filePath(baseOf(info.fileName()));
    } else {
        *error = QStringLiteral("%1: no such file or folder").arg(path);
        return false;
    }
    // Absent parts are recorded as empty paths, which the loader passes over.
    auto existing = [](const QString &p) { return QFileInfo(p).isFile() ? p : QString(); };
    files->base = base;
    files->form = existing(base + QLatin1String(".xml"));
    files->loc = existing(base + QLatin1String("_loc.xml"));
    files->chr = existing(base + QLatin1String("_chr.xml"));
    files->packInfo = existing(base + QLatin1String("_packInfo.xml"));
    // A package needs at least a form description or a rules file; texts and build information
    // alone are not enough.
    if (files->form.isEmpty() && files->chr.isEmpty()) {
        *error = QStringLiteral("%1.xml: no form description and no rules file").arg(base);
        return false;
    }
    return true;
}

bool readFormPackage(const PackageDocuments &docs, FormPackage *package, QString *error)
{
    *package = FormPackage{};
    FormPackage &p = *package;
    // A null array means the document is absent; an empty file would have been made non-null by
    // readWhole.
    if (docs.form.isNull() && docs.chr.isNull()) {
        *error = QStringLiteral("%1: missing").arg(docs.formName);
        return false;
    }
    if (!docs.form.isNull()) {
        // Texts are required with a form description because checkCodes needs every layout code to
        // have one.
        if (docs.loc.isNull()) {
            *error = QStringLiteral("%1: missing; the form description needs its texts").arg(docs.locName);
            return false;
        }
        DocReader texts(docs.loc, docs.locName, &p.skips);
        if (!readTexts(texts, p)) {
            *error = texts.error;
            return false;
        }
        // hasLayout must be true before the layout is read, because readSheet finds duplicate
        // pages through forms(), which is empty without it.
        p.hasLayout = true;
        DocReader form(docs.form, docs.formName, &p.skips);
        if (!FormReader(form, p).read()) {
            *error = form.error;
            return false;
        }
        // Run after the whole layout is read, so a code is checked wherever in the form it is
        // used.
        if (!checkCodes(p, docs.formName, error))
            return false;
    }
    if (!docs.chr.isNull()) {
        DocReader rules(docs.chr, docs.chrName, &p.skips);
        if (!readRules(rules, p.rules)) {
            *error = rules.error;
            return false;
        }
        // A package without layout takes its code and version from the first document kind of the
        // rules.
        if (p.code.isEmpty() && !p.rules.documentKinds.isEmpty()) {
            p.code = packageAttribute(p.rules.documentKinds.first(), u"code");
            p.version = packageAttribute(p.rules.documentKinds.first(), u"version");
        }
    }
    // The build information is optional and read last; a failure in it still fails the whole
    // package.
    if (!docs.packInfo.isNull()) {
        DocReader build(docs.packInfo, docs.packInfoName, &p.skips);
        if (!readBuild(build, p.build)) {
            *error = build.error;
            return false;
        }
    }
    return true;
}

bool readFormPackage(const PackageFiles &files, FormPackage *package, QString *error)
{
    PackageDocuments docs;
    QString readError;
    // The first failing file stops the loading; later files are not read and its message becomes
    // the error.
    auto load = [&](const QString &path, QByteArray *bytes, QString *name) {
        if (path.isEmpty())
            return true;
        *name = QFileInfo(path).fileName();
        *bytes = readWhole(path, &readError);
        return readError.isEmpty();
    };
    if (!load(files.form, &docs.form, &docs.formName) || !load(files.loc, &docs.loc, &docs.locName) ||
        !load(files.chr, &docs.chr, &docs.chrName) || !load(files.packInfo, &docs.packInfo, &docs.packInfoName)) {
        *error = readError;
        return false;
    }
    // Without a texts file its expected name is still set, so a missing-texts message can name it.
    if (files.loc.isEmpty())
        docs.locName = QFileInfo(files.base).fileName() + QLatin1String("_loc.xml");
    // basePath is set only after a successful read, on a package reset at the start of the read.
    if (!readFormPackage(docs, package, error))
        return false;
    package->basePath = files.base;
    return true;
}

// Accepts a package folder or any of its files and reads everything found beside it.
bool readFormPackage(const QString &path, FormPackage *package, QString *error)
{
    PackageFiles files;
    if (!findPackageFiles(path, &files, error))
        return false;
    return readFormPackage(files, package, error);
}

} // namespace formia

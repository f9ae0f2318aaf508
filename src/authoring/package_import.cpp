/*
 * Imports a tax-authority form package as one declaration of one reporting year. FormConverter
 * turns each form of the package into an appendix with its field definitions, line items and the
 * lines of the side files, and convertPackage gathers these with the declaration record and the
 * XML template before applyCalcScripts turns CALC scripts into formulas. importFormPackage keeps
 * the cell names of an earlier import through its name map and writes everything into staging
 * folders. It then draws the page blanks, compares the result with what is live and, only when
 * something differs, swaps the staged folders in, keeping the old ones as backups until the
 * declaration list and tree are saved. packageImportReport flattens the result into rows for
 * display.
 */
#include "authoring/package_import.h"
#include "authoring/package_calc.h"

#include "authoring/package_checks.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_lines.h"
#include "catalogue/field_def.h"
#include "common/cp1251.h"
#include "common/save_file.h"
#include "project/package_charges.h"
#include "project/package_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace formia {

namespace {

// Screen positions are pixels of the form window (kFormWindowDpi); paper positions stay millimetres.
// The form window draws table line k at the column's "K.Y" plus k times this step.
constexpr int kScreenLineStep = 26;
// Used when the package gives a field no length (zero or less); a given length is capped at 999
// for numbers and 9999 for text instead.
constexpr int kDefaultNumberLength = 15;
constexpr int kDefaultTextLength = 255;

// Rounds to the nearest window pixel at kFormWindowDpi: 25.4 mm gives exactly kFormWindowDpi
// pixels.
int px(double mm)
{
    return int(std::lround(mm * kFormWindowDpi / 25.4));
}

// Zero-pads to at least two digits: 1 gives "01", while 123 stays "123"; cell lines and image file
// names are built with it.
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString three(int n)
{
    // Zero-pads to at least three digits: 7 gives "007", the width of declaration numbers in
    // prefixes and folder names.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString millimetres(double mm)
{
    // Two decimals with a comma as separator: 4.5 gives "4,50".
    return QString::number(mm, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The letters a cell name may hold: capitals, digits and "_". After a line of two characters
// the first one is a capital, so that no name reads as a line of three.
QString cellLetters(const QString &name, bool capitalFirst = true)
{
    // Upper-cases first and then drops every other character, so "ab-1" gives "AB1"; with
    // capitalFirst, "12" gives "F12" and an empty result gives "F".
    QString out;
    for (QChar c : name.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
            out += c;
    if (capitalFirst && (out.isEmpty() || !(out[0] >= u'A' && out[0] <= u'Z')))
        out.prepend(u'F');
    return out;
}

// A form code split into its declaration number and appendix number; appendix 0 is the main form.
struct FormNumber {
    int declaration = 0;
    int appendix = 0;
};

// "200.01" -> 200, 1.
bool parseFormCode(const QString &code, FormNumber *n)
{
    // Exactly one to four digits, a dot and two digits: "200.01" matches, "200.1" and "200.01.1"
    // do not.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,4})\\.(\\d{2})$"));
    const auto m = re.match(code);
    if (!m.hasMatch())
        return false;
    n->declaration = m.captured(1).toInt();
    n->appendix = m.captured(2).toInt();
    // Out-of-range numbers return false even though they have already been written into n.
    return n->declaration > 0 && n->declaration <= kMaxDeclaration && n->appendix < kAppendixSlots;
}

// The start of each "payer_nameK" cell of a page in the full name: the lengths of the cells
// before it, so that each cell takes its piece of the name.
QHash<QString, int> namePieceStarts(const PackageSheet &s)
{
    // Only a single digit follows the name, so payer_name0 to payer_name9 are the pieces.
    static const QRegularExpression payerName(QStringLiteral("^payer_name(\\d)$"));
    // A QMap keeps the piece numbers sorted, so the starts add up in order: payer_name1 of length
    // 30 and payer_name2 of length 20 start at 0 and 30. A negative length counts as 0.
    QMap<int, int> lengths;
    for (const PackageField &f : s.fields)
        if (const auto m = payerName.match(f.fieldName); m.hasMatch())
            lengths.insert(m.captured(1).toInt(), std::max(f.length, 0));
    QHash<QString, int> starts;
    int start = 0;
    for (auto it = lengths.cbegin(); it != lengths.cend(); ++it) {
        starts.insert(QStringLiteral("payer_name%1").arg(it.key()), start);
        start += it.value();
    }
    return starts;
}

// The requisites and period fields, bound as the demo forms bind theirs.
void bindRequisite(const PackageField &pf, FieldDef &f, const QHash<QString, int> &nameStarts)
{
    // A field outside this table and outside the name pieces gets FieldTag::None, which later
    // steps use to tell plain cells from bound ones.
    static const QHash<QString, FieldTag> tags = {
        {QStringLiteral("iin"), FieldTag::RequisiteIinBin},
        {QStringLiteral("rnn"), FieldTag::RequisiteRnn},
        {QStringLiteral("period_year"), FieldTag::Year},
        {QStringLiteral("period_quarter"), FieldTag::Quarter},
        {QStringLiteral("period_month"), FieldTag::Month},
        {QStringLiteral("rating_auth_code"), FieldTag::TaxAuthority},
        {QStringLiteral("currency_code"), FieldTag::Currency},
        {QStringLiteral("page_number"), FieldTag::SheetNumber},
    };
    // Name pieces are checked before the table, and st carries the piece's start in the full name.
    if (const auto it = nameStarts.constFind(pf.fieldName); it != nameStarts.cend()) {
        // Each cell takes its piece of the full name: "Ст?" is where the piece starts.
        f.tag = FieldTag::RequisiteNameStart;
        f.st = *it;
        return;
    }
    f.tag = tags.value(pf.fieldName, FieldTag::None);
}

// One converted form. names, texts and checks each hold a line per field, keyed by the field's
// cell identifier.
struct Converted {
    FormNumber number;
    const PackageForm *source = nullptr;
    Appendix appendix;
    std::vector<FieldDef> fields;
    std::vector<Item> items;
    PackageImportedForm counts;
    QStringList names;  // cell<TAB>page.field
    QStringList texts;  // cell<TAB>Kazakh label<TAB>Kazakh hint
    QStringList checks; // cell<TAB>page.field<TAB>validators<TAB>min<TAB>max
    QString xml;        // the form's element of the template
};

// The whole package's result; skips is also filled by FormConverter, which holds a reference to
// it.
struct Conversion {
    int declaration = 0;
    Declaration record;
    std::vector<Converted> forms;
    QList<PackageSkip> skips;
    QString xmlTemplate;
};

// The cell of a field: its line ("Стр./П") and letter ("БС").
struct CellName {
    QString lineNo, letter;
    // The key under which used_ records a cell, so that two fields of one form never get the same
    // cell: line "001", letter "A" gives "001_A".
    QString key() const { return lineNo + QLatin1Char('_') + letter; }
};

// The line and letter out of a cell identifier "200.01.001_A" of the form's own number.
bool parseCell(const QString &cell, const QString &formPrefix, CellName *out)
{
    // formPrefix is e.g. "200.01.", so "200.01.001_A" splits into line "001" and letter "A"; a
    // name of another form is refused.
    if (!cell.startsWith(formPrefix))
        return false;
    const QString rest = cell.mid(formPrefix.size());
    const qsizetype cut = rest.indexOf(u'_');
    // No "_" at all, or one right after the prefix, leaves no line number.
    if (cut <= 0)
        return false;
    out->lineNo = rest.left(cut);
    out->letter = rest.mid(cut + 1);
    // Lines of up to three characters pass, which includes the "g" line of table columns.
    return out->lineNo.size() <= 3 && !out->letter.isEmpty();
}

// Converts one form per call to convert. prefix_ and used_ are reset for each form, so cell names
// are unique within a form only. mainPeriods_ lives across calls: the main form's first page has
// to be converted before the pages that read it, or their period formulas stay empty.
class FormConverter {
public:
    FormConverter(const FormPackage &p, int year, const QHash<QString, QString> &previous, QList<PackageSkip> &skips)
        : p_(p), year_(year), previous_(previous), skips_(skips)
    {
    }

    // Fills out with the appendix record, the field definitions page by page and the form's XML
    // element; false with a message only when the form code cannot be parsed.
    bool convert(const PackageForm &form, Converted &out, QString *error)
    {
        if (!parseFormCode(form.code, &out.number)) {
            *error = QStringLiteral("%1: form code \"%2\" is not NNN.PP").arg(form.formName, form.code);
            return false;
        }
        out.source = &form;
        // E.g. "200.01.", used to parse earlier cell names and to build the references that period
        // formulas name.
        prefix_ = three(out.number.declaration) + QLatin1Char('.') + two(out.number.appendix) + QLatin1Char('.');
        used_.clear();
        Appendix &a = out.appendix;
        a.appendix = std::int16_t(out.number.appendix);
        a.pageCount = std::int16_t(form.sheets.size());
        a.name = p_.russian(form.titleCode);
        a.info = p_.russian(form.descriptionCode);
        a.formId = form.formName;
        // The appendices go into their declaration's XML document, as "Приложение №".
        a.childAppendix = !form.isMain;
        // One entry per sheet joined by "/" with a trailing "/": two sheets give "W1/W2/".
        QStringList widths, heights, spacings;
        int tableLines = 0;
        bool landscape = false;
        for (const PackageSheet &s : form.sheets) {
            widths << QString::number(px(s.widthMm));
            heights << QString::number(px(s.heightMm));
            // The whole form counts as landscape if any sheet is marked horizontal or is wider
            // than tall.
            landscape = landscape || s.orientation == QLatin1String("HORIZONTAL") || s.widthMm > s.heightMm;
            // The form takes the largest row count of its sheets as its number of table lines.
            tableLines = std::max(tableLines, int(s.rows.size()));
            spacings << rowSpacing(s);
        }
        a.orientation = landscape ? 1 : 0;
        a.pageWidths = widths.join(u'/') + u'/';
        a.pageHeights = heights.join(u'/') + u'/';
        a.tableLines = std::int16_t(tableLines);
        // The print spacing is written only when some page has a table.
        if (tableLines > 0)
            a.printLineSpacing = spacings.join(u'/') + u'/';
        // A page whose table has a different number of rows still gets tableLines lines, so it is
        // listed in skips; a page without rows is not.
        for (const PackageSheet &s : form.sheets)
            if (!s.rows.isEmpty() && s.rows.size() != tableLines)
                skip(s, QStringLiteral("rows"),
                     QStringLiteral("%1 table lines on this page, %2 on the form's others: every page takes %2")
                         .arg(s.rows.size())
                         .arg(tableLines));

        out.xml = QStringLiteral("<form name=\"%1\">\n<sheetGroup>\n").arg(form.formName.toHtmlEscaped());
        for (int page = 0; page < form.sheets.size(); ++page)
            convertSheet(form, page + 1, out);
        out.xml += QStringLiteral("</sheetGroup>\n</form>\n");
        out.counts.form = form.code;
        out.counts.pages = int(form.sheets.size());
        return true;
    }

private:
    const FormPackage &p_;
    int year_;
    const QHash<QString, QString> &previous_;
    QList<PackageSkip> &skips_;
    QString prefix_;
    QSet<QString> used_;
    // The period cells of the main form's first page by package name, as formulas name them.
    QHash<QString, QString> mainPeriods_;

    // The place of a skip is "page.what", e.g. the page name followed by a field name.
    void skip(const PackageSheet &s, const QString &what, const QString &reason)
    {
        skips_.append({s.pageName + QLatin1Char('.') + what, reason});
    }

    // The average step in millimetres between the first and last row: rows at 100 and 140 mm over
    // 5 rows give "10,00". A row without fields counts as y 0.
    static QString rowSpacing(const PackageSheet &s)
    {
        if (s.rows.size() < 2)
            return QStringLiteral("0");
        auto rowY = [&](const PackageRow &r) { return r.fields.isEmpty() ? 0.0 : s.fields[r.fields.first()].y; };
        return millimetres((rowY(s.rows.last()) - rowY(s.rows.first())) / double(s.rows.size() - 1));
    }

    // The proposed cell of a field, before clashes are resolved.
    CellName propose(const PackageField &f, int page, bool column) const
    {
        // prefix_.left(6) of "200.01." is "200.01", giving "200_01"; field names starting with
        // "field_200_01_" or "form_200_01_" lose that head.
        const QString code = prefix_.left(6).replace(u'.', u'_'); // "200_01"
        QString rest = f.fieldName;
        for (const QString &head : {QStringLiteral("field_") + code + u'_', QStringLiteral("form_") + code + u'_'})
            if (rest.startsWith(head)) {
                rest = rest.mid(head.size());
                break;
            }
        // Columns all go to line "g", and their letters need not start with a capital.
        if (column)
            return {QStringLiteral("g"), cellLetters(rest, false)};
        static const QRegularExpression line(QStringLiteral("^(\\d{3})(?:_(.+))?$"));
        // Only names that had a head try the line pattern: "field_200_01_010_A" gives line "010"
        // and letter "A", and "field_200_01_010" gives an empty letter.
        if (rest != f.fieldName) {
            if (const auto m = line.match(rest); m.hasMatch())
                return {m.captured(1), m.captured(2).isEmpty() ? QString() : cellLetters(m.captured(2), false)};
        }
        // Anything else takes the page as line and the rest as letters: "iin" on page 2 gives "02"
        // and "IIN".
        return {two(page), cellLetters(rest)};
    }

    // Gives the cell of a field and records it in used_. An earlier import's cell is kept when it
    // still parses for this form, is free and is of the same kind (column or not), so projects
    // keep their values.
    CellName cellFor(const PackageField &f, const PackageSheet &s, int page, bool column)
    {
        CellName c;
        const QString old = previous_.value(s.pageName + QLatin1Char('.') + f.fieldName);
        if (!old.isEmpty() && parseCell(old, prefix_, &c) && !used_.contains(c.key()) && (c.lineNo == u"g") == column) {
            used_.insert(c.key());
            return c;
        }
        c = propose(f, page, column);
        // On a clash a column's letters get "P<page>_" in front, and a plain field takes letters
        // from its whole package name; if that still clashes the line becomes the page number, and
        // last "_2", "_3"… is appended until the key is free.
        if (used_.contains(c.key()))
            c.letter = column ? QStringLiteral("P%1_").arg(page) + c.letter : cellLetters(f.fieldName);
        if (!column && used_.contains(c.key()))
            c.lineNo = two(page);
        const QString base = c.letter;
        for (int k = 2; used_.contains(c.key()); ++k)
            c.letter = base + QStringLiteral("_%1").arg(k);
        used_.insert(c.key());
        return c;
    }

    // Sets kind and length from the field type, falling back to the element name when the type is
    // empty. A false return with a reason leaves the field out of the form.
    bool kindOf(const PackageField &pf, FieldDef &f, QString *reason) const
    {
        const QString &t = pf.fieldType.isEmpty() ? pf.element : pf.fieldType;
        if (t == u"NUMERIC" || t == u"numericField") {
            f.fieldKind = FieldKind::Number;
            f.length = std::int16_t(pf.length > 0 ? std::min(pf.length, 999) : kDefaultNumberLength);
            f.decimals = std::uint8_t(std::max(pf.fractionalPart, 0));
        } else if (t == u"TEXT" || t == u"textField") {
            f.fieldKind = FieldKind::Text;
            f.length = std::int16_t(pf.length > 0 ? std::min(pf.length, 9999) : kDefaultTextLength);
        } else if (t == u"DATE" || t == u"dateField") {
            f.fieldKind = FieldKind::Date;
            f.length = 10;
        } else if (t == u"CHECKBOX" || t == u"TCHECKBOX" || t == u"checkbox" || t == u"tcheckbox") {
            f.fieldKind = FieldKind::Check;
            f.length = 1;
        } else if (t == u"RADIO" || t == u"radioButton") {
            f.fieldKind = FieldKind::Check;
            f.length = 1;
            // Radio buttons are check boxes whose st carries the package's group id.
            f.st = pf.groupId;
        } else if (t == u"BARCODE" || t == u"barcode") {
            *reason = QStringLiteral("barcode: drawn by the print of the form, not a cell");
            return false;
        } else {
            *reason = QStringLiteral("field kind %1 (%2) is not known").arg(pf.element, pf.fieldType);
            return false;
        }
        return true;
    }

    // Converts one sheet (page counts from 1) into definitions appended to out, then puts that
    // page's definitions into position order. A field with a row index is a table column; the
    // package lists it once per row, and only its first copy becomes a definition.
    void convertSheet(const PackageForm &form, int page, Converted &out)
    {
        const PackageSheet &s = form.sheets[page - 1];
        const size_t firstOfPage = out.fields.size();
        const qsizetype firstName = out.names.size();
        QString plainXml, rowXml;
        QSet<QString> columnsDone;
        const QHash<QString, int> nameStarts = namePieceStarts(s);
        for (const PackageField &pf : s.fields) {
            const bool column = pf.row >= 0;
            if (column && columnsDone.contains(pf.fieldName)) {
                ++out.counts.fields; // the same column in a later row
                continue;
            }
            FieldDef f;
            QString reason;
            if (!kindOf(pf, f, &reason)) {
                skip(s, pf.fieldName, reason);
                continue;
            }
            // Marked only after the kind is accepted, so a column of an unknown kind is listed as
            // a skip in each row.
            if (column)
                columnsDone.insert(pf.fieldName);
            // The field is still imported; only its reference list is reported as not bound.
            if (!pf.referenceKey.isEmpty() && pf.fieldName != QLatin1String("currency_code"))
                skip(s, pf.fieldName,
                     QStringLiteral("reference list %1/%2: not bound to a table of the program")
                         .arg(pf.referenceKey, pf.referenceColumnKey));
            const CellName cell = cellFor(pf, s, page, column);
            f.page = std::int16_t(page);
            f.lineNo = cell.lineNo;
            f.letter = cell.letter;
            f.label = p_.russian(pf.labelCode);
            f.xmlTags = pf.fieldName;
            f.printInCells = pf.comb;
            f.paperLength = std::int16_t(std::lround(pf.width));
            f.inputWidth = std::int16_t(std::max(px(pf.width), 8));
            f.perSheet = form.cloneable || column;
            f.isColumn = column;
            bindRequisite(pf, f, nameStarts);
            // Requisites and period fields take no per-sheet value even on cloneable forms.
            if (!column && (isRequisite(f.tag) || isPeriod(f.tag)))
                f.perSheet = false; // the same on every instance of a cloneable form
            if (isPeriod(f.tag)) {
                // The period is typed on the main form's first page; every other page's copy
                // follows it.
                if (form.isMain && page == 1)
                    mainPeriods_.insert(pf.fieldName, prefix_ + cell.lineNo + cell.letter);
                else
                    f.formula = mainPeriods_.value(pf.fieldName);
                // The year is preset to the import's year; other period fields carry only the
                // formula that copies the main page.
                if (f.tag == FieldTag::Year)
                    f.predefined = QStringLiteral("=%1").arg(year_);
            } else if (!pf.defaultValue.isEmpty() && f.fieldKind != FieldKind::Check) {
                f.predefined = QLatin1Char('=') + pf.defaultValue;
            }
            // Amounts fill their cells from the right, under the blank's thousands marks; the
            // package says nothing of it (alignment 0 everywhere).
            if (f.fieldKind == FieldKind::Number && f.length >= 7 && f.tag == FieldTag::None)
                f.alignment = QStringLiteral("R");
            // Only when the package's minimum is the text "0" exactly.
            if (f.fieldKind == FieldKind::Number && pf.min == QLatin1String("0"))
                f.st = 1; // refuses negative values
            // Fields the user cannot type into, or the package computes, become Computed unless
            // already bound to a tag.
            if ((!pf.editable || pf.autocalc) && f.tag == FieldTag::None)
                f.tag = FieldTag::Computed;
            if (!pf.isVisible) {
                // Kept and exported, but neither shown nor printed.
                f.inputX = -1;
                f.inputY = std::int16_t(px(pf.y));
            } else {
                f.inputX = std::int16_t(px(pf.x));
                f.inputY = std::int16_t(column ? px(pf.y) - kScreenLineStep : px(pf.y));
                f.paperX = pf.x;
                f.paperY = pf.y;
            }
            if (column) {
                // Column labels sit 15 pixels left of and 10 above the input, clamped at 1 and 0.
                f.labelX = std::int16_t(std::max(1, f.inputX - 15));
                f.labelY = std::int16_t(std::max(0, f.inputY - 10));
            } else {
                f.labelY = f.inputY;
            }
            // The identifier keys this field's line in names, texts and checks alike.
            const QString id = cellIdentifier(FormKind::Page, out.number.declaration, out.number.appendix, f);
            const QString pageField = s.pageName + QLatin1Char('.') + pf.fieldName;
            out.names << id + QLatin1Char('\t') + pageField;
            // A label or hint code without a text yields empty Kazakh strings.
            const PackageText kz = p_.texts.value(pf.labelCode);
            const PackageText kzHint = p_.texts.value(pf.hintCode);
            out.texts << id + QLatin1Char('\t') + oneLineText(kz.kazakh) + QLatin1Char('\t') + oneLineText(kzHint.kazakh);
            QStringList validators;
            for (const PackageValidator &v : pf.validators)
                validators << (v.typeName.isEmpty() ? v.key : v.typeName);
            // A checks line is written only for fields with a validator, a minimum or a maximum.
            if (!validators.isEmpty() || !pf.min.isEmpty() || !pf.max.isEmpty())
                out.checks << id + QLatin1Char('\t') + pageField + QLatin1Char('\t') + validators.join(u',') +
                                  QLatin1Char('\t') + pf.min + QLatin1Char('\t') + pf.max;
            addItem(out, f, p_.russian(pf.hintCode));
            (column ? rowXml : plainXml) += QStringLiteral("<field name=\"%1\"/>\n").arg(pf.fieldName.toHtmlEscaped());
            out.fields.push_back(std::move(f));
            ++out.counts.fields;
        }
        // Only this page's definitions and name lines are reordered, from firstOfPage and
        // firstName on.
        sortByPosition(out, firstOfPage, firstName);
        // Counts pages that have a table, not the tables' rows.
        out.counts.tables += !s.rows.isEmpty();
        out.xml += QStringLiteral("<sheet name=\"%1\">\n").arg(s.pageName.toHtmlEscaped()) + plainXml;
        if (!rowXml.isEmpty())
            out.xml += QStringLiteral("<row>\n") + rowXml + QStringLiteral("</row>\n");
        out.xml += QStringLiteral("</sheet>\n");
    }

    // The definitions of a page go from top to bottom and left to right, the order the form
    // window tabs through; the package lists them in no such order.
    static void sortByPosition(Converted &out, size_t first, qsizetype firstName)
    {
        // Indices of this page's definitions, reordered and then written back in place.
        std::vector<size_t> order(out.fields.size() - first);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = first + i;
        auto place = [&](size_t i) {
            const FieldDef &f = out.fields[i];
            // Columns add the line step back, so they sort by their package position; y is
            // bucketed by 4 pixels, so y 100 and 103 share a band and order by x while 104 starts
            // the next. Hidden fields (x -1) go last in their band.
            const int y = f.isColumn ? f.inputY + kScreenLineStep : f.inputY;
            return std::pair(y / 4, f.inputX < 0 ? 1 << 20 : int(f.inputX));
        };
        // stable_sort keeps the package's order among fields of the same place.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
        std::vector<FieldDef> fields;
        QStringList names, texts, checks;
        for (size_t i : order) {
            fields.push_back(out.fields[i]);
            // Each name line moves with its definition, keeping names[i] beside fields[i];
            // applyCalcScripts depends on that pairing.
            names << out.names[firstName + qsizetype(i - first)];
        }
        std::move(fields.begin(), fields.end(), out.fields.begin() + qsizetype(first));
        for (qsizetype i = 0; i < names.size(); ++i)
            out.names[firstName + i] = names[i];
    }

    // The explanation of a numbered line: its label, and its hint when that says more.
    static void addItem(Converted &out, const FieldDef &f, const QString &hint)
    {
        // Only lines of three characters starting with a digit are explained; the first field of a
        // line supplies its item, later ones add nothing.
        if (f.lineNo.size() != 3 || !f.lineNo[0].isDigit())
            return;
        for (const Item &i : out.items)
            if (i.lineNo == f.lineNo)
                return;
        Item item;
        item.lineNo = f.lineNo;
        item.name = f.label;
        if (hint != f.label)
            item.info = hint;
        out.items.push_back(std::move(item));
    }
};

// The CALC scripts become the formulas of their fields; what cannot be is listed, the leftovers
// of older versions of the form after the rest.
void applyCalcScripts(const FormPackage &p, Conversion &out)
{
    // Each cell is found by "page.field"; the first column of a given field name is also found as
    // "*.field" from any page.
    ScriptCells cells;
    QHash<QString, FieldDef *> defs;
    for (Converted &c : out.forms) {
        // A form whose name lines and definitions differ in count is left out of the lookup.
        if (c.names.size() != qsizetype(c.fields.size()))
            continue;
        const QString prefix = three(c.number.declaration) + QLatin1Char('.') + two(c.number.appendix) + QLatin1Char('.');
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            FieldDef &f = c.fields[size_t(i)];
            const QString pageField = c.names[i].section(u'\t', 1);
            ScriptCell cell;
            cell.reference = prefix + f.lineNo + f.letter;
            cell.numeric = f.fieldKind == FieldKind::Number || f.fieldKind == FieldKind::Check;
            cell.column = f.isColumn;
            cell.perSheet = f.perSheet;
            cell.checkBox = f.fieldKind == FieldKind::Check;
            cells.insert(pageField, cell);
            if (f.isColumn && !cells.contains(QStringLiteral("*.") + pageField.section(u'.', 1)))
                cells.insert(QStringLiteral("*.") + pageField.section(u'.', 1), cell);
            // Pointers into c.fields stay valid, since no vector is resized while the scripts are
            // applied.
            defs.insert(pageField, &f);
        }
    }
    QList<PackageSkip> leftovers;
    for (const PackageScript &script : p.scripts) {
        if (script.type != QLatin1String("CALC"))
            continue;
        const CalcTranslation t = translateCalcScript(script, cells);
        if (t.outcome == CalcTranslation::Translated)
            defs.value(script.field)->formula = t.formula;
        else if (t.outcome == CalcTranslation::Leftover)
            leftovers.append({script.field, QStringLiteral("CALC script, leftover of an older form version: ") + t.reason});
        else
            out.skips.append({script.field, QStringLiteral("CALC script: ") + t.reason});
    }
    // Leftovers of older form versions are listed after every other skip.
    out.skips += leftovers;
}

QString declarationName(const FormPackage &p, int number)
{
    // The number, a space and the package's "docDesc" attribute.
    return QString::number(number) + QLatin1Char(' ') + packageAttribute(p.fno, u"docDesc");
}

// Builds the whole Conversion; stops at the first form whose code does not parse, belongs to
// another declaration or repeats an appendix number.
bool convertPackage(const FormPackage &p, int year, const QHash<QString, QString> &previous, Conversion *out,
                    QString *error)
{
    if (!p.hasLayout) {
        *error = QStringLiteral("%1: the package holds rules only, no pages to import").arg(p.code);
        return false;
    }
    FormNumber main;
    if (!parseFormCode(p.mainForm.code, &main) || main.appendix != 0) {
        *error = QStringLiteral("%1: the main form's code \"%2\" is not NNN.00").arg(p.mainForm.formName, p.mainForm.code);
        return false;
    }
    // Numbers from 1000 up pass parseFormCode but are refused here.
    if (main.declaration >= 1000) {
        *error = QStringLiteral("%1: applications (from 1001) are not imported from packages").arg(p.mainForm.code);
        return false;
    }
    out->declaration = main.declaration;
    FormConverter converter(p, year, previous, out->skips);
    // The check scripts become check rules in a later step; until then each is listed.
    for (const PackageScript &script : p.scripts)
        if (script.type != QLatin1String("CALC"))
            out->skips.append({script.field, QStringLiteral("%1 script: not converted into a check rule").arg(script.type)});
    // Appendix numbers already taken, so a second form of the same number is refused.
    QSet<int> appendices;
    for (const PackageForm *form : p.forms()) {
        Converted c;
        if (!converter.convert(*form, c, error))
            return false;
        if (c.number.declaration != main.declaration) {
            *error = QStringLiteral("%1: form %2 belongs to another declaration than %3")
                         .arg(form->formName, form->code, p.mainForm.code);
            return false;
        }
        if (appendices.contains(c.number.appendix)) {
            *error = QStringLiteral("%1: form %2 appears twice").arg(form->formName, form->code);
            return false;
        }
        appendices.insert(c.number.appendix);
        out->forms.push_back(std::move(c));
    }
    // Runs once every form is converted, so a formula may reference a cell of any form.
    applyCalcScripts(p, *out);
    Declaration &d = out->record;
    d.number = std::uint16_t(main.declaration);
    d.version = year;
    d.appendixCount = std::int16_t(out->forms.size());
    d.lightColour = 0xF0F0F0;
    d.name = declarationName(p, main.declaration);
    d.info = p.russian(p.mainForm.descriptionCode);
    // The period is the package's start and end dates joined by a dash, added to the description
    // after a CRLF when the description is not empty.
    const QString period = packageAttribute(p.fno, u"startDate") + QStringLiteral("–") + packageAttribute(p.fno, u"endDate");
    d.info += (d.info.isEmpty() ? QString() : QStringLiteral("\r\n")) +
              QStringLiteral("Форма %1, версия %2, редакция %3; действует %4.").arg(p.code, p.version, p.revision, period);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fno code=\"%1\" version=\"%2\" formatVersion=\"%3\">\n")
                      .arg(p.code.toHtmlEscaped(), p.version.toHtmlEscaped(),
                           p.formatVersion.isEmpty() ? QStringLiteral("1") : p.formatVersion.toHtmlEscaped());
    for (const Converted &c : out->forms)
        xml += c.xml;
    out->xmlTemplate = xml + QStringLiteral("</fno>\n");
    return true;
}

// --- Files --------------------------------------------------------------------------------

QHash<QString, QString> readNameMap(const QString &path)
{
    // Missing or unreadable file gives an empty map; a later line of the same page.field replaces
    // an earlier one.
    QHash<QString, QString> byName; // page.field -> cell
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return byName;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(u'\t');
        if (parts.size() >= 2)
            byName.insert(parts[1], parts[0]);
    }
    return byName;
}

QByteArray linesBytes(const QStringList &lines)
{
    // Lines joined by "\n" with a trailing newline; no lines give no bytes at all.
    return (lines.join(u'\n') + (lines.isEmpty() ? QString() : QStringLiteral("\n"))).toUtf8();
}

// What the catalogue holds of a declaration, as the lines its writers write: the same content
// compares equal whatever the codec's random prefix made of the bytes.
QStringList catalogueLines(Catalogue &cat, int n, int version)
{
    // The declaration's line comes first (an empty one when the catalogue has none), then each
    // appendix with its items and field definitions, and last the count of additional forms.
    QStringList out;
    const int d = cat.declarationIndex(n, version);
    out << (d >= 0 ? declarationLine(cat.declarations()[size_t(d)]) : QString());
    for (const Appendix &a : cat.appendices(n)) {
        out << appendixLine(a);
        for (const Item &i : cat.items(n, a.appendix))
            out << itemLine(a.appendix, i);
        for (const FieldDef &f : cat.fieldDefs(FormKind::Page, n, a.appendix))
            out << fieldDefLine(FormKind::Page, a.appendix, f);
    }
    out << QString::number(cat.additionalForms(n).size());
    return out;
}

QStringList plainFiles(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    // Sorted by name, ".dat" files left out whatever their case; the catalogue's own content is
    // compared through catalogueLines instead.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
            out << name;
    return out;
}

bool sameFiles(const QString &a, const QString &b)
{
    // Two missing folders both give empty lists and so compare equal.
    const QStringList names = plainFiles(a);
    if (names != plainFiles(b))
        return false;
    for (const QString &n : names) {
        QFile fa(QDir(a).filePath(n)), fb(QDir(b).filePath(n));
        // Byte-for-byte; a file that cannot be opened on either side makes the folders differ.
        if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.readAll() != fb.readAll())
            return false;
    }
    return true;
}

// Puts `fresh` where `live` is; the old folder waits in `backup` until the caller commits.
bool swapIn(const QString &fresh, const QString &live, const QString &backup, QString *error)
{
    // A backup left by an earlier run is thrown away first, so the rename aside can succeed.
    QDir(backup).removeRecursively();
    if (QFileInfo::exists(live) && !QDir().rename(live, backup)) {
        *error = QStringLiteral("%1: cannot be moved aside").arg(live);
        return false;
    }
    QDir().mkpath(QFileInfo(live).path());
    if (!QDir().rename(fresh, live)) {
        // When the new folder cannot be put in place, the old one goes back to live.
        if (QFileInfo::exists(backup))
            QDir().rename(backup, live);
        *error = QStringLiteral("%1: cannot be put in place").arg(live);
        return false;
    }
    return true;
}

void swapBack(const QString &live, const QString &backup)
{
    // Undoes swapIn: removes what was put in place and restores the backup, if there is one.
    QDir(live).removeRecursively();
    if (QFileInfo::exists(backup))
        QDir().rename(backup, live);
}

// The declarations tree of the year with the declaration under its group: a line of the same
// number is replaced, else the line goes last in the group, and a missing group goes last.
// Null when the year has no tree file (the window then shows none).
QByteArray treeWithDeclaration(const QString &path, const QString &groupName, const Declaration &d)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file is CP1251 with any line ending; trailing empty lines are dropped so that the
    // appended line follows the last entry.
    QStringList lines = fromCp1251(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString own = QLatin1Char('\t') + d.name;
    const QString numberHead = QString::number(d.number) + QLatin1Char(' ');
    // The group line must match exactly; its entries are the tab-indented lines right after it.
    qsizetype group = lines.indexOf(groupName);
    if (group < 0) {
        lines << groupName << own;
    } else {
        qsizetype end = group + 1;
        while (end < lines.size() && lines[end].startsWith(QLatin1Char('\t')))
            ++end;
        qsizetype at = -1;
        // The last entry whose trimmed text starts with "number " is the one replaced: for number
        // 200, "\t200 …" matches while "\t2000 …" does not.
        for (qsizetype i = group + 1; i < end; ++i)
            if (lines[i].trimmed().startsWith(numberHead))
                at = i;
        if (at >= 0)
            lines[at] = own;
        else
            lines.insert(end, own);
    }
    // Written back in CP1251 with CRLF after every line.
    return toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The blanks of every page, drawn on two threads: drawing is nearly all of an import's time.
// The calling thread reports the progress; the first failure stops both and is returned.
bool drawPages(const FormPackage &package, const Conversion &conv, const QString &folder,
               const PackageImportOptions &options, QString *error)
{
    struct Job {
        const Converted *form;
        int page;
    };
    // One job per page of every form; each is written as "<appendix>-<page>.gif", e.g. appendix 1
    // page 2 gives "01-2.gif".
    std::vector<Job> jobs;
    for (const Converted &c : conv.forms)
        for (int page = 1; page <= c.source->sheets.size(); ++page)
            jobs.push_back({&c, page});
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    std::mutex failure;
    auto work = [&](bool reports) {
        // Both threads take the next job from the shared counter, so each page is drawn once; once
        // a failure is set, no new job starts.
        for (size_t i = next++; i < jobs.size() && !failed; i = next++) {
            const Job &j = jobs[i];
            const PackageSheet &sheet = j.form->source->sheets[j.page - 1];
            const QString path =
                QDir(folder).filePath(QStringLiteral("%1-%2.gif").arg(two(j.form->number.appendix)).arg(j.page));
            QString why;
            if (!options.drawPage(package, *j.form->source, sheet, path, &why)) {
                const std::lock_guard<std::mutex> lock(failure);
                // Under the mutex only the first failure writes the error; later ones are dropped.
                if (!failed.exchange(true))
                    *error = QStringLiteral("%1: the blank cannot be drawn: %2").arg(sheet.pageName, why);
                return;
            }
            // done counts both threads' pages, so the caller's progress includes the helper's
            // work.
            ++done;
            if (reports && options.progress)
                options.progress(done, int(jobs.size()));
        }
    };
    std::thread helper;
    // A helper thread starts only with more than one page and more than one hardware thread;
    // otherwise the caller draws everything alone.
    if (jobs.size() > 1 && std::thread::hardware_concurrency() > 1)
        helper = std::thread(work, false);
    work(true);
    if (helper.joinable())
        helper.join();
    // A final full report, since the helper may have finished the last pages after the caller's
    // last report.
    if (!failed && options.progress)
        options.progress(int(jobs.size()), int(jobs.size()));
    return !failed;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Missing or unreadable file gives an empty array, which treeWithDeclaration's null result
    // also compares equal to.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Converts and, unless this is a dry run, installs the package. result->changed is set only when
// the live folders or lists really changed; on failure result->error holds the reason and the
// staging folders are removed.
bool importFormPackage(const QString &programFolder, const FormPackage &package, const PackageImportOptions &options,
                       PackageImportResult *result)
{
    *result = PackageImportResult{};
    // Records the reason and returns false, so every failure is one return statement.
    auto fail = [&](const QString &why) {
        result->error = why;
        return false;
    };
    if (!taxYearValid(options.year))
        return fail(QStringLiteral("%1 is not a reporting year").arg(options.year));
    const YearNames names = ownYearNames(options.year);

    Catalogue live;
    live.setRoot(programFolder);
    live.setTaxYear(options.year);
    live.setNames(names);

    // The cells of an earlier import keep their names, and so the values projects hold.
    FormNumber main;
    // A bad main code fails here only for packages with pages; for a rules-only package n stays 0
    // and convertPackage reports it.
    if (!parseFormCode(package.mainForm.code, &main) && package.hasLayout)
        return fail(QStringLiteral("%1: the main form's code \"%2\" is not NNN.00")
                        .arg(package.mainForm.formName, package.mainForm.code));
    const int n = main.declaration;
    // Empty when the declaration number is outside the catalogue's slots, which also leaves the
    // earlier name map empty.
    const QString liveFolder = n > 0 && n < kFormSlots ? live.fullPath(live.formFolder(n, options.year)) : QString();
    // An import stopped between moving the old folder aside and putting the new one in place
    // left the old one as the backup: it comes back before anything else.
    for (const QString &top : {names.formsDir, names.imagesDir}) {
        const QString backup = live.fullPath(top) + QStringLiteral(".replaced-%1").arg(n);
        const QString folder = live.fullPath(top) + QStringLiteral("%1_%2").arg(three(n)).arg(options.year);
        // The backup comes back only where no live folder exists, so a completed import's folder
        // is never overwritten.
        if (n > 0 && QFileInfo(backup).isDir() && !QFileInfo::exists(folder))
            QDir().rename(backup, folder);
    }
    const QHash<QString, QString> previous =
        liveFolder.isEmpty() ? QHash<QString, QString>{} : readNameMap(QDir(liveFolder).filePath(QLatin1String(kPackageNamesFile)));

    Conversion conv;
    QString error;
    if (!convertPackage(package, options.year, previous, &conv, &error))
        return fail(error);
    // The package's own skips first, then the conversion's.
    result->skips = package.skips + conv.skips;
    QStringList allNames;
    for (const Converted &c : conv.forms)
        allNames += c.names;
    // The check rules and charges find their cells through the name lines of every form.
    const PackageCheckConversion checkRules = convertPackageChecks(package, allNames);
    replaceCheckScriptSkips(checkRules, &result->skips);
    const QStringList charges = convertPackageCharges(package, allNames, &result->skips);
    result->scriptConstructs = scriptConstructCounts(package);
    QSet<QString> now;
    for (const Converted &c : conv.forms) {
        result->forms.append(c.counts);
        for (const QString &line : c.names)
            now.insert(line.section(u'\t', 1));
    }
    // A page.field of the earlier import that no form still has is reported as dropped, sorted by
    // name.
    for (auto it = previous.cbegin(); it != previous.cend(); ++it)
        if (!now.contains(it.key()))
            result->droppedNames << it.key();
    result->droppedNames.sort();
    // A dry run stops after the report is filled, having written nothing.
    if (options.dryRun)
        return true;

    // Everything is written into a temporary folder beside the live one first.
    const QString stage = QStringLiteral(".import-%1").arg(n);
    YearNames staged = names;
    staged.formsDir += stage + QLatin1Char('/');
    staged.imagesDir += stage + QLatin1Char('/');
    Catalogue fresh;
    fresh.setRoot(programFolder);
    fresh.setTaxYear(options.year);
    fresh.setNames(staged);
    const QString stageForms = live.fullPath(staged.formsDir);
    const QString stageImages = live.fullPath(staged.imagesDir);
    // Staging from an interrupted run is removed before writing starts.
    QDir(stageForms).removeRecursively();
    QDir(stageImages).removeRecursively();
    struct Cleanup {
        QString a, b;
        // Runs on every return: after a successful swap the form folder has already been renamed
        // away, so only the emptied staging folders go.
        ~Cleanup()
        {
            QDir(a).removeRecursively();
            QDir(b).removeRecursively();
        }
    } cleanup{stageForms, stageImages};

    // Underscored so as not to hide the YearNames names.
    QStringList names_, texts, checks;
    for (const Converted &c : conv.forms) {
        // The fresh catalogue holds only this declaration, written into the staging folders.
        fresh.appendices(n).push_back(c.appendix);
        fresh.items(n, c.number.appendix) = c.items;
        fresh.fieldDefs(FormKind::Page, n, c.number.appendix) = c.fields;
        names_ += c.names;
        texts += c.texts;
        checks += c.checks;
    }
    const QString freshFolder = fresh.fullPath(fresh.formFolder(n, options.year));
    if (!QDir().mkpath(freshFolder))
        return fail(QStringLiteral("%1: cannot be created").arg(freshFolder));
    if (!fresh.saveAppendices(n, options.year) || !fresh.saveItems(n, options.year) ||
        !fresh.saveFieldDefs(FormKind::Page, n, options.year))
        return fail(QStringLiteral("%1: the form files cannot be written").arg(freshFolder));
    // The XML template takes the main form's name, e.g. "200.00.xml".
    const QString xmlName = three(n) + QStringLiteral(".00.xml");
    QString reason;
    if (!saveFileBytes(QDir(freshFolder).filePath(xmlName), conv.xmlTemplate.toUtf8(), &reason) ||
        !saveFileBytes(QDir(freshFolder).filePath(QLatin1String(kPackageNamesFile)), linesBytes(names_), &reason) ||
        !saveFileBytes(QDir(freshFolder).filePath(QStringLiteral("PackageTexts.txt")), linesBytes(texts), &reason) ||
        !saveFileBytes(QDir(freshFolder).filePath(QStringLiteral("PackageChecks.txt")), linesBytes(checks), &reason) ||
        !saveFileBytes(QDir(freshFolder).filePath(QLatin1String(kPackageRulesFile)), linesBytes(checkRules.lines), &reason) ||
        !saveFileBytes(QDir(freshFolder).filePath(QLatin1String(kPackageChargesFile)), linesBytes(charges), &reason))
        return fail(QStringLiteral("%1: %2").arg(freshFolder, reason));

    // The page blanks, drawn where the renderer looks for them.
    const QString imageFolder =
        QDir(stageImages).filePath(QStringLiteral("%1_%2").arg(three(n)).arg(options.year));
    const QString liveImages = live.fullPath(names.imagesDir) + QStringLiteral("%1_%2").arg(three(n)).arg(options.year);
    int total = 0;
    for (const Converted &c : conv.forms)
        total += c.counts.pages;
    // Without a drawing callback no blanks are drawn, and progress jumps straight to the end.
    if (options.drawPage) {
        QDir().mkpath(imageFolder);
        if (!drawPages(package, conv, imageFolder, options, &error))
            return fail(error);
    } else if (options.progress) {
        options.progress(total, total);
    }

    // Nothing changes when the catalogue already holds exactly this.
    if (!live.loadDeclarations())
        return fail(QStringLiteral("%1: cannot be read").arg(live.fullPath(names.declarationsFile)));
    bool same = false;
    // Without a live folder the import is always treated as a change.
    if (QFileInfo(liveFolder).isDir()) {
        // Both sides as read back from their files, so that texts the files cannot hold compare
        // as they will be read.
        auto readBack = [&](const YearNames &from) {
            auto cat = std::make_unique<Catalogue>();
            cat->setRoot(programFolder);
            cat->setTaxYear(options.year);
            cat->setNames(from);
            cat->loadAppendices(n, options.year);
            cat->loadItems(n, options.year);
            cat->loadAdditionalForms(n, options.year);
            cat->loadFieldDefs(n, options.year);
            return cat;
        };
        const auto before = readBack(names);
        const auto after = readBack(staged);
        const int i = live.declarationIndex(n, options.year);
        // The record takes the live group and load count, so these two never count as differences;
        // the line is passed through CP1251 and back, so characters that codec cannot hold compare
        // as they will be read.
        Declaration record = conv.record;
        if (i >= 0) {
            record.groupNumber = live.declarations()[size_t(i)].groupNumber;
            record.loadCount = live.declarations()[size_t(i)].loadCount;
            before->declarations() = {live.declarations()[size_t(i)]};
        }
        after->declarations() = {parseDeclarationLine(fromCp1251(toCp1251(declarationLine(record))))};
        // Unchanged only when the declaration is already listed and the catalogue lines, the plain
        // files and, when drawn, the blanks all match.
        same = i >= 0 && catalogueLines(*before, n, options.year) == catalogueLines(*after, n, options.year) &&
               sameFiles(freshFolder, liveFolder) && (!options.drawPage || sameFiles(imageFolder, liveImages));
    }
    // The declaration goes into the year's list (read just before it is written), in a group of
    // its own when it has none yet, and into the tree of the declarations window.
    if (!live.loadGroups())
        return fail(QStringLiteral("%1: cannot be read").arg(live.fullPath(names.groupsFile)));
    Declaration record = conv.record;
    // The group the declaration is listed under; its tree entry goes there.
    QString groupName = QStringLiteral("Декларации");
    if (const int i = live.declarationIndex(n, options.year); i >= 0)
        for (const DeclarationGroup &g : live.groups())
            if (g.groupNumber == live.declarations()[size_t(i)].groupNumber)
                groupName = g.name;
    const QString treePath = live.fullPath(names.treeFile);
    const QByteArray treeBefore = fileBytes(treePath);
    const QByteArray tree = treeWithDeclaration(treePath, groupName, record);
    // Nothing is written when neither the form nor the tree would change; result->changed stays
    // false.
    if (same && tree == treeBefore)
        return true;

    const int index = live.declarationIndex(n, options.year);
    if (index >= 0) {
        record.groupNumber = live.declarations()[size_t(index)].groupNumber;
        record.loadCount = live.declarations()[size_t(index)].loadCount;
        live.declarations()[size_t(index)] = record;
    } else {
        // A new declaration joins the group of this name, created with the next free number when
        // missing, and is inserted so that the list stays ordered by group and then by number.
        const QString groupName = QStringLiteral("Декларации");
        int group = 0, last = 0;
        for (const DeclarationGroup &g : live.groups()) {
            last = std::max(last, g.groupNumber);
            if (g.name == groupName)
                group = g.groupNumber;
        }
        if (group == 0) {
            group = last + 1;
            live.groups().push_back({group, groupName, QStringLiteral("Формы налоговой отчётности по пакетам органов государственных доходов.")});
        }
        record.groupNumber = std::int16_t(group);
        auto &decs = live.declarations();
        auto at = std::find_if(decs.begin(), decs.end(), [&](const Declaration &d) {
            return d.groupNumber > record.groupNumber || (d.groupNumber == record.groupNumber && d.number > record.number);
        });
        decs.insert(at, record);
    }

    const QString formsBackup = live.fullPath(names.formsDir) + QStringLiteral(".replaced-%1").arg(n);
    const QString imagesBackup = live.fullPath(names.imagesDir) + QStringLiteral(".replaced-%1").arg(n);
    const QString liveTarget = live.fullPath(names.formsDir) + QDir(freshFolder).dirName();
    // The form folder goes in first; if the images cannot follow, the forms are swapped back.
    if (!swapIn(freshFolder, liveTarget, formsBackup, &error))
        return fail(error);
    if (options.drawPage && !swapIn(imageFolder, liveImages, imagesBackup, &error)) {
        swapBack(liveTarget, formsBackup);
        return fail(error);
    }
    // A failed save undoes both swaps; the tree is written only when it exists and changed.
    if (!live.saveGroups() || !live.saveDeclarations() ||
        (!tree.isNull() && tree != treeBefore && !saveFileBytes(treePath, tree))) {
        swapBack(liveTarget, formsBackup);
        if (options.drawPage)
            swapBack(liveImages, imagesBackup);
        return fail(QStringLiteral("%1: cannot be written").arg(live.fullPath(names.declarationsFile)));
    }
    // The commit: the old folders are discarded only once every file is saved.
    QDir(formsBackup).removeRecursively();
    QDir(imagesBackup).removeRecursively();
    result->changed = true;
    return true;
}

QList<QStringList> packageImportReport(const PackageImportResult &result)
{
    // One row per form (code, pages, fields, tables), then SCRIPT rows with counts, SKIP rows and
    // dropped names, and last a summary whose skipped count includes the dropped names.
    QList<QStringList> out;
    for (const PackageImportedForm &f : result.forms)
        out.append({f.form, QString::number(f.pages), QString::number(f.fields), QString::number(f.tables)});
    for (const auto &construct : result.scriptConstructs)
        out.append({QStringLiteral("SCRIPT"), construct.first, QString::number(construct.second)});
    for (const PackageSkip &s : result.skips)
        out.append({QStringLiteral("SKIP"), s.where, s.reason});
    // A field of an earlier import that the package no longer has: its cell is gone, and with
    // it what projects hold in it.
    for (const QString &name : result.droppedNames)
        out.append({QStringLiteral("SKIP"), name,
                    QStringLiteral("dropped: no longer in the package (renamed or removed); projects lose its value")});
    out.append({QStringLiteral("imported"), QString::number(result.forms.size()), QStringLiteral("skipped"),
                QString::number(result.skips.size() + result.droppedNames.size())});
    return out;
}

} // namespace formia

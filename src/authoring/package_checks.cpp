/*
 * Turns a form package's field validators and CHECK scripts into tab-separated rule lines for the
 * import, and its charge rules into PERIOD and charge lines. Every page.field is first mapped to
 * its cell through the "cell<TAB>page.field" names lines. convertPackageChecks walks every sheet's
 * fields to write FIXLENGTH, MINVALUE, MAXVALUE and MANDATORY lines once per cell and kind. It
 * then rewrites each CHECK script of the shape "if CONDITION then res='CODE';" by putting {cell}
 * in place of its page references. Anything left unconverted becomes a skip with its reason, and
 * replaceCheckScriptSkips puts these skips in place of the placeholder ones.
 */
#include "authoring/package_checks.h"

#include "catalogue/catalogue_lines.h"
#include "project/package_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace formia {

namespace {

// replaceCheckScriptSkips drops every skip whose reason is exactly this text, so the wording must
// stay identical wherever it is recorded.
const QString kPlaceholder = QStringLiteral("CHECK script: not converted into a check rule");

// Builds five tab-separated fields: cell, kind, argument, Russian text and Kazakh text. Tabs are
// removed from the one-line texts so that they cannot add columns.
QString line(const QString &cell, const QString &kind, const QString &argument, const PackageText &text)
{
    return cell + u'\t' + kind + u'\t' + argument + u'\t' + oneLineText(text.russian).remove(u'\t') + u'\t' +
           oneLineText(text.kazakh).remove(u'\t');
}

struct ScriptShape {
    QString condition;
    QString code;
};

// "if CONDITION then res='CODE';" and nothing else.
bool checkShape(const QString &script, ScriptShape *shape)
{
    // The greedy capture splits at the last "then" that is followed by res='...'.
    // DotMatchesEverything lets a condition span lines, and the code cannot contain a quote. For
    // example, "if @page.a > 5 then res='E1';" gives condition "@page.a > 5" and code "E1".
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*if\s+(.*\S)\s+then\s+res\s*=\s*'([^']*)'\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(script);
    if (!m.hasMatch())
        return false;
    *shape = {m.captured(1), m.captured(2)};
    return true;
}

// page.field -> cell, from the import's "cell<TAB>page.field" lines (the first cell of a name).
QHash<QString, QString> cellsByName(const QStringList &names)
{
    QHash<QString, QString> cellOf;
    for (const QString &l : names) {
        // section(u'\t', 1) keeps everything after the first tab. For a repeated page.field, only
        // the first line's cell is kept.
        const QString pageField = l.section(u'\t', 1);
        if (!cellOf.contains(pageField))
            cellOf.insert(pageField, l.section(u'\t', 0, 0));
    }
    return cellOf;
}

} // namespace

PackageCheckConversion convertPackageChecks(const FormPackage &package, const QStringList &names)
{
    PackageCheckConversion out;
    const QHash<QString, QString> cellOf = cellsByName(names);
    // pages holds every sheet name and rowFields holds the fields that have a row (row >= 0).
    // written keys on cell and kind, so each pair gives at most one line.
    QSet<QString> pages, rowFields;
    QSet<QString> written;
    for (const PackageForm *form : package.forms()) {
        for (const PackageSheet &sheet : form->sheets) {
            pages.insert(sheet.pageName);
            for (const PackageField &pf : sheet.fields) {
                const QString pageField = sheet.pageName + u'.' + pf.fieldName;
                if (pf.row >= 0)
                    rowFields.insert(pageField);
                const QString cell = cellOf.value(pageField);
                // A field with no cell is passed over without a skip entry, together with all of
                // its validators.
                if (cell.isEmpty())
                    continue;
                for (const PackageValidator &v : pf.validators) {
                    // The validator's typeName names its kind, and key is used only when typeName
                    // is empty.
                    const QString kind = v.typeName.isEmpty() ? v.key : v.typeName;
                    QString argument;
                    // Only the four kinds named here produce lines. Any other kind is passed over
                    // without a skip.
                    if (kind == u"FIXLENGTH")
                        argument = QString::number(pf.length);
                    else if (kind == u"MINVALUE")
                        argument = pf.min;
                    else if (kind == u"MAXVALUE")
                        argument = pf.max;
                    else if (kind != u"MANDATORY")
                        continue;
                    // FIXLENGTH needs a positive length and the limit kinds need a non-empty
                    // limit. MANDATORY has no argument and passes with an empty one.
                    if ((kind == u"FIXLENGTH" && pf.length <= 0) || (kind != u"MANDATORY" && argument.isEmpty()))
                        continue;
                    // Radio buttons of one group share their field: one rule for the group.
                    const QString key = cell + u'\t' + kind;
                    if (written.contains(key))
                        continue;
                    // The key is marked before the message test, so a validator skipped for its
                    // message also suppresses later validators of the same cell and kind.
                    written.insert(key);
                    // A validator without a message is a leftover (300.00 limits its years to
                    // 2014-2020 that way): applying it would fail every current declaration.
                    if (package.texts.value(v.messageCode).russian.isEmpty()) {
                        out.skips.append({pageField, QStringLiteral("%1 validator: its message %2 is not among the "
                                                                    "package's texts")
                                                         .arg(kind, v.messageCode)});
                        continue;
                    }
                    // A validator line counts in out.validators, and its message text comes from
                    // the validator's messageCode.
                    out.lines << line(cell, kind, argument, package.texts.value(v.messageCode));
                    ++out.validators;
                }
            }
        }
    }

    // The field part may contain dots, so "@formula.x.y" captures owner "formula" and field "x.y".
    // The function message below shows only "x".
    static const QRegularExpression reference(QStringLiteral(R"(@([A-Za-z_0-9]+)\.([A-Za-z_0-9.]+))"));
    for (const PackageScript &script : package.scripts) {
        if (script.type != u"CHECK")
            continue;
        ++out.scripts;
        auto skip = [&](const QString &reason) { out.skips.append({script.field, reason}); };
        // The script's page is the text before the first dot of its field, the same key that pages
        // holds.
        const QString page = script.field.section(u'.', 0, 0);
        const QString target = cellOf.value(script.field);
        // The script is a leftover when its page is not a sheet of the package or its own field
        // has no cell.
        if (!pages.contains(page) || target.isEmpty()) {
            skip(QStringLiteral("CHECK script: leftover of an older form version, its page or field is not in the package"));
            continue;
        }
        // A script whose own field has a row is skipped before its text is parsed.
        if (rowFields.contains(script.field)) {
            skip(QStringLiteral("CHECK script: checks a table line, not translated yet"));
            continue;
        }
        ScriptShape shape;
        if (!checkShape(script.text, &shape)) {
            skip(QStringLiteral("CHECK script: not of the form \"if CONDITION then res='CODE';\""));
            continue;
        }
        QString condition;
        QString reason;
        qsizetype last = 0;
        QRegularExpressionMatchIterator it = reference.globalMatch(shape.condition);
        // Builds the condition piece by piece: text between matches is copied as it is, and each
        // reference becomes "{cell}". For example, "@page.a > @page_2.b" on page p becomes "{C1} >
        // {C2}" when p.a and page_2.b map to C1 and C2.
        while (it.hasNext() && reason.isEmpty()) {
            const QRegularExpressionMatch m = it.next();
            const QString owner = m.captured(1);
            const QString field = m.captured(2);
            QString pageField;
            if (owner == u"page")
                pageField = page + u'.' + field;
            else if (owner.startsWith(QLatin1String("page_")))
                pageField = owner + u'.' + field;
            else if (owner == u"row")
                reason = QStringLiteral("CHECK script: a reference to the same table line (@row) is not translated yet");
            else
                reason = QStringLiteral("CHECK script: the function @%1.%2 is not translated yet").arg(owner, field.section(u'.', 0, 0));
            if (!reason.isEmpty())
                break;
            const QString cell = cellOf.value(pageField);
            if (cell.isEmpty()) {
                reason = QStringLiteral("CHECK script: refers to %1, which no page of the package holds").arg(pageField);
                break;
            }
            // A field that has a row can only be named from its own line, so such a reference is
            // refused.
            if (rowFields.contains(pageField)) {
                reason = QStringLiteral("CHECK script: refers to the table column %1 outside its line").arg(pageField);
                break;
            }
            condition += shape.condition.mid(last, m.capturedStart() - last) + u'{' + cell + u'}';
            last = m.capturedEnd();
        }
        if (!reason.isEmpty()) {
            skip(reason);
            continue;
        }
        // The text after the last reference is appended, or the whole condition when it has no
        // references.
        condition += shape.condition.mid(last);
        int at = 0;
        // An "@" left after the rewrite is one the reference pattern did not match. A false result
        // from evaluateScriptCondition also skips the script, and its offset is reported 1-based.
        if (condition.contains(u'@') || !evaluateScriptCondition(condition, {}, nullptr, &at)) {
            skip(condition.contains(u'@') ? QStringLiteral("CHECK script: a reference of an unknown kind")
                                          : QStringLiteral("CHECK script: a construct the rules cannot express yet, at "
                                                           "character %1 of the condition")
                                                .arg(at + 1));
            continue;
        }
        // The code must be a key of the package's texts. Unlike the validator test above, an empty
        // Russian text is not refused here.
        if (!package.texts.contains(shape.code)) {
            skip(QStringLiteral("CHECK script: its message %1 is not among the package's texts").arg(shape.code));
            continue;
        }
        // simplified() collapses line breaks and runs of spaces into single spaces, so a
        // multi-line condition fits on one line.
        out.lines << line(target, QStringLiteral("SCRIPT"), condition.simplified(), package.texts.value(shape.code));
        ++out.translatedScripts;
    }
    return out;
}

// Returns nothing when the package has no layout or no rules. Otherwise the first line is PERIOD
// with the cells of period_quarter and period_year on the main form's first sheet; either cell is
// empty when not found. Then one "cell<TAB>budgetCode<TAB>day<TAB>offset" line follows for each
// rule that qualifies.
QStringList convertPackageCharges(const FormPackage &package, const QStringList &names, QList<PackageSkip> *skips)
{
    QStringList out;
    if (!package.hasLayout || package.rules.rules.isEmpty())
        return out;
    const QHash<QString, QString> cellOf = cellsByName(names);
    const QString firstPage =
        package.mainForm.sheets.isEmpty() ? QString() : package.mainForm.sheets.first().pageName;
    out << QStringLiteral("PERIOD\t%1\t%2")
               .arg(cellOf.value(firstPage + QStringLiteral(".period_quarter")),
                    cellOf.value(firstPage + QStringLiteral(".period_year")));
    // "@page.FIELD" names the field on whichever page of the rule's form holds it.
    auto cellOfField = [&](const QString &reference, const QString &formName) -> QString {
        // The rule's formula must be a single reference and nothing else. "@page_X.F" is looked up
        // directly. "@page.F" is searched over the forms' sheets, only in the rule's formName when
        // that is set, and the first sheet with a cell wins.
        static const QRegularExpression re(QStringLiteral(R"(^\s*@(page[A-Za-z_0-9]*)\.([A-Za-z_0-9]+)\s*$)"));
        const QRegularExpressionMatch m = re.match(reference);
        if (!m.hasMatch())
            return {};
        if (m.captured(1) != u"page")
            return cellOf.value(m.captured(1) + u'.' + m.captured(2));
        for (const PackageForm *form : package.forms()) {
            if (!formName.isEmpty() && form->formName != formName)
                continue;
            for (const PackageSheet &sheet : form->sheets) {
                const QString cell = cellOf.value(sheet.pageName + u'.' + m.captured(2));
                if (!cell.isEmpty())
                    return cell;
            }
        }
        return {};
    };
    // Matches get_date(DAY, @page.period_quarter*3 [+N or -N], @page.period_year) with optional
    // spaces; DAY and N are digits.
    static const QRegularExpression due(QStringLiteral(
        R"(get_date\(\s*(\d+)\s*,\s*@page\.period_quarter\s*\*\s*3\s*(?:([+-])\s*(\d+))?\s*,\s*@page\.period_year\s*\))"));
    for (const PackageRuleElement &rule : package.rules.rules) {
        const QString name = packageAttribute(rule.attributes, u"name");
        const QString formula = packageAttribute(rule.attributes, u"formula");
        const QString cell = cellOfField(formula, packageAttribute(rule.attributes, u"formName"));
        QString budgetCode, day, offset;
        int bestYear = -1;
        for (const PackageRuleElement &child : rule.children) {
            if (child.name == u"kbks") {
                // The budget code is the first kbk formula that is not empty after trimming,
                // across every "kbks" child of the rule.
                for (const PackageRuleElement &kbk : child.children)
                    if (budgetCode.isEmpty())
                        budgetCode = packageAttribute(kbk.attributes, u"formula").trimmed();
            } else if (child.name == u"taxYear") {
                // The newest year's due date.
                const int year = packageAttribute(child.attributes, u"year").toInt();
                const QRegularExpressionMatch m = due.match(packageAttribute(child.attributes, u"formula"));
                // Among "taxYear" children whose formula matches, the largest year wins and a tie
                // keeps the first. A year that does not parse reads 0, which still beats -1.
                if (m.hasMatch() && year > bestYear) {
                    bestYear = year;
                    day = m.captured(1);
                    // For example, "get_date(25, @page.period_quarter*3+1, @page.period_year)"
                    // gives day "25" and offset "+1", which becomes "1" when "+" is removed below.
                    // A "-2" stays "-2", and no offset gives "0".
                    offset = m.captured(3).isEmpty() ? QStringLiteral("0") : m.captured(2) + m.captured(3);
                }
            }
        }
        // A rule needs both a cell and a matching due date. A missing budget code still writes the
        // line, with that field empty.
        if (cell.isEmpty() || day.isEmpty()) {
            skips->append({name, cell.isEmpty() ? QStringLiteral("charge: its field %1 is not in the package").arg(formula)
                                                : QStringLiteral("charge: its due date is not of the form "
                                                                 "get_date(DAY, period_quarter*3+N, period_year)")});
            continue;
        }
        out << cell + u'\t' + budgetCode + u'\t' + day + u'\t' + offset.remove(u'+');
    }
    return out;
}

void replaceCheckScriptSkips(const PackageCheckConversion &conversion, QList<PackageSkip> *skips)
{
    // First removes every placeholder skip, then appends the conversion's skips in their own
    // order.
    skips->removeIf([](const PackageSkip &s) { return s.reason == kPlaceholder; });
    *skips += conversion.skips;
}

} // namespace formia

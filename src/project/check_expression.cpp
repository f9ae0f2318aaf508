/*
 * Evaluates the check-rule expressions of a form against an engine context's values. evaluate
 * reduces parenthesised groups from the innermost out. compare handles one comparison: it splits
 * it at its operator, expands references through localise and substitute, then looks each cell up
 * through lookup, appendixValue or additionalValue. For an "@" reference it repeats this over list
 * entries, and decide judges each pair of sides. The lookups share state with compare: stop_ ends
 * the entry loop, indexUsed_ tells it the current entry was read, and lastName_ and lastField_
 * feed record, which keeps the first failing location and the names of failing cells. problems_ is
 * never cleared here, so messages gather across calls.
 */
#include "project/check_expression.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/numbers.h"
#include "engine/engine_context.h"
#include "engine/formula.h"
#include "taxpayers/id_check.h"

#include <algorithm>
#include <cmath>

namespace formia {

namespace {

// Dates become day counts from this day: 31.12.1899 is 1 and 01.01.1900 is 2.
const QDate kDayZero(1899, 12, 30);

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// Characters that let a capital letter stand alone in an additional form's rule.
bool isSeparator(QChar c)
{
    return QStringView(u" (*+-/<=>").contains(c);
}

// Characters that can continue a reference after its "NNN.PP." part.
bool isNameChar(QChar c)
{
    return c == u'/' || isDigit(c) || c == u'@' || isCapital(c) || c == u'_' || c == u'g' || c == u'p';
}

// Length of the declaration number of a reference beginning at p (NNN.PP. or NNNN.PP.), 0 when
// none begins there.
int referenceAt(const QString &s, qsizetype p)
{
    const qsizetype n = s.size();
    // Example: "700.01.010" gives 3 and "1005.01.010" gives 4. The three-digit form checks only
    // where the dots are.
    if (p + 6 < n && s[p + 3] == u'.' && s[p + 6] == u'.')
        return 3;
    if (p + 7 < n && s[p + 4] == u'.' && s[p + 7] == u'.' && isDigit(s[p]) && s.mid(p, 4).toInt() >= 1000)
        return 4;
    return 0;
}

double arithmetic(const QString &text)
{
    // A parse error or a non-finite result gives 0, which decide then treats as "not a number".
    const ArithmeticResult r = evaluateExpression(text);
    if (r.status != ArithmeticStatus::Ok || !std::isfinite(static_cast<double>(r.value)))
        return 0;
    return static_cast<double>(r.value);
}

template <typename T> bool applyOperator(const T &a, const QString &op, const T &b)
{
    // An operator not listed, such as "=>", makes the comparison false.
    if (op == u"=")
        return a == b;
    if (op == u">")
        return a > b;
    if (op == u">=")
        return a >= b;
    if (op == u"<")
        return a < b;
    if (op == u"<=")
        return a <= b;
    if (op == u"<>")
        return a != b;
    return false;
}

bool compareTexts(const QString &a, const QString &op, const QString &b)
{
    // Maps the text order onto 0, e.g. "abc" < "abd" gives a negative c, so "<" holds.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return applyOperator(c, op, 0);
}

// Position of the first "@" that no digit follows; -1 when there is none.
qsizetype bareAt(const QString &s)
{
    // Example: "A@" and "A@+B" give the "@" position, and "A@3" gives -1.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == u'@' && !(i + 1 < s.size() && isDigit(s[i + 1])))
            return i;
    return -1;
}

// The digit after the first "@" that is followed by one; -1 when there is none.
int digitAfterAt(const QString &s)
{
    // Only one digit is read, e.g. "@12" gives 1.
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'@' && isDigit(s[i + 1]))
            return s[i + 1].unicode() - u'0';
    return -1;
}

QString sumOfEntries(const QStringList &values)
{
    // Starts at entry 1, so entry 0 never counts: entries "9", "2", "3" give "5".
    double sum = 0;
    for (qsizetype i = 1; i < values.size(); ++i)
        sum += parseNumber(values[i]);
    return formatSignificant(sum, 15, u'.');
}

bool isNumberingLabel(const QString &label)
{
    QString l = label;
    l.remove(u'\r');
    l.remove(u'\n');
    return l.trimmed() == u"№";
}

} // namespace

QString emptyTextMarker()
{
    // Stands for an empty text in application forms, so that decide compares two empty texts as
    // texts rather than as numbers.
    return QStringLiteral("|Empty String Bratan!|");
}

int dayNumber(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return -1;
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].toInt(&okD);
    const int m = parts[1].toInt(&okM);
    int y = parts[2].toInt(&okY);
    if (!okD || !okM || !okY)
        return -1;
    // Years of up to two digits are completed: "05.03.49" is 2049, "05.03.50" is 1950 and "1.1.5"
    // is 2005. An invalid date gives -1.
    if (parts[2].size() <= 2)
        y += y < 50 ? 2000 : 1900;
    const QDate date(y, m, d);
    if (!date.isValid())
        return -1;
    return static_cast<int>(kDayZero.daysTo(date));
}

RuleEvaluator::RuleEvaluator(const EngineContext &context, const FormRef &form, bool silent)
    : catalogue_(context.cat()), values_(context.values), form_(form), silent_(silent)
{
}

bool RuleEvaluator::evaluate(const QString &expression, bool conditionOnly)
{
    // Location and failing names are reset for each expression; problems_ is not.
    conditionOnly_ = conditionOnly;
    location_ = RuleLocation();
    haveLocation_ = false;
    failing_.clear();

    QString text = expression;
    if (!text.contains(u'('))
        return compare(text);
    if (text.count(u'(') != text.count(u')')) {
        problems_ << QStringLiteral("непарные скобки в \"%1\"").arg(expression);
        return false;
    }
    // Each pass takes the first ")" and the last "(" before it, which is the innermost group, and
    // replaces the group by a number. A group holding lowercase "and" or "or" consists of numbers
    // already reduced, so it is computed as a product or a sum; any other group is one comparison
    // giving 1 or 0. Example: "((x=1)or(y=2))" becomes "(1or0)", then "1+0", then 1.
    for (;;) {
        const qsizetype close = text.indexOf(u')');
        if (close < 0)
            break;
        const qsizetype open = text.lastIndexOf(u'(', close);
        if (open < 0) {
            problems_ << QStringLiteral("непарные скобки в \"%1\"").arg(expression);
            return false;
        }
        QString part = text.mid(open + 1, close - open - 1);
        QString value;
        if (part.contains(u"or") || part.contains(u"and")) {
            part.replace(QStringLiteral("and"), QStringLiteral("*"))
                .replace(QStringLiteral("or"), QStringLiteral("+"))
                .remove(u' ');
            value = formatSignificant(arithmetic(part), 15, u'.');
        } else {
            value = compare(part) ? QStringLiteral("1") : QStringLiteral("0");
        }
        text.replace(open, close - open + 1, value);
    }
    // Uppercasing means the top level accepts "and" and "or" in any case. A result of 2 from an
    // "or" is still nonzero, so the expression is true.
    text = text.toUpper()
               .replace(QStringLiteral("AND"), QStringLiteral("*"))
               .replace(QStringLiteral("OR"), QStringLiteral("+"))
               .remove(u' ');
    return arithmetic(text) != 0;
}

QString RuleEvaluator::additionalSide(const QString &side, bool leftSide) const
{
    const QString prefix = u'.' + form_.lineList;
    QString s = side;
    // A side that is only a column letter, or a left side such as "A12", becomes a reference as a
    // whole. Example: line list "5" and side "B" give ".5B@".
    const bool shortName = !s.isEmpty() && s.size() < 3 && isCapital(s[0]);
    const bool lineName = leftSide && s.size() == 3 && isCapital(s[0]) && isDigit(s[1]) && isDigit(s[2]);
    if (shortName || lineName)
        return prefix + s + u'@';
    // Otherwise each capital standing between separators is replaced, e.g. "A+B" becomes
    // ".5A@+.5B@". The trailing bare "@" makes compare loop over the entries.
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool alone =
            isCapital(c) && (i == 0 || isSeparator(s[i - 1])) && (i + 1 == s.size() || isSeparator(s[i + 1]));
        if (alone)
            out += prefix + c + u'@';
        else
            out += c;
    }
    return out;
}

QString RuleEvaluator::localise(const QString &side) const
{
    QString prefix =
        declarationDigits(form_.declaration) + u'.' + QStringLiteral("%1").arg(form_.appendix, 2, 10, QLatin1Char('0'));
    if (form_.isAdditional())
        prefix.prepend(u'd');
    QString out;
    for (qsizetype i = 0; i < side.size(); ++i) {
        // A dot with a digit in neither of the two positions before it begins a local reference,
        // so it gets the form's own prefix. With declaration 700 and appendix 1, ".010" becomes
        // "700.01.010", while "1.5" and complete references stay as they are.
        if (side[i] == u'.' && !(i >= 1 && isDigit(side[i - 1])) && !(i >= 2 && isDigit(side[i - 2])))
            out += prefix;
        out += side[i];
    }
    return out;
}

QString RuleEvaluator::substitute(const QString &side)
{
    const QString s = localise(side);
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        const int declLen = referenceAt(s, i);
        if (!declLen) {
            out += s[i++];
            continue;
        }
        // A "d" just before the reference marks an additional form; it is taken out of the output
        // and carried in the name instead.
        const bool additional = i > 0 && s[i - 1] == u'd';
        if (additional)
            out.chop(1);
        // The reference runs past "NNN.PP." (declLen plus four characters) and then over the name
        // characters. Example: "700.01.010@3" gives the name "700.01.010" and index 3. At most
        // nine index digits are read.
        qsizetype end = i + declLen + 4;
        while (end < s.size() && isNameChar(s[end]))
            ++end;
        const QString ref = s.mid(i, end - i);
        const qsizetype at = ref.indexOf(u'@');
        int index = -1;
        if (at >= 0) {
            qsizetype e = at + 1;
            while (e < ref.size() && isDigit(ref[e]))
                ++e;
            if (e > at + 1)
                index = ref.mid(at + 1, std::min<qsizetype>(e - at - 1, 9)).toInt();
        }
        lastName_ = (additional ? QStringLiteral("d") : QString()) + (at >= 0 ? ref.left(at) : ref);
        QString value = lookup(lastName_, index);
        // A missing or empty cell counts as 0, and decimal commas become dots for arithmetic.
        if (value.isEmpty())
            value = QStringLiteral("0");
        value.replace(u',', u'.');
        out += value;
        i = end;
    }
    return out;
}

bool RuleEvaluator::compare(const QString &comparison)
{
    QString s = comparison;
    s.remove(u' ');
    // Each "[DATE]" becomes today's day number. The search resumes after the inserted number, so
    // that number is never searched again.
    const QString today = QString::number(kDayZero.daysTo(currentDate()));
    for (qsizetype p = s.indexOf(u"[DATE]", 0, Qt::CaseInsensitive); p >= 0;
         p = s.indexOf(u"[DATE]", p + today.size(), Qt::CaseInsensitive))
        s.replace(p, 6, today);

    QString left, op, right;
    qsizetype p = -1;
    for (qsizetype i = 0; i < s.size() && p < 0; ++i)
        if (s[i] == u'=' || s[i] == u'>' || s[i] == u'<')
            p = i;
    // With no operator the side is compared with -1, the value lookups give for a filled text or
    // check cell. So a bare reference holds when its cell is filled.
    if (p < 0) {
        left = s;
        op = QStringLiteral("=");
        right = QStringLiteral("-1");
    } else {
        left = s.left(p);
        op = s.mid(p, 1);
        if (p + 1 < s.size() && (s[p + 1] == u'<' || s[p + 1] == u'=' || s[p + 1] == u'>'))
            op += s[p + 1];
        right = s.mid(p + op.size());
    }
    if (form_.isAdditional()) {
        left = additionalSide(left, true);
        right = additionalSide(right, false);
    }

    int from = 1, to = 1;
    bool indexed = false;
    // A bare "@" loops from firstIndex_ (at least 1) until a lookup runs out of entries. A fixed
    // "@n" checks only entry n.
    if (bareAt(left) >= 0 || bareAt(right) >= 0) {
        from = std::max(firstIndex_, 1);
        to = 99999;
        indexed = true;
    } else {
        int d = digitAfterAt(left);
        if (d < 0)
            d = digitAfterAt(right);
        if (d >= 0) {
            from = to = d;
            indexed = true;
        }
    }

    stop_ = false;
    indexUsed_ = false;
    lastName_.clear();
    lastField_ = RuleLocation();
    bool holds = true;
    int failedAt = 0;
    entriesCompared_ = 0;
    for (int k = from; k <= to && holds; ++k) {
        loopIndex_ = k;
        ++entriesCompared_;
        QString l = left, r = right;
        const QString kText = QString::number(k);
        if (const qsizetype a = bareAt(l); a >= 0)
            l.insert(a + 1, kText);
        if (const qsizetype a = bareAt(r); a >= 0)
            r.insert(a + 1, kText);
        l = substitute(l);
        // The loop also ends when a lookup sets stop_ (entries exhausted, or a missing cell read
        // by index). If that happens on the first entry, holds stays true and the rule passes.
        if (stop_)
            break;
        // The right side is substituted only when it contains a dot, so constants pass unchanged.
        if (r.contains(u'.')) {
            r = substitute(r);
            if (stop_)
                break;
        }
        holds = decide(l, op, r);
        if (!holds)
            failedAt = k;
        // No list was read at this index (a fixed "@n" reads the same entry every time): every
        // further index gives the same answer.
        if (!indexUsed_)
            break;
        indexUsed_ = false;
    }
    loopIndex_ = -1;
    // A failure is recorded with its entry, or 0 when the rule holds. A condition is recorded even
    // when it holds.
    if (!holds || conditionOnly_)
        record(holds ? 0 : failedAt, indexed);
    return holds;
}

bool RuleEvaluator::decide(QString l, const QString &op, QString r) const
{
    if (r.startsWith(u"[RNN", Qt::CaseInsensitive)) {
        // An empty or zero value passes. An RNN is left-padded to twelve digits, e.g. "123"
        // becomes "000000000123".
        if (l.isEmpty() || l == u"0")
            return true;
        return checkRnn(l.rightJustified(12, u'0'));
    }
    if (r.startsWith(u"[IIN", Qt::CaseInsensitive)) {
        if (l.isEmpty() || l == u"0")
            return true;
        return checkIinBin(l);
    }
    const QString marker = emptyTextMarker();
    const bool quoted = r.size() >= 2 && r.startsWith(u'\'') && r.endsWith(u'\'');
    // Quoted right sides are compared as texts with the quotes removed. Two markers compare as
    // texts too.
    if (quoted || (l == marker && r == marker)) {
        r.remove(u'\'');
        if (l == marker)
            l = r;
        return compareTexts(l, op, r);
    }
    // In applications a "*" on the left compares equal to any filled right side.
    if (l == u"*" && isApplication(form_.declaration)) {
        if (!r.isEmpty() && r != u"0")
            r = QStringLiteral("*");
        return compareTexts(l, op, r);
    }
    // Single precision on purpose: sums that differ below its step compare equal.
    const float a = static_cast<float>(arithmetic(l));
    const float b = static_cast<float>(arithmetic(r));
    if (a != 0 || b != 0)
        return applyOperator(a, op, b);
    // When both sides are zero as numbers, which includes any non-numeric text, the raw texts
    // decide.
    return compareTexts(l, op, r);
}

void RuleEvaluator::record(int index, bool indexed)
{
    // Nothing is recorded unless a cell was read. Only the first call per expression sets the
    // location; later calls only add names, and each name is added once.
    if (lastName_.isEmpty())
        return;
    QString text = lastName_;
    // Each "d" in the name becomes "Д." in the name that is stored.
    text.replace(u'd', QStringLiteral("Д."));
    if (!haveLocation_) {
        location_ = lastField_;
        location_.reference = text;
        location_.indexed = indexed;
        location_.index = indexed ? index : 0;
        haveLocation_ = true;
    }
    if (!failing_.contains(text))
        failing_ << text;
}

QString RuleEvaluator::lookup(const QString &name, int index)
{
    // Names of seven or fewer characters cannot hold "NNN.PP." plus a cell, so they read as empty
    // and become 0 in substitute.
    if (name.size() <= 7)
        return {};
    const bool additional = name.startsWith(u'd');
    const QString n = additional ? name.mid(1) : name;
    const int declLen = n.size() > 3 && n[3] == u'.' ? 3 : 4;
    bool okD = false, okP = false;
    int decl = n.left(declLen).toInt(&okD);
    const int app = n.mid(declLen + 1, 2).toInt(&okP);
    if (!okD || !okP || decl < 0 || decl > kMaxDeclaration || app < 0 || app >= kAppendixSlots)
        return {};
    // Applications are named by their number less 1000.
    if (decl < 100 && catalogue_.fieldDefs().count(decl) == 0 && catalogue_.fieldDefs().count(decl + 1000) > 0)
        decl += 1000;
    const QString rest = n.mid(declLen + 4);
    bool found = false;
    const QString value =
        additional ? additionalValue(decl, app, rest, index, &found) : appendixValue(decl, app, rest, index, &found);
    // A form with definitions that lacks the cell is reported. An indexed read of a missing cell
    // also ends the entry loop.
    if (!found) {
        // A form that is not in the project has no definitions: its cells are simply empty.
        if (catalogue_.fieldDefs().count(decl) > 0)
            problems_ << QStringLiteral("ячейка %1 не найдена").arg(name);
        if (index >= 0)
            stop_ = true;
    }
    return value;
}

void RuleEvaluator::remember(const FieldDef &f, FormKind kind, int declaration, int appendix, const QString &lineList,
                             int position)
{
    lastField_ = RuleLocation();
    lastField_.kind = kind;
    lastField_.form.declaration = declaration;
    lastField_.form.appendix = appendix;
    lastField_.form.lineList = lineList;
    // The rule's version applies only to its own declaration; any other declaration gets 0.
    lastField_.form.version = declaration == form_.declaration ? form_.version : 0;
    lastField_.position = position;
    lastField_.tableColumn = f.isColumn && (kind == FormKind::Additional || f.perSheet);
    lastField_.sheetField = f.perSheet && !f.isColumn;
}

QString RuleEvaluator::appendixValue(int declaration, int appendix, const QString &cell, int index, bool *found)
{
    const auto &list = catalogue_.fieldDefs(FormKind::Page, declaration, appendix);
    int pos = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        // The cell is matched on line number plus letter, e.g. line "010" and letter "A" match
        // "010A". The first match wins.
        if (list[i].fieldKind != FieldKind::Label && list[i].lineNo + list[i].letter == cell) {
            pos = i;
            break;
        }
    }
    if (pos < 0)
        return {};
    *found = true;
    const FieldDef &f = list[pos];
    const FieldValue &fv = values_.get(FormKind::Page, declaration, appendix, pos);
    remember(f, FormKind::Page, declaration, appendix, QString(), pos);
    const FieldKind kind = f.fieldKind;
    const bool totalled = (f.perSheet && f.hasTotal) || isNumberingLabel(f.label);
    // indexUsed_ is set only for a read at the current loop entry, which keeps compare looping.
    if ((f.perSheet || totalled) && index >= 0 && index == loopIndex_)
        indexUsed_ = true;
    // Entry 0 stands for the whole field: index -1 reads it here, and sumOfEntries adds only
    // entries from 1 on. An index past the end stops the loop.
    if (totalled) {
        if (fv.values.isEmpty() || index >= fv.values.size()) {
            stop_ = true;
            return {};
        }
        return index < 0 ? fv.values[0] : fv.values[index];
    }
    if (f.perSheet) {
        if (fv.values.isEmpty() || index >= fv.values.size()) {
            stop_ = true;
            return {};
        }
        if (kind == FieldKind::Number)
            return index < 0 ? sumOfEntries(fv.values) : fv.values[index];
        if (index >= 0 && kind == FieldKind::Check)
            return formatSignificant(parseNumber(fv.values[index]), 15, u'.');
        if (index >= 0 && (kind == FieldKind::Text || kind == FieldKind::Date)) {
            const QString v = fv.values[index];
            if (kind == FieldKind::Date && v.contains(u'.')) {
                const int day = dayNumber(v);
                return day >= 0 ? QString::number(day) : QString();
            }
            // Empty entries give the marker in applications. Filled text entries give "-1" outside
            // applications, so only applications compare the text itself.
            if (v.isEmpty())
                return isApplication(declaration) ? emptyTextMarker() : QString();
            if (kind == FieldKind::Text && !isApplication(declaration))
                return QStringLiteral("-1");
            return v;
        }
        // Without an index, a non-number list field gives "-1" when any entry is filled and empty
        // otherwise.
        for (const QString &v : fv.values)
            if (!v.isEmpty())
                return QStringLiteral("-1");
        return {};
    }
    QString v = fv.value;
    v.remove(u' ');
    // Longer texts are no sums the single-precision comparison could take.
    if (kind == FieldKind::Number && v.size() <= 12)
        return v;
    if (kind == FieldKind::Date && !v.isEmpty()) {
        const int day = dayNumber(v);
        return day >= 0 ? QString::number(day) : v;
    }
    // Any other kind, or a longer number, gives "-1" when filled.
    return v.isEmpty() ? QString() : QStringLiteral("-1");
}

QString RuleEvaluator::additionalValue(int declaration, int appendix, const QString &rest, int index, bool *found)
{
    // The additional forms of the appendix are told apart by the first number of their line list.
    const AdditionalForm *dop = nullptr;
    QString remainder;
    for (const AdditionalForm &d : catalogue_.additionalForms(declaration)) {
        if (d.appendix != appendix)
            continue;
        // Forms whose line list has an empty first part are skipped. The full line list is tried
        // before its first part. Example: line list "5/6" with rest "5/6A", or with rest "5A",
        // leaves "A".
        const QString first = d.lineList.section(u'/', 0, 0);
        if (first.isEmpty())
            continue;
        if (rest.startsWith(d.lineList)) {
            dop = &d;
            remainder = rest.mid(d.lineList.size());
            break;
        }
        if (rest.startsWith(first)) {
            dop = &d;
            remainder = rest.mid(first.size());
            break;
        }
    }
    if (!dop || remainder.isEmpty())
        return {};
    const auto &list = catalogue_.fieldDefs(FormKind::Additional, declaration, appendix);
    auto belongs = [&](const FieldDef &f) {
        // A field belongs to the chosen form when its line key equals or contains that form's line
        // list.
        return f.fieldKind != FieldKind::Label && (f.lineKey == dop->lineList || f.lineKey.contains(dop->lineList));
    };
    int pos = -1;
    // "p" names a cell by line plus letter, as on a page. Otherwise a single letter names a
    // column, and anything else names a non-column field by letter plus integer line, e.g. letter
    // "B" with line "007" matches "B7".
    if (remainder.startsWith(u'p')) {
        const QString cell = remainder.mid(1);
        for (int i = 0; i < int(list.size()) && pos < 0; ++i)
            if (belongs(list[i]) && list[i].lineNo + list[i].letter == cell)
                pos = i;
    } else {
        if (remainder.startsWith(u'g'))
            remainder.remove(0, 1);
        const QString letter = remainder.right(1);
        if (remainder.size() == 1) {
            for (int i = 0; i < int(list.size()) && pos < 0; ++i)
                if (belongs(list[i]) && list[i].isColumn && list[i].letter == letter)
                    pos = i;
        }
        for (int i = 0; i < int(list.size()) && pos < 0; ++i) {
            const FieldDef &f = list[i];
            bool ok = false;
            const int line = f.lineNo.toInt(&ok);
            if (belongs(f) && !f.isColumn && ok && f.letter + QString::number(line) == remainder)
                pos = i;
        }
    }
    if (pos < 0)
        return {};
    *found = true;
    const FieldDef &f = list[pos];
    const FieldValue &fv = values_.get(FormKind::Additional, declaration, appendix, pos);
    remember(f, FormKind::Additional, declaration, appendix, dop->lineList, pos);
    QString v;
    if ((f.perSheet || f.isColumn) && index >= 0 && index == loopIndex_)
        indexUsed_ = true;
    if (!f.perSheet && !f.isColumn) {
        v = fv.value;
    } else {
        if (fv.values.isEmpty() || index >= fv.values.size()) {
            stop_ = true;
            return {};
        }
        if (index >= 0)
            v = fv.values[index];
        else
            v = f.isColumn && f.hasTotal ? fv.values[0] : sumOfEntries(fv.values);
    }
    // Empty dates read as 0. Integers pass unchanged, and any other text becomes its day number,
    // or 0 when it is not a valid date.
    if (f.fieldKind == FieldKind::Date) {
        if (v.isEmpty())
            return QStringLiteral("0");
        bool integer = false;
        v.toLongLong(&integer);
        if (!integer) {
            const int day = dayNumber(v);
            return day >= 0 ? QString::number(day) : QStringLiteral("0");
        }
    }
    return v;
}

} // namespace formia

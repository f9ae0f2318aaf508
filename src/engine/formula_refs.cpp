/*
 * Scans formula text for the reference forms it knows and replaces each one with the environment's
 * answer, copying every other character as it stands. Each pass reads one form: earlier-quarter
 * brackets, cell references with "@n" and "{filter}", lone column letters, table tokens or
 * main-form items. referenceAt and fillName split a cell name into declaration, appendix and rest
 * for both the whole-name parsers and the filter sides. Every value goes in through appendValue,
 * so an empty answer becomes "0".
 */
#include "engine/formula_refs.h"

#include "common/messages.h"

namespace formia {

namespace {

const QString kFormulaErrorCaption = QStringLiteral("Ошибка в формуле");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isNameChar(QChar c)
{
    return isDigit(c) || isCapital(c) || c == u'@' || c == u'_' || c == u'g';
}

// A non-negative number of digits only; -1 otherwise (or when it does not fit).
int digitsValue(QStringView s)
{
    // Nine digits at most keep v within int, since 999999999 is the largest such value.
    if (s.isEmpty() || s.size() > 9)
        return -1;
    int v = 0;
    for (QChar c : s) {
        if (!isDigit(c))
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Length of the declaration part of a reference beginning at p (3, or 4 for a number from
// 1001), 0 when none begins there. The three characters are not otherwise tested.
int referenceAt(QStringView s, qsizetype p)
{
    // Only the two dots are tested. A three-digit declaration needs them at p+3 and p+6. A
    // four-digit one needs them at p+4 and p+7 and a value of at least 1001, so "1000.01." gives
    // 0.
    const qsizetype n = s.size();
    if (p + 6 < n && s[p + 3] == u'.' && s[p + 6] == u'.')
        return 3;
    if (p + 7 < n && s[p + 4] == u'.' && s[p + 7] == u'.' && digitsValue(s.mid(p, 4)) >= 1001)
        return 4;
    return 0;
}

// Fills the name from the reference at p whose name part (without "@n") ends at end.
void fillName(QStringView s, qsizetype p, int declLen, qsizetype end, bool additional, FormulaCellName *name)
{
    name->additional = additional;
    name->declaration = digitsValue(s.mid(p, declLen));
    name->appendix = digitsValue(s.mid(p + declLen + 1, 2));
    name->text = s.mid(p, end - p);
    name->rest = s.mid(p + declLen + 4, end - p - declLen - 4);
    name->keyPart = {};
    name->field = {};
    if (additional) {
        // The key part has three characters, four when a 5-character rest ends with a letter
        // (a four-character key followed by a column letter).
        const QStringView rest = name->rest;
        // For example, rest "005A1" gives key "005" and field "A1", while rest "0051C" gives key
        // "0051" and field "C".
        const qsizetype keyLen = rest.size() == 5 && isCapital(rest.back()) ? 4 : 3;
        name->keyPart = rest.left(keyLen);
        name->field = rest.size() > keyLen ? rest.mid(keyLen) : QStringView();
    }
}

// The first reference in text read as a cell name (used by the sides of a filter).
bool firstCellName(QStringView text, FormulaCellName *name)
{
    for (qsizetype p = 0; p < text.size(); ++p) {
        const int declLen = referenceAt(text, p);
        if (!declLen)
            continue;
        qsizetype end = p + declLen + 4;
        while (end < text.size() && isNameChar(text[end]) && text[end] != u'@')
            ++end;
        fillName(text, p, declLen, end, p > 0 && text[p - 1] == u'd', name);
        return true;
    }
    return false;
}

void parseFilter(QStringView body, FormulaFilter *f)
{
    f->present = true;
    f->text = body;
    const qsizetype eq = body.indexOf(u'=');
    f->left = eq < 0 ? body : body.left(eq);
    f->right = eq < 0 ? QStringView() : body.mid(eq + 1);
    firstCellName(f->left, &f->column);
    f->letter = f->left.isEmpty() ? QChar() : f->left.back();
    // rightCell is set only when right holds a dot and also contains a reference. For "5.0" it
    // stays empty.
    if (f->right.contains(u'.')) {
        FormulaCellName cell;
        if (firstCellName(f->right, &cell))
            f->rightCell = cell;
    }
}

void appendValue(QString &out, const QString &value)
{
    // Only the appended characters have "," turned into ".", so "1,5" is written as "1.5" and the
    // text already in out is left alone.
    if (value.isEmpty()) {
        out += u'0';
        return;
    }
    const qsizetype start = out.size();
    out += value;
    QChar *d = out.data() + start;
    for (qsizetype i = 0, n = value.size(); i < n; ++i)
        if (d[i] == u',')
            d[i] = u'.';
}

} // namespace

QString FormulaEnvironment::previousPeriodValue(QStringView, bool, bool)
{
    return {};
}

std::optional<QString> FormulaEnvironment::columnValue(QChar)
{
    return std::nullopt;
}

QString FormulaEnvironment::tableTokenValue(QStringView)
{
    return {};
}

std::optional<QString> FormulaEnvironment::mainFormItemValue(int, int, QStringView)
{
    return std::nullopt;
}

bool parseFormulaCellName(QStringView text, FormulaCellName *name)
{
    const bool additional = text.startsWith(u'd');
    const qsizetype p = additional ? 1 : 0;
    const int declLen = referenceAt(text, p);
    if (!declLen)
        return false;
    qsizetype end = p + declLen + 4;
    while (end < text.size() && isNameChar(text[end]) && text[end] != u'@')
        ++end;
    fillName(text, p, declLen, end, additional, name);
    return true;
}

QString substituteEarlierQuarterSums(const QString &formula, FormulaEnvironment &env)
{
    const qsizetype opens = formula.count(u'[');
    const qsizetype closes = formula.count(u']');
    if (!opens && !closes)
        return formula;
    if (opens != closes) {
        showWarning(QStringLiteral("Количество \"[\" не равно количеству \"]\" в формуле:\r\r") + formula,
                    kFormulaErrorCaption);
        return formula;
    }
    QString out;
    out.reserve(formula.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = formula.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = formula.indexOf(u']', open + 1);
        // This is reached when the counts are equal but a "]" comes before its "[". Brackets
        // already replaced stay replaced, and the text from pos onward is copied unchanged.
        if (close < 0) {
            showWarning(QStringLiteral("Обнаружена ошибка в формуле. \"]\" ожидалось:\r\r") + formula,
                        kFormulaErrorCaption);
            break;
        }
        out += QStringView(formula).mid(pos, open - pos);
        const QStringView inner = QStringView(formula).mid(open + 1, close - open - 1);
        const qsizetype comma = inner.indexOf(u',');
        // Spaces are removed from the name only. "y" counts only together with "s": "[X, sy]" asks
        // for X with onlyPrevious and previousYear, and "[X,y]" asks for the plain sum.
        QString name = (comma < 0 ? inner : inner.left(comma)).toString();
        name.remove(u' ');
        const QStringView options = comma < 0 ? QStringView() : inner.mid(comma + 1);
        const bool onlyPrevious = options.contains(u's');
        const bool previousYear = onlyPrevious && options.contains(u'y');
        appendValue(out, env.previousPeriodValue(name, onlyPrevious, previousYear));
        pos = close + 1;
    }
    out += QStringView(formula).mid(pos);
    return out;
}

QString substituteReferences(QStringView s, FormulaEnvironment &env)
{
    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    qsizetype p = 0;
    while (p < n) {
        const int declLen = referenceAt(s, p);
        if (!declLen) {
            out += s[p++];
            continue;
        }
        qsizetype end = p + declLen + 4;
        while (end < n && isNameChar(s[end]))
            ++end;
        const bool additional = p > 0 && s[p - 1] == u'd';
        // The "d" in front was already copied as a plain character, so it is taken back out and
        // the value replaces it together with the reference.
        if (additional && !out.isEmpty() && out.back() == u'd')
            out.chop(1);

        FormulaReference ref;
        qsizetype nameEnd = end;
        const qsizetype restStart = p + declLen + 4;
        // Only an "@" after the second dot counts. "100.01.A@3" gives name "100.01.A" and index 3,
        // and "A@x" gives index -1.
        const qsizetype at = s.mid(restStart, end - restStart).indexOf(u'@');
        if (at >= 0) {
            nameEnd = restStart + at;
            ref.index = digitsValue(s.mid(nameEnd + 1, end - nameEnd - 1));
        }
        fillName(s, p, declLen, nameEnd, additional, &ref.name);

        qsizetype next = end;
        // Without a "}", the filter body runs to the end of the text and nothing after the
        // reference is kept.
        if (end < n && s[end] == u'{') {
            const qsizetype close = s.indexOf(u'}', end + 1);
            const qsizetype bodyEnd = close < 0 ? n : close;
            parseFilter(s.mid(end + 1, bodyEnd - end - 1), &ref.filter);
            next = close < 0 ? n : close + 1;
        }
        appendValue(out, env.referenceValue(ref));
        p = next;
    }
    return out;
}

QString substituteColumnLetters(QStringView s, FormulaEnvironment &env)
{
    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // Neighbours are looked up in the input and only capitals block, so in "A+BC" only A is a
        // column, and in "2A1" A is one too.
        if (isCapital(c) && (i == 0 || !isCapital(s[i - 1])) && (i + 1 == n || !isCapital(s[i + 1]))) {
            if (const auto v = env.columnValue(c)) {
                appendValue(out, *v);
                continue;
            }
        }
        // A letter with no column stays in the text as it is.
        out += c;
    }
    return out;
}

QString substituteTableTokens(QStringView s, FormulaEnvironment &env)
{
    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isCapital(s[i])) {
            out += s[i++];
            continue;
        }
        qsizetype j = i + 1;
        // Every capital opens a token that runs over digits, capitals and "_". Each token is
        // replaced, and an unknown one counts as 0.
        while (j < n && (isDigit(s[j]) || isCapital(s[j]) || s[j] == u'_'))
            ++j;
        appendValue(out, env.tableTokenValue(s.mid(i, j - i)));
        i = j;
    }
    return out;
}

QString substituteMainFormItems(QStringView s, FormulaEnvironment &env)
{
    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    auto digitsAt = [&](qsizetype from, qsizetype count) {
        if (from + count > n)
            return false;
        for (qsizetype k = from; k < from + count; ++k)
            if (!isDigit(s[k]))
                return false;
        return true;
    };
    qsizetype p = 0;
    while (p < n) {
        int declLen = 0;
        // The four-digit form is tried first. A value under 1001 falls through to the three-digit
        // test.
        if (digitsAt(p, 4) && p + 4 < n && s[p + 4] == u'.' && digitsValue(s.mid(p, 4)) >= 1001)
            declLen = 4;
        else if (digitsAt(p, 3) && p + 3 < n && s[p + 3] == u'.')
            declLen = 3;
        const qsizetype q = p + declLen + 1;
        qsizetype itemLen = 0;
        if (declLen && digitsAt(q, 2) && q + 2 < n && s[q + 2] == u'.') {
            while (itemLen < 3 && q + 3 + itemLen < n && isDigit(s[q + 3 + itemLen]))
                ++itemLen;
        }
        const QStringView item = itemLen ? s.mid(q + 3, itemLen) : QStringView();
        // Only an item of one or two digits worth more than 0 is taken. "100.01.5" asks for
        // declaration 100, appendix 1, item "5". "100.01.123" and "100.01.0" stay as text. On a
        // miss, one character is copied and the scan retries from the next one.
        if (itemLen == 0 || itemLen > 2 || digitsValue(item) <= 0) {
            out += s[p++];
            continue;
        }
        const qsizetype end = q + 3 + itemLen;
        if (const auto v = env.mainFormItemValue(digitsValue(s.mid(p, declLen)), digitsValue(s.mid(q, 2)), item))
            appendValue(out, *v);
        else
            out += s.mid(p, end - p);
        p = end;
    }
    return out;
}

bool formulaUsesName(QStringView formula, QStringView name)
{
    if (name.isEmpty())
        return false;
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = formula.indexOf(name, from);
        if (pos < 0)
            return false;
        const qsizetype after = pos + name.size();
        const bool okAfter = after >= formula.size() ||
                             !(isDigit(formula[after]) || isCapital(formula[after]) || formula[after] == u'_');
        bool okBefore = true;
        if (pos > 0) {
            const QChar b = formula[pos - 1];
            // A "d" or "g" before the name keeps "100.01.A" from matching inside "d100.01.A". A
            // "." or "@" beside it does not block, so it matches in "100.01.A@2".
            okBefore = !(isDigit(b) || isCapital(b) || b == u'_' || b == u'd' || b == u'g');
        }
        if (okAfter && okBefore)
            return true;
        // A rejected occurrence moves the search on by one character, so overlapping places are
        // still tried.
        from = pos + 1;
    }
}

} // namespace formia

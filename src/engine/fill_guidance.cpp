/*
 * Builds the explanation shown beside a form's input from the catalogue's guidance items, and
 * reads form references out of formulas and menu captions. explainInput turns an input into its
 * field definition and a GuidanceForm summary made by guidanceFormOf, then explainCell picks a
 * lookup by column code or by line code. Mentions of the column or line are wrapped in "~" marks,
 * and finished sets the shown and noInfo flags. Every item lookup goes through itemIndexFrom,
 * which searches only the run of items with the form's owner key from the form's first item.
 */
#include "engine/fill_guidance.h"

#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <array>

namespace formia {

namespace {

// Case endings of "графа" and of "строка"/"пункт" without their first letter, so that a
// capitalised and a lower-case word both match.
const std::array<QString, 4> kColumnStems = {QStringLiteral("рафе "), QStringLiteral("рафа "), QStringLiteral("рафы "),
                                             QStringLiteral("рафу ")};
const std::array<QString, 5> kLineStems = {QStringLiteral("троке "), QStringLiteral("трока "), QStringLiteral("троки "),
                                           QStringLiteral("троку "), QStringLiteral("ункте ")};
// Equals the length of each line stem, including its trailing space; boldLineMentions uses it to
// place the end of a match near the start of the text.
constexpr int kLineStemLength = 6;

const QString &referenceHintText()
{
    static const QString text = QStringLiteral("~Открыть справочник (F2, двойной щелчок)~");
    return text;
}

// Only ASCII A to Z counts; Cyrillic capitals do not.
bool isCapitalLatin(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLatinOrDigit(QChar c)
{
    return isDigit(c) || isCapitalLatin(c) || (c >= u'a' && c <= u'z');
}

bool startsAt(const QString &text, qsizetype at, const QString &what)
{
    return QStringView(text).mid(at).startsWith(what);
}

// Either "g" followed by a capital, or four characters whose last is a capital.
bool isColumnCode(const QString &code)
{
    return (code.size() == 2 && code[0] == u'g' && isCapitalLatin(code[1])) ||
           (code.size() == 4 && isCapitalLatin(code[3]));
}

// Every "графы A"-like mention of the column letter: "~" before the word's first letter and
// after the letter.
QString boldColumnMentions(QString text, QChar letter)
{
    // For letter B, "графы B" becomes "~графы B~". The closing mark goes in first, so inserting
    // the opening mark cannot move it. i then steps past both marks.
    qsizetype i = 0;
    while (i < text.size()) {
        bool hit = false;
        for (const QString &stem : kColumnStems)
            if (startsAt(text, i, stem) && i + stem.size() < text.size() && text[i + stem.size()] == letter) {
                hit = true;
                const qsizetype end = i + stem.size() + 1;
                text.insert(end, QLatin1Char('~'));
                // One before the stem, which is the word's first letter; at the start of the text
                // the mark goes at 0.
                text.insert(std::max<qsizetype>(i - 1, 0), QLatin1Char('~'));
                i = end + 2;
                break;
            }
        if (!hit)
            ++i;
    }
    return text;
}

// Every mention of the line name in bold. Near the start of the text a line stem may precede
// the name, and a match there is measured as if one did (the end falls a stem's length later).
QString boldLineMentions(QString text, const QString &lineName)
{
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype nameStart = -1;
        if (startsAt(text, i, lineName)) {
            nameStart = i;
        } else if (i < 4) {
            for (const QString &stem : kLineStems)
                if (startsAt(text, i, stem + lineName)) {
                    nameStart = i + stem.size();
                    break;
                }
        }
        if (nameStart < 0) {
            ++i;
            continue;
        }
        // For "строки 010" the stem matches at 1, so nameStart is 7 and end is 1 + 6 + 3 = 10.
        // That is just past "010", and the capitals that follow are taken in too.
        qsizetype end = i < 4 ? i + kLineStemLength + lineName.size() : nameStart + lineName.size();
        end = std::min(end, text.size());
        while (end < text.size() && isCapitalLatin(text[end]))
            ++end;
        text.insert(end, QLatin1Char('~'));
        text.insert(std::max<qsizetype>(i - 1, 0), QLatin1Char('~'));
        i = end + 2;
    }
    return text;
}

QString namedInfo(const Item &item)
{
    // The name goes in "~" marks on its own line above the info; without a name only the info is
    // shown.
    return item.name.isEmpty() ? item.info : QLatin1Char('~') + item.name + QStringLiteral("~\r\n") + item.info;
}

CellExplanation finished(CellExplanation e)
{
    e.shown = true;
    e.noInfo = e.text.isEmpty();
    return e;
}

// Additional forms and tables over several sheets: items by column code.
CellExplanation explainByColumn(const std::vector<Item> &items, const GuidanceForm &form, const FieldDef &f,
                                const QString &hint)
{
    CellExplanation e;
    // The line number plus the first character of the letter. For line number "010" and letter
    // "B", the code "010B" becomes "gB".
    QString code = f.lineNo + f.letter.left(1);
    if (code.size() > 2 && isCapitalLatin(code.back()))
        code = QLatin1Char('g') + code.back();
    const bool doubled = f.letter.size() == 2 && isCapitalLatin(f.letter[0]) && f.letter[0] == f.letter[1];
    if (f.lineNo == QLatin1String("g") && doubled)
        code = QLatin1Char('g') + f.letter;
    if (form.declaration == 1 && form.appendix > 9 && f.lineNo == QLatin1String("g") && f.letter.size() > 1 &&
        isDigit(f.letter[1]))
        code = QLatin1Char('g') + f.letter;

    // When no item has the code, the item of the bare line number is used, with its info unmarked
    // and no hint.
    int found = itemIndexFrom(items, form.firstItem, code, form.ownerKey);
    if (found < 0) {
        found = itemIndexFrom(items, form.firstItem, f.lineNo, form.ownerKey);
        if (found >= 0) {
            e.item = found;
            e.text = items[static_cast<size_t>(found)].info;
        }
        return finished(e);
    }
    const Item &item = items[static_cast<size_t>(found)];
    e.item = found;
    // Column codes get their letter's mentions marked, with the hint added. Other codes longer
    // than two characters get the plain info, and shorter ones get the named info.
    if (isColumnCode(code))
        e.text = boldColumnMentions(item.info.trimmed() + hint, code.back());
    else
        e.text = code.size() > 2 ? item.info : namedInfo(item);
    return finished(e);
}

// Lines of declarations and appendices: items by line code, falling back to shorter codes.
CellExplanation explainByLine(const std::vector<Item> &items, const GuidanceForm &form, const FieldDef &f,
                              const QString &rest, const QString &line, const QString &hint)
{
    CellExplanation e;
    QString code = rest;
    // When the underscore ends the code or a non-digit follows it, and the line is longer than two
    // characters, only the underscore goes ("010_A" becomes "010A"). Otherwise, declaration 1
    // appendix 6 loses the two characters at index 3, and every other form cuts the code at the
    // underscore.
    if (const qsizetype u = code.indexOf(QLatin1Char('_')); u >= 0) {
        const bool letterFollows = u + 1 >= code.size() || !isDigit(code[u + 1]);
        if (line.size() > 2 && letterFollows)
            code.remove(u, 1);
        else if (form.declaration == 1 && form.appendix == 6)
            code.remove(3, 2);
        else
            code.truncate(u);
    }
    int found = itemIndexFrom(items, form.firstItem, code, form.ownerKey);
    // Drops one trailing character at a time down to three, so "010A1" tries "010A" and then
    // "010".
    while (found < 0 && code.size() > 3) {
        code.chop(1);
        found = itemIndexFrom(items, form.firstItem, code, form.ownerKey);
    }
    if (found >= 0) {
        const QString own = items[static_cast<size_t>(found)].info.trimmed();
        // An item whose info starts with "_" points to the item coded by the rest of that info; if
        // that item is missing, only the hint is shown.
        if (own.startsWith(QLatin1Char('_')))
            found = itemIndexFrom(items, form.firstItem, own.mid(1).trimmed(), form.ownerKey);
    }
    if (found < 0) {
        e.text = hint.trimmed();
        return finished(e);
    }
    const Item &item = items[static_cast<size_t>(found)];
    e.item = found;
    QString text = item.info + hint;
    // Codes longer than two characters are named by the declaration and appendix, as threeDigits
    // and twoDigits give them, then the code; shorter ones by line number and letter.
    QString lineName = code.size() > 2 ? threeDigits(form.declaration) + QLatin1Char('.') + twoDigits(form.appendix) +
                                             QLatin1Char('.') + code
                                       : f.lineNo + f.letter;
    if (!lineName.isEmpty() && text.contains(lineName)) {
        // When the text names the line together with the field's first letter, that longer name is
        // marked.
        if (code.size() == 3 && !f.letter.isEmpty() && text.contains(lineName + f.letter[0]))
            lineName += f.letter[0];
        e.text = boldLineMentions(text, lineName);
        return finished(e);
    }
    // No mention of the line was found: three-character codes show the plain info without the
    // hint.
    if (code.size() == 3)
        e.text = item.info;
    else
        e.text = item.name.isEmpty() ? item.info + hint : namedInfo(item);
    return finished(e);
}

} // namespace

// The search stops at the first item of another owner key, so a form's items must follow each
// other from start. A negative start gives -1.
int itemIndexFrom(const std::vector<Item> &items, int start, const QString &code, const QString &ownerKey)
{
    if (start < 0)
        return -1;
    for (size_t i = static_cast<size_t>(start); i < items.size() && items[i].ownerKey == ownerKey; ++i)
        if (items[i].lineNo == code)
            return static_cast<int>(i);
    return -1;
}

GuidanceForm guidanceFormOf(const FormState &form)
{
    GuidanceForm g;
    g.declaration = form.id.declaration;
    g.appendix = form.id.appendix;
    g.additional = form.id.isAdditional();
    // Only additional forms have an owner key; other forms search under an empty key.
    g.ownerKey = g.additional ? form.id.lineKey : QString();
    g.multiSheet = form.multiSheet;
    g.linesPerSheet = form.linesPerSheet;
    g.firstItem = form.context.cat().firstItemIndex(g.declaration, g.appendix, g.ownerKey);
    return g;
}

bool infoPanelShown(const GuidanceForm &form, bool fillInfoSetting)
{
    return fillInfoSetting && form.firstItem >= 0;
}

CellDebugStatus cellDebugStatus(const FormState &form, int input)
{
    // An unknown input gives an empty status; a definition that cannot be found gives the input
    // name alone.
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return {};
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f)
        return {in.name, {}};
    return {in.name, f->formula + QStringLiteral("      (Length(ValueS)=") +
                         QString::number(form.valueAt(in.fieldPos).values.size()) + QLatin1Char(')')};
}

int targetVersion(const EngineContext &context, int targetDeclaration, int ownDeclaration, int ownVersion)
{
    if (targetDeclaration == ownDeclaration)
        return ownVersion;
    if (!context.isOpen(targetDeclaration))
        return 0;
    // The loaded-version byte holds 10..99 for the years 2010..2099.
    const int v = context.openVersion(targetDeclaration);
    // For example, a stored 24 gives 2024, while 0 to 9 are returned unchanged.
    return v > 9 ? v + 2000 : v;
}

CellExplanation explainCell(const std::vector<Item> &items, const GuidanceForm &form, const FieldDef &f,
                            const QString &inputName)
{
    // For input name "E_010_A", rest is "010_A" and line is "010". A name with fewer than two
    // underscores has no explanation.
    const qsizetype first = inputName.indexOf(QLatin1Char('_'));
    const QString rest = first < 0 ? QString() : inputName.mid(first + 1);
    if (!rest.contains(QLatin1Char('_')))
        return {};
    const QString line = rest.left(rest.indexOf(QLatin1Char('_')));
    const QString hint =
        f.referenceBinding.contains(QLatin1Char('/')) ? QStringLiteral("\r\n\r\n") + referenceHintText() : QString();
    // Additional forms and tables with two or more lines per sheet go by column. A three-character
    // line with nothing after its underscore, such as "010_", still goes by line.
    const bool byColumn = (form.additional || (form.multiSheet && form.linesPerSheet >= 2)) &&
                          !(line.size() == 3 && rest == line + QLatin1Char('_'));
    CellExplanation e =
        byColumn ? explainByColumn(items, form, f, hint) : explainByLine(items, form, f, rest, line, hint);
    // The view scrolls to the top only for line "1".
    e.scrollToTop = line == QLatin1String("1");
    return e;
}

CellExplanation explainInput(const FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return {};
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f)
        return {};
    return explainCell(form.context.cat().items(form.id.declaration, form.id.appendix), guidanceFormOf(form), *f,
                       in.name);
}

SectionText sectionButtonText(const std::vector<Item> &items, const GuidanceForm &form, const FieldDef &f)
{
    SectionText s;
    // A section's item is coded "_" plus the field's letter. The box texts have their "~" marks
    // removed, and a nameless item gets a fixed caption.
    const int found = itemIndexFrom(items, form.firstItem, QLatin1Char('_') + f.letter, form.ownerKey);
    if (found < 0)
        return s;
    const Item &item = items[static_cast<size_t>(found)];
    s.found = true;
    s.panelText = namedInfo(item);
    s.boxCaption = item.name.isEmpty() ? QStringLiteral("Дополнительная информация") : QString(item.name).remove(u'~');
    s.boxText = QString(item.info).remove(u'~');
    return s;
}

std::optional<OpenFormTarget> openFormTarget(const QString &formulaText, int declaration, int appendix, bool shift)
{
    const QString formula = formulaText.startsWith(QLatin1Char('=')) ? formulaText.mid(1) : formulaText;
    for (qsizetype i = 0; i < formula.size(); ++i) {
        // A reference is three or four digits, a dot, two digits and a dot, as in "123.04.010A";
        // up to ten characters are checked from each position.
        const QStringView ten = QStringView(formula).mid(i, 10);
        int digits = 0;
        if (ten.size() > 6 && ten[3] == u'.' && ten[6] == u'.')
            digits = 3;
        else if (ten.size() > 7 && ten[4] == u'.' && ten[7] == u'.')
            digits = 4;
        if (digits == 0)
            continue;
        bool number = true;
        for (int k = 0; k < digits; ++k)
            number = number && isDigit(ten[k]);
        if (!number || !isDigit(ten[digits + 1]) || !isDigit(ten[digits + 2]))
            continue;
        // For "123.04.010A" found at 0, after is 3 + 4 = 7, and the cell runs over Latin letters
        // and digits: "010A".
        const qsizetype after = i + digits + 4; // past the second "."
        qsizetype end = after;
        while (end < formula.size() && isLatinOrDigit(formula[end]))
            ++end;
        QString cell = formula.mid(after, end - after);
        // A cell containing "gA" is dropped, so the form opens without a cell.
        if (cell.contains(QStringLiteral("gA")))
            cell.clear();
        const QString linePart = formula.mid(after, 3);
        // Two digits without a third after the reference are skipped, like a reference to the
        // form's own cell.
        const bool itemNumber = linePart.size() >= 2 && isDigit(linePart[0]) && isDigit(linePart[1]) &&
                                (linePart.size() == 2 || !isDigit(linePart[2]));
        const int n = formula.mid(i, digits).toInt();
        const int pp = formula.mid(i + digits + 1, 2).toInt();
        const bool additional = i > 0 && formula[i - 1] == u'd';
        // A reference to the form itself is skipped unless it names an additional form; the scan
        // then moves on.
        if (itemNumber || (!additional && n == declaration && pp == appendix))
            continue;
        OpenFormTarget t;
        t.declaration = n;
        t.appendix = pp;
        if (!additional) {
            t.cell = cell;
            return t;
        }
        t.additional = true;
        // When the formula has an underscore anywhere, the key is three characters. Otherwise it
        // is four characters when the fifth is a capital, and three when not; with shift, the
        // formula's last character becomes the cell.
        if (formula.contains(QLatin1Char('_'))) {
            t.key = formula.mid(after, 3);
        } else {
            const QString five = formula.mid(after, 5);
            t.key = five.size() == 5 && isCapitalLatin(five[4]) ? five.left(4) : formula.mid(after, 3);
            if (shift)
                t.cell = formula.right(1);
        }
        return t;
    }
    return std::nullopt;
}

std::optional<OpenFormTarget> menuTarget(const QString &caption)
{
    // "Ф. " opens a form and "Д. " an additional form. For "Ф. 123.04.010" the result is
    // declaration 123, appendix 4, cell "010".
    const bool form = caption.startsWith(QStringLiteral("Ф. "));
    if (!form && !caption.startsWith(QStringLiteral("Д. ")))
        return std::nullopt;
    const QString ref = caption.mid(3).trimmed();
    const qsizetype dot1 = ref.indexOf(QLatin1Char('.'));
    // The declaration must be three or four characters before the first dot. Without a second dot,
    // the whole remainder is the appendix and the cell or key stays empty.
    if (dot1 != 3 && dot1 != 4)
        return std::nullopt;
    const qsizetype dot2 = ref.indexOf(QLatin1Char('.'), dot1 + 1);
    bool ok1 = false, ok2 = false;
    OpenFormTarget t;
    t.declaration = ref.left(dot1).toInt(&ok1);
    t.appendix = ref.mid(dot1 + 1, dot2 < 0 ? -1 : dot2 - dot1 - 1).toInt(&ok2);
    if (!ok1 || !ok2)
        return std::nullopt;
    const QString rest = dot2 < 0 ? QString() : ref.mid(dot2 + 1);
    if (form) {
        t.cell = rest;
    } else {
        t.additional = true;
        t.key = rest;
    }
    return t;
}

} // namespace formia

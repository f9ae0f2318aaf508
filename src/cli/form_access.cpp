/*
 * Turns formia-cli cell and form names into catalogue positions and keeps the forms a command
 * opens. resolveCell strips an "@n" index and a leading "d", reads the DDD.PP prefix through
 * parsePrefix, then takes the first non-label catalogue field whose name matches. FormCache builds
 * each form once per declaration, appendix and line key, registers it with the engine context and
 * fills its values.
 */
#include "cli/form_access.h"

#include "catalogue/catalogue.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/value_lists.h"

namespace formia::cli {

namespace {

// Needs at least three characters before the first dot and exactly two between the dots:
// "100.00.001_A" gives declaration 100, appendix 0 and restStart 7, while "100.0.x" fails.
bool parsePrefix(const QString &t, int *declaration, int *appendix, qsizetype *restStart)
{
    const qsizetype dot1 = t.indexOf(QLatin1Char('.'));
    if (dot1 < 3)
        return false;
    const qsizetype dot2 = t.indexOf(QLatin1Char('.'), dot1 + 1);
    if (dot2 != dot1 + 3)
        return false;
    bool okN = false, okP = false;
    *declaration = t.left(dot1).toInt(&okN);
    *appendix = t.mid(dot1 + 1, 2).toInt(&okP);
    *restStart = dot2 + 1;
    return okN && okP && *declaration >= 0 && *declaration <= kMaxDeclaration && *appendix >= 0 &&
           *appendix < kAppendixSlots;
}

} // namespace

bool resolveCell(const Catalogue &cat, const QString &text, bool referenceNames, CellAddress *out)
{
    QString t = text;
    // Only an "@" after the first character starts an index; a non-numeric or negative index fails
    // the whole lookup.
    const qsizetype at = t.lastIndexOf(QLatin1Char('@'));
    out->index = -1;
    if (at > 0) {
        bool ok = false;
        out->index = t.mid(at + 1).toInt(&ok);
        if (!ok || out->index < 0)
            return false;
        t = t.left(at);
    }
    out->kind = t.startsWith(QLatin1Char('d')) ? FormKind::Additional : FormKind::Page;
    const QString body = out->kind == FormKind::Additional ? t.mid(1) : t;
    qsizetype rest = 0;
    if (!parsePrefix(body, &out->declaration, &out->appendix, &rest))
        return false;
    const auto &list = cat.fieldDefs(out->kind, out->declaration, out->appendix);
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        if (f.fieldKind == FieldKind::Label)
            continue;
        bool match;
        if (!referenceNames) {
            match = cellIdentifier(out->kind, out->declaration, out->appendix, f) == t;
        } else if (out->kind == FormKind::Page) {
            const bool column = f.isColumn && f.perSheet;
            // Per-sheet columns are named "g" plus the letter, other fields line number plus
            // letter: "100.00.001A" leaves "001A" to compare.
            match = (column ? QStringLiteral("g") + f.letter : f.lineNo + f.letter) == body.mid(rest);
        } else {
            // Additional forms compare the line key up to its first "/", then the column letter,
            // or for three-character line numbers the letter and the line number's text.
            const QString key = f.lineKey.section(QLatin1Char('/'), 0, 0);
            const QString r = body.mid(rest);
            const bool column = f.isColumn && f.perSheet;
            match = r.startsWith(key) &&
                    (column ? r.mid(key.size()) == f.letter
                            : (f.lineNo.size() == 3 && r.mid(key.size()) == f.letter + lineNumberText(f.lineNo)));
        }
        if (match) {
            out->pos = pos;
            out->lineKey = out->kind == FormKind::Additional ? f.lineKey : QString();
            return true;
        }
    }
    return false;
}

bool parseFormAddress(const QString &text, FormAddress *out)
{
    qsizetype rest = 0;
    // With one dot a second is appended so "100.00" parses; with two or more, everything after the
    // second is the line key.
    if (!parsePrefix(text + (text.count(QLatin1Char('.')) == 1 ? QStringLiteral(".") : QString()), &out->declaration,
                     &out->appendix, &rest))
        return false;
    out->lineKey = text.count(QLatin1Char('.')) >= 2 ? text.mid(rest) : QString();
    return true;
}

FormCache::~FormCache()
{
    // Registrations go before their forms.
    for (auto &entry : forms_)
        entry.second.registration.reset();
}

FormState *FormCache::form(int declaration, int appendix, const QString &lineKey)
{
    const auto key = std::make_tuple(declaration, appendix, lineKey);
    auto it = forms_.find(key);
    if (it != forms_.end())
        return it->second.form.get();
    // A declaration with no open version gives nullptr and caches nothing; versions above 9 gain
    // 2000, so 15 becomes 2015 while 9 stays 9.
    int version = context_.openVersion(declaration);
    if (version == kNotLoaded)
        return nullptr;
    if (version > 9)
        version += 2000;
    // A failed build is cached as a null form, so later calls return nullptr without building
    // again.
    Entry &entry = forms_[key];
    entry.form = buildForm(context_, FormId::of(declaration, appendix, lineKey), version, false);
    FormState *raw = entry.form.get();
    if (raw) {
        entry.registration = FormRegistration(context_.forms, raw);
        fillValues(*raw, true);
    }
    return raw;
}

FormState *FormCache::formOf(const CellAddress &cell)
{
    return form(cell.declaration, cell.appendix, cell.lineKey);
}

} // namespace formia::cli

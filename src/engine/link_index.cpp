/*
 * Maps each name a formula could use to the field definitions holding that formula, so finding
 * dependents becomes a hash lookup. rebuildForm drops one declaration's entries and re-adds them
 * from the catalogue's field lists, keeping each list in FieldId order. dependents falls back to
 * scanDependents for names that no candidate can equal.
 */
#include "engine/link_index.h"

#include "catalogue/catalogue.h"
#include "engine/formula_refs.h"

#include <algorithm>

namespace formia {

namespace {

// Characters no announced name contains; every occurrence of a name lies between them.
bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'^':
    case u'(':
    case u')':
    case u',':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u'@':
    case u'=':
    case u'<':
    case u'>':
    case u';':
    case u'|':
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n': return true;
    default: return false;
    }
}

bool nameContainsSeparator(const QString &name)
{
    return std::any_of(name.begin(), name.end(), isSeparator);
}

bool tokenChar(QChar c)
{
    // Digits, Latin capitals and '_' continue a token; lowercase letters and other characters end
    // one.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool blocksStart(QChar before)
{
    return tokenChar(before) || before == u'd' || before == u'g';
}

} // namespace

std::vector<QString> LinkIndex::candidateNames(const QString &formula)
{
    std::vector<QString> out;
    const qsizetype n = formula.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isSeparator(formula[i]))
            continue;
        // The run [runStart, i).
        for (qsizetype s = runStart; s < i; ++s) {
            // For "X1*d12a", run "X1" gives only "X1". Run "d12a" gives "d12" (ending before the
            // lowercase 'a') and "d12a"; starts after 'd', '1' or '2' are blocked.
            if (s > runStart && blocksStart(formula[s - 1]))
                continue;
            for (qsizetype e = s + 1; e <= i; ++e) {
                if (e < i && tokenChar(formula[e]))
                    continue;
                out.push_back(formula.mid(s, e - s));
            }
        }
        runStart = i + 1;
    }
    // Each name is listed once per formula, so a definition is inserted at most once under a name.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void LinkIndex::clear()
{
    byName_.clear();
}

void LinkIndex::removeForm(int declaration)
{
    for (auto it = byName_.begin(); it != byName_.end();) {
        auto &v = it.value();
        v.erase(std::remove_if(v.begin(), v.end(),
                               [declaration](const FieldId &r) { return r.form.declaration == declaration; }),
                v.end());
        // Emptied keys are erased, so the hash holds only names that still have dependents.
        if (v.empty())
            it = byName_.erase(it);
        else
            ++it;
    }
}

void LinkIndex::rebuildForm(const Catalogue &cat, int declaration)
{
    // Removing first keeps a rebuild from adding the declaration's definitions twice.
    removeForm(declaration);
    for (const FormKind kind : kFormKinds) {
        for (int pril = 0; pril < kAppendixSlots; ++pril) {
            const auto &list = cat.fieldDefs(kind, declaration, pril);
            for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
                if (list[pos].formula.isEmpty())
                    continue;
                const FieldId ref{FormId{kind, declaration, pril, {}}, pos};
                for (const QString &name : candidateNames(list[pos].formula)) {
                    auto &v = byName_[name];
                    // Inserting at upper_bound keeps each list sorted by FieldId's ordering,
                    // whatever order declarations are rebuilt in.
                    v.insert(std::upper_bound(v.begin(), v.end(), ref), ref);
                }
            }
        }
    }
}

std::vector<FieldId> LinkIndex::dependents(const Catalogue &cat, const std::vector<int> &declarations,
                                           const QString &name) const
{
    // Keys come only from non-empty runs without separators, so an empty name or one containing a
    // separator can never be found in the hash and is scanned instead.
    if (name.isEmpty() || nameContainsSeparator(name))
        return scanDependents(cat, declarations, name);
    const auto it = byName_.constFind(name);
    if (it == byName_.constEnd())
        return {};
    return it.value();
}

std::vector<FieldId> LinkIndex::scanDependents(const Catalogue &cat, const std::vector<int> &declarations,
                                               const QString &name)
{
    std::vector<FieldId> out;
    for (const int n : declarations) {
        for (const FormKind kind : kFormKinds) {
            for (int pril = 0; pril < kAppendixSlots; ++pril) {
                const auto &list = cat.fieldDefs(kind, n, pril);
                for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
                    if (formulaUsesName(list[pos].formula, name))
                        out.push_back(FieldId{FormId{kind, n, pril, {}}, pos});
            }
        }
    }
    return out;
}

} // namespace formia

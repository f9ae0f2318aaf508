/*
 * Works out once and caches what the calculation keeps asking of a field, and keeps a column's
 * entries as numbers with running totals. FieldFactsCache::of builds a field's basic facts on
 * first request through workOut, and drops every entry once the catalogue's generation moves.
 * withReaders adds the reader lists on first request by scanning the field's own list through
 * findReaders. ColumnNumbers keeps each entry's text beside its number and running sum, so total
 * adds again only from the first line whose text changed.
 */
#include "engine/field_facts.h"

#include "catalogue/catalogue.h"
#include "engine/calculation.h"
#include "engine/cell_display.h"
#include "engine/value_lists.h"

#include <algorithm>

namespace formia {

namespace {

// Leaves readersKnown false, so the reader scan runs only if withReaders is asked. The line token
// joins the letter with lineNumberText of the line number, as in "A1".
std::unique_ptr<FieldFacts> workOut(const Catalogue &cat, const FieldId &field)
{
    auto facts = std::make_unique<FieldFacts>();
    const FieldDef &f = cat.fieldDefs(field.form)[field.position];
    facts->announceName = announceName(field.form, f);
    facts->lineToken = f.letter + lineNumberText(f.lineNo);
    facts->lineToken.toDouble(&facts->lineTokenIsNumber);
    return facts;
}

// Only fields of tables and additional forms are asked for their readers: the scan of the
// list is done once, when first asked.
void findReaders(const Catalogue &cat, const FieldId &field, FieldFacts &facts)
{
    const auto &list = cat.fieldDefs(field.form);
    const int pos = field.position;
    const FieldDef &f = list[pos];
    // A line field has a three-character line number and is not a table column. Only such a field
    // counts its line-token readers among its field readers.
    const bool lineField = f.lineNo.size() == 3 && !isTableColumn(f);
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &g = list[i];
        // Skips the field itself, fields of another line key and fields without a formula.
        if (i == pos || g.lineKey != f.lineKey || g.formula.isEmpty())
            continue;
        const bool letter = formulaUsesToken(g.formula, f.letter);
        const bool line = formulaUsesToken(g.formula, facts.lineToken);
        if (letter)
            facts.letterReaders.push_back(i);
        if (line)
            facts.lineReaders.push_back(i);
        // A letter reader always counts as a field reader; a line reader counts only for a line
        // field.
        if (letter || (lineField && line))
            facts.fieldReaders.push_back(i);
    }
    // Set even when no reader was found, so an empty result is not scanned again.
    facts.readersKnown = true;
}

} // namespace

// All three vectors grow together, so an index valid in one is valid in all; new numbers and sums
// start at 0.0.
void ColumnNumbers::growTo(qsizetype size)
{
    texts_.resize(static_cast<size_t>(size));
    numbers_.resize(static_cast<size_t>(size), 0.0);
    sums_.resize(static_cast<size_t>(size), 0.0);
}

// i must lie inside values. The entry is parsed again with cellNumber only when the kept copy no
// longer shares the entry's buffer.
double ColumnNumbers::at(const QStringList &values, qsizetype i)
{
    const QString &text = values[i];
    const size_t k = static_cast<size_t>(i);
    grow(values.size());
    QString &kept = texts_[k];
    if (kept.constData() == text.constData() && kept.size() == text.size())
        return numbers_[k];
    kept = text;
    // The running sums from line i on used the old number, so summed_ falls back to i and total
    // adds again from there.
    if (i < summed_)
        summed_ = i; // the running sums from here on are stale
    return numbers_[k] = cellNumber(text);
}

double ColumnNumbers::total(const QStringList &values, FieldTag tag)
{
    const qsizetype n = values.size();
    grow(n);
    if (tag != sumsTag_) {
        sumsTag_ = tag;
        summed_ = 1;
    }
    // The first line whose text is not the one its number was read from; a line written again
    // with the same text keeps its number (and the running sums stay).
    qsizetype first = 1;
    // A line whose text is equal but held in another buffer takes that buffer, so the next call
    // passes the cheap pointer check.
    const qsizetype known = std::min(summed_, n);
    for (; first < known; ++first) {
        QString &kept = texts_[static_cast<size_t>(first)];
        const QString &text = values[first];
        if (kept.constData() == text.constData() && kept.size() == text.size())
            continue;
        if (kept != text)
            break;
        kept = text;
    }
    double sum = first > 1 ? sums_[static_cast<size_t>(first - 1)] : 0.0;
    for (qsizetype i = first; i < n; ++i) {
        const double number = at(values, i);
        if (totalAdmits(tag, number))
            sum += number;
        sums_[static_cast<size_t>(i)] = sum;
    }
    summed_ = n;
    // A list with one entry or none has no line to sum, so the total is 0.
    return n > 1 ? sum : 0.0;
}

FieldFactsCache::FieldFactsCache() = default;
FieldFactsCache::~FieldFactsCache() = default;

void FieldFactsCache::clear()
{
    forms_.clear();
}

// The form's slot list is grown to at least its definition count at once, so later fields of the
// form need no resize.
FieldFacts &FieldFactsCache::of(const Catalogue &cat, const FieldId &field)
{
    if (cat.generation() != generation_) {
        clear();
        generation_ = cat.generation();
    }
    const FormId &form = field.form;
    auto &entries = forms_.of(form);
    const size_t pos = static_cast<size_t>(field.position);
    if (entries.size() <= pos)
        entries.resize(std::max(cat.fieldDefs(form).size(), pos + 1));
    std::unique_ptr<FieldFacts> &slot = entries[pos];
    if (!slot)
        slot = workOut(cat, field);
    return *slot;
}

// The readers are found at most once per facts entry, because findReaders sets readersKnown.
const FieldFacts &FieldFactsCache::withReaders(const Catalogue &cat, const FieldId &field)
{
    FieldFacts &facts = of(cat, field);
    if (!facts.readersKnown)
        findReaders(cat, field, facts);
    return facts;
}

} // namespace formia

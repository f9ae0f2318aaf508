/*
 * Turns one form's part of an export template into filled XML for the fields of one FormRef, in
 * either the EFNO layout or the СОНО/cabinet layout, depending on efno(). The constructor gathers
 * the form's field definitions with their stored values and reads the page count, form id and
 * sheet layout from the catalogue. build() finds the form element and its page blocks, then
 * repeats them for each exported sheet. fillPage() repeats <row> blocks per table line,
 * fillEntries() rewrites each entry element, and valueFor() picks the matching field's formatted
 * value. The catalogue and value store are held by pointer and reference, so they must outlive the
 * object.
 */
#include "project/xml_form_part.h"

#include "catalogue/catalogue.h"
#include "common/text.h"
#include "engine/engine_context.h"

#include <QRegularExpression>

namespace formia {

namespace {

// Numbers above 1000 lose the 1000 before padding to three digits: 1328 gives "328", 5 gives
// "005".
QString three(int declaration)
{
    return QStringLiteral("%1").arg(declaration > 1000 ? declaration - 1000 : declaration, 3, 10, QLatin1Char('0'));
}

// Zero-pads to two digits: 7 gives "07", 12 stays "12".
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The element from "<open" to its closing text, both included; -1 when not found.
qsizetype findBlock(const QString &text, const QString &open, const QString &close, qsizetype from, qsizetype *end)
{
    const qsizetype s = text.indexOf(open, from);
    if (s < 0)
        return -1;
    // The close is searched only after the opening text, so an open tag that also matches the
    // close is never taken for it.
    const qsizetype e = text.indexOf(close, s + open.size());
    if (e < 0)
        return -1;
    *end = e + close.size();
    return s;
}

// A tag of the "XML" attribute split from its "@count" suffix.
struct TagPart {
    QString name;
    int count = 0;
    bool date = false;
};

// "T@3D" gives name "T", count 3 and date on; "T@3" gives count 3. Without '@', with '@' first, or
// with a suffix that is not a non-negative number, the whole tag comes back as the name with count
// 0.
TagPart splitTag(const QString &tag)
{
    TagPart t{tag};
    const qsizetype at = tag.lastIndexOf(u'@');
    if (at <= 0)
        return t;
    QString suffix = tag.mid(at + 1);
    bool date = false;
    if (suffix.endsWith(u'D')) {
        date = true;
        suffix.chop(1);
    }
    bool ok = false;
    const int count = suffix.toInt(&ok);
    if (!ok || count < 0)
        return t;
    return {tag.left(at), count, date};
}

} // namespace

// For additional forms only fields whose lineKey contains the form's lineList are taken. The
// stored index i is the field's position in the full catalogue list, which is also the FieldId
// used for its value.
XmlFormPart::XmlFormPart(const EngineContext &context, const FormRef &form, const XmlPartOptions &options)
    : catalogue_(context.cat()), form_(form), options_(options)
{
    const Catalogue &catalogue = catalogue_;
    const FormKind kind = form.id().kind;
    const auto &list = catalogue.fieldDefs(form.id());
    for (int i = 0; i < int(list.size()); ++i) {
        const FieldDef &f = list[i];
        if (kind == FormKind::Additional && !f.lineKey.contains(form.lineList))
            continue;
        fields_.push_back(
            {&f, &context.values.get(FieldId{form.id(), i}), i, f.xmlTags.split(u'/', Qt::SkipEmptyParts)});
        if (f.isColumn)
            tableForm_ = true;
    }
    if (form.isAdditional()) {
        for (const AdditionalForm &d : catalogue.additionalForms(form.declaration)) {
            // Every matching additional-form definition overwrites the previous one, so the last
            // match wins. Applications always get a single page.
            if (d.appendix == form.appendix && d.lineList == form.lineList) {
                pageCount_ = isApplication(form.declaration) ? 1 : d.pageCount;
                formId_ = d.formId;
                pageIds_ = d.pageIds;
            }
        }
    } else if (const int i = catalogue.appendixIndex(form.declaration, form.appendix); i >= 0) {
        const Appendix &p = catalogue.appendices(form.declaration)[i];
        pageCount_ = p.pageCount;
        formId_ = p.formId;
        if (p.notTableForm)
            tableForm_ = false;
    }
    // A form with no page count still has one page, so build() tries page 1.
    pageCount_ = std::max(1, pageCount_);
    layout_ = formSheetLayout(context, form);
}

// "5" exports only sheet 5 and "5-7" sheets 5 to 7, both clamped to the layout's sheets. The end
// is never below the start. When the first number doesn't parse, every sheet is exported.
std::pair<int, int> XmlFormPart::sheetRange() const
{
    int from = 1, to = layout_.sheets;
    const QString limit = options_.sheetLimit.trimmed();
    if (!limit.isEmpty()) {
        const QStringList parts = limit.split(u'-');
        bool okA = false, okB = false;
        const int a = parts.value(0).trimmed().toInt(&okA);
        const int b = parts.size() > 1 ? parts[1].trimmed().toInt(&okB) : a;
        if (okA) {
            from = std::clamp(a, 1, layout_.sheets);
            to = std::clamp(parts.size() > 1 && okB ? b : a, from, layout_.sheets);
        }
    }
    return {from, to};
}

// Candidate element names tried in order by build(). СОНО has a single name built from formId or
// from the padded declaration, appendix and, for plain additional forms, the lineList. EFNO lists
// fallbacks and may end with the bare "form_" prefix, which build() treats as any form_ element.
QStringList XmlFormPart::formNames() const
{
    const QString ddd = three(form_.declaration);
    const QString pp = two(form_.appendix);
    if (!efno()) {
        if (!form_.isAdditional())
            return {formId_.isEmpty() ? QStringLiteral("form_%1_%2").arg(ddd, pp) : formId_};
        if (!formId_.isEmpty())
            return {QStringLiteral("form_") + formId_};
        if (isApplication(form_.declaration) || form_.declaration == 300)
            return {QStringLiteral("form_%1_%2").arg(ddd, pp)};
        return {QStringLiteral("form_%1_%2_%3").arg(ddd, pp, form_.lineList)};
    }
    QStringList names;
    if (!formId_.isEmpty())
        names << QStringLiteral("form_") + formId_ << formId_;
    if (!form_.isAdditional())
        names << QStringLiteral("form_") + ddd + pp + QStringLiteral("01000");
    names << QStringLiteral("form_") + ddd + pp + QStringLiteral("00000");
    if (options_.anyFormElement)
        names << QStringLiteral("form_");
    return names;
}

// Candidate page element names for page number page, tried in order.
QStringList XmlFormPart::pageNames(int page) const
{
    const QString ddd = three(form_.declaration);
    const QString pp = two(form_.appendix);
    QStringList names;
    if (efno()) {
        if (form_.isAdditional() && formId_.size() >= 5)
            names << QStringLiteral("page_") + formId_.left(5) + QStringLiteral("00");
        // The page number is stored zero-based here, so page 1 of declaration 328 appendix 2 gives
        // "page_3280200000".
        names << QStringLiteral("page_") + ddd + pp + two(page - 1) + QStringLiteral("000");
        names << QStringLiteral("page_") + ddd + pp + QStringLiteral("00000");
        return names;
    }
    QString name;
    if (form_.isAdditional()) {
        const QString id = pageIds_.section(u'/', page - 1, page - 1);
        name = id.isEmpty() ? QStringLiteral("page_%1_%2_%3_%4").arg(ddd, pp, form_.lineList, two(page))
                            : QStringLiteral("page_") + id;
    } else if (!formId_.isEmpty() && formId_.contains(u'_')) {
        name = QStringLiteral("page_") + formId_.mid(formId_.indexOf(u'_') + 1) + u'_' + two(page);
    } else {
        name = QStringLiteral("page_%1_%2_%3").arg(ddd, pp, two(page));
    }
    names << name;
    // A name ending in "0" plus a digit also gets a variant without that zero: "page_328_01_01"
    // adds "page_328_01_1". A capitalised variant such as "Page_..." is added last.
    if (name.size() >= 2 && name[name.size() - 2] == u'0')
        names << name.left(name.size() - 2) + name.back();
    names << name.left(1).toUpper() + name.mid(1);
    return names;
}

// Returns the filled form element and sets *start and *end to the template span it replaces.
// Returns nullopt when no candidate form element is found.
std::optional<QString> XmlFormPart::build(const QString &text, qsizetype *start, qsizetype *end) const
{
    // The form's element in the template.
    QString name;
    qsizetype s = -1, e = -1;
    QString closeTag;
    for (const QString &candidate : formNames()) {
        if (!efno()) {
            s = findBlock(text, QStringLiteral("<form name=\"%1\">").arg(candidate), QStringLiteral("</form>"), 0, &e);
            closeTag = QStringLiteral("</form>");
        } else if (candidate == u"form_") {
            static const QRegularExpression any(QStringLiteral("<(form_[^\\s>/]*)>"));
            const auto m = any.match(text);
            if (m.hasMatch()) {
                const QString tag = m.captured(1);
                s = findBlock(text, u'<' + tag + u'>', QStringLiteral("</%1>").arg(tag), 0, &e);
                name = tag;
            }
        } else {
            s = findBlock(text, u'<' + candidate + u'>', QStringLiteral("</%1>").arg(candidate), 0, &e);
        }
        if (s >= 0) {
            if (name.isEmpty())
                name = candidate;
            break;
        }
    }
    if (s < 0)
        return std::nullopt;
    *start = s;
    *end = e;
    const QString open = efno() ? u'<' + name + u'>' : QStringLiteral("<form name=\"%1\">").arg(name);
    const QString close = efno() ? QStringLiteral("</%1>").arg(name) : closeTag;
    // inner is the text between the form's open and close tags.
    QString inner = text.mid(s + open.size(), e - close.size() - s - open.size());

    // EFNO forms may wrap their pages in one <sheet> that every exported sheet repeats.
    bool sheetWrap = false;
    if (efno() && inner.trimmed().startsWith(QStringLiteral("<sheet>"))) {
        qsizetype se = -1;
        const qsizetype ss = findBlock(inner, QStringLiteral("<sheet>"), QStringLiteral("</sheet>"), 0, &se);
        if (ss >= 0) {
            // 7 and 8 are the lengths of "<sheet>" and "</sheet>".
            inner = inner.mid(ss + 7, se - 8 - ss - 7);
            sheetWrap = true;
        }
    }

    // The page blocks.
    std::vector<std::pair<int, QString>> pages;
    for (int i = 1; i <= pageCount_; ++i) {
        qsizetype pe = -1, ps = -1;
        for (const QString &pn : pageNames(i)) {
            ps = efno() ? findBlock(inner, u'<' + pn + u'>', QStringLiteral("</%1>").arg(pn), 0, &pe)
                        : findBlock(inner, QStringLiteral("<sheet name=\"%1\">").arg(pn), QStringLiteral("</sheet>"), 0,
                                    &pe);
            if (ps >= 0)
                break;
        }
        // When no page name matches in EFNO, the i-th page_ element in the form is taken. Page 2
        // then means the second page_ opening tag found.
        if (ps < 0 && efno()) {
            // The i-th page element of the form, whatever its name.
            static const QRegularExpression anyPage(QStringLiteral("<(page_[^\\s>/]*)>"));
            auto it = anyPage.globalMatch(inner);
            for (int k = 1; it.hasNext(); ++k) {
                const auto m = it.next();
                if (k == i) {
                    ps = findBlock(inner, u'<' + m.captured(1) + u'>', QStringLiteral("</%1>").arg(m.captured(1)),
                                   m.capturedStart(), &pe);
                    break;
                }
            }
        }
        if (ps >= 0)
            pages.emplace_back(i, inner.mid(ps, pe - ps));
    }
    const bool pagesFound = !pages.empty();
    // Page 0 is treated by valueFor() as "any page", so every field can fill this single block. In
    // СОНО the <sheetGroup> wrapper is removed first (12 and 13 are the lengths of its tags),
    // because the output adds its own.
    if (!pagesFound) {
        // No page blocks: the form's content is filled as one page holding every field.
        QString body = inner;
        if (!efno()) {
            qsizetype ge = -1;
            const qsizetype gs =
                findBlock(body, QStringLiteral("<sheetGroup>"), QStringLiteral("</sheetGroup>"), 0, &ge);
            if (gs >= 0)
                body = body.mid(gs + 12, ge - 13 - gs - 12);
        }
        pages.emplace_back(0, body.trimmed());
    }

    const auto [from, to] = sheetRange();
    // The one-page option applies only to table forms outside EFNO. Together with fillPage(), it
    // puts every table line on the first sheet.
    const bool onePage = options_.grafsOnePage && tableForm_ && !efno();
    auto sheetPages = [&](int sheet) {
        QStringList filled;
        for (const auto &[page, block] : pages)
            filled << fillPage(block, page, sheet, onePage);
        return filled.join(QStringLiteral("\r\n"));
    };

    QString out;
    if (!efno()) {
        // СОНО repeats the whole form element once per sheet; with one page only the first sheet
        // in range is written.
        const int last = onePage ? from : to;
        for (int j = from; j <= last; ++j) {
            if (j > from)
                out += QStringLiteral("\r\n");
            out += open + QStringLiteral("\r\n<sheetGroup>\r\n") + sheetPages(j) +
                   QStringLiteral("\r\n</sheetGroup>\r\n") + close;
        }
        return out;
    }
    // EFNO writes one form element and repeats the page blocks inside it for each sheet,
    // rewrapping them in <sheet> when the template had that wrapper.
    out = open + QStringLiteral("\r\n");
    for (int j = from; j <= to; ++j) {
        if (j > from)
            out += QStringLiteral("\r\n");
        out +=
            sheetWrap ? QStringLiteral("<sheet>\r\n") + sheetPages(j) + QStringLiteral("\r\n</sheet>") : sheetPages(j);
    }
    out += QStringLiteral("\r\n") + close;
    return out;
}

QString XmlFormPart::fillPage(const QString &block, int page, int sheet, bool allLines) const
{
    int first = 1, last = 0;
    const int lpp = layout_.linesPerSheet;
    // Without per-sheet paging, every line goes to the first exported sheet, and the other sheets
    // get no rows because last stays 0.
    if (allLines || lpp <= 0) {
        if (sheet == sheetRange().first)
            last = layout_.lines;
    } else {
        first = (sheet - 1) * lpp + 1;
        last = std::min(sheet * lpp, layout_.lines);
    }
    QString out;
    qsizetype pos = 0;
    for (;;) {
        qsizetype re = -1;
        const qsizetype rs = findBlock(block, QStringLiteral("<row>"), QStringLiteral("</row>"), pos, &re);
        if (rs < 0)
            break;
        out += fillEntries(block.mid(pos, rs - pos), page, sheet, 0);
        const QString row = block.mid(rs, re - rs);
        QStringList rows;
        for (int line = first; line <= last; ++line)
            rows << fillEntries(row, page, sheet, line);
        out += rows.join(QStringLiteral("\r\n"));
        pos = re;
    }
    out += fillEntries(block.mid(pos), page, sheet, 0);
    return out;
}

// Rewrites each entry in text for the given page, sheet and line, keeping everything between
// entries unchanged.
QString XmlFormPart::fillEntries(const QString &text, int page, int sheet, int line) const
{
    static const QRegularExpression sono(QStringLiteral("<field\\s+name=\"([^\"]*)\"\\s*(?:/>|>[^<]*</field>)"));
    // EFNO entries are any element that has no child elements, self-closed or holding plain text;
    // the captured group is the tag name.
    static const QRegularExpression efnoEntry(QStringLiteral("<([A-Za-z_][A-Za-z0-9_.\\-]*)\\s*(?:/>|>[^<]*</\\1>)"));
    const QRegularExpression &re = efno() ? efnoEntry : sono;
    QString out;
    qsizetype pos = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        const QString tag = m.captured(1);
        const std::optional<QString> value = valueFor(tag, page, sheet, line);
        if (efno()) {
            // EFNO keeps the template's own entry when no field matches.
            out += value ? QStringLiteral("<%1>%2</%1>").arg(tag, *value) : m.captured(0);
            continue;
        }
        // In СОНО an empty value or "false" becomes a self-closed field element, whether or not a
        // field matched.
        if (value && !value->isEmpty() && *value != u"false")
            out += QStringLiteral("<field name=\"%1\">%2</field>").arg(tag, *value);
        else
            out += QStringLiteral("<field name=\"%1\"/>").arg(tag);
    }
    out += text.mid(pos);
    return out;
}

QString XmlFormPart::formatted(const FieldDef &f, const QString &value) const
{
    return formatXmlValue(f, value, options_.format);
}

// Called for a "@count" tag. It collects the value of the field at index and of the following
// non-label fields until count + 1 values are taken. Without the date flag the values are
// concatenated and formatted by the first field's definition.
QString XmlFormPart::joined(size_t index, int count, bool asDate, int sheet) const
{
    QStringList parts;
    for (size_t i = index; i < fields_.size() && int(parts.size()) <= count; ++i) {
        const FieldDef &f = *fields_[i].def;
        const FieldValue &v = *fields_[i].value;
        if (f.fieldKind == FieldKind::Label)
            continue;
        parts << (f.perSheet ? v.values.value(sheet) : v.value).trimmed();
    }
    const FieldDef &f = *fields_[index].def;
    if (!asDate)
        return formatted(f, parts.join(QString()));
    // Date parts: "2025" gives "01.01.2025", "3" and "2025" give "01.03.2025", and three parts are
    // joined as day, month and year. Nothing is left when all parts are empty.
    parts.removeAll(QString());
    for (QString &p : parts)
        if (p.size() == 1)
            p.prepend(u'0');
    QString date;
    if (parts.size() == 1)
        date = QStringLiteral("01.01.") + parts[0];
    else if (parts.size() == 2)
        date = QStringLiteral("01.") + parts.join(u'.');
    else if (!parts.isEmpty())
        date = parts.mid(0, 3).join(u'.');
    // A copy of the definition marked as a date, so the joined text is formatted as a date
    // whatever the first field's kind.
    FieldDef asDateField = f;
    asDateField.fieldKind = FieldKind::Date;
    return date.isEmpty() ? QString() : formatted(asDateField, date);
}

// Returns the formatted value of the first field whose tag matches, or nullopt when none does. The
// first pass looks only at fields on the same page (page 0 means any field), and the second pass
// at the rest, so a field on another page is only a fallback.
std::optional<QString> XmlFormPart::valueFor(const QString &tag, int page, int sheet, int line) const
{
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < fields_.size(); ++i) {
            const Field &field = fields_[i];
            const FieldDef &f = *field.def;
            const FieldValue &v = *field.value;
            if (field.tags.isEmpty() || f.fieldKind == FieldKind::Label)
                continue;
            const bool samePage = page == 0 || f.page == page;
            if ((pass == 0) != samePage)
                continue;
            const QStringList &tags = field.tags;
            if (f.isColumn) {
                if (line > 0) {
                    const QStringList lineTags = f.hasTotal && tags.size() > 1 ? tags.mid(1) : tags;
                    QString t = lineTags.size() == 1 ? lineTags[0] : lineTags.value(line - 1);
                    t.replace(u'#', QString::number(line));
                    if (!t.isEmpty() && t == tag)
                        return formatted(f, v.values.value(line));
                } else if (f.hasTotal && tags.size() > 1 && tags[0] == tag) {
                    // The first tag of a column with a total names the total, which is stored as
                    // values[0].
                    return formatted(f, v.values.value(0));
                } else if (const QString t = tags.back(); t.count(u'#') == 1) {
                    // Outside a row block a "#" tag names its line itself.
                    const qsizetype hash = t.indexOf(u'#');
                    // For "R#X" and an incoming "R12X", pre is "R" and post is "X". The digits
                    // taken from position 1, with length 4 - 3 + 1 = 2, are "12", so values[12] is
                    // used.
                    const QStringView pre = QStringView(t).left(hash), post = QStringView(t).mid(hash + 1);
                    if (tag.size() > t.size() - 1 && tag.startsWith(pre) && tag.endsWith(post)) {
                        bool ok = false;
                        const int n = QStringView(tag).mid(hash, tag.size() - t.size() + 1).toInt(&ok);
                        if (ok && n > 0)
                            return formatted(f, v.values.value(n));
                    }
                }
                continue;
            }
            if (line > 0)
                continue;
            // Mark fields store the chosen marks as "01|03". With tag "M#" and length 3, the tags
            // "M01" to "M03" are tested, and "M01" gets "-1" while "M02" gets an empty value.
            if (f.fieldKind == FieldKind::Marks && tags[0].contains(u'#')) {
                const QStringList marks = v.value.split(u'|', Qt::SkipEmptyParts);
                for (int k = 1; k <= f.length; ++k) {
                    const QString number = two(k);
                    if (QString(tags[0]).replace(u'#', number) == tag)
                        return formatted(f, marks.contains(number) ? QStringLiteral("-1") : QString());
                }
                continue;
            }
            // A wrapped text gives its k-th wrapped line to its k-th tag, with '#' replaced by the
            // field's lineNo.
            if (!f.perSheet && tags.size() > 1 && !f.wrapSpec.trimmed().isEmpty()) {
                // A text printed on several lines gives each line to a tag of its own.
                const QStringList lines = wrappedLines(f.wrapSpec, v.value);
                for (qsizetype k = 0; k < tags.size(); ++k)
                    if (QString(tags[k]).replace(u'#', f.lineNo) == tag)
                        return formatted(f, lines.value(k));
                continue;
            }
            // A per-sheet field with several tags uses the tag of the current sheet, so sheet 2
            // takes the second tag.
            QString t = f.perSheet ? (tags.size() == 1 ? tags[0] : tags.value(sheet - 1)) : tags[0];
            t.replace(u'#', f.lineNo);
            const TagPart part = splitTag(t);
            if (part.name.isEmpty() || part.name != tag)
                continue;
            if (part.count > 0)
                return joined(i, part.count, part.date, sheet);
            // Sheet-number fields give the sheet being written, and sheet-count fields give the
            // layout's sheet total, not the stored value.
            if (isSheetNumber(f.tag))
                return QString::number(sheet);
            if (f.tag == FieldTag::SheetCount)
                return QString::number(layout_.sheets);
            return formatted(f, f.perSheet ? v.values.value(sheet) : v.value);
        }
    }
    return std::nullopt;
}

} // namespace formia

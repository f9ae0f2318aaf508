/*
 * Turns project forms into XML documents built from per-form templates. xmlExportItems picks the
 * forms offered for export. For each chosen item, exportXmlItem selects a template by dialect and
 * period, and buildXmlDocument collects the document's forms through documentForms and splices
 * each form's generated part into the template text. The result is checked for well-formedness and
 * saved under the name from xmlFileName in the folder from xmlExportFolder. exportXml runs this
 * over the items with a cancellable progress, has the optional signer add signed copies, and
 * reports each item's failure by a message before moving on.
 */
#include "project/xml_export.h"
#include "project/signing.h"

#include "common/save_file.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/progress.h"
#include "engine/engine_context.h"
#include "project/xml_form_part.h"
#include "project/xml_template.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace formia {

namespace {

const QString kSaveCaption = QStringLiteral("Сохранение XML");

// Linear search for the project entry with the same declaration, appendix and line list; the first
// match wins, and null means the project has none.
const ProjectFormEntry *findEntry(const ProjectForms &project, int declaration, int appendix, const QString &lines)
{
    for (const ProjectFormEntry &e : project)
        if (e.form.declaration == declaration && e.form.appendix == appendix && e.form.lineList == lines)
            return &e;
    return nullptr;
}

// True only when the entry exists and its state is 4; a form missing from the project counts as
// available.
bool unavailable(const ProjectForms &project, int declaration, int appendix, const QString &lines)
{
    const ProjectFormEntry *e = findEntry(project, declaration, appendix, lines);
    return e && e->state == 4;
}

// A page form has fields when the catalogue lists any for its appendix. An additional form
// searches the declaration's additional field definitions for one whose lineKey contains its line
// list, which is a substring test.
bool hasFields(const Catalogue &catalogue, const FormRef &form)
{
    if (!form.isAdditional())
        return !catalogue.fieldDefs(FormKind::Page, form.declaration, form.appendix).empty();
    for (const FieldDef &f : catalogue.fieldDefs(FormKind::Additional, form.declaration, form.appendix))
        if (f.lineKey.contains(form.lineList))
            return true;
    return false;
}

// A taxpayer's name as one folder or file-name component: separators and characters that file
// systems refuse become "_", so a name can never lead outside the export folder.
QString safeComponent(const QString &name)
{
    QString out;
    // Example: " A/B:C " is trimmed to "A/B:C" and becomes "A_B_C"; control characters below 0x20
    // are replaced too. A blank name gives an empty result, which is why callers test the trimmed
    // name first.
    for (QChar c : name.trimmed()) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            out += u'_';
        else
            out += c;
    }
    // The names . and .. would still point at the folder itself or its parent, so they become _.
    if (out == u"." || out == u"..")
        out = QStringLiteral("_");
    return out;
}

// The forms of the document of one item, in order.
std::vector<FormRef> documentForms(const Catalogue &catalogue, const ProjectForms &project, const FormRef &item,
                                   const QList<int> &include, int maxPril)
{
    // The item's own declaration comes first. Each number n from the template's include list adds
    // n, or, if n is not in the project or is already listed, n + 1000 when that one is in the
    // project. Example: include {5} with only 1005 in the project adds 1005.
    std::vector<int> decls{item.declaration};
    for (int n : include) {
        for (int candidate : {n, n + 1000}) {
            const bool inProject = std::any_of(project.begin(), project.end(), [&](const ProjectFormEntry &e) {
                return e.form.declaration == candidate;
            });
            if (inProject && std::find(decls.begin(), decls.end(), candidate) == decls.end()) {
                decls.push_back(candidate);
                break;
            }
        }
    }
    // For an additional item, only the part of the line list before the first / is compared.
    const QString key = item.lineList.section(u'/', 0, 0);
    std::vector<FormRef> forms;
    for (size_t k = 0; k < decls.size(); ++k) {
        const int decl = decls[k];
        const bool first = k == 0;
        // The first declaration uses the item's version; an included one takes the version of the
        // last project entry with that declaration.
        int version = item.version;
        if (!first)
            for (const ProjectFormEntry &e : project)
                if (e.form.declaration == decl)
                    version = e.form.version;
        std::vector<const Appendix *> appendices;
        for (const Appendix &p : catalogue.appendices(decl))
            appendices.push_back(&p);
        // Appendices go in ascending number, with ties keeping catalogue order, so the document's
        // forms come out in that order.
        std::stable_sort(appendices.begin(), appendices.end(),
                         [](const Appendix *a, const Appendix *b) { return a->appendix < b->appendix; });
        for (const Appendix *p : appendices) {
            // A positive maxPril drops every appendix numbered above it; 0 or less keeps them all.
            if (maxPril > 0 && p->appendix > maxPril)
                continue;
            // For the item's own declaration with a nonzero appendix, only that appendix is taken;
            // otherwise appendix 0 and the child appendices are taken.
            const bool selected =
                first && item.appendix != 0 ? p->appendix == item.appendix : p->appendix == 0 || p->childAppendix;
            if (!selected || unavailable(project, decl, p->appendix, {}))
                continue;
            const FormRef appendix{decl, p->appendix, {}, version};
            // When the item itself is an additional form, its page form is left out of the
            // document and only the matching additional forms go in.
            if (!(first && item.isAdditional()) && hasFields(catalogue, appendix))
                forms.push_back(appendix);
            for (const AdditionalForm &d : catalogue.additionalForms(decl)) {
                if (d.appendix != p->appendix || d.lineList.isEmpty())
                    continue;
                // With an additional item, only the additional forms of its own declaration whose
                // first line-list section equals the item's are kept.
                if (first && item.isAdditional() && d.lineList.section(u'/', 0, 0) != key)
                    continue;
                const FormRef dop{decl, p->appendix, d.lineList, version};
                if (hasFields(catalogue, dop) && !unavailable(project, decl, p->appendix, d.lineList))
                    forms.push_back(dop);
            }
        }
    }
    return forms;
}

} // namespace

// Lists entries in project order, skipping those in state 4 and forms without fields. An
// additional form is offered only when isApplication holds for its declaration and its appendix is
// not 7. A page form is offered only when the catalogue knows its appendix and it is not a child
// appendix.
std::vector<FormRef> xmlExportItems(const Catalogue &catalogue, const ProjectForms &project)
{
    std::vector<FormRef> items;
    for (const ProjectFormEntry &e : project) {
        if (e.state == 4 || !hasFields(catalogue, e.form))
            continue;
        if (e.form.isAdditional()) {
            if (isApplication(e.form.declaration) && e.form.appendix != 7)
                items.push_back(e.form);
            continue;
        }
        const int i = catalogue.appendixIndex(e.form.declaration, e.form.appendix);
        if (i >= 0 && !catalogue.appendices(e.form.declaration)[i].childAppendix)
            items.push_back(e.form);
    }
    return items;
}

// Efno never defaults to one page. Other dialects default to it when any item is declaration 328
// or 300, declaration 110 with tax year 2011, or declaration 220 with tax year 2012.
bool xmlOnePageDefault(int taxYear, const std::vector<FormRef> &items, XmlDialect dialect)
{
    if (dialect == XmlDialect::Efno)
        return false;
    return std::any_of(items.begin(), items.end(), [&](const FormRef &f) {
        return f.declaration == 328 || f.declaration == 300 || (taxYear == 2011 && f.declaration == 110) ||
               (taxYear == 2012 && f.declaration == 220);
    });
}

// Uses the first page field that keeps zeros and carries the period XML tag, returning 1 or 2 with
// a caption. When the form has no such field it returns 0 and clears the caption.
int exportPeriod(const EngineContext &context, const FormRef &form, QString *text)
{
    const Catalogue &catalogue = context.cat();
    const auto &list = catalogue.fieldDefs(FormKind::Page, form.declaration, form.appendix);
    for (int pos = 0; pos < int(list.size()); ++pos) {
        const FieldDef &f = list[size_t(pos)];
        if (!f.keepZeros || !f.xmlTags.contains(QStringLiteral("period")))
            continue;
        QString v = context.values.get(FormKind::Page, form.declaration, form.appendix, pos).value.trimmed();
        // A blank or 0 value falls back to the predefined value without its leading =.
        if (v.isEmpty() || v == u"0") {
            v = f.predefined.trimmed();
            if (v.startsWith(u'='))
                v.remove(0, 1);
        }
        const int n = v.toInt();
        int period = 1;
        QString t;
        if (f.tag == FieldTag::Year) {
            // Year: a value above the catalogue's tax year T, such as T+1, gives 2, and the
            // caption holds the year. Months above 6 and quarters above 2 give 2, so month 9 gives
            // 2 and quarter 2 gives 1; other tags and text that does not parse give 1.
            period = n > catalogue.taxYear() ? 2 : 1;
            t = QStringLiteral("год ") + v;
        } else {
            if (f.tag == FieldTag::Month)
                period = n > 6 ? 2 : 1;
            else if (f.tag == FieldTag::Quarter)
                period = n > 2 ? 2 : 1;
            t = QStringLiteral("полугодие %1").arg(period);
        }
        if (text)
            *text = t;
        return period;
    }
    if (text)
        text->clear();
    return 0;
}

QString xmlExportFolder(const Catalogue &catalogue, const XmlExportOptions &options)
{
    // Example: base folder out with both options on, tax year T and taxpayer A/B gives out/T/A_B.
    // A blank taxpayer adds no level. If mkpath fails, the error is shown and the base folder is
    // returned, so the files go there.
    QString folder = options.folder;
    if (options.foldersByYear)
        folder = QDir(folder).filePath(QString::number(catalogue.taxYear()));
    if (options.foldersByName && !options.taxpayerName.trimmed().isEmpty())
        folder = QDir(folder).filePath(safeComponent(options.taxpayerName));
    if (!QDir().mkpath(folder)) {
        showError(QStringLiteral("Не удалось создать папку:\r\n") + folder, QStringLiteral("Сохранение"));
        return options.folder;
    }
    return folder;
}

QString xmlFileName(const EngineContext &context, const FormRef &item, const XmlExportOptions &options)
{
    const Catalogue &catalogue = context.cat();
    const QString gap = QStringLiteral("    ");
    QString name;
    if (options.addYear)
        name += QString::number(catalogue.taxYear()) + gap;
    if (options.addName && !options.taxpayerName.trimmed().isEmpty())
        name += safeComponent(options.taxpayerName) + gap;
    // A declaration above 1000 is numbered without the 1000 and padded to three digits, and the
    // appendix to two: declaration 1005 with appendix 3 gives 005.03.
    const int n = item.declaration > 1000 ? item.declaration - 1000 : item.declaration;
    name += QStringLiteral("%1.%2").arg(n, 3, 10, QLatin1Char('0')).arg(item.appendix, 2, 10, QLatin1Char('0'));
    // An additional form appends the first section of its line list.
    if (item.isAdditional())
        name += u'.' + item.lineList.section(u'/', 0, 0);
    // Efno names end right after the number with an extension chosen by declaration, and
    // oneExtension makes every non-application form efn. No period, dialect suffix or date is
    // added.
    if (options.dialect == XmlDialect::Efno) {
        QString ext = QStringLiteral("efn");
        if (isApplication(item.declaration))
            ext = QStringLiteral("mop");
        else if (!options.oneExtension && item.declaration >= 300 && item.declaration <= 399)
            ext = QStringLiteral("nds");
        else if (!options.oneExtension && item.declaration == 201)
            ext = QStringLiteral("isd");
        return name + u'.' + ext;
    }
    // Other dialects add the period caption when the form has a period field, then .kabinet for
    // Kabinet, then the optional date after a four-space gap, then .xml. Example: year option on,
    // tax year T, declaration 5, appendix 3, Sono, no period field and no date give T, four spaces
    // and 005.03.xml.
    QString periodText;
    if (exportPeriod(context, FormRef{item.declaration, item.appendix, {}, item.version}, &periodText) > 0)
        name += u'.' + periodText;
    if (options.dialect == XmlDialect::Kabinet)
        name += QStringLiteral(".kabinet");
    name += options.addDate ? gap + currentDate().toString(QStringLiteral("yyyy-MM-dd")) + u'.' : QStringLiteral(".");
    return name + QStringLiteral("xml");
}

QString buildXmlDocument(const EngineContext &context, const ProjectForms &project, const FormRef &item,
                         const QString &templateText, const QList<int> &include, const XmlExportOptions &options)
{
    XmlPartOptions partOptions;
    partOptions.format = options;
    partOptions.grafsOnePage = options.grafsOnePage;
    partOptions.sheetLimit = options.sheetLimit;

    struct Piece {
        qsizetype start, end;
        QString text;
    };
    std::vector<Piece> pieces;
    for (const FormRef &form : documentForms(context.cat(), project, item, include, options.maxPril)) {
        // anyFormElement is set only for the item's own form, matched by declaration, appendix and
        // line list.
        partOptions.anyFormElement =
            form.declaration == item.declaration && form.appendix == item.appendix && form.lineList == item.lineList;
        const XmlFormPart part(context, form, partOptions);
        qsizetype s = 0, e = 0;
        // build reports where its part goes in the template, from s to e; a form with no part
        // there is skipped.
        const std::optional<QString> built = part.build(templateText, &s, &e);
        if (!built)
            continue;
        // Parts that start at the same offset share one element: their texts are joined with a
        // line break, and the first form's end is kept.
        auto same = std::find_if(pieces.begin(), pieces.end(), [&](const Piece &p) { return p.start == s; });
        if (same != pieces.end())
            same->text += QStringLiteral("\r\n") + *built;
        else
            pieces.push_back({s, e, *built});
    }
    if (pieces.empty())
        return {};
    // Replacing from the highest start down keeps the offsets of the earlier pieces valid: with
    // pieces at 10 and 50, the one at 50 changes the length only after offset 50. limit holds the
    // start of the last replaced piece.
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start > b.start; });
    QString out = templateText;
    qsizetype limit = out.size();
    for (const Piece &p : pieces) {
        if (p.end > limit)
            continue; // overlapping elements: the outer one was already replaced
        out.replace(p.start, p.end - p.start, p.text);
        limit = p.start;
    }
    // Every document gets a document id: options.guid when it is set, otherwise a fresh one.
    return stampDocumentId(out, options.guid.isEmpty() ? newDocumentGuid() : options.guid);
}

QString exportXmlItem(const EngineContext &context, const ProjectForms &project, const FormRef &item,
                      const XmlExportOptions &options, const QString &folder, bool *noTemplate)
{
    // *noTemplate is set only when no template exists, which exportXml does not count as a
    // failure. Every other failure also returns an empty string after showing its own message.
    if (noTemplate)
        *noTemplate = false;
    const Catalogue &catalogue = context.cat();
    const int period = exportPeriod(context, FormRef{item.declaration, item.appendix, {}, item.version});
    // The template depends on the dialect and on the period from exportPeriod, which is 0 when the
    // form has no period field.
    const QString path = xmlTemplatePath(catalogue, item, options.dialect, period);
    if (path.isEmpty()) {
        showInformation(QStringLiteral("Для формы %1 нет шаблона XML.").arg(item.text()), kSaveCaption);
        if (noTemplate)
            *noTemplate = true;
        return {};
    }
    XmlTemplate tpl;
    QString error;
    if (!readXmlTemplate(path, &tpl, &error)) {
        showWarning(
            QStringLiteral("Шаблон XML формы %1 не может быть использован:\r\n%2\r\n%3").arg(item.text(), path, error),
            kSaveCaption);
        return {};
    }
    const QString document = buildXmlDocument(context, project, item, tpl.text, tpl.include, options);
    if (document.isEmpty()) {
        showWarning(
            QStringLiteral("В шаблоне XML формы %1 нет ни одной части этой формы:\r\n%2").arg(item.text(), path),
            kSaveCaption);
        return {};
    }
    // A document that is not well-formed XML is reported and not written.
    error = xmlWellFormedError(document);
    if (!error.isEmpty()) {
        showWarning(
            QStringLiteral("XML формы %1 не записан: документ по шаблону\r\n%2\r\nне является правильным XML: %3")
                .arg(item.text(), path, error),
            kSaveCaption);
        return {};
    }
    const QString file = QDir(folder).filePath(xmlFileName(context, item, options));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was. The message prefers the reason from writeAndCommit
    // over the file's error string.
    QSaveFile out(file);
    QString reason;
    if (!out.open(QIODevice::WriteOnly) || !writeAndCommit(out, document.toUtf8(), &reason)) {
        showError(QStringLiteral(
                      "Ошибка доступа к файлу (%1):\r\r%2\r\rУбедитесь что файл не используется другим приложением.")
                      .arg(reason.isEmpty() ? out.errorString() : reason)
                      .arg(file),
                  kSaveCaption);
        return {};
    }
    return file;
}

QStringList exportXml(const EngineContext &context, const ProjectForms &project, const std::vector<FormRef> &items,
                      const XmlExportOptions &options, int *failed)
{
    QStringList written;
    if (failed)
        *failed = 0;
    // The folder is computed once for the whole run; a failure to create it was already reported
    // there, and the base folder is used instead.
    const QString folder = xmlExportFolder(context.cat(), options);
    prepareProgress(int(items.size()), QStringLiteral("Экспорт в XML"), true);
    for (size_t i = 0; i < items.size(); ++i) {
        // Cancelling stops before the next item; files already written stay on disk and are
        // returned.
        if (progressCancelled())
            break;
        bool noTemplate = false;
        const QString file = exportXmlItem(context, project, items[i], options, folder, &noTemplate);
        if (!file.isEmpty()) {
            written << file;
            // A signed copy, when signFile returns one, follows its file in the list; a copy that
            // is not produced does not count in *failed.
            if (options.signer)
                if (const QString copy = options.signer->signFile(file); !copy.isEmpty())
                    written << copy;
        } else if (!noTemplate && failed)
            ++*failed;
        stepProgress(int(i) + 1);
    }
    closeProgress();
    return written;
}

} // namespace formia

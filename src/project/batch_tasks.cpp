/*
 * Runs the batch commands as BatchTask subclasses, each filling one BatchRow from a loaded
 * Project. RecalcBatchTask recalculates and leaves saving to the batch through savesProject().
 * CheckBatchTask reports rule violations, XmlBatchTask exports into a folder per project with
 * optional signing, and GetBatchTask reads named cells through a resolver. run may be called on
 * several threads at once, so members are only read there, and signing is serialised by a static
 * mutex.
 */
#include "project/batch_tasks.h"

#include "catalogue/catalogue.h"
#include "catalogue/form_id.h"
#include "project/check_project_forms.h"
#include "project/check_rules.h"
#include "project/project.h"
#include "project/project_recalc.h"
#include "project/signing.h"
#include "taxpayers/face.h"

#include <QDir>

#include <map>
#include <utility>
#include <memory>
#include <mutex>

namespace formia {

// Always succeeds and leaves the row untouched; the batch saves the project afterwards.
bool RecalcBatchTask::run(Project &project, const QString &, BatchRow &)
{
    recalcProjectForms(project);
    return true;
}

// Returns true even when rules are violated, so the row stays ok; the violations show in errors,
// firstError and notReady.
bool CheckBatchTask::run(Project &project, const QString &, BatchRow &row)
{
    const ProjectCheckResult r = checkProject(project.context(), projectFormsOf(project));
    row.errors = int(r.violations.size());
    if (r.violations.empty()) {
        row.message = noProjectErrorsText();
        return true;
    }
    row.firstError = errorListText(r.violations.front().message);
    row.message = QStringLiteral("%1 errors: %2").arg(row.errors).arg(row.firstError);
    // std::map orders notReady by declaration number. Example: violations in 700, 300, 700 give
    // 300 with 1 error, then 700 with 2 errors and the first 700 message.
    std::map<int, BatchNotReady> byDeclaration;
    for (const RuleViolation &v : r.violations) {
        BatchNotReady &n = byDeclaration[v.form.declaration];
        n.declaration = v.form.declaration;
        if (n.errors++ == 0)
            n.firstMessage = errorListText(v.message);
    }
    for (const auto &[number, n] : byDeclaration)
        row.notReady.push_back(n);
    return true;
}

XmlBatchTask::XmlBatchTask(XmlExportOptions options, QString keyFile, QByteArray password)
    : options_(std::move(options)), keyFile_(std::move(keyFile)), password_(std::move(password))
{
}

bool XmlBatchTask::run(Project &project, const QString &outputStem, BatchRow &row)
{
    // A per-call copy, because run can execute on several threads while options_ is shared.
    XmlExportOptions o = options_;
    // Example: folder "out" and stem "sub/a" give "out/sub/a", which mkpath creates together with
    // its parents.
    o.folder = QDir(options_.folder).filePath(outputStem);
    if (!QDir().mkpath(o.folder)) {
        row.message = QStringLiteral("cannot create ") + o.folder;
        return false;
    }
    if (const Face *face = project.currentFace())
        o.taxpayerName = face->shortName;
    const ProjectForms forms = projectFormsOf(project);
    const std::vector<FormRef> items = xmlExportItems(project.cat(), forms);
    int failed = 0;
    std::unique_ptr<XmlSigner> signer;
    // The signing provider is the process's own: one project signs at a time.
    static std::mutex signing;
    // The lock is deferred so that unsigned exports run in parallel. It is taken only with a key
    // file, and from then on held until return, so it also covers exportXml.
    std::unique_lock<std::mutex> hold(signing, std::defer_lock);
    if (!keyFile_.isEmpty()) {
        if (!signingProvider()) {
            row.message = QStringLiteral("no signing provider");
            return false;
        }
        hold.lock();
        signer = std::make_unique<XmlSigner>(*signingProvider(), keyFile_, password_);
        o.signer = signer.get();
    }
    // row.written is set before the failure test, so a failed row still lists what exportXml
    // returned.
    row.written = exportXml(project.context(), forms, items, o, &failed);
    if (failed > 0 || (signer && signer->failures() > 0))
        return false;
    row.message = QStringLiteral("%1 files").arg(row.written.size());
    return true;
}

bool GetBatchTask::run(Project &project, const QString &, BatchRow &row)
{
    QStringList shown;
    // The first cell that does not resolve fails the row, keeping the cells read before it in
    // row.cells.
    for (const QString &text : cells_) {
        FieldId field;
        int index = -1;
        QString name;
        if (!resolve_(project.cat(), text, &field, &index, &name)) {
            row.message = QStringLiteral("no such cell: ") + text;
            return false;
        }
        const std::vector<FieldDef> &list = std::as_const(project.cat()).fieldDefs(field.form);
        // A position outside the form's definitions counts as a plain field.
        const bool perSheet = field.position >= 0 && field.position < int(list.size()) &&
                              list[size_t(field.position)].perSheet;
        const FieldValue &v = project.context().values.get(field);
        // Example: entries "1" and "2" give "2" for index 1 and "1/2" for index -1; an index past
        // the end gives an empty string.
        const QString value = !perSheet ? v.value : index >= 0 ? v.values.value(index) : v.values.join(u'/');
        row.cells << name;
        row.values << value;
        shown << name + u'=' + value;
    }
    row.message = shown.join(QStringLiteral("; "));
    return true;
}

} // namespace formia

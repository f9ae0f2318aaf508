/*
 * Runs a task over many project files on parallel threads. runBatch first scans each project
 * without loading it, to learn its year and declaration versions. prepareCatalogues then groups
 * the projects into shared catalogues with no conflicting versions and loads those catalogues up
 * front. Worker threads take projects by an atomic index, and process locks, rescans, loads, runs
 * the task and possibly saves each one, with messages and progress sent to per-thread sinks. Rows
 * are stored by index under a mutex, and only finished rows are returned. Helpers list projects
 * from a folder, a single file or a list file, shard a sorted list, and map statuses to and from
 * text.
 */
#include "project/batch.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/thread_sinks.h"
#include "project/core_project_engine.h"
#include "project/project.h"
#include "project/project_file.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <thread>

namespace formia {

namespace {

// Declaration numbers index the version arrays, so only numbers below this bound can hold a
// version.
constexpr int kVersionSlots = 1100;

// What the scan read of a project before the workers start.
struct Entry {
    QString path;
    bool readable = false; // its members could be read
    int year = 0;
    std::array<std::uint8_t, kVersionSlots> versions{};
    size_t slot = 0;
    BatchStatus preStatus = BatchStatus::Ok;
    QString preFailure; // set: the project fails without being loaded
};

// A catalogue of one year with, per declaration, the one version every project given to it uses.
struct Slot {
    int year = 0;
    std::array<std::uint8_t, kVersionSlots> versions{};
    std::unique_ptr<Catalogue> cat;
    QString failure; // the year's forms could not be read
};

int versionFromByte(std::uint8_t b)
{
    // A zero byte means no version and is filtered out by the callers. Otherwise one is
    // subtracted, and results above 9 get 2000 added: byte 5 gives 4, byte 25 gives 2024.
    const int v = b - 1;
    return v > 9 ? v + 2000 : v;
}

bool fits(const Slot &slot, const Entry &e)
{
    if (slot.year != e.year)
        return false;
    // A project fits when the year is the same and no declaration has two different nonzero
    // versions. A project using version 3 of a declaration fits a slot where that declaration is
    // unset or 3, but not one where it is 4.
    for (int n = 0; n < kVersionSlots; ++n)
        if (e.versions[size_t(n)] != 0 && slot.versions[size_t(n)] != 0 &&
            e.versions[size_t(n)] != slot.versions[size_t(n)])
            return false;
    return true;
}

// Questions are answered as the batch was told; every text is kept for the row.
class BatchMessages : public Messages {
public:
    explicit BatchMessages(bool yes) : yes_(yes) {}
    Answer show(const Message &m) override
    {
        // Every text is recorded. Ok-only messages are answered Ok; all others are answered Yes or
        // No according to the flag.
        texts << m.text;
        if (m.buttons == Buttons::Ok)
            return Answer::Ok;
        return yes_ ? Answer::Yes : Answer::No;
    }
    void cellMessage(const CellMessage &m) override { texts << m.cellId + QStringLiteral(": ") + m.text; }
    QStringList texts;

private:
    bool yes_;
};

// The scan: what each project names (year, declaration versions), read without its lock.
void scan(Entry &e, int defaultYear)
{
    ProjectMembers m;
    QString reason;
    // A missing or unreadable file takes the default year and no versions. It still gets a slot
    // and is reported only when process reaches it.
    e.readable = QFileInfo(e.path).isFile() && readProjectMembers(e.path, &m, &reason);
    if (!e.readable) {
        e.year = defaultYear;
        return;
    }
    const MainFileInfo info = parseMainFile(m.main);
    e.year = info.year != 0 ? info.year : defaultYear;
    e.versions = info.versions;
}

// The catalogues the projects need, each loaded with every declaration version its projects
// use, so that the workers only read them.
std::vector<Slot> prepareCatalogues(std::vector<Entry> &entries, const BatchOptions &o)
{
    std::vector<Slot> catalogues;
    for (Entry &e : entries) {
        // The assignment is first-fit: an entry joins the first slot it fits, and its versions are
        // merged in, so later entries are checked against the merged set.
        auto it = std::find_if(catalogues.begin(), catalogues.end(), [&](const Slot &s) { return fits(s, e); });
        if (it == catalogues.end()) {
            catalogues.push_back(Slot{e.year, {}, nullptr, {}});
            it = catalogues.end() - 1;
        }
        for (int n = 0; n < kVersionSlots; ++n)
            if (e.versions[size_t(n)] != 0)
                it->versions[size_t(n)] = e.versions[size_t(n)];
        e.slot = size_t(it - catalogues.begin());
    }
    for (Slot &s : catalogues) {
        // Messages raised while a catalogue loads are captured and answered No, so the first text
        // can explain a failure.
        BatchMessages sink(false);
        const ThreadMessages quiet(&sink);
        // The batch shows its own progress, by project.
        Progress silent;
        const ThreadProgress noBar(&silent);
        s.cat = std::make_unique<Catalogue>();
        Catalogue &cat = *s.cat;
        cat.setRoot(o.root);
        cat.setEnglish(o.english);
        cat.setTaxYear(s.year);
        cat.loadGroups();
        if (!cat.loadDeclarations() || cat.declarations().empty()) {
            s.failure = QStringLiteral("no forms of the reporting year %1").arg(s.year) +
                        (sink.texts.isEmpty() ? QString() : QStringLiteral(": ") + sink.texts.first());
            continue;
        }
        // Only versions the catalogue lists are loaded; an unknown version is left for the
        // project's own load to report.
        for (int n = 0; n < kVersionSlots; ++n)
            if (s.versions[size_t(n)] != 0 && cat.declarationIndex(n, versionFromByte(s.versions[size_t(n)])) >= 0)
                cat.ensureLoaded(n, versionFromByte(s.versions[size_t(n)]));
    }
    for (Entry &e : entries) {
        const Slot &s = catalogues[e.slot];
        if (!e.readable)
            continue;
        if (!s.failure.isEmpty()) {
            e.preStatus = BatchStatus::Failed;
            e.preFailure = s.failure;
            continue;
        }
        // Loading would offer to switch the shared catalogue to Russian: refused here instead.
        if (o.english)
            for (int n = 0; n < kVersionSlots; ++n) {
                const std::uint8_t b = e.versions[size_t(n)];
                if (b != 0 && s.cat->declarationIndex(n, versionFromByte(b)) >= 0 &&
                    !QFileInfo::exists(s.cat->fullPath(s.cat->formFolder(n, versionFromByte(b))))) {
                    e.preStatus = BatchStatus::Failed;
                    e.preFailure = QStringLiteral("У одной или нескольких из загружаемых форм отсутствует версия \"ENG\".");
                    break;
                }
            }
    }
    return catalogues;
}

// The file a project is saved into: a loose ".tax" goes into the ".tax6" beside it.
QString savedFileOf(const QString &path)
{
    return QDir(QFileInfo(path).absolutePath()).filePath(extractTaxFileName(path) + QStringLiteral(".tax6"));
}

void process(const Entry &e, Catalogue &cat, BatchTask &task, const BatchOptions &o, BatchRow &row)
{
    row.path = e.path;
    auto fail = [&](BatchStatus status, const QString &message) {
        row.status = status;
        row.message = message;
    };
    // Projects already condemned by the catalogue step keep that status and text and are never
    // locked.
    if (!e.preFailure.isEmpty())
        return fail(e.preStatus, e.preFailure);
    if (!QFileInfo::exists(e.path))
        return fail(BatchStatus::Failed, QStringLiteral("no such project: ") + e.path);

    BatchMessages sink(o.yes);
    const ThreadMessages messagesHere(&sink);
    Progress silent;
    const ThreadProgress progressHere(&silent);
    auto firstText = [&](const QString &otherwise) { return sink.texts.isEmpty() ? otherwise : sink.texts.first(); };

    Project project(cat);
    CoreProjectEngine engine(project.context());
    project.setEngine(&engine);
    project.setFaces(o.faces);
    project.context().calculationOff = !o.autocalc;
    // The catalogue is shared: a file of another year never switches it.
    project.selectTaxYear = [](int) { return false; };

    QString holder;
    // Waits up to lockWaitMs. When the lock is refused, the holder's name is added if it is known.
    if (!project.lockFile(e.path, o.lockWaitMs, &holder))
        return fail(BatchStatus::Locked, QStringLiteral("the project is in use") +
                                             (holder.isEmpty() ? QString() : QStringLiteral(" (") + holder + u')'));
    // The catalogue holds what the scan found; a file changed since then may need another version.
    Entry now{e.path};
    scan(now, e.year);
    // Readability must match, and for a readable file so must the versions and the year.
    if (now.readable != e.readable || (now.readable && (now.versions != e.versions || now.year != e.year)))
        return fail(BatchStatus::Failed, QStringLiteral("the project changed while the batch ran"));
    if (!doLoadProject(project, e.path))
        return fail(BatchStatus::Damaged, firstText(QStringLiteral("the project cannot be read")));
    if (!o.storeKey.isEmpty() && project.storeKey != o.storeKey)
        project.useStoreOf(o.storeKey);
    // Forms the catalogue lacks were left out: a check or an export of the rest would pass for
    // the whole project, and a save would lose them.
    if (project.incomplete)
        return fail(BatchStatus::Failed, QStringLiteral("the project was loaded with forms left out: ") + firstText({}));

    // Texts from before this point belong to loading. A failed task's message and a failed save's
    // message are taken only from texts raised afterwards.
    const qsizetype before = sink.texts.size();
    bool ok = false;
    try {
        ok = task.run(project, batchOutputStem(o.base, e.path), row);
    } catch (const std::exception &ex) {
        // An exception's text becomes the row message, and ok stays false, so the row fails.
        row.message = QString::fromUtf8(ex.what());
    }
    if (!ok) {
        row.status = BatchStatus::Failed;
        if (row.message.isEmpty())
            row.message = sink.texts.value(before, QStringLiteral("failed"));
    } else if (task.savesProject()) {
        project.markAllForms();
        if (doSaveProject(project, e.path))
            row.written.prepend(savedFileOf(e.path));
        else
            fail(BatchStatus::Failed, sink.texts.size() > before ? sink.texts.last() : QStringLiteral("not saved"));
    }
    // The warnings keep every text from loading onward, including those from before the task ran.
    row.warnings = sink.texts;
}

} // namespace

QString batchStatusText(BatchStatus status)
{
    switch (status) {
    case BatchStatus::Ok: return QStringLiteral("ok");
    case BatchStatus::Failed: return QStringLiteral("failed");
    case BatchStatus::Locked: return QStringLiteral("locked");
    case BatchStatus::Damaged: return QStringLiteral("damaged");
    }
    return {};
}

bool batchStatusOf(const QString &text, BatchStatus *status)
{
    for (const BatchStatus s : {BatchStatus::Ok, BatchStatus::Failed, BatchStatus::Locked, BatchStatus::Damaged})
        if (batchStatusText(s) == text) {
            *status = s;
            return true;
        }
    return false;
}

int BatchResult::passed() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const BatchRow &r) { return r.passed(); }));
}

int BatchResult::failed() const
{
    // Projects never reached after a cancel count as failed.
    return total - passed();
}

QString batchOutputStem(const QString &base, const QString &path)
{
    QString relative = base.isEmpty() ? path : QDir(base).relativeFilePath(path);
    // Paths outside base fall back to the cleaned path without its first character, so "/q/x.tax6"
    // becomes "q/x.tax6". With base "/p", the path "/p/sub/a.tax6" keeps "sub/" before its stem.
    if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        relative = QDir::cleanPath(path).mid(1);
    const QFileInfo info(relative);
    const QString stem = extractTaxFileName(info.fileName());
    return info.path() == QLatin1String(".") ? stem : info.path() + u'/' + stem;
}

bool listBatchProjects(const QString &dirOrList, QStringList *projects, QString *base, QString *error)
{
    const QFileInfo where(dirOrList);
    QStringList found;
    if (where.isDir()) {
        *base = where.absoluteFilePath();
        QDirIterator it(*base, {QStringLiteral("*.tax6"), QStringLiteral("*.tax")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    } else if (dirOrList.endsWith(QLatin1String(".tax6"), Qt::CaseInsensitive) ||
               dirOrList.endsWith(QLatin1String(".tax"), Qt::CaseInsensitive)) {
        // A project file itself is a batch of one, not a list.
        *base = where.absolutePath();
        found << where.absoluteFilePath();
    } else {
        QFile list(dirOrList);
        if (!list.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + dirOrList + QStringLiteral(" (") + list.errorString() + u')';
            return false;
        }
        *base = where.absolutePath();
        const QDir dir(*base);
        // Each line of a list file is a path relative to the list's folder. Blank lines and lines
        // starting with "#" are ignored.
        for (const QString &raw : QString::fromUtf8(list.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (!line.isEmpty() && !line.startsWith(u'#'))
                found << dir.absoluteFilePath(line);
        }
    }
    // One file named twice (another spelling, a link) is one project.
    QSet<QString> seen;
    QStringList unique;
    for (const QString &f : std::as_const(found)) {
        const QFileInfo info(f);
        const QString canonical = info.canonicalFilePath();
        // A file that does not exist has no canonical path, so its cleaned absolute path is used
        // as the key.
        const QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
        if (!seen.contains(key)) {
            seen.insert(key);
            unique << key;
        }
    }
    // A loose ".tax" beside a ".tax6" of the same name saves into that ".tax6".
    projects->clear();
    for (const QString &f : std::as_const(unique))
        if (!(f.endsWith(QLatin1String(".tax"), Qt::CaseInsensitive) &&
              (seen.contains(f + u'6') || seen.contains(f.chopped(4) + QStringLiteral(".tax6")))))
            *projects << f;
    std::sort(projects->begin(), projects->end());
    return true;
}

QStringList batchShard(const QStringList &sorted, int index, int count)
{
    QStringList out;
    for (qsizetype k = 0; k < sorted.size(); ++k)
        if (count <= 1 || k % count == index)
            out << sorted[k];
    return out;
}

BatchResult runBatch(const QStringList &projects, BatchTask &task, const BatchOptions &o)
{
    BatchResult result;
    result.total = int(projects.size());
    std::vector<Entry> entries(size_t(projects.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].path = projects[qsizetype(i)];
        // Scanning runs on this thread, and catalogues are prepared before any worker starts, so
        // the workers only read them.
        scan(entries[i], o.defaultYear);
    }
    std::vector<Slot> catalogues = prepareCatalogues(entries, o);

    std::vector<BatchRow> rows(entries.size());
    // done marks the rows that were actually filled, which tells finished rows from empty ones
    // after a cancel.
    std::vector<char> done(entries.size(), 0);
    std::atomic<size_t> next{0};
    std::mutex finishing;
    int doneCount = 0;
    auto work = [&] {
        for (;;) {
            // Cancellation is checked before each project is taken. A project already taken runs
            // to its end.
            if (o.cancel && o.cancel->load())
                return;
            // The atomic increment hands each index to exactly one worker.
            const size_t i = next++;
            if (i >= entries.size())
                return;
            QElapsedTimer timer;
            timer.start();
            BatchRow row;
            try {
                process(entries[i], *catalogues[entries[i].slot].cat, task, o, row);
            } catch (...) {
                row.path = entries[i].path;
                row.status = BatchStatus::Failed;
                row.message = QStringLiteral("failed");
            }
            row.milliseconds = timer.elapsed();
            // The lock serialises the rows, the done flags, the counter and the callback. finished
            // therefore runs one call at a time, with doneCount rising by one per call.
            const std::lock_guard<std::mutex> hold(finishing);
            rows[i] = std::move(row);
            done[i] = 1;
            ++doneCount;
            if (o.finished)
                o.finished(rows[i], doneCount, result.total);
        }
    };
    // hardware_concurrency may report 0, which becomes 1.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // On 8 cores with jobs set to 0 and 3 projects, 3 threads run. An empty list still starts 1
    // thread, which returns at once.
    const int jobs = std::clamp(o.jobs > 0 ? o.jobs : cores, 1, std::max(1, int(entries.size())));
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back(work);
    for (std::thread &t : pool)
        t.join();

    for (size_t i = 0; i < entries.size(); ++i)
        if (done[i])
            result.rows.push_back(std::move(rows[i]));
    result.cancelled = result.rows.size() < entries.size();
    return result;
}

} // namespace formia

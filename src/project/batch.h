#pragma once
// One command over many projects at once: the projects of a folder or a list, one catalogue per
// reporting year (loaded once, then only read), one engine context per project, on a pool of
// threads. A project that cannot be read, is held by another program or fails is reported in
// its row; the others go on.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace formia {

class Faces;
class Project;

enum class BatchStatus { Ok, Failed, Locked, Damaged };
// "ok", "failed", "locked", "damaged".
QString batchStatusText(BatchStatus status);
// The status of its text; false when the text names none.
bool batchStatusOf(const QString &text, BatchStatus *status);

// A declaration of a checked project whose rules are violated.
struct BatchNotReady {
    int declaration = 0;
    int errors = 0;
    QString firstMessage;
};

// What became of one project.
struct BatchRow {
    QString path; // as listed: absolute and clean
    BatchStatus status = BatchStatus::Ok;
    QString message;
    qint64 milliseconds = 0;
    int errors = 0;         // check: the rules violated
    QString firstError;     // check: the first violation's message
    QStringList written;    // files written, the project's own included
    QStringList cells;      // get: the cells asked for
    QStringList values;     // get: their values
    QStringList warnings;   // every message shown while the project was worked on
    std::vector<BatchNotReady> notReady; // check
    bool passed() const { return status == BatchStatus::Ok; }
};

// Where a project of the batch writes its own output (XML, PDF): its path relative to the
// batch's base folder without the extension, or the whole path when it lies elsewhere.
QString batchOutputStem(const QString &base, const QString &path);

// What is done to each loaded project, on any worker thread at once: an implementation keeps
// no state of its own across projects that is not safe to share.
class BatchTask {
public:
    virtual ~BatchTask() = default;
    // A task runs only on a project loaded whole. The project is saved after run() succeeded
    // (it is locked, and written by an atomic replace).
    virtual bool savesProject() const { return false; }
    // Works on the project; false (with row.message saying why) fails it and saves nothing.
    // `outputStem` is batchOutputStem of the project.
    virtual bool run(Project &project, const QString &outputStem, BatchRow &row) = 0;
};

struct BatchOptions {
    QString root;           // the program folder
    bool english = false;   // the English form folders
    int defaultYear = 0;    // for files that do not name their year
    bool autocalc = true;   // false: the program-wide "calculation off"
    QString storeKey;       // the earlier-quarter store to use; empty: each project's own taxpayer's
    const Faces *faces = nullptr; // the taxpayers (read only)
    bool yes = true;        // the answer to every question
    int jobs = 0;           // threads; 0: the cores
    int lockWaitMs = 10000; // how long a project held by another program is waited for
    QString base;           // the folder the output stems are relative to
    // Stop taking new projects once set; those in flight finish.
    const std::atomic<bool> *cancel = nullptr;
    // Called as each project is done (from the worker threads, one at a time): done of total.
    std::function<void(const BatchRow &row, int done, int total)> finished;
};

struct BatchResult {
    std::vector<BatchRow> rows; // in the order of the paths given; only the projects done
    int total = 0;              // projects given
    bool cancelled = false;
    int passed() const;
    int failed() const; // rows not ok, and the projects not done when cancelled
};

// The projects of a folder (every "*.tax6" and "*.tax" beneath it, any case), of a list file
// (one path per line, relative to the list's folder; empty lines and lines starting with "#"
// skipped), or the one project file named: absolute, unique, sorted. A ".tax" beside a ".tax6"
// of the same name is the same project (both save into the ".tax6") and is left out. False with
// *error when neither can be read. *base is the folder, or the list's folder.
bool listBatchProjects(const QString &dirOrList, QStringList *projects, QString *base, QString *error);

// Project k of the sorted list goes to shard k mod count.
QStringList batchShard(const QStringList &sorted, int index, int count);

// Runs the task on every project and returns their rows. Blocks until the pool is done.
BatchResult runBatch(const QStringList &projects, BatchTask &task, const BatchOptions &options);

} // namespace formia

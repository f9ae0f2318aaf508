#pragma once
// A project file opened for one formia-cli command and saved back afterwards: in place, to
// --out P2, or not at all with --no-save. Every "project ..." command goes through it so that
// all of them read and write real files the same way the GUI does.
#include "cli/cli.h"
#include "project/project.h"
#include "taxpayers/faces.h"

#include <memory>

namespace formia::cli {

class ProjectSession {
public:
    explicit ProjectSession(Context &ctx);
    ~ProjectSession();

    // Takes --out, --no-save and --force out of the arguments; call before reading positionals.
    void takeSaveOptions(Args &args);
    // Saves over a project loaded with forms left out (a command's own --force).
    void forceSave() { force_ = true; }

    // The catalogue of --year/--lang and the taxpayers of the program folder. Call once.
    void prepare();
    // prepare(), then loads the file. ExitOk, or ExitData after a message. A writing command
    // holds the project's lock (waiting a little for another writer); a reading one does not wait.
    int load(const QString &file, bool writing = true);
    // An empty project that will be saved to `file`.
    void create(const QString &file);
    // Saves to --out, else to the file loaded or created; nothing with --no-save.
    int save();

    Project &project() { return *project_; }
    Faces &faces() { return faces_; }
    const QString &file() const { return file_; }

    // The catalogue index of N[:VER]: with VER that version, else the newest; -1 when none.
    static int findDeclaration(const Catalogue &cat, const QString &spec);

private:
    // The earlier-quarter store key: --rnn, or the current taxpayer's RNN.
    QString storeKey() const;
    // Holds the project's lock for the whole command; ExitData when another process keeps it.
    int lock(const QString &file);

    Context &ctx_;
    Faces faces_;
    std::unique_ptr<Project> project_;
    QString file_;
    QString out_;
    bool noSave_ = false;
    bool force_ = false; // save over a project loaded with forms left out
    bool prepared_ = false;
};

} // namespace formia::cli

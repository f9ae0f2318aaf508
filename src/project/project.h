#pragma once
// The open project: its list of forms with their fill states, the operations on it, and the
// project-wide state (file, saved flag) that the GUI and the CLI share. Its engine context holds
// the cell values, the open forms and the earlier-quarter store; the catalogue is only read.
#include "catalogue/field_codes.h"
#include "engine/engine_context.h"
#include "project/project_archive.h"
#include "project/project_engine.h"
#include "project/project_tree.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace formia {

class Catalogue;
class Faces;
class ProjectLock;
struct Face;

class Project {
public:
    explicit Project(Catalogue &cat);
    ~Project();
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    Catalogue &cat() { return cat_; }
    const Catalogue &cat() const { return cat_; }
    // The engine's state of this project: values, open forms, earlier quarters.
    EngineContext &context() { return context_; }
    const EngineContext &context() const { return context_; }
    ProjectTreeModel &tree() { return tree_; }
    const ProjectTreeModel &tree() const { return tree_; }

    // --- Collaborators (not owned) ------------------------------------------------------------
    void setEngine(ProjectEngine *engine) { engine_ = engine ? engine : &noEngine_; }
    ProjectEngine &engine() { return *engine_; }
    void setFaces(const Faces *faces) { faces_ = faces; }
    const Face *currentFace() const;
    // Switches the reporting year and reloads the catalogue of that year (the application's
    // year switch); the default sets the year on the catalogue and reloads its lists.
    std::function<bool(int year)> selectTaxYear;

    // --- Project-wide state -------------------------------------------------------------------
    QString path;            // project folder + project name; empty for a new project
    QString lastProjectName; // for the autoload (the settings keep it)
    QString lastProjectFolder;
    bool saved = true;
    // The forms (as "DDD.PP") whose values changed since the project was last saved or loaded.
    QStringList unsavedForms;
    bool open = false;
    bool manualRequisites = false; // "Реквизиты заполняются вручную"
    bool authoring = false;        // debug mode
    bool reloading = false;        // saved and being read back (a language switch): nothing to ask
    // Loaded with data left out (forms the catalogue does not have): saving over its own file
    // would lose them.
    bool incomplete = false;
    // Open while another program holds its file's lock: it is saved only under another name.
    bool readOnly = false;
    // Archive members this program does not know (notes, a later version's additions): written
    // back unchanged at every save.
    std::vector<ArchiveMember> otherMembers;

    // The lock of the project's file, held while the project is open so that no other program
    // saves over it. lockFile waits up to waitMs; *holder names who keeps it when it fails.
    bool lockFile(const QString &projectFile, int waitMs, QString *holder = nullptr);
    bool holdsLockOf(const QString &projectFile) const;
    // Hands the lock over (to keep it across a reload of the same file) and takes one back.
    std::unique_ptr<ProjectLock> releaseLock();
    void takeLock(std::unique_ptr<ProjectLock> lock);
    QString storeKey; // the earlier-quarter store key (the project's taxpayer's RNN)
    // Takes the earlier-quarter store of that taxpayer (read from its file now).
    void useStoreOf(const QString &key);

    // --- Operations ---------------------------------------------------------------------------
    // Adds the declaration at that catalogue index; false when nothing was added (refused,
    // out of range, or already in the project, in which case its root is selected).
    bool addDeclaration(int declarationIndex);
    // Removes a declaration after the question; false when declined or not in the project.
    bool removeDeclaration(int declaration, bool ask = true);
    // Removes every declaration and releases the catalogue data; the state is that of a new project.
    void clear();

    // Sets the state of an appendix (lineList empty) or additional form. `alt`: an appendix
    // passes states 1 and 2 to its additional forms; `fromWindow`: a draft additional form
    // makes its appendix a draft too.
    void markForm(int declaration, int appendix, const QString &lineList, int state, bool fromWindow = false,
                  bool alt = false);
    // The textual entry: key DDD (appendix) or DDD.PP.L (additional form).
    void markForm(const QString &key, const QString &pril, bool isDop, int state);
    // Recomputes the automatic states; declaration <= 0 names no form in particular.
    void markAllForms(int declaration = 0, int appendix = 0, const QString &lineList = {});
    int fillState(int declaration, int appendix, const QString &lineList = {}) const;
    void updateNotAvailableState(ProjectNode *node, bool reset);
    QString mainFormNumber() const;

    // Requisites of the current taxpayer into a loaded declaration (TAG 801-850).
    void fillRequisites(int declaration, bool refresh = true);
    // Every loaded declaration.
    void fillAllRequisites();

    // Declaration numbers in the project, ascending.
    std::vector<int> formNumbers() const;
    // The decoded version of a declaration in the project (the version byte of its files, plus
    // 2000 above 9).
    int versionOf(int declaration) const;

    // Whether an appendix or additional form has data (either counter above 0).
    bool appendixHasData(int declaration, int appendix) const;
    // The appendix marks of the main sheet: insert or remove a number.
    void updateAppendixMarks(int declaration, int appendix, bool hasData);

    void setUnsaved() { saved = false; }
    // A form's values changed: the project is unsaved, and the question on closing names it.
    void setUnsaved(const QString &form)
    {
        saved = false;
        if (!form.isEmpty() && !unsavedForms.contains(form))
            unsavedForms << form;
    }
    void setSaved()
    {
        saved = true;
        unsavedForms.clear();
    }

    // "Заполнение - [<file name>]" or "Заполнение - [Без имени]".
    QString caption() const;
    // The question on closing an unsaved project (names the file when there is one).
    QString closeQuestion() const;

private:
    bool additionalFormAvailable(int declaration, int appendix, const QString &lineList) const;
    bool appendixAvailable(int declaration, int appendix) const;
    QString additionalFormTitle(int declaration, int appendix, const QString &lineList) const;
    void buildNodes(int declarationIndex);
    void fillDefaultPeriods(int declaration);
    void recalcLinkedForms(int declarationIndex);
    void markNode(ProjectNode *node, int declaration, int appendix, bool force);

    Catalogue &cat_;
    std::unique_ptr<ProjectLock> lock_;
    EngineContext context_;
    ProjectTreeModel tree_;
    ProjectEngine noEngine_;
    ProjectEngine *engine_ = &noEngine_;
    const Faces *faces_ = nullptr;
};

// A text with its "Ст?" word and length applied, as a requisite cell stores it.
QString setFace(const Face &face, FieldTag tag, int st, int length);

// The appendix mark list with a number put in (sorted) or taken out.
QString markListWith(const QString &list, int appendix, bool on);

} // namespace formia

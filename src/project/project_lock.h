#pragma once
// The lock beside a project file ("<file>.lock"), held while the project is loaded, changed and
// saved, so that two writers never save over each other's work. The lock of a process that has
// died is taken over.
#include <QString>

#include <memory>

class QLockFile;

namespace formia {

class ProjectLock {
public:
    explicit ProjectLock(const QString &projectFile);
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    // Waits up to waitMs for the lock; false when another process holds it.
    bool acquire(int waitMs);
    // Who holds it: "formia-cli, процесс 123 на host" (empty when nobody can be named).
    QString holder() const;
    QString lockFileName() const { return name_; }

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace formia

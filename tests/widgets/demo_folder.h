#pragma once
// A base of window test classes: before every test function a fresh copy of the demo program
// folder, with the process catalogue, the taxpayers and a project over it, messages recorded.
#include "widget_test.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "project/project.h"
#include "taxpayers/faces.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace formia::test {

inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

class DemoFolder : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        root = dir->path();
        msgs = RecordingMessages();
        scoped.emplace(&msgs);
        copyTree(QStringLiteral(FORMIA_DIST "/Data"), root + QStringLiteral("/Data"));
        setCurrentDate(QDate(2025, 7, 20));
        Catalogue &c = catalogue();
        c.releaseAll();
        c.setRoot(root);
        c.setEnglish(false);
        c.loadYear(2025);
        faces = Faces();
        faces.load(root);
        project = std::make_unique<Project>(c);
        project->setFaces(&faces);
    }

    void cleanup()
    {
        project.reset();
        catalogue().releaseAll();
        catalogue().setEnglish(false);
        faces = Faces();
        scoped.reset();
        dir.reset();
    }

protected:
    int declarationIndex(int n) const
    {
        for (size_t i = 0; i < catalogue().declarations().size(); ++i)
            if (catalogue().declarations()[i].number == n)
                return int(i);
        return -1;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    RecordingMessages msgs;
    std::optional<ScopedMessages> scoped;
    Faces faces;
    std::unique_ptr<Project> project;
};

} // namespace formia::test

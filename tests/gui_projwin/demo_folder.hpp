/*
 * Every test works on its own temporary copy, so deleting or editing files in one test never
 * reaches another. The process-wide catalogue is reset both when a test starts and when it ends.
 */
#pragma once
// A fresh copy of the demo program folder for one test, with the process catalogue, the
// taxpayers and a project over it, messages recorded.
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
#include <QWidget>

#include <gtest/gtest.h>

// PrintTo sits in Qt's namespace so googletest finds it by argument lookup. Failing QString checks
// then print the text itself rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace formia::test {

// Hidden entries are copied too. QFile::copy does not overwrite, which is harmless because the
// target directory is fresh.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Each entry keeps its path relative to from, placed under to.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

// docs/screenshots/<name>.png
inline void screenshot(QWidget *w, const char *name)
{
    // FORMIA_SCREENSHOTS is a path fixed at build time.
    QDir().mkpath(QStringLiteral(FORMIA_SCREENSHOTS));
    w->grab().save(QStringLiteral(FORMIA_SCREENSHOTS "/") + QString::fromLatin1(name) + QStringLiteral(".png"));
}

class DemoFolder : public ::testing::Test {
protected:
    // msgs is declared before scoped, so it exists before ScopedMessages takes its address.
    DemoFolder() : scoped(&msgs)
    {
        root = dir.path();
        copyTree(QStringLiteral(FORMIA_DIST "/Data"), root + QStringLiteral("/Data"));
        // A fixed date keeps 2025 as the reporting year whatever day the tests run.
        setCurrentDate(QDate(2025, 7, 20));
        Catalogue &c = catalogue();
        // The catalogue is shared by the whole process, so state left by an earlier test is
        // dropped first.
        c.releaseAll();
        c.setRoot(root);
        c.setEnglish(false);
        c.loadYear(2025);
        faces.load(root);
        project = std::make_unique<Project>(c);
        project->setFaces(&faces);
    }
    ~DemoFolder() override
    {
        // The project is built over the catalogue, so it goes before the catalogue is released.
        project.reset();
        catalogue().releaseAll();
        catalogue().setEnglish(false);
    }

    // A linear search that returns -1 when no declaration has number n.
    int declarationIndex(int n) const
    {
        for (size_t i = 0; i < catalogue().declarations().size(); ++i)
            if (catalogue().declarations()[i].number == n)
                return int(i);
        return -1;
    }

    // Declared first, so it is destroyed last and deletes the copy after every user of it is gone.
    QTemporaryDir dir;
    QString root;
    RecordingMessages msgs;
    ScopedMessages scoped;
    Faces faces;
    std::unique_ptr<Project> project;
};

} // namespace formia::test

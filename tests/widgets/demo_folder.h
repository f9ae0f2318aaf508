#pragma once
// A base of window test classes: before every test function a fresh copy of the demo program
// folder, with the process catalogue, the taxpayers and a project over it, messages recorded.
#include "widget_test.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "project/project.h"
#include "support/files.h"
#include "support/records.h"
#include "taxpayers/faces.h"

#include <QDate>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace formia::test {

class DemoFolder : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        root = dir->path();
        msgs = RecordingMessages();
        scoped.emplace(&msgs);
        QVERIFY(copyTree(QStringLiteral(FORMIA_DIST "/Data"), root + QStringLiteral("/Data")));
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
    int declarationIndex(int n) const { return formia::test::declarationIndex(catalogue(), n); }

    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    RecordingMessages msgs;
    std::optional<ScopedMessages> scoped;
    Faces faces;
    std::unique_ptr<Project> project;
};

} // namespace formia::test

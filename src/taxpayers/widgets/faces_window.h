#pragma once
// "Реквизиты налогоплательщика": the list of taxpayers with the current one in bold, and the
// commands that add, edit, delete, make current and export. Every change is saved at once.
#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QTableWidget;

namespace formia {

class Faces;
struct Face;

class FacesWindow : public QDialog {
    Q_OBJECT
public:
    FacesWindow(Faces &faces, const QString &root, QWidget *parent = nullptr);

    // Runs the requisites dialog for a new (-1) or an existing taxpayer; the default shows
    // FaceDialog. Returns false when cancelled.
    std::function<bool(int index, Face *face)> editFace;

    // Whether anything was added, edited, deleted or made current.
    bool changed() const { return changed_; }
    QTableWidget *grid() const { return grid_; }
    QAction *action(const char *name) const;
    QLabel *hintLabel() const { return hint_; }

    void addFace();
    void editSelected();
    void deleteSelected();
    void makeCurrent();
    void exportList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fillGrid(int select);
    void updateButtons();
    bool save();

    Faces &faces_;
    QString root_;
    QTableWidget *grid_;
    QLabel *hint_;
    bool changed_ = false;
    bool sampleShown_ = false;
};

} // namespace formia

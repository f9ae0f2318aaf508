#pragma once
// The program's windows wired to each other: the main window's commands open the declarations
// list, the project window and the form windows over one project.
#include "engine/widgets/form_window.h"
#include "print/page_layout.h"
#include "project/check_rules.h"
#include "project/core_project_engine.h"
#include "project/project.h"
#include "reference/deadlines.h"
#include "reference/user_lists.h"
#include "taxpayers/faces.h"

#include <QPointer>

#include <memory>
#include <vector>

class QTimer;

namespace formia {

class ProjectWindows;
class MainWindow;
struct PreviewSetup;

// Form windows are closed as well when the project list asks for it.
class GuiProjectEngine : public CoreProjectEngine {
public:
    using CoreProjectEngine::CoreProjectEngine;
    void setWindows(FormWindowHost *windows) { windows_ = windows; }
    void closeFormWindows(const FormId &form) override;

private:
    FormWindowHost *windows_ = nullptr;
};

class AppWiring {
public:
    explicit AppWiring(MainWindow &window);
    ~AppWiring();
    Project &project() { return project_; }
    ProjectWindows &windows() { return *windows_; }
    FormWindowHost &formWindows() { return formWindows_; }

    // CheckAllCmd: every form checked, the violations listed in the "Ошибки заполнения" dock.
    void checkAll();
    // A double click in that list: the form opened at the cell of the violation.
    void gotoViolation(int row);

    // The preview of a form, modal; the form is marked printed when a job starts.
    void preview(const PageRequest &form);
    // `PrintAllCmd`: each form of the declaration printed in turn without preview, two seconds
    // apart; the project stays usable in between.
    void printAll(int declaration);
    bool printingAll() const { return !printQueue_.empty(); }
    // `CheckFImagesAllCmd`: the forms from the node on, stopping at the first with missing images.
    void checkImages(const struct ProjectNode *from);

    UserLists &userLists() { return lists_; }
    // The list items of "Инструменты" → "Списки": one per list (a separator after those that ask
    // for one), before "Все списки".
    void updateListsMenu();
    // The window of one list; true when it was saved.
    bool showList(int index);
    // "Все списки" and "Налоговые комитеты".
    void allListsCmd();
    void taxCommitteesCmd();
    // The cell menu of a form window: "Привязать к списку..." and "Добавить КНО...".
    int chooseList();
    void addTaxCommittee(const QString &prefix);
    // "Инструменты" → "01. Справочник стран" … "11. …": the table browsed and maintained.
    void referenceTableCmd(int number);
    // "Налоговый Кодекс" (F6) and "Справочники и правила" (F7): the open window to the front,
    // or (newWindow, Shift held) a new one.
    void taxCodeCmd(bool newWindow);
    void rulesCmd(bool newWindow);
    // A link naming a tax code article or section, from any window.
    void processForKodeks(const QString &visibleText, bool newWindow);
    // "Сроки представления ФНО": the deadlines read at start-up, shown and maintained.
    void deadlinesCmd();
    Deadlines &deadlines() { return deadlines_; }
    // The program's calculator: free-standing ("Калькулятор программы"), or under a number cell
    // of a form with the cell's text; true with the result when it closed with OK.
    // "Пакетная обработка...": the batch dialog; a row of its report opens that project.
    void batchCmd();
    void calculatorCmd();
    bool calculatorUnderCell(const QRect &cell, QString *text);
    // "Приём данных": the dialog, then the file received into the project.
    void importCmd();
    // After the requisites were filled again: the open windows show them.
    void requisitesRefilled();

private:
    PreviewSetup previewSetup() const;
    void printedForm(const PageRequest &form);
    void printNextForm();
    void stopPrintAll();

    MainWindow &window_;
    std::vector<PageRequest> printQueue_;
    QTimer *printTimer_ = nullptr;
    std::vector<RuleLocation> violations_;
    Faces faces_;
    UserLists lists_;
    Deadlines deadlines_;
    Project project_;
    GuiProjectEngine engine_;
    FormWindowHost formWindows_;
    ProjectWindows *windows_ = nullptr;
    std::vector<QPointer<class TaxCodeWindow>> taxCodes_;
    // The context of connections that call back into this wiring: they end with it, before the
    // windows they watch are gone.
    std::unique_ptr<QObject> alive_;
    QPointer<class ReferenceDocumentsWindow> rules_;
};

} // namespace formia

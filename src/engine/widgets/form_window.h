#pragma once
// FormWindow: the window of one form. A thin view over the core's FormState: it draws the blank
// (page image, labels, item boxes, column headings) and the inputs the core built, hands typed
// text back to the core's commit and follows every change the core announces.
#include "engine/engine_context.h"
#include "engine/form_state.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QTextBrowser;
class QToolBar;
class QUrl;

namespace formia {

class FormGuidance;
class FormWindow;
class UserLists;
struct Config;
struct ReferenceBinding;

// The form windows of one open project: the windows open on its context and what the main
// window does with them. Owned by whoever shows the project (the GUI's wiring, a test).
class FormWindowHost {
public:
    explicit FormWindowHost(EngineContext &context) : context_(context) {}
    ~FormWindowHost();
    FormWindowHost(const FormWindowHost &) = delete;
    FormWindowHost &operator=(const FormWindowHost &) = delete;

    EngineContext &context() { return context_; }
    // Finds the open window of the form (brought to the front) or builds one. asChild: the
    // window is for the user and goes through `attach` (the main window's MDI area); without it
    // the window is built but neither attached nor shown. focusCell: an input whose name
    // without "_" contains it gets the focus. nullptr when the form does not exist.
    FormWindow *openForm(const FormId &form, int version = 0, const QString &focusCell = {}, int page = 1,
                         bool asChild = true);
    // In the order they were opened.
    const std::vector<FormWindow *> &windows() const { return windows_; }
    // The automatic calculation switch changed: which inputs take typing follows it, so every
    // open window builds its inputs again.
    void calcSwitched();
    // The setting "Информация по заполнению" changed: every open window shows or hides its panel.
    void fillInfoSwitched();

    // The main window puts new windows into its MDI area; without it a window is shown
    // top-level.
    std::function<void(FormWindow *)> attach;
    // The print preview of a form ("Печатать форму").
    std::function<void(FormWindow *)> print;
    // The user lists that fields bound to one (TAG 701-799) complete from; nullptr: none.
    const UserLists *lists = nullptr;
    // Whether typing completes from the lists ("Использовать списки").
    std::function<bool()> listCompletion;
    // A link clicked in the information panel (an article of the tax code, a form).
    std::function<void(const QUrl &)> followLink;
    // What the main window's status bar says while a cell has the focus (empty: nothing).
    std::function<void(const QString &)> statusText;
    // The picker of a cell bound to a reference table: opens the table with `search` as the
    // search start and returns the chosen record into the form. True when a record was
    // returned; unset: such cells open nothing.
    std::function<bool(FormState &form, int input, const ReferenceBinding &binding, const QString &search)>
        referencePicker;
    // The program's calculator under a number cell (global rectangle): starts from *text and,
    // when it closes with OK, gives its result in *text. Unset: Alt+Down opens nothing.
    std::function<bool(const QRect &cell, QString *text)> calculator;
    // The settings the table commands read and remember (import folder, heading line);
    // nullptr: the defaults, remembered only while the host lives.
    Config *config = nullptr;
    // The settings "Вертикальная" and "Горизонтальная": the focused cell is scrolled into the
    // middle of the blank. Unset: on.
    std::function<bool()> autoScrollVertical, autoScrollHorizontal;
    // "При открытии формы, курсор всегда в начало": an open-form button focuses no cell there.
    std::function<bool()> cursorAtStart;
    // "Привязать к списку...": the lists window; the id of the chosen list, -1 when none.
    std::function<int()> chooseList;
    // The lists or their bindings changed (the lists menu is built again).
    std::function<void()> listsChanged;
    // "Добавить КНО...": a new tax committee entry starting with these characters.
    std::function<void(const QString &prefix)> addTaxCommittee;
    // Before an open-form button opens a form: makes sure the project holds its declaration
    // (asking, then adding it as the project window does); false: nothing opens. Unset: only
    // forms the project holds open.
    std::function<bool(int declaration)> ensureInProject;
    // "Информация по заполнению": new windows show the information panel. Unset: on.
    std::function<bool()> showFillInfo;
    // Debug mode: the status bar names the focused input and shows its formula.
    std::function<bool()> debugMode;
    // The two status panels of a focused cell; both empty outside debug mode (the main window
    // then shows its reporting year and clears the second).
    std::function<void(const QString &panel0, const QString &panel1)> cellStatus;

private:
    friend class FormWindow;
    EngineContext &context_;
    std::vector<FormWindow *> windows_;
};

class FormWindow : public QWidget, public FormView {
    Q_OBJECT
public:
    ~FormWindow() override;

    FormState &form() { return *form_; }
    QColor formColor() const { return formColor_; }
    QColor textColor() const { return textColor_; }

    void setActivePage(int page);
    // Switches to the input's page when needed and focuses it.
    void setFocusTo(int input);
    void setFocusTo(const QString &name);
    // The widget of an input (builds its page when needed).
    QWidget *inputWidget(int input);
    QWidget *pagePanel(int page) const;
    // The balloon shown last (the message of a rejected value or a refused key).
    QString balloonText() const { return balloonText_; }
    QString balloonInput() const { return balloonInput_; }
    void updateCaption();
    void updateButtons();

    // The project's windows this one belongs to; nullptr while they are taken down.
    FormWindowHost *host() const { return host_; }
    // The focused input, or the one that had the focus last; -1 when none had.
    int currentInput() const { return focusedInput(); }
    // Tells the project that values changed outside a cell (imports).
    void announceValuesChanged() { emit valuesChanged(this); }

    // Commits the focused input; false when its value was rejected.
    bool commitActive();
    // Closes the window with its frame in the main window; false when it stays (a rejected value).
    bool closeWindow();

    // Commands
    void prevPageCmd();
    void nextPageCmd();
    void previousSheetCmd();
    void nextSheetCmd(bool duplicateLast = false);
    void insertLineCmd();
    void deleteLineCmd();
    void clearCmd(bool currentSheet = false);
    void clearColumnCmd();
    void handNumberingCmd();
    void recalcFormCmd();
    void recalcCellCmd();
    void saveDraftCmd();
    void saveCmd();
    // Commits the active cell and opens the print preview at the current page and sheet.
    void printCmd();
    // A click on the sheet box: asks for the sheet to show.
    void askSheetAndGo();

    // FormView
    void inputChanged(int index) override;
    void valuesFilled() override;
    void stateChanged() override;

signals:
    void closed(FormWindow *window);
    // A cell was committed or clicked: the project recomputes the automatic fill states.
    void valuesChanged(FormWindow *window);
    // The form was saved (its active cell committed): the project recomputes its fill states;
    // markFilled: the user saved it as filled ("Заполнена").
    void saved(FormWindow *window, bool markFilled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class FormWindowHost;
    friend class FormGuidance;
    FormWindow(FormWindowHost &host, std::unique_ptr<FormState> form);
    void buildFrame();
    void rebuild();
    void buildPage(int page);
    void createInput(int index, QWidget *panel);
    void showInput(int index);
    void showInOtherWindows(int index);
    void showNoteMarker(int index);
    void applyColours(int index);
    void inputEntered(int index);
    void inputLeft(int index);
    void showBalloon(int index, const QString &text);
    bool wheelOverBlank(QWheelEvent *event);
    void openCalendar(int index);
    // Alt+Down and CalcCmd on a number cell: the calculator's result committed into it.
    void openCalculator(int index);
    // The list a field is bound to; nullptr when none.
    const struct UserList *boundList(int index) const;
    // Completes the typed character from the bound list; false when nothing was completed.
    bool completeFromBoundList(int index, QObject *widget, QChar ch);
    // The reference table an input picks from; nullopt when none or the input takes no typing.
    std::optional<ReferenceBinding> pickerBinding(int index) const;
    // Opens the input's reference table and shows what the choice wrote.
    void openPicker(int index, const QString &search);
    void focusFirstInput();
    int neighbourInRow(int index, bool left) const;
    void afterStructureChange();
    int focusedInput() const;
    int inputOfWidget(const QObject *w) const;
    QAction *addCommand(const QString &name, const QString &hint, const QKeySequence &key, std::function<void()> run);

    FormWindowHost *host_; // nullptr while the host deletes it
    std::unique_ptr<FormState> form_;
    FormRegistration registration_;
    QColor formColor_, textColor_;
    QScrollArea *sb_ = nullptr;
    QWidget *pages_ = nullptr;
    std::vector<QWidget *> panels_;  // by page - 1; nullptr until built
    std::vector<QWidget *> widgets_; // by input; nullptr until its page is built
    QHash<int, QLabel *> notes_;     // note markers by input, made on demand
    QToolBar *tool_ = nullptr;
    QLabel *stForm_ = nullptr, *stPage_ = nullptr, *stList_ = nullptr;
    QAction *listBox_ = nullptr;
    QTextBrowser *rv_ = nullptr;
    QAction *prevPage_ = nullptr, *nextPage_ = nullptr, *prevList_ = nullptr, *nextList_ = nullptr;
    QAction *saveDraft_ = nullptr, *clear_ = nullptr, *handNumber_ = nullptr;
    QPointer<QWidget> balloon_;
    QString balloonText_, balloonInput_;
    int lastInput_ = -1;      // the input that had the focus last
    int pendingMessage_ = -1; // the input whose message waits for the next focus
    bool filling_ = false;
    bool destroying_ = false;
    FormGuidance *guidance_ = nullptr; // the information panel and the cell menu
};

} // namespace formia

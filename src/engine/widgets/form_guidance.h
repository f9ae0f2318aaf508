#pragma once
// What a form window does around the focused cell: the information panel with the guidance of
// the cell's line, the marking of the line on the blank, the section and open-form buttons, and
// the cell menu with its dialogs (properties, print coordinates, notes, earlier quarters, list
// binding). The texts and rules come from the core; this class only shows them.
#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QPoint;
class QToolButton;
class QUrl;
class QWidget;

namespace formia {

class FormWindow;

class FormGuidance : public QObject {
    Q_OBJECT
public:
    explicit FormGuidance(FormWindow &window);

    // Focus handling of an input (after the window's own): explanation, marking, scrolling.
    void entered(int input);
    // The focused input's background in the selection colour, also after the window coloured
    // it again (a click on a check box commits it at once).
    void showSelection(int input);
    // The input lost the focus: its line is unmarked.
    void left(int input);
    // Section buttons of a page panel that was just built.
    void decoratePanel(QWidget *panel, int page);
    // A key on an input: Shift+Up/Down scroll the panel. True when taken.
    bool inputKey(QKeyEvent *key);
    // A key released on an input: releasing Shift ends the reading of the panel.
    void inputKeyReleased(QKeyEvent *key);
    // The cell menu on an input (-1: on the blank).
    void cellMenu(int input, QWidget *control, const QPoint &global);
    // A link clicked in the panel: the last input gets the focus back first.
    void jump(const QUrl &url);
    // An open-form button (or F2/Enter on its input): its target, or the menu of its targets.
    void openFromButton(int input, QWidget *button);

    // The menu's commands, on an input.
    void whatIsThis(QWidget *control, const QPoint &global);
    void cellProperties(int input);
    void printCoordinates(int input);
    void earlierQuarters(int input);
    void showNote(int input);
    void editNote(int input);
    void bindToList(int input);
    void removeList(int input);
    void addTaxCommittee(int input);
    void sectionButton(int fieldPos);

    // The panel shown or hidden as the setting and the form's items say.
    void applyFillInfo();

    int currentItem() const { return currentItem_; }
    bool noInfo() const { return noInfo_; }
    int infoPicture() const { return picture_; }
    // The panel is being read (focused, or scrolled with Shift held).
    bool infoFocused() const { return infoFocused_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The panel is entered (focused or scrolled from a cell) and left again.
    void panelEntered();
    void panelLeft();
    void mark(int input, bool on);
    void showText(const QString &text, bool scrollTop);
    void setPicture(int picture);
    void scrollIntoView(int input);
    void afterValuesChanged();
    void openTarget(const struct OpenFormTarget &target);
    void showNotePicture(bool note);
    bool panelWanted() const;

    FormWindow &window_;
    QLabel *picture0_ = nullptr; // the picture beside the panel
    QAction *noteCmd_ = nullptr;
    int currentItem_ = -1;
    bool noInfo_ = true;
    int picture_ = 0; // 0 information, 1 the panel focused, 2 no information
    bool infoFocused_ = false;
    std::vector<QPointer<QObject>> disabledCommands_; // the commands the panel disabled
};

} // namespace formia

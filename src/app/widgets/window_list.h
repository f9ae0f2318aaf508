#pragma once
// The list of open windows: a numbered item per MDI child in the menu "&Окна" and a button on the
// bar of open windows, bound together by the window's tag.
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace formia {

class WindowList : public QObject {
    Q_OBJECT
public:
    // `separator`: the menu line standing before the window items (hidden while there are none).
    WindowList(QMdiArea *area, QMenu *menu, QAction *separator, QToolBar *bar, QObject *parent = nullptr);

    // Registers a child (removed again automatically when it is destroyed); returns its tag.
    int insertWindow(QMdiSubWindow *child, const QString &title, int picture);
    void updateWindowCaption(const QString &title, int tag);
    void removeWindow(int tag);
    void updateActiveWindowButton();
    void releaseWindowButtons(int tag);

    void setBarEnabled(bool on); // setting "Панель открытых окон"
    void updateWindowBarSize();

    int count() const { return int(entries_.size()); }
    QStringList menuCaptions() const;
    QStringList buttonCaptions() const;
    QToolButton *button(int tag) const;
    QAction *menuItem(int tag) const;
    int tagOf(QMdiSubWindow *child) const;

    static QString stripTildes(QString title);
    // The item caption after renumbering: "1.  title" ("~" marks kept for the bold parts).
    static QString menuCaption(int position, const QString &title);
    // The widest a bar button may be: docked, max(24, min(150, (width - 6n) div n - 1)) with
    // n = (controls + 1) div 2; floating, 150.
    static int buttonLimit(int barWidth, int controls, bool docked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        int tag;
        QMdiSubWindow *child;
        QString title;
        QAction *item;
        QToolButton *button;
        QAction *buttonAction;
        QAction *separator; // on the bar, before the button; null for the first
    };
    Entry *find(int tag);
    void renumber();
    void restyle();
    void buttonClicked(int tag, bool down);

    QMdiArea *area_;
    QMenu *menu_;
    QAction *menuSeparator_;
    QToolBar *bar_;
    bool barEnabled_ = true;
    int lastTag_ = 0;
    std::vector<Entry> entries_;
};

} // namespace formia

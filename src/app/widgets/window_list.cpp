/*
 * Keeps, for each MDI subwindow, a numbered window menu item and a checkable tool bar button, both
 * found by a tag issued at registration. insertWindow adds both and ties the child's destruction
 * to removeWindow; caption changes renumber the menu and re-fit button widths. Activation and
 * button clicks keep the active window's button checked and bold. The bar shows only while enabled
 * and holding a window, and re-fits its buttons when resized.
 */
#include "app/widgets/window_list.h"
#include "platform/help_anchors.h"

#include "app/widgets/mdi_child.h"
#include "app/widgets/pictures.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace formia {

ChildKind childKindOf(const QWidget *widget)
{
    if (!widget)
        return ChildKind::Other;
    // A widget that implements MdiChild answers for itself; any other falls back to the
    // "childKind" property, and a widget without it reads as Other.
    if (const auto *child = dynamic_cast<const MdiChild *>(widget))
        return child->childKind();
    bool ok = false;
    const int kind = widget->property("childKind").toInt(&ok);
    return ok ? ChildKind(kind) : ChildKind::Other;
}

void setChildKind(QWidget *widget, ChildKind kind)
{
    widget->setProperty("childKind", int(kind));
}

QString helpAnchorFor(ChildKind kind)
{
    switch (kind) {
    case ChildKind::ProjectWindow: return help::fragment(help::FillState);
    case ChildKind::DeclarationsList: return help::fragment(help::Tree);
    case ChildKind::AdditionalForm: return help::fragment(help::Dops);
    case ChildKind::FormWindow: return help::fragment(help::Filling);
    case ChildKind::TaxCode: return help::fragment(help::Docs);
    case ChildKind::Documents: return help::fragment(help::Spravs);
    case ChildKind::Other: break;
    }
    return {};
}

WindowList::WindowList(QMdiArea *area, QMenu *menu, QAction *separator, QToolBar *bar, QObject *parent)
    : QObject(parent), area_(area), menu_(menu), menuSeparator_(separator), bar_(bar)
{
    menuSeparator_->setVisible(false);
    bar_->setVisible(false);
    // The filter watches the bar's resizes so the buttons are re-fitted to the new width.
    bar_->installEventFilter(this);
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { updateActiveWindowButton(); });
}

QString WindowList::stripTildes(QString title)
{
    // Every tilde is removed: "~a~b" becomes "ab".
    return title.remove(u'~');
}

QString WindowList::menuCaption(int position, const QString &title)
{
    return QString::number(position) + QStringLiteral(".  ") + title;
}

int WindowList::buttonLimit(int barWidth, int controls, bool docked)
{
    if (!docked)
        return 150;
    // Each button after the first follows a separator, so k buttons make 2k − 1 actions and n is
    // k. Docked, 600 wide with 5 actions: n 3, (600 − 18) / 3 − 1 = 193, cut to 150; 200 wide with
    // 7 actions: n 4, 43. Never below 24.
    const int n = (controls + 1) / 2;
    return std::max(24, std::min(150, (barWidth - 6 * n) / std::max(1, n) - 1));
}

bool WindowList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_ && event->type() == QEvent::Resize)
        updateWindowBarSize();
    return QObject::eventFilter(watched, event);
}

WindowList::Entry *WindowList::find(int tag)
{
    for (Entry &e : entries_)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

int WindowList::insertWindow(QMdiSubWindow *child, const QString &title, int picture)
{
    // The tick count at registration, kept unique.
    const int tick = int(QDateTime::currentMSecsSinceEpoch() & 0x3FFFFFFF);
    // Windows registered within one millisecond still get increasing tags, since each tag is at
    // least one above the last.
    const int tag = std::max(tick, lastTag_ + 1);
    lastTag_ = tag;

    menuSeparator_->setVisible(true);
    // The text stays empty here; updateWindowCaption below fills it through renumber.
    QAction *item = menu_->addAction(windowPicture(picture), QString());
    connect(item, &QAction::triggered, this, [this, tag] {
        if (Entry *e = find(tag)) {
            area_->setActiveSubWindow(e->child);
            if (e->child->isMinimized())
                e->child->showNormal();
        }
    });
    // A separator goes before every button but the first.
    QAction *sep = bar_->actions().isEmpty() ? nullptr : bar_->addSeparator();
    auto *button = new QToolButton(bar_);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIcon(windowPicture(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedHeight(23);
    connect(button, &QToolButton::clicked, this, [this, tag](bool down) { buttonClicked(tag, down); });
    QAction *buttonAction = bar_->addWidget(button);
    entries_.push_back({tag, child, title, item, button, buttonAction, sep});
    // Destroying the subwindow removes its entry by itself.
    connect(child, &QObject::destroyed, this, [this, tag] { removeWindow(tag); });
    updateWindowCaption(title, tag);
    return tag;
}

void WindowList::updateWindowCaption(const QString &title, int tag)
{
    Entry *e = find(tag);
    if (!e)
        return;
    e->title = title;
    e->button->setToolTip(stripTildes(title));
    renumber();
    updateWindowBarSize();
}

void WindowList::removeWindow(int tag)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [tag](const Entry &e) { return e.tag == tag; });
    if (it == entries_.end())
        return;
    const bool first = it == entries_.begin();
    delete it->item;
    bar_->removeAction(it->buttonAction);
    it->button->deleteLater();
    // A removed button takes its own separator with it; if it was the first, the next button now
    // leads and loses its separator, so separators stay only between buttons.
    if (it->separator) {
        bar_->removeAction(it->separator);
    } else if (first && entries_.size() > 1) {
        // The next button becomes the first: its separator goes.
        Entry &next = entries_[1];
        if (next.separator) {
            bar_->removeAction(next.separator);
            next.separator = nullptr;
        }
    }
    entries_.erase(it);
    menuSeparator_->setVisible(!entries_.empty());
    renumber();
    updateWindowBarSize();
}

void WindowList::renumber()
{
    int position = 1;
    for (Entry &e : entries_)
        e.item->setText(menuCaption(position++, e.title));
    // Visibility is rechecked here because renumber runs after each insert, caption change and
    // removal.
    bar_->setVisible(barEnabled_ && !entries_.empty());
}

void WindowList::setBarEnabled(bool on)
{
    barEnabled_ = on;
    bar_->setVisible(barEnabled_ && !entries_.empty());
}

void WindowList::updateWindowBarSize()
{
    const int controls = int(bar_->actions().size());
    const bool docked = !bar_->isFloating();
    const int limit = buttonLimit(bar_->width(), controls, docked);
    const int n = (controls + 1) / 2;
    // share is the per-button width of buttonLimit before its 24..150 bounds; a floating bar gets
    // 150.
    const int share = docked ? (bar_->width() - 6 * n) / std::max(1, n) - 1 : 150;
    for (Entry &e : entries_) {
        const QString caption = stripTildes(e.title);
        QFont bold = e.button->font();
        bold.setBold(true);
        // Captions are measured in bold, the font restyle gives a checked button, so checking a
        // button does not make its caption outgrow the width.
        const QFontMetrics fm(bold);
        const int textWidth = fm.horizontalAdvance(caption);
        const int chrome = 16 + 4 + 14; // icon, spacing, margins
        // 1.7 times the caption within the limit; a caption that the bar has room for is never cut.
        int width = int(std::lround(std::min(1.7 * textWidth, double(limit))));
        // With limit 150, share 193 and chrome 34: a caption 100 wide gives 150 against min(134,
        // 193) = 134, so 150; one 200 wide gives 150 against 193, so 193, elided to 159.
        width = std::max(width, std::min(textWidth + chrome, share));
        e.button->setFixedWidth(std::max(width, 24));
        // The elision width leaves room for icon and margins and is never below 8.
        e.button->setText(fm.elidedText(caption, Qt::ElideRight, std::max(e.button->width() - chrome, 8)));
    }
}

void WindowList::updateActiveWindowButton()
{
    QMdiSubWindow *active = area_->activeSubWindow();
    for (Entry &e : entries_)
        e.button->setChecked(e.child == active && !e.child->isMinimized());
    restyle();
}

void WindowList::releaseWindowButtons(int tag)
{
    if (Entry *e = find(tag))
        e->button->setChecked(false);
    restyle();
}

void WindowList::buttonClicked(int tag, bool down)
{
    Entry *e = find(tag);
    if (!e)
        return;
    if (down) {
        // Pressing restores a minimised window, activates it and leaves only its button down;
        // releasing the down button minimises the window instead.
        if (e->child->isMinimized())
            e->child->showNormal();
        area_->setActiveSubWindow(e->child);
        for (Entry &o : entries_)
            o.button->setChecked(o.tag == tag);
    } else {
        e->child->showMinimized();
    }
    restyle();
}

void WindowList::restyle()
{
    for (Entry &e : entries_) {
        QFont f = e.button->font();
        f.setBold(e.button->isChecked());
        e.button->setFont(f);
    }
}

QStringList WindowList::menuCaptions() const
{
    QStringList out;
    for (const Entry &e : entries_)
        out << e.item->text();
    return out;
}

QStringList WindowList::buttonCaptions() const
{
    QStringList out;
    for (const Entry &e : entries_)
        out << e.button->toolTip();
    return out;
}

QToolButton *WindowList::button(int tag) const
{
    for (const Entry &e : entries_)
        if (e.tag == tag)
            return e.button;
    return nullptr;
}

QAction *WindowList::menuItem(int tag) const
{
    for (const Entry &e : entries_)
        if (e.tag == tag)
            return e.item;
    return nullptr;
}

int WindowList::tagOf(QMdiSubWindow *child) const
{
    for (const Entry &e : entries_)
        if (e.child == child)
            return e.tag;
    // 0 means the subwindow is not registered.
    return 0;
}

} // namespace formia

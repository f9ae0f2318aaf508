#pragma once
// What the main window asks of its MDI children. A child widget implements this next to QWidget.
#include <QKeySequence>
#include <QString>

class QAction;
class QWidget;

namespace formia {

enum class ChildKind { Other, DeclarationsList, ProjectWindow, FormWindow, AdditionalForm, TaxCode, Documents };

class MdiChild {
public:
    virtual ~MdiChild() = default;
    virtual ChildKind childKind() const { return ChildKind::Other; }
    // The child's own command for a key that the main window binds too (Ctrl+S, Ctrl+I, Ctrl+X,
    // Ctrl+R); the active child's command wins. A child's action bound to such a key is found
    // as well: the main window takes over its binding when the child activates.
    virtual QAction *commandFor(const QKeySequence &key)
    {
        (void)key;
        return nullptr;
    }
};

// What kind of child a window of the MDI area is: an MdiChild says so itself; a window built
// elsewhere (the form, the declarations list, the project window) carries it as a property set
// when it is attached.
ChildKind childKindOf(const QWidget *widget);
void setChildKind(QWidget *widget, ChildKind kind);

// The help anchor for the active child ("#_Tree" ...); empty for anything else.
QString helpAnchorFor(ChildKind kind);

} // namespace formia

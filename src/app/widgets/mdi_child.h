#pragma once
// What the main window asks of its MDI children. A child widget implements this next to QWidget.
#include <QKeySequence>
#include <QString>

class QAction;

namespace formia {

enum class ChildKind { Other, DeclarationsList, ProjectWindow, FormWindow, AdditionalForm, TaxCode, Documents };

class MdiChild {
public:
    virtual ~MdiChild() = default;
    virtual ChildKind childKind() const { return ChildKind::Other; }
    // The child's own command for a key that the main window binds too (Ctrl+S, Ctrl+I, Ctrl+X,
    // Ctrl+R); the active child's command wins. Children never bind these keys themselves.
    virtual QAction *commandFor(const QKeySequence &key)
    {
        (void)key;
        return nullptr;
    }
};

// The help anchor for the active child ("#_Tree" ...); empty for anything else.
QString helpAnchorFor(ChildKind kind);

} // namespace formia

#pragma once
// Windows whose own subsystems are not built yet: the declarations list child and the taxpayers'
// requisites. Each carries its caption so that start-up opens it at its place.
#include "app/widgets/mdi_child.h"

#include <QDialog>
#include <QWidget>

namespace formia {

class Catalogue;

class DeclarationsPlaceholder : public QWidget, public MdiChild {
    Q_OBJECT
public:
    explicit DeclarationsPlaceholder(QWidget *parent = nullptr);
    ChildKind childKind() const override { return ChildKind::DeclarationsList; }
    static QString captionFor(int year, bool complete);
    // Groups of the reporting year with their declarations.
    void fill(const Catalogue &catalogue);
};

// The taxpayers list window; shows only who is current until the taxpayers are built.
class RequisitesDialog : public QDialog {
    Q_OBJECT
public:
    RequisitesDialog(const QString &currentTaxpayer, QWidget *parent = nullptr);
};

} // namespace formia

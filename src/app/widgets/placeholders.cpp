/*
 * Builds the declarations list child and the taxpayer requisites dialog. The child creates an
 * empty tree named "TV" in its constructor; fill later finds that tree by name and rebuilds it
 * from the catalogue, and captionFor gives the child's caption. The dialog only names the current
 * taxpayer and closes.
 */
#include "app/widgets/placeholders.h"

#include "catalogue/catalogue.h"

#include <QDialogButtonBox>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace formia {

DeclarationsPlaceholder::DeclarationsPlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeclarationsPlaceholder"));
    auto *layout = new QVBoxLayout(this);
    auto *tree = new QTreeWidget(this);
    // fill finds the tree by this object name, so the two strings must stay the same.
    tree->setObjectName(QStringLiteral("TV"));
    tree->setHeaderHidden(true);
    layout->addWidget(tree, 1);
    auto *info = new QLabel(QStringLiteral("Список групп и деклараций отчётного года."), this);
    info->setWordWrap(true);
    info->setMinimumHeight(60);
    layout->addWidget(info);
    resize(420, 460);
}

void DeclarationsPlaceholder::fill(const Catalogue &catalogue)
{
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("TV"));
    tree->clear();
    // Each group becomes a top-level item, even one with no declarations; for every group the
    // whole declaration list is scanned, and only declarations of that group with a number above
    // zero go under it.
    for (const DeclarationGroup &g : catalogue.groups()) {
        auto *group = new QTreeWidgetItem(tree, {g.name});
        for (const Declaration &d : catalogue.declarations())
            if (d.groupNumber == g.groupNumber && d.number > 0)
                new QTreeWidgetItem(group, {d.name});
    }
    tree->expandAll();
    tree->resizeColumnToContents(0);
    // Wide enough for the longest name.
    resize(std::max(width(), tree->columnWidth(0) + 48), height());
}

QString DeclarationsPlaceholder::captionFor(int year, bool complete)
{
    // With complete false the caption ends in the year followed by "*]", marking a year whose data
    // is incomplete.
    return QStringLiteral("Список деклараций - [отчётный год ") + QString::number(year) + (complete ? "" : "*") + u']';
}

RequisitesDialog::RequisitesDialog(const QString &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFaces_f"));
    setWindowTitle(QStringLiteral("Реквизиты налогоплательщика"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(current.isEmpty() ? QStringLiteral("Текущий налогоплательщик не выбран.")
                                                   : QStringLiteral("Текущий налогоплательщик: ") + current,
                                 this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // The relabelled Close button emits rejected, so closing ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace formia

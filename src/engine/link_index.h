#pragma once
// Which formulas use a name. Announcing a change must find every definition of the project
// whose formula uses the changed cell's name as a whole token, in walk order: declaration
// number ascending, kind 0 before kind 1, appendix ascending, list position ascending. The
// index answers exactly what the literal scan over all formulas answers, without the scan.
#include "catalogue/form_id.h"

#include <QHash>
#include <QString>

#include <vector>

namespace formia {

class Catalogue;

class LinkIndex {
public:
    // Rebuilds the entries of one declaration number from the store (after loading or
    // releasing it, or after its formulas were edited).
    void rebuildForm(const Catalogue &cat, int declaration);
    void removeForm(int declaration);
    void clear();

    // The definitions whose formula uses the name, in walk order; `declarations` (ascending)
    // are those the index was built for, read when a name must be scanned.
    std::vector<FieldId> dependents(const Catalogue &cat, const std::vector<int> &declarations,
                                    const QString &name) const;

    // The literal scan that the index replaces over the given declarations (ascending); kept as
    // the reference behaviour.
    static std::vector<FieldId> scanDependents(const Catalogue &cat, const std::vector<int> &declarations,
                                               const QString &name);

    // The names a formula may be found under: every substring that the whole-token rule lets
    // stand as a name, within one run of characters that a name can contain.
    static std::vector<QString> candidateNames(const QString &formula);

private:
    QHash<QString, std::vector<FieldId>> byName_;
};

} // namespace formia

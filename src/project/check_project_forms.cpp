/*
 * Flattens the project tree into the form list the checks and the export walk: each root is a
 * declaration, its children are appendices and their children are additional forms. Every entry
 * carries the tree node's state and the declaration's version.
 */
#include "project/check_project_forms.h"

#include "catalogue/catalogue.h"
#include "project/project.h"
#include "project/project_texts.h"
#include "project/project_tree.h"

namespace formia {

ProjectForms projectFormsOf(const Project &project)
{
    const Catalogue &cat = project.cat();
    const ProjectTreeModel &tree = project.tree();
    ProjectForms forms;
    for (int i = 0; i < tree.rootCount(); ++i) {
        const ProjectNode *root = tree.root(i);
        const int n = rootDeclaration(root->text);
        int version = 0;
        // The version is taken from the catalogue declaration whose version byte matches the one
        // the context opened for n. With several matches the last wins; with none it stays 0.
        for (const Declaration &d : cat.declarations())
            if (d.number == n && versionByte(d.version) == project.context().openVersion(n))
                version = d.version;
        for (const auto &c : root->children) {
            const int pril = appendixNodeNumber(c->text);
            forms.push_back({FormRef{n, pril, {}, version}, c->state});
            for (const auto &g : c->children) {
                QString lines;
                parseAdditionalKey(additionalNodeKey(g->text), nullptr, nullptr, &lines);
                forms.push_back({FormRef{n, pril, lines, version}, g->state});
            }
        }
    }
    return forms;
}

} // namespace formia

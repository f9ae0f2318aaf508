/*
 * Reads reference table 3 once into a code-to-name map and returns a function that holds the map
 * through a shared pointer, so every copy of the function uses the same map.
 */
#include "reference/customs_code_lookup.h"

#include "reference/reference_tables.h"

#include <QHash>

#include <memory>

namespace formia {

std::function<QString(const QString &code)> customsCodeLookup(const QString &root)
{
    auto names = std::make_shared<QHash<QString, QString>>();
    if (const ReferenceTableDef *def = referenceTableDef(3)) {
        ReferenceTable table(*def);
        const int code = def->fieldIndex(QStringLiteral("N1"));
        const int name = def->fieldIndex(QStringLiteral("NAME"));
        if (table.open(root) && code >= 0 && name >= 0)
            for (const ReferenceRecord &r : table.records())
                if (!names->contains(r.value(code).trimmed()))
                    names->insert(r.value(code).trimmed(), r.value(name));
    }
    return [names](const QString &code) { return names->value(code.trimmed()); };
}

} // namespace formia

#include "cli/form_access.h"

#include "catalogue/catalogue.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"

namespace formia::cli {

namespace {

bool parsePrefix(const QString &t, int *decN, int *prilN, qsizetype *restStart)
{
    const qsizetype dot1 = t.indexOf(QLatin1Char('.'));
    if (dot1 < 3)
        return false;
    const qsizetype dot2 = t.indexOf(QLatin1Char('.'), dot1 + 1);
    if (dot2 != dot1 + 3)
        return false;
    bool okN = false, okP = false;
    *decN = t.left(dot1).toInt(&okN);
    *prilN = t.mid(dot1 + 1, 2).toInt(&okP);
    *restStart = dot2 + 1;
    return okN && okP && *decN >= 0 && *decN <= kMaxFormN && *prilN >= 0 && *prilN < kPrilSlots;
}

QString lineNumberText(const QString &strN)
{
    bool ok = false;
    const int n = strN.toInt(&ok);
    return ok ? QString::number(n) : strN;
}

} // namespace

bool resolveCell(const QString &text, bool referenceNames, CellAddress *out)
{
    QString t = text;
    const qsizetype at = t.lastIndexOf(QLatin1Char('@'));
    out->index = -1;
    if (at > 0) {
        bool ok = false;
        out->index = t.mid(at + 1).toInt(&ok);
        if (!ok || out->index < 0)
            return false;
        t = t.left(at);
    }
    out->kind = t.startsWith(QLatin1Char('d')) ? 1 : 0;
    const QString body = out->kind ? t.mid(1) : t;
    qsizetype rest = 0;
    if (!parsePrefix(body, &out->decN, &out->prilN, &rest))
        return false;
    const auto &list = catalogue().fieldDefs(out->kind, out->decN, out->prilN);
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        if (f.kind.isEmpty())
            continue;
        bool match;
        if (!referenceNames) {
            match = cellIdentifier(out->kind, out->decN, out->prilN, f) == t;
        } else if (out->kind == 0) {
            const bool column = f.isColumn && f.perSheet;
            match = (column ? QStringLiteral("g") + f.letter : f.lineNo + f.letter) == body.mid(rest);
        } else {
            const QString key = f.lineKey.section(QLatin1Char('/'), 0, 0);
            const QString r = body.mid(rest);
            const bool column = f.isColumn && f.perSheet;
            match = r.startsWith(key) &&
                    (column ? r.mid(key.size()) == f.letter : (f.lineNo.size() == 3 && r.mid(key.size()) == f.letter + lineNumberText(f.lineNo)));
        }
        if (match) {
            out->pos = pos;
            out->dopKey = out->kind ? f.lineKey : QString();
            return true;
        }
    }
    return false;
}

bool parseFormAddress(const QString &text, FormAddress *out)
{
    qsizetype rest = 0;
    if (!parsePrefix(text + (text.count(QLatin1Char('.')) == 1 ? QStringLiteral(".") : QString()), &out->decN, &out->prilN, &rest))
        return false;
    out->dopKey = text.count(QLatin1Char('.')) >= 2 ? text.mid(rest) : QString();
    return true;
}

FormCache::~FormCache()
{
    for (auto &entry : forms_)
        if (entry.second)
            formRegistry().remove(entry.second.get());
}

FormState *FormCache::form(int decN, int prilN, const QString &dopKey)
{
    const auto key = std::make_tuple(decN, prilN, dopKey);
    auto it = forms_.find(key);
    if (it != forms_.end())
        return it->second.get();
    const Catalogue &cat = catalogue();
    int version = cat.loadedVersion(decN);
    if (version == kNotLoaded)
        return nullptr;
    if (version > 9)
        version += 2000;
    std::unique_ptr<FormState> f = buildForm(decN, prilN, dopKey, version, false);
    FormState *raw = f.get();
    if (raw) {
        formRegistry().add(raw);
        fillValues(*raw, true);
    }
    forms_[key] = std::move(f);
    return raw;
}

FormState *FormCache::formOf(const CellAddress &cell)
{
    return form(cell.decN, cell.prilN, cell.dopKey);
}

} // namespace formia::cli

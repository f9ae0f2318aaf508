#pragma once
// Cells and forms of a loaded project addressed as formia-cli names them: cell identifiers
// (100.00.001_A, d100.02.005/006g_C) or reference names (100.00.001A, 100.01.gC), with "@n";
// forms as DDD.PP or DDD.PP.L.
#include "engine/engine_context.h"
#include "engine/form_state.h"

#include <QString>

#include <map>
#include <memory>
#include <tuple>

namespace formia {
class Catalogue;
}

namespace formia::cli {

struct CellAddress {
    FormKind kind = FormKind::Page;
    int declaration = 0;
    int appendix = 0;
    int pos = -1;
    int index = -1;  // "@n"; -1 when not given
    QString lineKey; // the owning additional form's full key (additional forms)

    FormId form() const { return FormId{kind, declaration, appendix, lineKey}; }
    FieldId field() const { return FieldId{form(), pos}; }
};

// False when the text names no field of the loaded project.
bool resolveCell(const Catalogue &cat, const QString &text, bool referenceNames, CellAddress *out);

struct FormAddress {
    int declaration = 0;
    int appendix = 0;
    QString lineKey;
};
bool parseFormAddress(const QString &text, FormAddress *out);

// The open (not shown) forms of one command, built on first use and registered for refreshes.
class FormCache {
public:
    explicit FormCache(EngineContext &context) : context_(context) {}
    ~FormCache();
    // nullptr when the form cannot be built.
    FormState *form(int declaration, int appendix, const QString &lineKey);
    FormState *formOf(const CellAddress &cell);

private:
    struct Entry {
        std::unique_ptr<FormState> form;
        FormRegistration registration;
    };
    EngineContext &context_;
    std::map<std::tuple<int, int, QString>, Entry> forms_;
};

} // namespace formia::cli

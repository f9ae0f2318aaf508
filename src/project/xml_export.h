#pragma once
// XML export of the forms of a project: templates filled with the values of the field store and
// written as files for the tax authority's reception systems.
#include "project/check_form_ref.h"
#include "project/xml_values.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace formia {

class Catalogue;
class EngineContext;
class XmlSigner;

// The export dialog's options.
struct XmlExportOptions : XmlFormatOptions {
    QString folder;              // "Папка для сохранения"
    bool foldersByYear = false;  // "По отчётному году"
    bool foldersByName = false;  // "По наименованию налогоплательщика"
    bool addYear = false;        // file name: "Отчётный год"
    bool addName = false;        // "Наименование налогоплательщика"
    bool addDate = false;        // "Дату сохранения" (СОНО and cabinet)
    bool grafsOnePage = false;   // "Умещать табличные формы в одну страницу"
    int maxPril = 0;             // "Ограничение количества приложений"; 0 = none
    QString sheetLimit;          // "Ограничение количества листов": "5" or "5-7"
    bool oneExtension = true;    // "Экспорт в XML с одним расширением (*.efn)"
    QString taxpayerName;        // the current taxpayer's short name
    QString guid;                // the document id to stamp; empty: a new one per file
    XmlSigner *signer = nullptr; // when set, each written file gets its signed copy
};

// The forms the export lists: independent appendices with field definitions that are not in
// state 4, and for applications (declarations below 10) their additional forms except those of
// appendix 07.
std::vector<FormRef> xmlExportItems(const Catalogue &catalogue, const ProjectForms &project);

// The dialog's starting state of "Умещать табличные формы в одну страницу" for the listed
// items: on for declaration 328, for 110 in 2011 and 220 in 2012, and for 300 in СОНО and the
// cabinet; never for EFNO.
bool xmlOnePageDefault(int taxYear, const std::vector<FormRef> &items, XmlDialect dialect);

// The period of a form from its period field: 1 or 2, and the text for file names
// ("год 2025", "полугодие 1"); 0 when the form has none.
int exportPeriod(const EngineContext &context, const FormRef &form, QString *text = nullptr);

// The target folder with the year and taxpayer folders the options ask for, created when missing
// (on failure a message, and the configured folder).
QString xmlExportFolder(const Catalogue &catalogue, const XmlExportOptions &options);

// The file name (without folder) of an exported item.
QString xmlFileName(const EngineContext &context, const FormRef &item, const XmlExportOptions &options);

// Exports one item into `folder`: the path of the written file, empty when nothing was written
// (no template, a damaged template or a write error, each with a message naming the form);
// *noTemplate tells the first case, which is no failure.
QString exportXmlItem(const EngineContext &context, const ProjectForms &project, const FormRef &item,
                      const XmlExportOptions &options, const QString &folder, bool *noTemplate = nullptr);

// Exports the items in order (progress "Экспорт в XML", cancellable): the written files, each
// followed by its signed copy when signing is on.
// *failed counts the items that have a template but whose file was not written.
QStringList exportXml(const EngineContext &context, const ProjectForms &project, const std::vector<FormRef> &items,
                      const XmlExportOptions &options, int *failed = nullptr);

// Builds the document of one item from a template text without writing it (the core of the
// export, used by the fuzzer). Empty when the template holds no usable part.
QString buildXmlDocument(const EngineContext &context, const ProjectForms &project, const FormRef &item,
                         const QString &templateText, const QList<int> &include, const XmlExportOptions &options);

} // namespace formia

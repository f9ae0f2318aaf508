#pragma once
// The tax authority's form package as it is read, before any conversion: the form description
// (pages, fields, table rows, the printed page's view items, scripts), the texts by code in
// Russian and Kazakh, the rules file (kinds of declaration, charges, due dates) and the build
// record. Everything is kept as the files say it, in file order; the conversion into the
// catalogue decides what each attribute means.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace formia {

// The form window's resolution: a package's millimetres become its pixels at this many dots per
// inch, and the screen copy of an imported page blank is drawn at it, so inputs land on the cells.
inline constexpr int kFormWindowDpi = 96;

// Attributes of one element in file order, names and values as written.
using PackageAttributes = QList<QPair<QString, QString>>;

QString packageAttribute(const PackageAttributes &attributes, QStringView name);

struct PackageFont {
    bool present = false;
    QString name;
    double size = 0;
    qint64 color = 0; // a signed ARGB integer as written; 0 when absent
    bool hasColor = false;
    QString weight;  // "bold" or empty
    QString posture; // "italic" or empty
};

struct PackageValidator {
    QString key;      // the entry's key: MANDATORY, FIXLENGTH, MINVALUE, MAXVALUE...
    QString typeName; // validatorTypeName
    QString messageCode;
};

struct PackageField {
    QString element;   // numericField, textField, dateField, checkbox, tcheckbox, radioButton, barcode...
    QString fieldType; // NUMERIC, TEXT, DATE, CHECKBOX, TCHECKBOX, RADIO, BARCODE
    QString fieldName;
    QString originalFieldName;
    double x = 0, y = 0, width = 0, height = 0; // millimetres
    QString labelCode, hintCode;
    bool editable = true;
    bool autocalc = false;
    bool isVisible = true;
    bool isMandatory = false;
    int length = -1;         // -1: not given
    int fractionalPart = -1; // -1: not given
    bool comb = false;
    bool isLengthFixed = false;
    int alignment = 0;
    int groupId = 0;
    QString defaultValue;
    QString referenceKey, referenceColumnKey;
    QString min, max;
    PackageFont font;
    QList<PackageValidator> validators;
    PackageAttributes attributes; // every attribute as written
    int row = -1;                 // index into the sheet's rows; -1 for a plain field of the page
    int line = 0;                 // line in the form file
};

struct PackageViewItem {
    enum class Kind { Text, Rectangle, Circle };
    Kind kind = Kind::Text;
    double x = 0, y = 0, width = 0, height = 0;
    // Text
    QString valueCode;
    QString alignment;  // left, center, right
    QString valignment; // top, center, bottom
    PackageFont font;
    // Rectangle and circle
    qint64 borderColor = 0;
    bool hasBorderColor = false;
    double borderWidth = 0;
    qint64 brushColor = 0;
    bool hasBrushColor = false;
};

// One table line of a page: the indexes of its fields in the sheet's field list, and its child
// rows (kept, empty in the packages seen so far).
struct PackageRow {
    QList<int> fields;
    int childRows = 0;
};

struct PackageSheet {
    QString pageName;
    QString titleCode;
    double widthMm = 0, heightMm = 0;
    QString orientation; // VERTICAL, HORIZONTAL
    qint64 brushColor = 0;
    QList<PackageField> fields; // plain fields first as they come, row fields in row order
    QList<PackageRow> rows;
    QList<PackageViewItem> viewItems;
    int line = 0;
};

struct PackageForm {
    bool isMain = false;
    bool cloneable = false;
    QString code; // 200.00, 200.01...
    QString titleCode, descriptionCode;
    QString formName, originalFormName;
    bool isLargeForm = false;
    PackageAttributes attributes;
    QList<PackageSheet> sheets;
    int line = 0;
};

struct PackageScript {
    QString field; // page.field
    QString originalFieldName;
    QString type; // CALC, CHECK
    QString text;
};

struct PackageText {
    QString russian, kazakh;
    QString type; // LABEL, ERROR, HEADER, HINT
};

// One element of the rules file with its attributes, and its children as elements.
struct PackageRuleElement {
    QString name;
    PackageAttributes attributes;
    QList<PackageRuleElement> children;
};

struct PackageRules {
    bool present = false;
    QList<PackageAttributes> documentKinds;
    QList<PackageRuleElement> rules; // rule > taxYear, taxRecordYear, kbks > kbk
    QList<PackageAttributes> submissionDates;
};

struct PackageBuild {
    QString buildDate, buildBranch, buildRevision, buildNumber;
};

// Something of the package that was read past: an element the reader does not know.
struct PackageSkip {
    QString where;  // file:line element
    QString reason;
};

struct FormPackage {
    QString basePath; // the form file's path without ".xml"
    PackageAttributes fno;
    QString code, version, revision, formatVersion; // fno attributes
    bool hasLayout = false;                         // false for a rules-only package
    PackageForm mainForm;
    QList<PackageForm> appendices; // attachmentForm, in file order
    QList<PackageScript> scripts;
    QHash<QString, PackageText> texts;
    PackageRules rules;
    PackageBuild build;
    QList<PackageSkip> skips;

    // Every form: the main form first, then the appendices.
    QList<const PackageForm *> forms() const;
    // The Russian text of a code, or the code's Kazakh text when no Russian one exists.
    QString russian(const QString &code) const;
};

// The four files of a package found from any one of them or from a folder that holds exactly
// one package. A folder with several packages lists each in `bases` and fails.
struct PackageFiles {
    QString form, loc, chr, packInfo; // empty when the file does not exist
    QString base;                     // e.g. /x/form_200_00_v33_r142
};
bool findPackageFiles(const QString &path, PackageFiles *files, QString *error);
// Every package base of a folder (form description or rules file), sorted.
QStringList packageBases(const QString &folder);

// Reads a package from its files. On a refusal, *error names the file, line and element.
bool readFormPackage(const PackageFiles &files, FormPackage *package, QString *error);
bool readFormPackage(const QString &path, FormPackage *package, QString *error);

// The same on documents in memory (fuzzing, tests); a null QByteArray is a missing file.
// Names are used in messages only.
struct PackageDocuments {
    QByteArray form, loc, chr, packInfo;
    QString formName = QStringLiteral("form.xml"), locName = QStringLiteral("form_loc.xml"),
            chrName = QStringLiteral("form_chr.xml"), packInfoName = QStringLiteral("form_packInfo.xml");
};
bool readFormPackage(const PackageDocuments &documents, FormPackage *package, QString *error);

} // namespace formia

#pragma once
// Editing the catalogue records of a declaration: appendix and additional-form records in the
// text forms their dialogs show, and the numbered items with their explanations. Every
// confirmed change is written at once; a failed write keeps the change in memory (the writers
// warn).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace formia {

class Catalogue;
class ValueStore;
struct AdditionalForm;
struct Appendix;
struct Item;

constexpr int kMaxPageRows = 20;
constexpr int kMaxLineNumbers = 10;
constexpr int kMaxControlRows = 99;

// One row of a page table: width and height (and for additional forms the XML page ID).
struct PageRow {
    QString width, height, pageId;
};
// One rule of the control table: "Если", "То (должно быть)", "Иначе (сообщение)".
struct ControlRow {
    QString condition, requirement, message;
    bool empty() const { return condition.isEmpty() && requirement.isEmpty() && message.isEmpty(); }
};

// The page count: the leading rows whose width and height are both whole numbers from 1.
int pageCountOf(const std::vector<PageRow> &rows);
// Widths and heights (and page IDs) element by element, until widths or heights run out.
std::vector<PageRow> pageRowsFrom(const QString &widths, const QString &heights, const QString &pageIds = {});
// The lines per sheet as one text: "20", or "20/25" when the second count is set and differs.
QString tableLinesText(int lines, int linesNext);
void readTableLinesText(const QString &text, std::int16_t *lines, std::int16_t *linesNext);
std::vector<ControlRow> controlRowsFrom(const QString &conditions, const QString &requirements,
                                        const QString &messages);
// "/" ends a stored element and "|" and "@" break the record: none is accepted in any column.
bool controlTextAccepted(const QString &text);
// Typing into a row is refused while that row and the row above are both empty.
bool controlRowTypingRefused(const std::vector<ControlRow> &rows, int row);
QString controlRefusalMessage();

// What the appendix dialog ("Изменение данных формы") shows and takes.
struct AppendixText {
    bool childAppendix = false;
    QString number; // two digits
    QString meg;
    int orientation = 0;
    QString name, info;
    std::vector<PageRow> pages;
    QString tableLines;
    QString printLineSpacing;
    QString imageHeight;
    bool fitColumns = false, enableColumnDy = false, notTableForm = false;
    QString formId;
    bool notReady = false;
    std::vector<ControlRow> control;

    int pageCount() const { return pageCountOf(pages); }
    bool fitColumnsEnabled() const { return pageCount() > 1; }
    // "Принимать любое расстояние..." and "Не считать форму табличной..." need more than one line.
    bool lineOptionsEnabled() const;
};
AppendixText appendixText(const Appendix &a);
// The record from the dialog (the number field is read by the caller).
void letAppendix(const AppendixText &t, Appendix &a);

// What the additional-form dialog ("Изменение данных дополнительной формы") shows and takes.
struct AdditionalFormText {
    QString number;
    int orientation = 0;
    std::vector<PageRow> pages;
    QStringList lineNumbers; // the line-number table, from its first row
    QString formId;
    QString tableLines;
    QString printLineSpacing;
    QString firstLineNo;
    QString monthLineNo;
    bool fitColumns = false, enableColumnDy = false, titledAsAppendix = false;
    std::vector<ControlRow> control;

    int pageCount() const { return pageCountOf(pages); }
    bool fitColumnsEnabled() const { return pageCount() > 1; }
};
AdditionalFormText additionalFormText(const AdditionalForm &d);
void letAdditionalForm(const AdditionalFormText &t, AdditionalForm &d);

enum class EditOutcome { Stored, Refused, WriteFailed };

// "OK" of the appendix dialog for the record at `index` of declaration n: a number that is not
// a number, or that another appendix has, stores nothing. A free number takes the appendix's
// field definitions, items and additional forms along, and the values of an open project
// (`values`) follow them.
EditOutcome editAppendix(Catalogue &c, int n, int version, int index, const AppendixText &t,
                         ValueStore *values = nullptr);
// "OK" of the additional-form dialog; a changed line list re-keys the form's field definitions
// and items. Another appendix number takes them (and the open project's values) there; refused
// when no appendix has that number or it already has a form, definitions or items of the key.
EditOutcome editAdditionalForm(Catalogue &c, int n, int version, int index, const AdditionalFormText &t,
                               ValueStore *values = nullptr);
// Whether the additional form at `index` may go to `appendix` under line list `key`.
bool additionalFormMoveAllowed(const Catalogue &c, int n, int index, int appendix, const QString &key);
// The definitions keyed exactly `key` go from appendix `from` to the end of `to`'s list, with
// their values; the number moved.
int moveAdditionalFields(Catalogue &c, int n, int from, int to, const QString &key, ValueStore *values = nullptr);
// The run of definitions keyed exactly `oldKey`, from the first one on page 1 whose key
// contains it, gets `newKey`; the number re-keyed.
int rekeyAdditionalFields(Catalogue &c, int n, int appendix, const QString &oldKey, const QString &newKey);

// --- Items -------------------------------------------------------------------------------
// The first item of the owner in the list (the list length when it has none) and how many.
int firstOwnerItem(const std::vector<Item> &items, const QString &ownerKey);
int ownerItemCount(const std::vector<Item> &items, const QString &ownerKey);
// The number proposed after the owner's last item number (empty when it has none).
QString nextItemNumber(const QString &last, bool additionalForm);
// Whether the focus goes to the explanation after the proposed number (else to the number).
bool explanationFocusAfter(const QString &last, bool additionalForm);
bool itemNumberPresent(const std::vector<Item> &items, const QString &ownerKey, const QString &number,
                       int exceptIndex = -1);
QString romanNumeral(int n);

// Item changes of (n, appendix); false when nothing was stored (empty or used number, no such
// item, a failed write).
bool addItem(Catalogue &c, int n, int version, int appendix, const QString &ownerKey, const QString &number,
             const QString &name, const QString &info);
bool editItem(Catalogue &c, int n, int version, int appendix, int index, const QString &number, const QString &name,
              const QString &info);
bool deleteItem(Catalogue &c, int n, int version, int appendix, int index);

// The item dialog's formatting of a pasted explanation.
QString formatExplanation(const QString &text);
// "F3" of the item dialog: "___" removed and the blanks after line breaks joined.
QString cleanExplanation(const QString &text);
// What the explanation becomes when the dialog closes.
QString explanationOnClose(const QString &text);
// Cyrillic capitals that look like Latin ones become Latin.
QString latinLookalikes(const QString &text);

} // namespace formia

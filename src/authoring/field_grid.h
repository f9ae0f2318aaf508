#pragma once
// The field editor's grid: the field definitions of one page of an appendix (or of one
// additional form's line key) as rows of 32 cell texts, edited as texts and written back into
// the catalogue's list at the page's own positions. The window, formia-cli and the tests all
// edit definitions through this model.
#include "catalogue/field_codes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace formia {

class Catalogue;
struct FieldDef;

constexpr int kGridColumns = 32;

// How a column's text is read and written.
enum class GridColumnType {
    Text,
    Integer,          // "0" shown for 0
    IntegerBlankZero, // empty shown for 0
    Millimetres,      // two decimals with ","
    YesNo,            // "+" or empty
};

// Column indices the editing rules name.
enum GridCol : int {
    ColLineNo = 0,
    ColLetter = 1,
    ColLabel = 2,
    ColLabelX = 3,
    ColLabelY = 4,
    ColKind = 5,
    ColInputX = 6,
    ColInputY = 7,
    ColLength = 8,
    ColGroupDigits = 10,
    ColAlignment = 11,
    ColPaperX = 14,
    ColPaperY = 15,
    ColPrintInCells = 16,
    ColFormula = 26,
    ColColumnDy = 27,
    ColPredefined = 28,
    ColXml = 30,
};

struct GridColumn {
    QString caption;
    QString longName;
    QString help;
    int width;
    GridColumnType type;
};

const GridColumn &gridColumn(int col);
// A column index from "0".."31" or from its caption; -1 when neither.
int gridColumnFromText(const QString &text);
// The yes/no columns where a single blank typed means "+" (with "Графа.Доп. DY").
bool isYesNoEntryColumn(int col);
bool isNumericColumn(int col);
// "Изменить координаты" works in these columns only.
bool isCoordinateColumn(int col);

// The 32 cell texts of a definition, and a definition's attributes from them (the page and key
// are not part of the row).
QStringList fieldRowTexts(const FieldDef &f);
void applyFieldRowTexts(const QStringList &texts, FieldDef &f);

// Rows copied by one editor window and pasted in another: shared, not the clipboard.
std::vector<QStringList> &fieldRowBuffer();

struct GridOutcome {
    bool done = false; // something changed
    QString caption;   // a message to show, when text is not empty
    QString text;
    bool error = false; // the message is an error
};

class FieldGrid {
public:
    // kind 1 with the line key of the additional form; kind 0 with an empty key.
    FieldGrid(Catalogue &cat, FormKind kind, int declaration, int version, int appendix, const QString &lineKey = {});

    FormKind kind() const { return kind_; }
    int declaration() const { return declaration_; }
    int version() const { return version_; }
    int appendix() const { return appendix_; }
    const QString &lineKey() const { return lineKey_; }
    int page() const { return page_; }
    // The page count of the appendix or additional form record (at least 1).
    int pageCount() const;

    // Fills the rows from the page's run of definitions; the change marks are cleared.
    void fill(int page);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The position of the page's first definition in the list, -1 when it has none.
    int firstPosition() const { return first_; }
    int filledRowCount() const { return filledRows_; }
    const QString &text(int row, int col) const;
    const QStringList &row(int row) const { return rows_[row]; }
    bool rowChanged(int row) const;
    bool anyChanged() const;
    // Ctrl+1/Ctrl+2 are offered until they were used once since the last save.
    bool nextBlockEnabled() const { return nextBlockEnabled_ && declaration_ == 1; }

    // A typed text confirmed with Enter; `before` is the text when editing began. False when
    // the text was refused ("|" or "@"), with the reason.
    bool enterText(int row, int col, const QString &typed, const QString &before, QString *refusal = nullptr);
    bool enterText(int row, int col, const QString &typed, QString *refusal = nullptr)
    {
        return enterText(row, col, typed, text(row, col), refusal);
    }
    // A text put in as it is (Del, paste, moves); "|" and "@" still refused.
    bool setText(int row, int col, const QString &text);

    // Ins: a row at the end, with the usual attributes copied from the row above when the
    // grid already had two rows. Shift+Ins: an empty row at `row`.
    void appendRow();
    void insertRow(int row);
    // Ctrl+Del: empties the row from the column on.
    void clearRow(int row, int fromCol);
    void copyRows(const std::vector<int> &rows) const;
    // Writes the buffered rows over the rows from `row` down; the buffer is emptied.
    bool pasteRows(int row);

    // Writes the rows back into the list and the field file. A failed write restores the list
    // and keeps the rows as changed (the catalogue names the file in its warning).
    bool save();
    // Removes the definition of a row that the list holds; only while nothing is changed.
    bool deleteDefinition(int row);
    // Called with (position, +count) when definitions were inserted and (position, -1) when one
    // was removed, so that values kept beside the positions can follow.
    std::function<void(int position, int delta)> positionsMoved;

    // "Изменить координаты": `amount` may start with "_" (progressive) and a doubled sign (both
    // columns of a label/input pair).
    bool changeCoordinates(int col, const std::vector<int> &rows, const QString &amount);
    // "Поиск и замена" over the rows (every row when at most one is given).
    GridOutcome findReplace(int col, std::vector<int> rows, const QString &find, const QString &replacement);
    // "Fill": "start step" in numeric columns, the text itself in "XML"; one row fills to the end.
    bool fillColumn(int col, std::vector<int> rows, const QString &typed);
    // The next line of a repeated block of declaration 001; `wide` for the larger line pitch.
    bool nextBlock(bool wide);
    // Ctrl+Shift+arrows: the paper position of the rows moved by `dx`/`dy` millimetres (0
    // stays 0).
    bool movePaper(const std::vector<int> &rows, double dx, double dy);

private:
    std::vector<FieldDef> &list() const;
    int insertionPointForEmptyPage() const;
    void markChanged(int row);
    void setCellChecked(int row, int col, const QString &t);

    Catalogue &cat_;
    FormKind kind_;
    int declaration_;
    int version_;
    int appendix_;
    QString lineKey_;
    int page_ = 1;
    int first_ = -1;
    int filledRows_ = 0;
    std::vector<QStringList> rows_;
    std::vector<bool> changed_;
    bool nextBlockEnabled_ = true;
};

} // namespace formia

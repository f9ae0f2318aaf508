#pragma once
// The texts of the project's form list. A form's identity is read back from its node text, so
// these layouts are fixed: every part of the program that walks the list decodes them here.
#include <QString>

namespace formia {

// Fill states of an appendix or additional form.
enum FillState : int { StEmpty = 0, StDraft = 1, StFilled = 2, StPrinted = 3, StNone = 4 };

// "Пустая", "Черновик", "Заполнена", "Напечатана", "*** НЕТ ***"; empty for other values.
QString stateCaption(int state);

// Declaration number of a root text: its first word; a word of at most two characters is a
// number from 1001 written less 1000.
int rootDeclaration(const QString &text);
// The version between the first "[" and the following "]"; 0 without brackets.
int rootVersion(const QString &text);
// The first word of a root text.
QString rootFirstWord(const QString &text);
// Appendix number of an appendix node: its first two characters (-1 when not a number).
int appendixNodeNumber(const QString &text);
// An appendix node: the number in two digits, two blanks, the name. The full name is kept;
// fitting it to the width of the tree is the view's business.
QString appendixNodeText(int appendix, const QString &catalogueName);
// The appendix name as the node shows it: line breaks as blanks, "_" dropped, lower case with
// the first character upper case.
QString appendixDisplayName(const QString &catalogueName);

// The key of an additional form: DDD.PP.L with every "/" of the line list written as ", ".
QString makeAdditionalKey(int declaration, int appendix, const QString &lineList);
// The key of an additional-form node: its text up to the first double blank.
QString additionalNodeKey(const QString &text);
QString additionalNodeText(const QString &key, const QString &title);
// Splits a key back; forms from 1001 carry four digits. False when it is not a key.
bool parseAdditionalKey(const QString &key, int *declaration, int *appendix, QString *lineList);

// DDD.PP of a declaration and appendix (`formNumberText`).
QString formNumberText(int declaration, int appendix);
// A form address: "DDD.PP", or "DDD.PP.L" for an additional form with line list L ("/").
QString formAddress(int declaration, int appendix, const QString &lineList = {});
// Reads a form address back; false when it is not one.
bool parseFormAddress(const QString &address, int *declaration, int *appendix, QString *lineList);

} // namespace formia

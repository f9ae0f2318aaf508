#pragma once
// Explanation texts of the catalogue into rich text: "@" and line breaks start paragraphs,
// "~...~" is bold, tax code articles and sections and other forms become links. The result is
// HTML for a QTextBrowser; the links carry their targets in their own URL schemes.
#include <QString>

namespace formia {

// Step one of the rendering: line breaks as "@", and the fixed phrases ("не заполняется",
// "за исключением", ...) at the start or after a blank, "." or "@" enclosed in "~".
QString markExplanationPhrases(const QString &text);

// The whole rendering. declaration/appendix name the form the calling window shows: a reference to that
// very form stays plain text (-1: none).
QString explanationHtml(const QString &text, int declaration = -1, int appendix = -1);

// What a link of a rendered text points at.
struct RichViewLink {
    enum Kind { None, Article, Section, Form } kind = None;
    int number = 0;      // article or section number
    int declaration = 0; // form links: declaration and appendix
    int appendix = 0;
    QString cell; // form links: the rest after the seventh character (a cell name)
};
// Reads a link target back (the href of a rendered link).
RichViewLink parseRichViewLink(const QString &href);

} // namespace formia

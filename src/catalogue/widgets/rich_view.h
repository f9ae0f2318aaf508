#pragma once
// Explanation texts in a read-only rich-text view, with their links routed to the windows that
// can follow them (the tax code viewer, the form windows). The main window sets the routes.
#include "common/fill_rv.h"

#include <QString>

#include <functional>

class QTextBrowser;
class QUrl;
class QWidget;

namespace formia {

struct RichViewRoutes {
    // A tax code article or section; unset: "not available yet".
    std::function<void(const RichViewLink &)> kodeks;
    // A form (made sure to be in the project, then opened at the cell).
    std::function<void(const RichViewLink &)> form;
};
RichViewRoutes &rvRoutes();

// A view whose links go through richViewJump instead of being opened as documents.
QTextBrowser *newRichView(QWidget *parent);
// `fillRichView`: the text rendered into the view, scrolled to the top. declaration/appendix: the form the
// calling window shows (its own references stay text).
void fillRichView(QTextBrowser *view, const QString &text, int appendix = -1, int declaration = -1);
// `richViewJump`: follows one link.
void richViewJump(const QUrl &url);

} // namespace formia

/*
 * Builds read-only rich-text views whose link clicks are caught and sent through one shared set of
 * callbacks instead of being opened as documents. Tax code links fall back to a notice when no
 * route is set, and form links do nothing without one.
 */
#include "catalogue/widgets/rich_view.h"

#include "common/messages.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

namespace formia {

RichViewRoutes &rvRoutes()
{
    // Function-local static, so the whole program shares one set of routes, built on first use.
    static RichViewRoutes routes;
    return routes;
}

QTextBrowser *newRichView(QWidget *parent)
{
    auto *view = new QTextBrowser(parent);
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setObjectName(QStringLiteral("RV"));
    QObject::connect(view, &QTextBrowser::anchorClicked, view, [](const QUrl &url) { richViewJump(url); });
    return view;
}

void fillRichView(QTextBrowser *view, const QString &text, int appendix, int declaration)
{
    view->setHtml(explanationHtml(text, declaration, appendix));
    view->verticalScrollBar()->setValue(0);
}

void richViewJump(const QUrl &url)
{
    const RichViewLink link = parseRichViewLink(url.toString());
    switch (link.kind) {
    case RichViewLink::Article:
    case RichViewLink::Section:
        if (rvRoutes().kodeks)
            rvRoutes().kodeks(link);
        else
            showInformation(QStringLiteral("Налоговый кодекс пока не доступен."));
        break;
    case RichViewLink::Form:
        if (rvRoutes().form)
            rvRoutes().form(link);
        break;
    case RichViewLink::None: break;
    }
}

} // namespace formia

#include "catalogue/widgets/rich_view.h"

#include "common/messages.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

namespace formia {

RVRoutes &rvRoutes()
{
    static RVRoutes routes;
    return routes;
}

QTextBrowser *NewRichView(QWidget *parent)
{
    auto *view = new QTextBrowser(parent);
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setObjectName(QStringLiteral("RV"));
    QObject::connect(view, &QTextBrowser::anchorClicked, view, [](const QUrl &url) { RVJump(url); });
    return view;
}

void FillRV(QTextBrowser *view, const QString &text, int prilN, int decN)
{
    view->setHtml(FillRVHtml(text, decN, prilN));
    view->verticalScrollBar()->setValue(0);
}

void RVJump(const QUrl &url)
{
    const RVLink link = ParseRVLink(url.toString());
    switch (link.kind) {
    case RVLink::Article:
    case RVLink::Section:
        if (rvRoutes().kodeks)
            rvRoutes().kodeks(link);
        else
            MyInformation(QStringLiteral("Налоговый кодекс пока не доступен."));
        break;
    case RVLink::Form:
        if (rvRoutes().form)
            rvRoutes().form(link);
        break;
    case RVLink::None:
        break;
    }
}

} // namespace formia

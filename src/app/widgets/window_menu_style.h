#pragma once
// Draws the window items of the menu "&Окна": the text between two "~" marks in bold, the marks
// and every "&" dropped. Other items are drawn as usual.
#include <QProxyStyle>

namespace formia {

class WindowMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

    // The caption in pieces of alternating weight: {text, bold}.
    static QList<QPair<QString, bool>> Runs(const QString &caption);
    static bool isWindowItem(const QString &text);
};

} // namespace formia

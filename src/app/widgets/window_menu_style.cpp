/*
 * Draws the window items of a menu with mixed weights. An item whose text starts with digits, a
 * period and two blanks is first drawn by the base style with its text cleared. Its caption is
 * then painted piece by piece, toggling bold at each "~" and skipping every "&". The width
 * reported for such items grows so the bold pieces fit.
 */
#include "app/widgets/window_menu_style.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>

namespace formia {

// Each "~" closes the current piece and flips the weight, so "1.  ~ab~c" gives {"1.  ", normal},
// {"ab", bold}, {"c", normal}. An empty piece, as between two adjacent marks, is not emitted,
// though the weight still flips.
QList<QPair<QString, bool>> WindowMenuStyle::Runs(const QString &caption)
{
    QList<QPair<QString, bool>> runs;
    bool bold = false;
    QString piece;
    for (QChar c : caption) {
        if (c == u'&')
            continue;
        if (c == u'~') {
            if (!piece.isEmpty())
                runs.append({piece, bold});
            piece.clear();
            bold = !bold;
            continue;
        }
        piece += c;
    }
    if (!piece.isEmpty())
        runs.append({piece, bold});
    return runs;
}

bool WindowMenuStyle::isWindowItem(const QString &text)
{
    // Static so the pattern is built once; the "^" anchor means the number must open the text.
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\.  "));
    return numbered.match(text).hasMatch();
}

void WindowMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item || !isWindowItem(item->text)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style draws background, highlight, check and icon from a copy with empty text, so
    // the raw caption with its marks is not painted under the runs.
    QStyleOptionMenuItem blank = *item;
    blank.text.clear();
    QProxyStyle::drawControl(element, &blank, painter, widget);

    const bool selected = item->state & State_Selected;
    painter->save();
    painter->setPen(item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Text starts after the icon column (at least 20 pixels) plus a 10-pixel gap. Each run's
    // rectangle is one pixel wider than its advance, but x moves by the bare advance so the runs
    // abut.
    const int iconWidth = std::max(item->maxIconWidth, 20);
    int x = item->rect.x() + iconWidth + 10;
    for (const auto &[text, bold] : Runs(item->text)) {
        QFont f = item->font;
        f.setBold(bold);
        painter->setFont(f);
        const QFontMetrics fm(f);
        painter->drawText(QRect(x, item->rect.y(), fm.horizontalAdvance(text) + 1, item->rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += fm.horizontalAdvance(text);
    }
    painter->restore();
}

QSize WindowMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                        const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type == CT_MenuItem && item && isWindowItem(item->text)) {
        QFont bold = item->font;
        bold.setBold(true);
        // Adds an eighth of the whole caption's bold advance plus 8 pixels to the base width: a
        // caption 160 pixels wide in bold adds 28.
        s.setWidth(s.width() + QFontMetrics(bold).horizontalAdvance(item->text) / 8 + 8);
    }
    return s;
}

} // namespace formia

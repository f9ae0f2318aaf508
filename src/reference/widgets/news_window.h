#pragma once
// The news window TNews_f ("Новые возможности"): after an update the items not seen yet, with
// "OK" (they count as seen) and "Показать позже"; in history mode ("История новостей") every
// seen item, those of earlier batches grey. An MDI child that the user closes.
#include "reference/news.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace formia {

class NewsWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { News, History };
    NewsWindow(const News &news, Mode mode, QWidget *parent = nullptr);

    // Nothing to show: the caller does not open the window.
    bool isEmpty() const { return items_.empty(); }
    Mode mode() const { return mode_; }
    const std::vector<NewsItem> &items() const { return items_; }
    // "Новые возможности" or "История новостей", with "  (row/count)" of the selected row.
    QString caption() const;
    QTableWidget *list() const { return list_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *laterButton() const { return later_; }
    // Opens an address of a clicked row; replaceable for tests.
    std::function<void(const QUrl &)> openLink;
    // The icon of an icon digit (none for another digit).
    static QPixmap iconPixmap(int icon);

signals:
    void captionChanged(const QString &caption);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill();
    void okClicked();
    void closeFrame();

    News news_;
    Mode mode_;
    std::vector<NewsItem> items_;
    QTableWidget *list_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *later_ = nullptr;
};

// The HTML of an item's text as the list draws it: bold words and lines, links blue, earlier
// batches grey.
QString newsItemHtml(const NewsItem &item, bool grey);

} // namespace formia
